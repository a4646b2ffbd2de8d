#include "engine/FragmentParser.h"

#include "engine/FragmentNodes.h"
#include "engine/ScriptCharacters.h"
#include "engine/ScriptError.h"
#include "framework/core/Error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

// The parser walks the text with a pointer and looks each byte up in one table;
// runs of ordinary characters and quoted texts are crossed without looking at
// their characters one by one in the main loop. A NUL is an ordinary character
// of its own kind, so that a run stops at the NUL behind the text's last character.
enum Kind : unsigned char { kOrdinary, kBlank, kQuote, kOpen, kClose, kComma, kSlash, kNul };

constexpr std::array<unsigned char, 256> MakeKinds()
{
    std::array<unsigned char, 256> kinds {};
    for (unsigned c = 0; c < 256; ++c) {
        kinds[c] = IsScriptBlank(static_cast<unsigned char>(c)) ? kBlank : kOrdinary;
    }
    kinds['"'] = kQuote;
    kinds['('] = kOpen;
    kinds[')'] = kClose;
    kinds[','] = kComma;
    kinds['/'] = kSlash;
    kinds['\0'] = kNul;
    return kinds;
}

constexpr std::array<unsigned char, 256> kKinds = MakeKinds();

// Every character of another kind than the ordinary one lies at or below '/'.
constexpr bool OthersLieAtOrBelowSlash()
{
    for (unsigned c = '/' + 1; c < 256; ++c) {
        if (kKinds[c] != kOrdinary)
            return false;
    }
    return true;
}
static_assert(OthersLieAtOrBelowSlash());

// The first position from `at` on whose character is not of the ordinary kind, in a
// text of `length` characters that a NUL follows. Sixteen characters at a time while
// they lie within the text and its NUL: only those at or below '/' are looked up.
inline unsigned SkipOrdinary(char const* data, unsigned length, unsigned at)
{
#if defined(__SSE2__)
    __m128i const slash = _mm_set1_epi8('/');
    while (std::size_t(at) + 16 <= std::size_t(length) + 1) {
        __m128i const chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + at));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, slash), chunk)));
        for (; mask != 0; mask &= mask - 1) {
            unsigned const candidate = at + static_cast<unsigned>(std::countr_zero(mask));
            if (kKinds[static_cast<unsigned char>(data[candidate])] != kOrdinary)
                return candidate;
        }
        at += 16;
    }
#else
    (void)length;
#endif
    while (kKinds[static_cast<unsigned char>(data[at])] == kOrdinary)
        ++at;
    return at;
}

// What may stand next after a closing quote or an argument list's ')', blanks and
// comments aside.
enum class Follow { Anything, QuotedText, ArgumentList };

// The item under construction in one list.
struct Item {
    explicit Item(unsigned position)
        : start(position)
        , end(position)
    {
    }

    // Starts the next item after a comma at `position` - 1.
    void Restart(unsigned position)
    {
        start = end = position;
        begun = false;
        spliced = kNotSpliced;
        first = count = 0;
    }

    static constexpr std::uint32_t kNotSpliced = 0xFFFFFFFF;

    unsigned start;          // the first character of the current piece of text
    unsigned end;            // one past its last character other than a blank
    bool begun = false;      // a character other than a blank or a comment was seen
    // When a block comment stood inside the item, the index of the spliced text
    // that holds the pieces in front of the comments.
    std::uint32_t spliced = kNotSpliced;
    std::uint32_t first = 0; // the item's arguments among the closed lists' items
    std::uint32_t count = 0;
};

// A growing array of nodes that stays on the stack while it is short.
class NodeBuffer {
public:
    NodeBuffer() = default;
    NodeBuffer(NodeBuffer const&) = delete;
    NodeBuffer& operator=(NodeBuffer const&) = delete;

    std::uint32_t Size() const { return m_size; }
    FragmentNode const* Data() const { return m_data; }
    FragmentNode const& operator[](std::uint32_t index) const { return m_data[index]; }

