#pragma once

#include <cstdint>

namespace Ravo::Omk {

// The framework's byte string: a buffer shared between copies and copied when one of them
// changes.
//
// A buffer is one allocation: a count byte, the characters and a NUL. The count byte counts
// the further owners (0: one owner, who may write in place). At 255 the buffer is shared no
// further, so at most 256 strings own one buffer and a copy of such a string gets its own.
// Counts are plain bytes: strings are not shared between threads.
//
// Characters are copied as strncpy copies (a copy stops at the first NUL and fills the rest
// with NULs, the length still counting them) and compared as strncmp compares (a NUL inside
// the compared range ends the comparison). Binary data does not belong in a String.
//
// Positions and counts are 32-bit. kToEnd as a count means "up to the end"; searches return
// kNotFound (the same value) when nothing is found. Only At and SetAt at or beyond the end,
// and lengths above kMaxLength, throw RangeException; other positions beyond the end act as
// an empty part. Find with an empty text returns pos whenever pos <= Length(), so an empty
// text is found at the end as well. A null text pointer stands for no characters at all.
class String {
public:
    static constexpr std::uint32_t kToEnd = 0xFFFFFFFF;
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFF;
    static constexpr std::uint32_t kMaxLength = 0xFFFFFFFD;

    // An empty string without a buffer.
    String() noexcept = default;
    // Shares the other's buffer when it can, else copies its characters.
    String(String const& other);
    // Takes the other's buffers and leaves it empty.
    String(String&& other) noexcept;
    // The characters of a NUL-terminated text; throws RangeException from 0xFFFFFFFE characters.
    String(char const* text);
    // Releases the buffer and frees the conversion buffer.
    virtual ~String();

    // Shares or copies the other's text; assigning a string to itself does nothing.
    String& operator=(String const& other);
    // Takes the other's text (the conversion buffers stay where they are).
    String& operator=(String&& other) noexcept;
    // The characters of a NUL-terminated text, as AssignBounded.
    String& operator=(char const* text);

    // The source's part from pos, up to n characters; pos beyond the source's end clears this
    // string and frees its conversion buffer. The whole non-empty source is shared.
    String& Assign(String const& source, std::uint32_t pos = 0, std::uint32_t n = kToEnd);
    // Exactly n characters of the text (strncpy semantics); throws above kMaxLength.
    String& Assign(char const* text, std::uint32_t n);
    // The characters of the text in front of its first NUL, at most n.
    String& AssignBounded(char const* text, std::uint32_t n = kToEnd);
    // n copies of the character; NUL leaves the string unchanged; n = kToEnd or above
    // kMaxLength throws RangeException.
    String& Assign(std::uint32_t n, char character);

    // Appends the source's part from pos, up to n characters; pos beyond its end does nothing.
    // Every Append throws RangeException when the new length would pass kMaxLength.
    String& Append(String const& source, std::uint32_t pos = 0, std::uint32_t n = kToEnd);
    // Appends exactly n characters of the text (strncpy semantics).
    String& Append(char const* text, std::uint32_t n);
    // Appends n copies of the character; NUL leaves the string unchanged.
    String& Append(std::uint32_t n, char character);

    String& operator+=(String const& other);
    String& operator+=(char const* text);
    String& operator+=(char character);

    // Removes up to n characters from pos; pos beyond the end does nothing.
    String& Erase(std::uint32_t pos = 0, std::uint32_t n = kToEnd);
    // The part from pos, up to n characters; empty when pos is beyond the end.
    String Substr(std::uint32_t pos = 0, std::uint32_t n = kToEnd) const;

    // The character at pos, read in place; throws RangeException when pos >= Length().
    char const& At(std::uint32_t pos) const;
    // Stores the character at pos; NUL cuts the string to pos characters. Throws
    // RangeException when pos >= Length().
    void SetAt(std::uint32_t pos, char character);

    // The NUL-terminated text; never null. Valid until the string next changes.
    char const* CStr() const noexcept { return m_text ? m_text : EmptyText(); }
    std::uint32_t Length() const noexcept { return m_length; }
    // The number of characters that fit without a new allocation.
    std::uint32_t Capacity() const noexcept { return m_capacity; }
    bool IsEmpty() const noexcept { return m_length == 0; }
    // True when the string is non-empty and a copy would share its buffer.
    bool IsShareable() const noexcept { return m_length != 0 && CountByte() != kUnshareable; }

