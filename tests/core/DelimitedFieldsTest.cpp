// "|" fields of the custom formula file and pipe lists; comma items of the detailed-calculation file.
#include "text/DelimitedFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using Fields = std::vector<std::string>;

TEST(DelimitedFields, BarFieldsKeepBlanksAndEmptyPieces)
{
    struct Case
    {
        std::string line;
        Fields fields;
    } cases[] = {
        {"", {}},          // an empty line gives no field
        {"0", {"0"}},      // the hidden-formula line that hides nothing
        {"a|", {"a", ""}}, // a trailing "|" gives an empty last field
        {"|", {"", ""}},
        {"110||160", {"110", "", "160"}},
        {" 50001 | 广东 ", {" 50001 ", " 广东 "}}, // blanks belong to the fields
        {"\"a|b\"|c", {"a|b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"\"\"|", {"", ""}},
        {"\"open", {"open"}},          // no closing quote: to the end of the line
        {"\"a\"b|c", {"a", "b", "c"}}, // text after the closing quote is a field of its own
        {"a\"b|c", {"a\"b", "c"}},     // a quote inside a field is text
        {"P≥2|T≤120", {"P≥2", "T≤120"}},
        // The example formula line: 4369 = 0x1111, style one with an empty a1c field.
        {"50001|广东|广州|4369|2011|0.811||8|0.711",
         {"50001", "广东", "广州", "4369", "2011", "0.811", "", "8", "0.711"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitFields(c.line), c.fields) << c.line;
}

TEST(DelimitedFields, CommaItemsAreAlsoSeparatedByBlanks)
{
    // The item rules of the detailed-calculation data file.
    struct Case
    {
        std::string line;
        Fields items;
    } cases[] = {
        {"管段编号,1-2,2-3", {"管段编号", "1-2", "2-3"}},
        {"  a , b ", {"a", "b"}},
        {"a b,c", {"a", "b", "c"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}}, // the comma is not the last character: no empty item
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"\"PE 管\",\"x\"\"y\",z", {"PE 管", "x\"y", "z"}},
        {"\t\r", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitFields(c.line, ',', Blanks::Separate), c.items) << c.line;
}

TEST(DelimitedFields, WriterQuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        Fields fields;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""}, // a list of one empty value
        {{"", ""}, "|"},
        {{"110", "", "160"}, "110||160"}, // an empty row between two diameters
        {{"dn110", "DN150"}, "dn110|DN150"},
        {{"1 1/2"}, "\"1 1/2\""},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"a|b", "c"}, "\"a|b\"|c"},
        {{"a\tb"}, "\"a\tb\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinFields(c.fields), c.line);
    EXPECT_EQ(JoinFields({"管段编号", "1-2", "x,y"}, ','), "管段编号,1-2,\"x,y\"");
}

TEST(DelimitedFields, WrittenFieldsReadBackUnchanged)
{
    const Fields lists[] = {
        {},
        {""},
        {"", ""},
        {"a", ""},
        {"", "a"},
        {"50", "", "110"},
        {" 75 ", "\"", "|", "a|\"b\"", "总公式"},
        {"x y", "\t", "end "},
    };
    for (const auto& fields : lists) {
        EXPECT_EQ(SplitFields(JoinFields(fields)), fields) << JoinFields(fields);
        EXPECT_EQ(SplitFields(JoinFields(fields, ','), ',', Blanks::Separate), fields) << JoinFields(fields, ',');
    }
}