    void Push(FragmentNode const& node)
    {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        m_data[m_size++] = node;
    }
    // Appends the nodes of `from` from `begin` on.
    void Append(NodeBuffer const& from, std::uint32_t begin)
    {
        std::uint32_t const count = from.m_size - begin;
        if (m_size + count > m_capacity)
            Grow(m_size + count);
        // Most argument lists are short: a call to copy them costs more than the copy.
        FragmentNode const* source = from.m_data + begin;
        FragmentNode* target = m_data + m_size;
        if (count <= kShortList) {
            for (std::uint32_t i = 0; i < count; ++i)
                target[i] = source[i];
        } else {
            std::copy(source, source + count, target);
        }
        m_size += count;
    }
    // Drops the nodes from `size` on.
    void Truncate(std::uint32_t size) { m_size = size; }
    // The nodes' storage when it is on the heap, given up to the caller; else null.
    NodeStorage TakeHeap() { return std::move(m_heap); }

private:
    static constexpr std::uint32_t kLocal = 32;
    static constexpr std::uint32_t kShortList = 4;

    void Grow(std::uint32_t size)
    {
        std::uint32_t const capacity = std::max(size, m_capacity * 2);
        bool const local = !m_heap;
        void* grown = std::realloc(m_heap.get(), std::size_t(capacity) * sizeof(FragmentNode));
        if (!grown)
            throw std::bad_alloc();
        m_heap.release();
        m_heap.reset(static_cast<FragmentNode*>(grown));
        if (local)
            std::copy(m_data, m_data + m_size, m_heap.get());
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    FragmentNode m_local[kLocal];
    NodeStorage m_heap;
    FragmentNode* m_data = m_local;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kLocal;
};

class Parser {
public:
    explicit Parser(String const& text)
        : m_data(text.CStr())
        , m_length(text.Length())
    {
    }

    bool ParseList(unsigned& position, unsigned depth);
    // Clears `out` and hands out the top-level fragments finished so far, as windows
    // on the parsed text.
    void Emit(String const& text, BasicVector<Fragment>& out);

private:
    bool IsCommentAt(unsigned position) const
    {
        return position + 1 < m_length && (m_data[position + 1] == '/' || m_data[position + 1] == '*');
    }
    bool SkipComment(unsigned& position) const;
    void Finish(Item const& item);

