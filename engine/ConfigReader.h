#pragma once

#include "engine/NamedEntries.h"
#include "framework/core/String.h"

#include <cstdint>

// The reader of the ini-style line syntax that configuration and script files share:
// section headers in square brackets, key lines of a name, "=" and a value, and
// comments (";", "//" and "REM " to the line end, "/*" to "*/") between lines.
// Bytes are read as they are; no character set is converted. A NUL byte ends the name
// or value that it stands in.
class ConfigReader {
public:
    // What the reader found, in text order.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A section header: the section of that name (possibly empty) becomes current.
        virtual void OnSection(Ravo::Omk::String const& name) = 0;
        // A key line with a non-empty name. `value` is the value read after the "=", or
        // null when the line has no "=" or the text ends right after it (the key then
        // keeps the value it had). Returns false to stop the reading.
        virtual bool OnKey(Ravo::Omk::String const& name, Ravo::Omk::String const* value) = 0;
    };

    // The same findings as pieces of the text, which hold no NUL: for those who keep
    // windows on the text rather than strings of their own.
    class PieceListener {
    public:
        virtual ~PieceListener() = default;
        virtual void OnSection(EntryName name) = 0;
        // `hasValue` is false where Listener::OnKey has no value.
        virtual bool OnKey(EntryName name, bool hasValue, EntryName value) = 0;
    };

    // Reads `length` bytes of `text` and tells the listener what they hold. Returns
    // false when the listener stopped the reading, true otherwise: unreadable lines
    // are passed over, and a "[" without "]" or line end behind it, or a "/*"
    // without "*/", ends the reading early.
    static bool Read(char const* text, std::uint32_t length, Listener& listener);
    static bool Read(char const* text, std::uint32_t length, PieceListener& listener);
};
