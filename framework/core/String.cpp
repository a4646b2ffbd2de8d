/*
 * Implements a byte string whose copies share one counted buffer until one of them changes.
 * Incoming text goes through Grow or MakeRoom, which leave the string with a large enough buffer
 * of its own, and CopyCharacters then fills it; AssignPart skips both when it can share the
 * source's buffer. Erase and SetAt detach from other owners before they write, and Release drops a
 * share or frees the buffer with its last owner. NarrowText works in a separate conversion buffer
 * that strings do not share.
 */
#include "framework/core/String.h"

#include "framework/core/Exception.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace Ravo::Omk {

namespace {

// A null text reads as this one: a count byte 0 and a NUL.
constexpr char kEmptyText[2] = {0, 0};

// The bytes in front of a conversion buffer that hold its size.
constexpr std::size_t kConversionHeader = sizeof(std::uint32_t);

// A character buffer for capacity characters; the pointer is behind the count byte.
char* AllocateText(std::uint32_t capacity)
{
    // The two extra bytes are the count byte and the final NUL; adding them as size_t keeps a
    // capacity near the 32-bit limit from wrapping. The count byte is still unset here, and
    // whoever frees the block must step back by one.
    return static_cast<char*>(::operator new(std::size_t(capacity) + 2)) + 1;
}

// Copies n characters as strncpy does: up to the source's first NUL, then NULs. The source
// may end at its NUL before n characters, so nothing behind that NUL is read.
void CopyCharacters(char* destination, char const* source, std::size_t n)
{
    if (n == 0)
        return;
    void const* nul = std::memchr(source, 0, n);
    if (!nul) {
        std::memcpy(destination, source, n);
        return;
    }
    // For the five characters a, b, NUL, c, d this copies 2 and writes 3 NULs, so c and d are lost
    // although the caller still counts 5.
    std::size_t const copied = std::size_t(static_cast<char const*>(nul) - source);
    std::memcpy(destination, source, copied);
    std::memset(destination + copied, 0, n - copied);
}

// True when one of the eight bytes is 0.
constexpr bool HasNulByte(std::uint64_t word)
{
    // Subtracting 1 from a zero byte sets its top bit, and ~word rules out bytes that had the top
    // bit already. A borrow can also mark a 0x01 byte above a real zero, but never without that
    // zero, so the yes or no is exact.
    return ((word - 0x0101010101010101) & ~word & 0x8080808080808080) != 0;
}

// strncmp over n characters, as -1, 0 or 1; both texts hold at least n readable characters.
int CompareCharacters(char const* a, char const* b, std::size_t n)
{
    std::size_t i = 0;
    // Equal words move on eight characters at a time; a NUL in an equal word ends both texts.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t left, right;
        std::memcpy(&left, a + i, 8);
        std::memcpy(&right, b + i, 8);
        // i stays at the start of the unequal word, so the byte loop below finds the first
        // difference in it, or a NUL in both texts in front of that difference, whatever the
        // machine's byte order.
        if (left != right)
            break;
        if (HasNulByte(left))
            return 0;
    }
    for (; i < n; ++i) {
        unsigned char const left = static_cast<unsigned char>(a[i]);
        unsigned char const right = static_cast<unsigned char>(b[i]);
        // Testing for a difference before the NUL makes a text that ends early sort first, as its
        // 0 is below any other byte.
        if (left != right)
            return left < right ? -1 : 1;
        if (left == 0)
            return 0;
    }
    return 0;
}

// The length of a C text, refused from 0xFFFFFFFE characters on.
std::uint32_t CheckedLength(char const* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > String::kMaxLength)
        throw RangeException();
    return static_cast<std::uint32_t>(length);
}

// The length of a C text for searches and comparisons, which take 32-bit lengths.
std::uint32_t SearchLength(char const* text)
{
    // Clamping instead of casting keeps a huge text from wrapping to a small length. 0xFFFFFFFF is
    // above kMaxLength, so such a text still counts as longer than any String.
    return text ? static_cast<std::uint32_t>(std::min<std::size_t>(std::strlen(text), String::kToEnd)) : 0;
}

