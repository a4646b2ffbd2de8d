#pragma once

namespace Ravo::Omk {

// The open mode of a file: whether this open reads and writes, and whether other opens of
// the same file may read and write. Callers set the fields directly.
class AccessStyle {
public:
    // Read, shared for reading: the default of every open.
    AccessStyle() = default;
    AccessStyle(bool read, bool write, bool shareRead, bool shareWrite);
    virtual ~AccessStyle();

    // True when an open with this style and an open with the other may coexist.
    bool AllowsAlongside(AccessStyle const& other) const;

    bool m_read = true;
    bool m_write = false;
    bool m_shareRead = true;
    bool m_shareWrite = false;
};

}
