/*
 * Feeds short texts to ConfigReader::Read and compares the callbacks it makes with a flat list of
 * events. Trace turns callbacks into lines of text, and the helper Read runs one text through a
 * fresh Trace, so a table row needs just the input and the expected lines. ReadExactly does the
 * same for keys but copies by length, which shows characters that a C string would hide. The last
 * tests cover readings cut short by the listener or by the length passed in.
 */
#include "engine/ConfigReader.h"

#include <gtest/gtest.h>

#include <string>

using Ravo::Omk::String;

namespace {

// What the reader reported, one event per line: "[name]" for a header, "name=value"
// for a key with a value, "name" for a key without one.
class Trace : public ConfigReader::Listener {
public:
    void OnSection(String const& name) override { m_events += "[" + std::string(name.CStr()) + "]\n"; }
    bool OnKey(String const& name, String const* value) override
    {
        m_events += name.CStr();
        // A null value and an empty one are different events: "key=" at the end of the text
        // arrives with null and is traced as "key", while "key=\r\n" arrives with an empty String
        // and is traced as "key=".
        if (value)
            m_events += "=" + std::string(value->CStr());
        m_events += "\n";
        // The key is recorded and counted before the answer is given, so after StopAfter(2) the
        // second key still appears in the trace and the third does not.
        return ++m_keys != m_stopAfter;
    }

    std::string const& Events() const { return m_events; }
    void StopAfter(int keys) { m_stopAfter = keys; }

private:
    std::string m_events;
    int m_keys = 0;
    // The count is 1 at the first key, so -1 matches no key and the reading goes on to the end of
    // the text.
    int m_stopAfter = -1;
};

std::string Read(std::string const& text)
{
    Trace trace;
    // Bad syntax is no failure: a text that ends in an unclosed block comment or a header without
    // "]" is expected to give true as well.
    EXPECT_TRUE(ConfigReader::Read(text.data(), std::uint32_t(text.size()), trace));
    return trace.Events();
}

struct ReadRow {
    char const* name;
    std::string text;
    char const* events;
};

TEST(ConfigReaderTest, ReadsTheLineSyntax)
{
    // An expected text lists the events in the order of the input, each with its own "\n". Lines
    // that yield nothing leave no trace, so the rows about comments and broken headers put a good
    // key next to them to show where the reading goes on or ends.
    ReadRow const rows[] = {
        // Headers.
        { "header", "[Name]\r\nk=v\r\n", "[Name]\nk=v\n" },
        { "padded header", "[ Name ]\n", "[Name]\n" },
        { "empty header", "[]\nk=v", "[]\nk=v\n" },
        { "rest of a header line is ignored", "[A] k=v\nj=w", "[A]\nj=w\n" },
        { "header without ]", "[Name\nk=v", "k=v\n" },
        { "[ at the end of the text", "k=v\n[", "k=v\n" },
        { "[ without ] or line end stops", "k=v\n[Name j=w", "k=v\n" },
        { "] after the line end is not the header's", "[A\n]\nk=v", "]\nk=v\n" },
        // Keys and values.
        { "value with =", "a=b=c", "a=b=c\n" },
        { "padded key and value", "  key  =  x ; y  \r\n", "key=x ; y\n" },
        { "block comment inside a value", "key=x /* y */", "key=x /* y */\n" },
        { "key without =", "key\r\nnext=1", "key\nnext=1\n" },
        { "key at the end of the text", "key", "key\n" },
        { "= at the end of the text keeps the value", "key=", "key\n" },
        { "= and blanks at the end of the text", "key= \t", "key\n" },
        { "= before a line end gives an empty value", "key=\r\n", "key=\n" },
        { "the value never starts on the next line", "key=\n  x", "key=\nx\n" },
        { "quotes are kept", "k=\" abc\"", "k=\" abc\"\n" },
        { "tab padding", "\tk\t=\tv\t\n", "k=v\n" },
        { "value that begins with a line comment is empty", "k=;x\nj=1", "k=\nj=1\n" },
        { "value that begins with a closed block comment", "k=/* c */ v", "k=v\n" },
        { "value with an unclosed block comment on its line is empty", "k=/* c\nj=1", "k=\nj=1\n" },
        { "comment starts inside a name", "a;b=1\nc//d=2", "a;b=1\nc//d=2\n" },
        // Lines that hold no key.
        { "line beginning with =", "=x\nk=v", "k=v\n" },
        { "= lines only", "=\n=\r\n = y", "" },
        { "= at the end of the text", "k=v\n=", "k=v\n" },
        // Comments.
        { "semicolon", "; note\nk=v", "k=v\n" },
        { "slashes", "// note\nk=v", "k=v\n" },
        { "REM in any case", "REM note\nrem x\nReM y\nk=v", "k=v\n" },
        { "REMARK is a key", "REMARK=1", "REMARK=1\n" },
        { "REM and a tab is a key", "REM\tx=1", "REM\tx=1\n" },
        { "REM and two spaces is a comment", "REM  x=1\nk=v", "k=v\n" },
        { "REM at the end of the text is a key", "REM", "REM\n" },
        { "REM and a space at the end", "k=v\nREM ", "k=v\n" },
        { "single slash is a key", "/k=v", "/k=v\n" },
        { "block comment between lines", "/* a\n b */ k=v\n/**/j=w", "k=v\nj=w\n" },
        { "unclosed block comment ends the reading", "k=v\n/* a\nj=w", "k=v\n" },
        { "/*/ does not close", "/*/ k=v\n*/j=w", "j=w\n" },
        { "comments before a header", "; x\n /* y */ [S]\nk=v", "[S]\nk=v\n" },
        // Line ends and blanks.
        { "LF only", "[S]\nk=v\nj=w\n", "[S]\nk=v\nj=w\n" },
        { "CR only", "[S]\rk=v\rj=w", "[S]\nk=v\nj=w\n" },
        { "mixed", "[S]\r\nk=v\nj=w\r", "[S]\nk=v\nj=w\n" },
        { "vertical tab and form feed are blanks", "\v\f k \v= v\f\n", "k=v\n" },
        { "empty text", "", "" },
        { "blanks only", " \r\n\t ", "" },
    };
    for (ReadRow const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.text), row.events);
    }
}