// A set of bytes for the FindFirstOf family.
class CharacterSet {
public:
    CharacterSet(char const* set, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i) {
            unsigned char byte = static_cast<unsigned char>(set[i]);
            // The top two bits of the byte choose one of four words and the low six the bit in it:
            // 'A' is 65, so word 1, bit 1. The unsigned cast above keeps bytes from 0x80 on out of
            // negative indexes.
            m_bits[byte >> 6] |= std::uint64_t(1) << (byte & 63);
        }
    }

    bool Contains(char character) const
    {
        unsigned char byte = static_cast<unsigned char>(character);
        return (m_bits[byte >> 6] >> (byte & 63)) & 1;
    }

private:
    std::uint64_t m_bits[4] = {};
};

// The first position in [pos, length) whose character is in the set (inSet) or not in it.
std::uint32_t ScanForward(char const* text, std::uint32_t pos, std::uint32_t length, CharacterSet const& set, bool inSet)
{
    for (std::uint32_t i = pos; i < length; ++i)
        if (set.Contains(text[i]) == inSet)
            return i;
    return String::kNotFound;
}

// The last position in [0, start] whose character is in the set (inSet) or not in it.
std::uint32_t ScanBackward(char const* text, std::uint32_t start, CharacterSet const& set, bool inSet)
{
    // The test comes before the decrement, so position 0 is still visited and the loop then ends.
    // Callers pass a start below the length, so start + 1 cannot wrap.
    for (std::uint32_t i = start + 1; i-- > 0;)
        if (set.Contains(text[i]) == inSet)
            return i;
    return String::kNotFound;
}

}

char const* String::EmptyText() noexcept
{
    return kEmptyText + 1;
}

String::String(String const& other)
{
    // The member initialisers have already left this string without a buffer, so AssignPart has
    // nothing to release. The conversion buffer is not copied.
    AssignPart(other, 0, other.m_length);
}

String::String(String&& other) noexcept
    : m_text(other.m_text)
    , m_length(other.m_length)
    , m_capacity(other.m_capacity)
    , m_conversionBuffer(other.m_conversionBuffer)
{
    // Ownership has moved without a new owner, so the count byte stays as it is and nothing is
    // released.
    other.Tidy(false);
    // Tidy leaves the conversion buffer alone; without this line both destructors would free it.
    other.m_conversionBuffer = nullptr;
}

String::String(char const* text)
{
    Assign(text, CheckedLength(text));
}

String::~String()
{
    Release();
    FreeConversionBuffer();
}

String& String::operator=(String const& other)
{
    // AssignPart releases this string's share before it takes the source's buffer, so with a sole
    // owner assigned to itself it would free the very text it is about to keep.
    if (&other != this)
        AssignPart(other, 0, other.m_length);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (&other != this)
        TakeText(other);
    return *this;
}

String& String::operator=(char const* text)
{
    return AssignBounded(text);
}

String& String::Assign(String const& source, std::uint32_t pos, std::uint32_t n)
{
    // pos equal to the length is not caught here: it gives an empty part, and the conversion
    // buffer survives.
    if (pos > source.m_length) {
        Tidy(true);
        FreeConversionBuffer();
        return *this;
    }
    std::uint32_t m = std::min(n, source.m_length - pos);
    if (&source == this) {
        // The tail goes first, while pos + m still counts from the old start. With "abcdef", pos 2
        // and n 3, Erase(5) leaves "abcde" and Erase(0, 2) leaves "cde".
        Erase(pos + m);
        Erase(0, pos);
        return *this;
    }
    AssignPart(source, pos, m);
    return *this;
}

String& String::Assign(char const* text, std::uint32_t n)
{
    if (!text)
        n = 0;
    // The text may lie in this string's own buffer, which Grow could free or the copy could
    // overwrite while reading. A temporary takes the characters first and then hands over its
    // buffer.
    if (n != 0 && Aliases(text)) {
        String copy;
        copy.Assign(text, n);
        TakeText(copy);
        return *this;
    }
    // Grow returns false for n = 0 and has then emptied the string itself, so a null text is never
    // read.
    if (Grow(n, true)) {
        CopyCharacters(m_text, text, n);
        m_length = n;
        m_text[n] = 0;
    }
    return *this;
}

