// Finding, reading and checking a building instruction's file: BuildingInstruction::Load
// and the tokenizer of the file's text.

#include "product/bi/BuildingInstruction.h"

#include "app/MultimediaApplication.h"
#include "engine/MessengerError.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "product/bi/StepMovieDisplay.h"

#include <climits>
#include <cstdint>
#include <vector>

using Ravo::Omk::Path;
using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

// The tokens of an instruction file, read front to back from its bytes. It behaves as a
// text stream would: a read that goes past the last byte sets the end flag, a number that
// cannot be read (or a quoted text above the limit) fails the stream, and every read of a
// failed stream fails.
class Parser {
public:
    explicit Parser(std::vector<char> const& bytes)
        : m_bytes(bytes)
    {
    }

    // Skips white space and reads one character: true when it is the expected one;
    // otherwise false, the character left for the next read.
    bool ExpectChar(char expected)
    {
        SkipSpace();
        if (!Available())
            return false;
        if (m_bytes[m_position] != expected)
            return false;
        ++m_position;
        return true;
    }

    // White space, then a double quote, the text up to the next double quote (line breaks
    // included, no escapes) and that quote. The empty text when the next character is no
    // double quote (left for the next read), when the file ends inside the text, and when
    // the text is above the limit (which fails the stream).
    String ReadQuotedString()
    {
        if (!ExpectChar('"'))
            return String();
        std::size_t const start = m_position;
        while (Available() && m_bytes[m_position] != '"')
            ++m_position;
        if (!Available())
            return String();
        std::size_t const length = m_position - start;
        ++m_position;
        if (length > BuildingInstruction::kMaxTextLength) {
            m_failed = true;
            return String();
        }
        String text;
        text.Assign(m_bytes.data() + start, static_cast<std::uint32_t>(length));
        return text;
    }

    // White space, then a signed decimal integer whose value is dropped; the stream fails
    // without digits and beyond the 32-bit range.
    void ReadInteger()
    {
        SkipSpace();
        if (!Available()) {
            m_failed = true;
            return;
        }
        bool const negative = m_bytes[m_position] == '-';
        if (negative || m_bytes[m_position] == '+')
            ++m_position;
        std::int64_t const limit = negative ? -std::int64_t(INT_MIN) : INT_MAX;
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (!m_failed && Available() && m_bytes[m_position] >= '0' && m_bytes[m_position] <= '9') {
            value = value * 10 + (m_bytes[m_position] - '0');
            m_failed = value > limit;
            ++m_position;
            ++digits;
        }
        if (digits == 0)
            m_failed = true;
    }

private:
    static bool IsSpace(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f'
            || character == '\r';
    }

    // Whether a character can be read; at the end the end flag is set.
    bool Available()
    {
        if (m_failed)
            return false;
        if (m_position < m_bytes.size())
            return true;
        m_atEnd = true;
        return false;
    }

    void SkipSpace()
    {
        while (Available() && IsSpace(m_bytes[m_position]))
            ++m_position;
    }

    std::vector<char> const& m_bytes;
    std::size_t m_position = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

// The whole file of at most BuildingInstruction::kMaxFileSize bytes; false without a
// report of its own when it is missing, larger or unreadable.
bool ReadBytes(Path const& path, std::vector<char>& bytes)
{
    Ravo::Omk::Directory const* const directory = path.m_directory;
    if (path.m_name.IsEmpty() || directory == nullptr || !directory->IsOpen() || !directory->HasFile(path.m_name))
        return false;
    Ravo::Omk::File file;
    if (!file.Open(path, Ravo::Omk::AccessStyle(), false))
        return false;
    std::uint64_t const size = file.Size();
    if (size > BuildingInstruction::kMaxFileSize)
        return false;
    bytes.resize(size);
    if (size == 0)
        return true;
    Ravo::Omk::AccessStatus* const status = file.Read(0, size, bytes.data());
    if (status == nullptr)
        return false;
    bool const complete = status->IsComplete() && status->m_length == size;
    status->Release();
    return complete;
}

// Whether the next characters are those of the text, each after optional white space.
bool ExpectChars(Parser& parser, char const* text)
{
    for (char const* character = text; *character != '\0'; ++character) {
        if (!parser.ExpectChar(*character))
            return false;
    }
    return true;
}

}

bool BuildingInstruction::Load(String const& sharedKey, String const& gameKey, String const& dataKey,
                               Point const& size)
{
    MultimediaApplication* const application = MultimediaApplication::GetApplication();
    Path const* const sharedFolder = application != nullptr ? application->GetSharedPath() : nullptr;
    if (sharedFolder == nullptr) {
        m_loadTried = true;
        return MessengerError::Fail();
    }
    return Load(*sharedFolder, sharedKey, gameKey, dataKey, size);
}

bool BuildingInstruction::Load(Path const& sharedFolder, String const& sharedKey, String const& gameKey,
                               String const& dataKey, Point const& size)
{
    if (m_loadTried)
        return MessengerError::Fail();
    m_loadTried = true;
    m_size = size;
    m_sharedKey = sharedKey;
    m_gameKey = gameKey;
    m_dataKey = dataKey;
    if (!m_ident.Parse(m_identifierText) || !m_display->CreateController(size))
        return MessengerError::Fail();

    String name(sharedKey);
    if (!name.IsEmpty() && name.At(name.Length() - 1) != '/')
        name += '/';
    name += m_ident.Format();
    Path file(sharedFolder);
    if (!file.Parse(name) || !ReadFile(file))
        return MessengerError::Fail();

    m_stepNumber = 1;
    // LoadStep has reported its failure.
    return LoadStep(true);
}

bool BuildingInstruction::ReadFile(Path const& file)
{
    std::vector<char> bytes;
    if (!ReadBytes(file, bytes))
        return false;
    Parser parser(bytes);
    if (!ExpectChars(parser, "RavoModule") || !ExpectChars(parser, "1001") || !ExpectChars(parser, "0103"))
        return false;
    m_name = parser.ReadQuotedString();
    if (m_name.IsEmpty() || !parser.ExpectChar('['))
        return false;
    for (;;) {
        String text = parser.ReadQuotedString();
        if (text.IsEmpty())
            return false;
        m_strings.push_back(std::move(text));
        if (parser.ExpectChar(','))
            continue;
        if (parser.ExpectChar(']'))
            break;
        return false;
    }
    if (!parser.ExpectChar('{'))
        return false;
    // A step record stands wherever one may, also before a "," or the "}": its texts are
    // then empty. The end of the file inside the list is an error.
    for (;;) {
        if (m_steps.size() == kMaxSteps)
            return false;
        String const picture = parser.ReadQuotedString();
        String const movie = parser.ReadQuotedString();
        String const transition = parser.ReadQuotedString();
        if (!parser.ReadQuotedString().IsEmpty()) {
            for (int i = 0; i < 4; ++i)
                parser.ReadInteger();
        }
        m_steps.push_back(
            BuildingStep { JoinGamePath(m_gameKey, picture), JoinGamePath(m_gameKey, movie),
                JoinGamePath(m_gameKey, transition) });
        if (parser.ExpectChar(','))
            continue;
        return parser.ExpectChar('}');
    }
}
