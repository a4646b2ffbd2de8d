#include "engine/FragmentParser.h"

#include "engine/ScriptCharacters.h"
#include "engine/ScriptError.h"
#include "framework/core/Error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

// The parser walks the text with a pointer and looks each byte up in one table;
// runs of ordinary characters and quoted texts are crossed without looking at
// their characters one by one in the main loop.
enum Kind : unsigned char { kOrdinary, kBlank, kQuote, kOpen, kClose, kComma, kSlash };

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
    return kinds;
}

constexpr std::array<unsigned char, 256> kKinds = MakeKinds();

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
        if (spliced) {
            spliced = false;
            pieces = String();
        }
        // Finish moved the fragment out, which left its text empty.
        fragment.Children().clear();
    }

    unsigned start;       // the first character of the current piece of text
    unsigned end;         // one past its last character other than a blank
    bool begun = false;   // a character other than a blank or a comment was seen
    bool spliced = false; // a block comment stood inside the item
    String pieces;        // the pieces in front of the block comments, when spliced
    Fragment fragment;
};

class Parser {
public:
    explicit Parser(String const& text)
        : m_text(text)
        , m_data(text.CStr())
        , m_length(text.Length())
    {
    }

    bool ParseList(unsigned& position, BasicVector<Fragment>& out, unsigned depth);

private:
    bool IsCommentAt(unsigned position) const
    {
        return position + 1 < m_length && (m_data[position + 1] == '/' || m_data[position + 1] == '*');
    }
    bool SkipComment(unsigned& position) const;
    void Finish(Item& item, BasicVector<Fragment>& out);
    void SetWindow(SubString& window, unsigned start, unsigned length);

    String const& m_text;
    char const* m_data;
    unsigned m_length;
    // Once the parsed text has all the owners it takes, the windows share copies of
    // pieces of it, one piece at a time: the piece from m_pieceStart on.
    String m_piece;
    unsigned m_pieceStart = 0;
};

// The length of a piece copied for the windows that the parsed text cannot take.
constexpr unsigned kPieceLength = 512;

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

void Parser::SetWindow(SubString& window, unsigned start, unsigned length)
{
    if (length == 0 || m_text.IsShareable()) {
        window.Assign(m_text, start, length);
        return;
    }
    bool const inPiece = start >= m_pieceStart && start - m_pieceStart + length <= m_piece.Length();
    if (!inPiece || !m_piece.IsShareable()) {
        unsigned const size = std::max(length, std::min(kPieceLength, m_length - start));
        m_piece.Assign(m_data + start, size);
        m_pieceStart = start;
    }
    window.Assign(m_piece, start - m_pieceStart, length);
}

void Parser::Finish(Item& item, BasicVector<Fragment>& out)
{
    if (item.spliced) {
        item.pieces.Append(m_data + item.start, item.end - item.start);
        item.fragment.Text().Assign(item.pieces);
    } else {
        SetWindow(item.fragment.Text(), item.start, item.end - item.start);
    }
    out.push_back(std::move(item.fragment));
}

bool Parser::ParseList(unsigned& position, BasicVector<Fragment>& out, unsigned depth)
{
    out.clear();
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
            do
                ++at;
            while (at < m_length && kKinds[static_cast<unsigned char>(m_data[at])] == kOrdinary);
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
            if (!ParseList(inner, item.fragment.Children(), depth + 1)) {
                position = inner;
                return Fail(ScriptError::kArgumentListFailed);
            }
            if (inner >= m_length) {
                position = inner;
                return Fail(ScriptError::kUnclosedArgumentList);
            }
            at = inner + 1;
            follow = Follow::ArgumentList;
            break;
        }
        case kClose:
            Finish(item, out);
            position = at;
            return true;
        case kComma:
            Finish(item, out);
            ++at;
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
                item.pieces.Append(m_data + item.start, item.end - item.start);
                item.spliced = true;
            }
            if (at < m_length)
                item.start = item.end = at;
            break;
        }
    }
    position = m_length;
    if (item.end > item.start || item.spliced || !out.empty() || !item.fragment.Children().empty())
        Finish(item, out);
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
    return parser.ParseList(position, out, 0);
}