String& String::AssignBounded(char const* text, std::uint32_t n)
{
    std::uint32_t m = 0;
    if (text && n != 0) {
        // memchr stops at the first NUL, so the default n of kToEnd does not read past a
        // terminated text. If the count found is above kMaxLength, Grow throws.
        void const* nul = std::memchr(text, 0, n);
        m = nul ? std::uint32_t(static_cast<char const*>(nul) - text) : n;
    }
    return Assign(text, m);
}

String& String::Assign(std::uint32_t n, char character)
{
    // This test comes before the one for NUL, so kToEnd throws even with a NUL character, while
    // 0xFFFFFFFE with NUL returns without a change.
    if (n == kToEnd)
        throw RangeException();
    if (character == 0)
        return *this;
    if (Grow(n, true)) {
        std::memset(m_text, character, n);
        m_length = n;
        m_text[n] = 0;
    }
    return *this;
}

String& String::Append(String const& source, std::uint32_t pos, std::uint32_t n)
{
    if (pos > source.m_length)
        return *this;
    std::uint32_t m = std::min(n, source.m_length - pos);
    CheckAppend(m);
    if (m == 0)
        return *this;
    if (&source == this) {
        String copy;
        // When the whole text is appended to itself, the copy usually just shares the buffer. The
        // count is then above 0, so MakeRoom moves this string to a new buffer while the copy
        // keeps the old characters alive for reading.
        copy.Assign(source, pos, m);
        AppendCharacters(copy.m_text, m);
    } else {
        AppendCharacters(source.m_text + pos, m);
    }
    return *this;
}

String& String::Append(char const* text, std::uint32_t n)
{
    if (!text)
        return *this;
    CheckAppend(n);
    if (n == 0)
        return *this;
    // MakeRoom may free the buffer that the text points into, so an aliasing text is copied out
    // first.
    if (Aliases(text)) {
        String copy;
        copy.Assign(text, n);
        AppendCharacters(copy.m_text, n);
    } else {
        AppendCharacters(text, n);
    }
    return *this;
}

String& String::Append(std::uint32_t n, char character)
{
    if (character == 0)
        return *this;
    CheckAppend(n);
    if (n == 0)
        return *this;
    std::uint32_t const length = m_length + n;
    MakeRoom(length);
    std::memset(m_text + m_length, character, n);
    m_length = length;
    m_text[length] = 0;
    return *this;
}

String& String::operator+=(String const& other)
{
    return Append(other);
}

String& String::operator+=(char const* text)
{
    return Append(text, CheckedLength(text));
}

String& String::operator+=(char character)
{
    return Append(1, character);
}

String& String::Erase(std::uint32_t pos, std::uint32_t n)
{
    if (pos > m_length)
        return *this;
    std::uint32_t m = std::min(n, m_length - pos);
    if (m == 0)
        return *this;
    // Other owners must keep the unerased text. This may replace m_text, so pointers into the
    // buffer are formed only afterwards. The buffer stays even when every character is erased.
    Unshare();
    // The tail moves down together with its NUL.
    std::memmove(m_text + pos, m_text + pos + m, m_length - pos - m + 1);
    m_length -= m;
    return *this;
}

String String::Substr(std::uint32_t pos, std::uint32_t n) const
{
    String part;
    // A request for the whole text normally shares the buffer, so no characters are copied.
    if (pos <= m_length)
        part.Assign(*this, pos, n);
    return part;
}

char const& String::At(std::uint32_t pos) const
{
    if (pos >= m_length)
        throw RangeException();
    return m_text[pos];
}

void String::SetAt(std::uint32_t pos, char character)
{
    if (pos >= m_length)
        throw RangeException();
    // pos is below the length here, so a buffer exists and its count byte can be read.
    if (character != 0) {
        Unshare();
        m_text[pos] = character;
    } else if (CountByte() != 0) {
        // The other owners keep the whole text; this string takes the first pos characters.
        Reallocate(pos);
    } else {
        m_text[pos] = 0;
        m_length = pos;
    }
}