    // -1, 0 or 1; bytes compare unsigned. An empty string equals a text that begins with NUL.
    int Compare(String const& other) const noexcept;
    // Compares the part from pos, up to n characters, with the text's first textLength
    // characters, which must all be readable.
    int Compare(std::uint32_t pos, std::uint32_t n, char const* text, std::uint32_t textLength) const noexcept;
    // Compares with a NUL-terminated text.
    int Compare(char const* text) const noexcept;

    // The first position >= pos where the text (NUL-terminated, or its first textLength
    // characters) occurs, or kNotFound.
    std::uint32_t Find(char const* text, std::uint32_t pos = 0) const noexcept;
    std::uint32_t Find(char const* text, std::uint32_t pos, std::uint32_t textLength) const noexcept;
    // The first position >= pos whose character is in the set, or kNotFound.
    std::uint32_t FindFirstOf(char const* set, std::uint32_t pos = 0) const noexcept;
    std::uint32_t FindFirstOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept;
    // The first position >= pos whose character is not in the set (pos for an empty set),
    // or kNotFound.
    std::uint32_t FindFirstNotOf(char const* set, std::uint32_t pos = 0) const noexcept;
    std::uint32_t FindFirstNotOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept;
    // The last position <= pos whose character is in the set, or kNotFound.
    std::uint32_t FindLastOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept;
    // The last position <= pos whose character is not in the set (the last position <= pos for
    // an empty set), or kNotFound.
    std::uint32_t FindLastNotOf(char const* set, std::uint32_t pos = kToEnd) const noexcept;
    std::uint32_t FindLastNotOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept;

    // The low bytes of count 16-bit units as a NUL-terminated text in the conversion buffer,
    // which the string owns; valid until the next NarrowText, ReleaseBuffers, an Assign from
    // beyond the source's end or the destructor. Null or 0 units give the empty text.
    char const* NarrowText(std::uint16_t const* text, std::uint32_t count);
    // Releases the buffer and frees the conversion buffer; the string is empty.
    void ReleaseBuffers() noexcept;
    // Frees the conversion buffer only.
    void FreeConversionBuffer() noexcept;

    // The capacity that a buffer of the given capacity grows to when it must hold n characters.
    static std::uint32_t GrownCapacity(std::uint32_t capacity, std::uint32_t n) noexcept;

private:
    // The count byte of a buffer that takes no further owner.
    static constexpr unsigned char kUnshareable = 255;

    static char const* EmptyText() noexcept;
    unsigned char& CountByte() const noexcept { return reinterpret_cast<unsigned char*>(m_text)[-1]; }
    bool Aliases(char const* text) const noexcept;

    // Makes a new unshared buffer for n characters and keeps the first min(length, n).
    void Reallocate(std::uint32_t n);
    // Makes room in an unshared buffer for n characters; false when n is 0 (then empty).
    bool Grow(std::uint32_t n, bool discard);
    // Gives the string a buffer of its own before a change in place.
    void Unshare();
    // Optionally releases the buffer, then leaves no buffer.
    void Tidy(bool release) noexcept;
    // Frees the buffer, or drops this string's share of it.
    void Release() noexcept;
    // Takes the other's buffer, leaving it without one.
    void TakeText(String& other) noexcept;
    // Shares or copies m characters of the source from pos.
    void AssignPart(String const& source, std::uint32_t pos, std::uint32_t m);
    // Appends m characters of a text that does not lie in this string's buffer.
    void AppendCharacters(char const* text, std::uint32_t m);
    // Makes room for a length above 0 in an unshared buffer, keeping the characters.
    void MakeRoom(std::uint32_t length);
    // Throws RangeException when m more characters would pass kMaxLength.
    void CheckAppend(std::uint32_t m) const;

    char* m_text = nullptr;
    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = 0;
    char* m_conversionBuffer = nullptr;
};

// Equal when Compare gives 0.
bool operator==(String const& a, String const& b) noexcept;
bool operator==(String const& a, char const* b) noexcept;
// Compare's order: byte-wise and case-sensitive.
bool operator<(String const& a, String const& b) noexcept;

// Concatenation by Append.
String operator+(String const& a, String const& b);
String operator+(String const& a, char const* b);
String operator+(char const* a, String const& b);

}