TEST(ConfigReaderTest, KeepsBytesAsTheyAre)
{
    // Where char is signed these bytes are negative, so a comparison such as c <= ' ' would take
    // them for blanks and trim them away.
    std::string const text = "[\xE4\xF6]\nk\x80=\xFF\xFE";
    EXPECT_EQ(Read(text), "[\xE4\xF6]\nk\x80=\xFF\xFE\n");
}

TEST(ConfigReaderTest, ANulEndsTheNameOrValueItStandsIn)
{
    // The length must be given, since a string made from the literal alone would end at the first
    // NUL, after "[S". The 32 characters include five NULs. The line "\0=1" has a name that is
    // empty once cut at its NUL, and so gives no event.
    std::string const text("[S\0x]\nk\0ey=v\0alue\nj=\0\n\0=1\nlast=1", 32);
    EXPECT_EQ(Read(text), "[S]\nk=v\nj=\nlast=1\n");
}

// The keys read, each name and value with all the characters its String holds.
std::string ReadExactly(std::string const& text)
{
    struct : ConfigReader::Listener {
        void OnSection(String const& name) override {}
        bool OnKey(String const& name, String const* value) override
        {
            // Copied by pointer and length, so a NUL wrongly kept inside the String would show up
            // here, while Trace copies no further than the first one.
            keys += std::string(name.CStr(), name.Length());
            if (value)
                keys += "=" + std::string(value->CStr(), value->Length());
            keys += "\n";
            return true;
        }
        std::string keys;
    } keys;
    ConfigReader::Read(text.data(), std::uint32_t(text.size()), keys);
    return keys.keys;
}

TEST(ConfigReaderTest, FindsEqualsSignsLineEndsAndNulsWhereverTheyStand)
{
    // Names and values are searched many characters at a time: lengths up to well past
    // two such runs put the "=", the line end or the NUL at every place within one.
    for (std::size_t nameLength = 1; nameLength <= 40; ++nameLength) {
        for (std::size_t valueLength = 0; valueLength <= 40; ++valueLength) {
            SCOPED_TRACE(std::to_string(nameLength) + " " + std::to_string(valueLength));
            std::string const name(nameLength, 'n');
            std::string const value(valueLength, 'v');
            std::string const key = name + "=" + value + "\n";
            // Blanks around the "=" and before the line end are trimmed. With valueLength 0 there
            // are just blanks behind the "=", and the value is empty but present, giving "n=".
            EXPECT_EQ(ReadExactly(name + " = " + value + " \t\r\nnext=1"), key + "next=1\n");
            EXPECT_EQ(ReadExactly(name + "=" + value + std::string("\0tail", 5) + "\nnext=1"), key + "next=1\n");
            // A NUL in the name cuts the name but not the line: the "=" behind it is still found
            // and the value is read.
            EXPECT_EQ(ReadExactly(name + std::string("\0x", 2) + "=" + value + "\n"), key);
            // No line end follows here, so a valueLength of 0 leaves "=" as the last character and
            // the key comes without a value.
            EXPECT_EQ(ReadExactly(name + "=" + value), valueLength > 0 ? key : name + "\n");
        }
    }
}

TEST(ConfigReaderTest, StopsWhenTheListenerSaysSo)
{
    std::string const text = "a=1\nb\nc=3\n";
    // Stopping at 1 ends on a key with a value, stopping at 2 on a key without one, so the
    // listener's answer is shown to count for both.
    for (int stopAfter : { 1, 2 }) {
        SCOPED_TRACE(stopAfter);
        Trace trace;
        trace.StopAfter(stopAfter);
        EXPECT_FALSE(ConfigReader::Read(text.data(), std::uint32_t(text.size()), trace));
        EXPECT_EQ(trace.Events(), stopAfter == 1 ? "a=1\n" : "a=1\nb\n");
    }
}

TEST(ConfigReaderTest, ReadsOnlyTheGivenLength)
{
    // The bytes behind the length belong to somebody else.
    std::string const text = "k=value[S]";
    Trace trace;
    // Five characters are "k=val"; a reader that searched on for a line end would report
    // "value[S]" as the value.
    EXPECT_TRUE(ConfigReader::Read(text.data(), 5, trace));
    EXPECT_EQ(trace.Events(), "k=val\n");
}

}