int String::Compare(String const& other) const noexcept
{
    return Compare(0, kToEnd, other.CStr(), other.m_length);
}

int String::Compare(std::uint32_t pos, std::uint32_t n, char const* text, std::uint32_t textLength) const noexcept
{
    if (!text)
        textLength = 0;
    if (pos >= m_length) {
        if (textLength == 0 || text[0] == 0)
            return 0;
        return -1;
    }
    // pos is below the length, so the subtraction cannot wrap, even for n = kToEnd.
    std::uint32_t m = std::min(n, m_length - pos);
    if (int result = CompareCharacters(m_text + pos, text, std::min(m, textLength)))
        return result;
    // The common part is equal, so the shorter side sorts first. A NUL that ended the comparison
    // early does not hide the lengths: a, NUL, b with length 3 against "a" with length 1 gives 1.
    return m < textLength ? -1 : (m > textLength ? 1 : 0);
}

int String::Compare(char const* text) const noexcept
{
    return Compare(0, kToEnd, text, SearchLength(text));
}

std::uint32_t String::Find(char const* text, std::uint32_t pos) const noexcept
{
    return Find(text, pos, SearchLength(text));
}

std::uint32_t String::Find(char const* text, std::uint32_t pos, std::uint32_t textLength) const noexcept
{
    if (!text || textLength == 0)
        return pos <= m_length ? pos : kNotFound;
    // Comparing the remaining length avoids pos + textLength, which could wrap. It also guarantees
    // that last is not below pos.
    if (pos >= m_length || m_length - pos < textLength)
        return kNotFound;
    std::uint32_t const last = m_length - textLength;
    for (std::uint32_t i = pos; i <= last; ++i) {
        // memchr jumps to the next place where the first character fits. For "abd" in "abcabd"
        // last is 3: the hit at 0 fails, the search from 1 covers positions 1 to 3, and the hit at
        // 3 matches.
        void const* hit = std::memchr(m_text + i, text[0], last - i + 1);
        if (!hit)
            return kNotFound;
        i = std::uint32_t(static_cast<char const*>(hit) - m_text);
        if (CompareCharacters(m_text + i, text, textLength) == 0)
            return i;
    }
    return kNotFound;
}

std::uint32_t String::FindFirstOf(char const* set, std::uint32_t pos) const noexcept
{
    return FindFirstOf(set, pos, SearchLength(set));
}

std::uint32_t String::FindFirstOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept
{
    if (!set || setLength == 0 || pos >= m_length)
        return kNotFound;
    // One character needs no bit set; memchr finds it directly.
    if (setLength == 1) {
        void const* hit = std::memchr(m_text + pos, set[0], m_length - pos);
        return hit ? std::uint32_t(static_cast<char const*>(hit) - m_text) : kNotFound;
    }
    return ScanForward(m_text, pos, m_length, CharacterSet(set, setLength), true);
}

std::uint32_t String::FindFirstNotOf(char const* set, std::uint32_t pos) const noexcept
{
    return FindFirstNotOf(set, pos, SearchLength(set));
}

std::uint32_t String::FindFirstNotOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept
{
    // This comes before the empty-set case, so an empty set still gives kNotFound at or beyond the
    // end.
    if (pos >= m_length)
        return kNotFound;
    if (!set || setLength == 0)
        return pos;
    return ScanForward(m_text, pos, m_length, CharacterSet(set, setLength), false);
}

std::uint32_t String::FindLastOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept
{
    if (!set || setLength == 0 || m_length == 0)
        return kNotFound;
    // The clamp lets kToEnd mean "from the last character"; m_length - 1 relies on the test for an
    // empty string above.
    return ScanBackward(m_text, std::min(pos, m_length - 1), CharacterSet(set, setLength), true);
}

std::uint32_t String::FindLastNotOf(char const* set, std::uint32_t pos) const noexcept
{
    return FindLastNotOf(set, pos, SearchLength(set));
}

std::uint32_t String::FindLastNotOf(char const* set, std::uint32_t pos, std::uint32_t setLength) const noexcept
{
    if (m_length == 0)
        return kNotFound;
    std::uint32_t const start = std::min(pos, m_length - 1);
    if (!set || setLength == 0)
        return start;
    return ScanBackward(m_text, start, CharacterSet(set, setLength), false);
}

