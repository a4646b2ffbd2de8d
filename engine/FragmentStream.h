#pragma once

#include "engine/Fragment.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"

// A read cursor over a fragment list that it does not own; the list must outlive
// the stream. Each reader consumes one fragment (a point two, a rectangle four),
// reads only its text, and returns the stream so that reads chain; at the end of
// the stream a reader changes nothing.
class FragmentStream {
public:
    // A cursor on the first fragment of `list`.
    explicit FragmentStream(Ravo::Omk::BasicVector<Fragment> const& list);
    FragmentStream(FragmentStream const& other) = default;
    FragmentStream& operator=(FragmentStream const& other) = default;
    virtual ~FragmentStream();

    // `out` = the next fragment, and the cursor moves past it; null at the end.
    FragmentStream& Next(Fragment const*& out);
    // Appends copies of all remaining fragments to `out`; the stream is then at its end.
    FragmentStream& ReadAll(Ravo::Omk::BasicVector<Fragment>& out);

    // `out` = the fragment's text.
    FragmentStream& ReadString(Ravo::Omk::String& out);
    // `out` = a window on the fragment's text.
    FragmentStream& ReadSubString(SubString& out);
    // `out` = the text's signed decimal value, as strtol reads it in base 10
    // (blanks and a sign in front, up to the first non-digit, 0 without digits),
    // clamped to the 32-bit limits. An empty text leaves `out` unchanged.
    FragmentStream& ReadInt(int& out);
    // `out` = the text's unsigned decimal value, as strtoul reads it in base 10 with
    // a 32-bit unsigned long: a '-' negates modulo 2^32, too large a value gives
    // 4294967295. An empty text leaves `out` unchanged.
    FragmentStream& ReadUnsigned(unsigned& out);
    // `out` = the low 8 bits of the unsigned value. An empty text leaves `out` unchanged.
    FragmentStream& ReadByte(unsigned char& out);
    // A text that begins with a digit is true when its signed value is not 0; any
    // other text is true only when it is "true" in any case. An empty text leaves
    // `out` unchanged.
    FragmentStream& ReadBool(bool& out);
    // As ReadBool, except that "toggle" in any case inverts `out`.
    FragmentStream& ReadBoolOrToggle(bool& out);
    // x and then y, each as ReadInt.
    FragmentStream& ReadPoint(Ravo::Omk::Point& out);
    // Left, top, right and bottom, each as ReadInt.
    FragmentStream& ReadRect(Ravo::Omk::Rect& out);

private:
    // The next fragment's text, moving past the fragment; null at the end.
    SubString const* Take();

    Fragment const* m_current;
    Fragment const* m_end;
};
