/*
 * Pins down the text that ConfigWriter builds up call by call, and which strings HoldsLineEnd
 * accepts. BeginSection writes a header, AppendKey a line, and EndSection the empty line that
 * closes a section.
 */
#include "engine/ConfigWriter.h"

#include <gtest/gtest.h>

#include <string>

using Ravo::Omk::String;

namespace {

TEST(ConfigWriterTest, WritesHeadersKeysAndEmptyLines)
{
    ConfigWriter writer;
    // An empty name writes no header line, so the text starts with the key itself.
    writer.BeginSection("");
    writer.AppendKey("top", "1");
    writer.EndSection();
    writer.BeginSection("Name");
    writer.AppendKey("a", "b=c");
    writer.AppendKey("empty", "");
    writer.EndSection();
    writer.BeginSection("Empty");
    writer.EndSection();
    EXPECT_STREQ(writer.Text().CStr(), "top=1\r\n\r\n[Name]\r\na=b=c\r\nempty=\r\n\r\n[Empty]\r\n\r\n");
}

TEST(ConfigWriterTest, QuotesPaddedNamesAndValues)
{
    struct Row {
        char const* name;
        char const* key;
        char const* value;
        char const* line;
    };
    // A blank at either end of a name or value brings quotes around it; blanks inside do not. The
    // value that already has quotes begins with a quote, not a blank, and gets no second pair.
    Row const rows[] = {
        { "plain", "k", "v", "k=v\r\n" },
        { "leading space", "k", " abc", "k=\" abc\"\r\n" },
        { "trailing tab", "k", "abc\t", "k=\"abc\t\"\r\n" },
        { "space only", "k", " ", "k=\" \"\r\n" },
        { "padded key", " k", "v", "\" k\"=v\r\n" },
        { "inner blanks", "k", "a b", "k=a b\r\n" },
        { "quoted already", "k", "\" abc\"", "k=\" abc\"\r\n" },
        { "vertical tab and form feed", "k", "\va\f", "k=\"\va\f\"\r\n" },
        { "byte above 127 is no blank", "k", "\xA0x\xA0", "k=\xA0x\xA0\r\n" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ConfigWriter writer;
        writer.AppendKey(row.key, row.value);
        EXPECT_STREQ(writer.Text().CStr(), row.line);
    }
}

TEST(ConfigWriterTest, NeverQuotesSectionNames)
{
    ConfigWriter writer;
    writer.BeginSection(" Name ");
    EXPECT_STREQ(writer.Text().CStr(), "[ Name ]\r\n");
}

TEST(ConfigWriterTest, TellsLineEnds)
{
    EXPECT_TRUE(ConfigWriter::HoldsLineEnd("x\r\n[Other]"));
    EXPECT_TRUE(ConfigWriter::HoldsLineEnd("x\ry"));
    EXPECT_TRUE(ConfigWriter::HoldsLineEnd("\n"));
    // Vertical tab and form feed count as blanks for quoting but do not end a line.
    EXPECT_FALSE(ConfigWriter::HoldsLineEnd("x\ty\v\f"));
    EXPECT_FALSE(ConfigWriter::HoldsLineEnd(""));
}

}