char const* String::NarrowText(std::uint16_t const* text, std::uint32_t count)
{
    if (!text || count == 0)
        return EmptyText();
    // The buffer's size, count + 1, must fit its 32-bit size field.
    if (count == kToEnd)
        throw RangeException();
    std::uint32_t const needed = count + 1;
    std::uint32_t size = 0;
    if (m_conversionBuffer) {
        std::memcpy(&size, m_conversionBuffer - kConversionHeader, kConversionHeader);
        if (size < needed) {
            // The old contents are not needed, so the buffer goes before the new one is allocated.
            // This also nulls the pointer, which leads into the allocation below and leaves a
            // valid state if that throws.
            FreeConversionBuffer();
            // Doubling limits how often growing texts allocate: size 11 with 15 needed gives 22,
            // with 40 needed 40. The 64-bit arithmetic and the cap keep the result within the size
            // field.
            size = std::uint32_t(std::min<std::uint64_t>(std::max<std::uint64_t>(2 * std::uint64_t(size), needed), 0xFFFFFFFF));
        }
    } else {
        size = needed;
    }
    if (!m_conversionBuffer) {
        char* block = static_cast<char*>(::operator new(std::size_t(size) + kConversionHeader));
        std::memcpy(block, &size, kConversionHeader);
        m_conversionBuffer = block + kConversionHeader;
    }
    // Units above 0xFF lose their high byte: 0x0141 becomes 0x41. A unit whose low byte is 0 ends
    // the text early for a reader that stops at NUL.
    for (std::uint32_t i = 0; i < count; ++i)
        m_conversionBuffer[i] = static_cast<char>(text[i] & 0xFF);
    m_conversionBuffer[count] = 0;
    return m_conversionBuffer;
}

void String::ReleaseBuffers() noexcept
{
    Tidy(true);
    FreeConversionBuffer();
}

void String::FreeConversionBuffer() noexcept
{
    if (m_conversionBuffer) {
        ::operator delete(m_conversionBuffer - kConversionHeader);
        m_conversionBuffer = nullptr;
    }
}

std::uint32_t String::GrownCapacity(std::uint32_t capacity, std::uint32_t n) noexcept
{
    // A buffer that is too small at least doubles; one that is large enough is being copied, so
    // only n counts. Capacity 0 with n = 5 gives 5, then 31 after the OR; capacity 31 with n = 32
    // gives 62.
    std::uint64_t grown = capacity >= n ? n : std::max<std::uint64_t>(2 * std::uint64_t(capacity), n);
    // Every capacity has bits 1 to 4 set: at least 30, and 30 or 31 modulo 32.
    grown |= 0x1E;
    // Near the limit neither the doubling nor the set bits may pass kMaxLength, so the capacity
    // falls back to exactly n, which callers have already checked.
    if (grown > kMaxLength)
        grown = n;
    return std::uint32_t(grown);
}

bool String::Aliases(char const* text) const noexcept
{
    // std::less orders unrelated pointers consistently, which the built-in < does not promise. The
    // range runs from the count byte to the last NUL position.
    std::less<char const*> const before;
    return m_text && !before(text, m_text - 1) && before(text, m_text + m_capacity + 1);
}

void String::Reallocate(std::uint32_t n)
{
    std::uint32_t capacity = GrownCapacity(m_capacity, n);
    char* text;
    try {
        text = AllocateText(capacity);
    } catch (std::bad_alloc const&) {
        // Without memory for the spare room, exactly n may still fit. If this fails too, the
        // exception leaves the string unchanged, since no member has been touched yet.
        capacity = n;
        text = AllocateText(capacity);
    }
    std::uint32_t const kept = std::min(m_length, n);
    if (m_length != 0)
        CopyCharacters(text, m_text, kept);
    // Only after the copy, because this may free the characters just read.
    Release();
    m_text = text;
    CountByte() = 0;
    m_capacity = capacity;
    m_length = kept;
    m_text[kept] = 0;
}