    char const* m_data;
    unsigned m_length;
    // The finished items of the lists still open, the innermost list last.
    NodeBuffer m_open;
    // The items of the argument lists that have closed, each list contiguous.
    NodeBuffer m_closed;
    BasicVector<String> m_spliced;
};

bool Fail(ErrorId code)
{
    return ReportFailure(code);
}

// Reports the code with the position in decimal as the context.
bool FailAt(ErrorId code, unsigned position)
{
    char digits[16];
    auto const result = std::to_chars(digits, digits + sizeof digits, position);
    String context;
    context.Assign(digits, static_cast<unsigned>(result.ptr - digits));
    return ReportFailure(code, context);
}

// `position` stands on a '/' that a '/' or a '*' follows. A line comment ends the
// whole text; a block comment ends after the first "*/" behind its "/*".
bool Parser::SkipComment(unsigned& position) const
{
    if (m_data[position + 1] == '/') {
        position = m_length;
        return true;
    }
    unsigned const star = position + 1;
    for (unsigned at = star + 1; at < m_length;) {
        auto const* next = static_cast<char const*>(std::memchr(m_data + at, '*', m_length - at));
        if (next == nullptr)
            break;
        at = static_cast<unsigned>(next - m_data) + 1;
        if (at < m_length && m_data[at] == '/') {
            position = at + 1;
            return true;
        }
    }
    position = m_length;
    return FailAt(ScriptError::kUnclosedComment, star);
}

inline void Parser::Finish(Item const& item)
{
    if (item.spliced == Item::kNotSpliced) {
        m_open.Push({ item.start, item.end - item.start, item.first, item.count });
        return;
    }
    m_spliced[item.spliced].Append(m_data + item.start, item.end - item.start);
    m_open.Push({ item.spliced, FragmentNode::kSpliced, item.first, item.count });
}

void Parser::Emit(String const& text, BasicVector<Fragment>& out)
{
    FragmentWindows windows(text);
    out.clear();
    out.reserve(m_open.Size());
    // The node array, when there is one, takes its share of the text before the
    // windows do.
    FragmentNodes* nodes = nullptr;
    if (m_closed.Size() != 0)
        nodes = FragmentNodes::Create(text, m_closed.Data(), m_closed.Size(), m_closed.TakeHeap(), std::move(m_spliced));
    BasicVector<String> const& spliced = nodes ? nodes->Spliced() : m_spliced;
    for (std::uint32_t i = 0; i < m_open.Size(); ++i)
        FragmentNodes::Build(out.emplace_back(), m_open[i], windows, spliced, nodes);
    if (nodes)
        nodes->Release();
}

bool Parser::ParseList(unsigned& position, unsigned depth)
{
    std::uint32_t const base = m_open.Size();
    unsigned at = position;
    Item item(at);
    Follow follow = Follow::Anything;
    while (at < m_length) {
        unsigned char const kind = kKinds[static_cast<unsigned char>(m_data[at])];
        if (follow != Follow::Anything) {
            if (kind == kBlank) {
                ++at;
                continue;
            }
            if (kind == kSlash && IsCommentAt(at)) {
                if (!SkipComment(at)) {
                    position = at;
                    return false;
                }
                continue;
            }
            if (kind != kComma && kind != kClose && !(kind == kOpen && follow == Follow::QuotedText)) {
                position = at;
                return FailAt(ScriptError::kUnexpectedCharacter, at);
            }
            follow = Follow::Anything;
        }
        switch (kind) {
        case kOrdinary:
        case kNul:
            at = SkipOrdinary(m_data, m_length, at + 1);
            item.end = at;
            item.begun = true;
            break;
        case kBlank:
            ++at;
            if (!item.begun)
                item.start = item.end = at;
            break;
        case kQuote: {
            if (item.begun) {
                position = at;
                return FailAt(ScriptError::kUnexpectedCharacter, at);
            }
            unsigned const open = at + 1;
            auto const* close = static_cast<char const*>(std::memchr(m_data + open, '"', m_length - open));
            if (close == nullptr) {
                position = m_length;
                return Fail(ScriptError::kUnclosedQuotedText);
            }
            item.begun = true;
            item.start = open;
            item.end = static_cast<unsigned>(close - m_data);
            at = item.end + 1;
            follow = Follow::QuotedText;
            break;
        }
        case kOpen: {
            if (at + 1 == m_length) {
                position = at;
                return Fail(ScriptError::kArgumentListAtEnd);
            }
            if (depth >= kMaxFragmentDepth) {
                position = at;
                return FailAt(ScriptError::kArgumentListTooDeep, at);
            }
            unsigned inner = at + 1;
            std::uint32_t const arguments = m_open.Size();
            if (!ParseList(inner, depth + 1)) {
                m_open.Truncate(arguments);
                position = inner;
                return Fail(ScriptError::kArgumentListFailed);
            }
            if (inner >= m_length) {
                m_open.Truncate(arguments);
                position = inner;
                return Fail(ScriptError::kUnclosedArgumentList);
            }
            item.first = m_closed.Size();
            item.count = m_open.Size() - arguments;
            m_closed.Append(m_open, arguments);
            m_open.Truncate(arguments);
            at = inner + 1;
            follow = Follow::ArgumentList;
            break;
        }
        case kClose:
            Finish(item);
            position = at;
            return true;
        case kComma:
            Finish(item);
            // The blanks in front of the next item belong to no item; the NUL behind
            // the text ends them.
            do
                ++at;
            while (kKinds[static_cast<unsigned char>(m_data[at])] == kBlank);
            item.Restart(at);
            break;
        case kSlash:
            if (!IsCommentAt(at)) {
                ++at;
                item.end = at;
                item.begun = true;
                break;
            }
            if (!SkipComment(at)) {
                position = at;
                return false;
            }
            // Blanks in front of a comment are dropped with it; a block comment
            // inside a word splices the pieces around it.
            if (item.begun && at < m_length) {
                if (item.spliced == Item::kNotSpliced) {
                    item.spliced = m_spliced.Size();
                    m_spliced.emplace_back();
                }
                m_spliced[item.spliced].Append(m_data + item.start, item.end - item.start);
            }
            if (at < m_length)
                item.start = item.end = at;
            break;
        }
    }
    position = m_length;
    if (item.end > item.start || item.spliced != Item::kNotSpliced || m_open.Size() > base || item.count != 0)
        Finish(item);
    return true;
}

}

bool ParseFragments(String const& text, BasicVector<Fragment>& out)
{
    unsigned position = 0;
    return ParseFragmentsFrom(text, position, out);
}

bool ParseFragmentsFrom(String const& text, unsigned& position, BasicVector<Fragment>& out)
{
    Parser parser(text);
    if (position > text.Length())
        position = text.Length();
    bool const parsed = parser.ParseList(position, 0);
    parser.Emit(text, out);
    return parsed;
}

bool CheckFragments(String const& text)
{
    Parser parser(text);
    unsigned position = 0;
    return parser.ParseList(position, 0);
}
