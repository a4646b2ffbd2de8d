/*
 * Decides whether two opens of one file can coexist, testing each against the sharing of the
 * other.
 */
#include "framework/storage/AccessStyle.h"

namespace Ravo::Omk {

AccessStyle::AccessStyle(bool read, bool write, bool shareRead, bool shareWrite)
    : m_read(read), m_write(write), m_shareRead(shareRead), m_shareWrite(shareWrite)
{
}

AccessStyle::~AccessStyle() = default;

bool AccessStyle::AllowsAlongside(AccessStyle const& other) const
{
    if (m_read && !other.m_shareRead)
        return false;
    // A writer fails against a default style, which does not share writing.
    if (m_write && !other.m_shareWrite)
        return false;
    if (other.m_read && !m_shareRead)
        return false;
    return !(other.m_write && !m_shareWrite);
}

}