bool String::Grow(std::uint32_t n, bool discard)
{
    if (n > kMaxLength)
        throw RangeException();
    if (!m_text) {
        if (n == 0)
            return false;
        Reallocate(n);
        return true;
    }
    bool const shared = CountByte() != 0;
    if (n == 0) {
        // An empty result needs no buffer, and a shared one must not be written, as its other
        // owners still read it.
        if (shared || discard) {
            Tidy(true);
        } else {
            m_length = 0;
            m_text[0] = 0;
        }
        return false;
    }
    if (!shared && m_capacity >= n)
        return true;
    // Dropping the old text first saves copying it, frees memory before the new request and resets
    // the capacity, so the new one follows n instead of doubling. If the allocation then throws,
    // the string is left empty.
    if (discard)
        Tidy(true);
    Reallocate(n);
    return true;
}

void String::Unshare()
{
    // Reallocate sizes the new buffer by the length, so spare room is not carried over: capacity
    // 62 with 5 characters becomes 31.
    if (m_text && CountByte() != 0)
        Reallocate(m_length);
}

void String::Tidy(bool release) noexcept
{
    if (release)
        Release();
    m_text = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void String::Release() noexcept
{
    if (!m_text)
        return;
    // The count excludes this owner, so 0 means the last one, and the block starts at the count
    // byte. m_text is left as it was; callers must replace or clear it, or be the destructor.
    unsigned char& count = CountByte();
    if (count == 0)
        ::operator delete(m_text - 1);
    else
        --count;
}

void String::TakeText(String& other) noexcept
{
    // other must not be this string, or its text would be released before it is taken; callers
    // check that or pass a temporary.
    Release();
    m_text = other.m_text;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    other.Tidy(false);
}

void String::AssignPart(String const& source, std::uint32_t pos, std::uint32_t m)
{
    // Only a whole text can be shared, as each string's text begins at the buffer's first
    // character and ends at its NUL. If both strings already own the buffer with count 1, Release
    // makes it 0 and the increment 1 again.
    if (pos == 0 && m == source.m_length && source.IsShareable()) {
        // Drop this string's share first: both may already own the same buffer.
        Release();
        m_text = source.m_text;
        m_length = source.m_length;
        m_capacity = source.m_capacity;
        ++CountByte();
        return;
    }
    // Parts, empty sources and buffers whose count byte is 255 come here. With m = 0 Grow drops
    // this string's buffer and nothing is copied.
    if (Grow(m, true)) {
        CopyCharacters(m_text, source.m_text + pos, m);
        m_length = m;
        m_text[m] = 0;
    }
}

void String::AppendCharacters(char const* text, std::uint32_t m)
{
    // Callers have run CheckAppend, so the sum cannot wrap.
    std::uint32_t const length = m_length + m;
    MakeRoom(length);
    CopyCharacters(m_text + m_length, text, m);
    m_length = length;
    m_text[length] = 0;
}

void String::MakeRoom(std::uint32_t length)
{
    // Grow(length, false) for a length above 0, without the call on the common path.
    if (!m_text || CountByte() != 0 || m_capacity < length)
        Reallocate(length);
}

void String::CheckAppend(std::uint32_t m) const
{
    // The first test catches sums that would reach or wrap past 0xFFFFFFFF, which makes the
    // addition in the second valid. With length 10, m = 0xFFFFFFF3 is the largest accepted.
    if (m >= kToEnd - m_length || m_length + m > kMaxLength)
        throw RangeException();
}

bool operator==(String const& a, String const& b) noexcept
{
    return a.Compare(b) == 0;
}

bool operator==(String const& a, char const* b) noexcept
{
    return a.Compare(b) == 0;
}

bool operator<(String const& a, String const& b) noexcept
{
    return a.Compare(b) < 0;
}

String operator+(String const& a, String const& b)
{
    // The result may share a's buffer at first; Append then sees the count and moves to a new one,
    // so a is not changed.
    String result(a);
    result.Append(b);
    return result;
}

String operator+(String const& a, char const* b)
{
    String result(a);
    result += b;
    return result;
}

String operator+(char const* a, String const& b)
{
    String result(a);
    result.Append(b);
    return result;
}

}
