// The JSON writer of the --json output: escaping, numbers whatever the locale, nesting, misuse.
#include "Json.h"
#include "JsonCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

using ombrix::cli::JsonNumber;
using ombrix::cli::JsonQuote;
using ombrix::cli::JsonWriter;
using ombrix::test::JsonCheck;

TEST(Json, StringsEscapeWhatJsonForbidsAndKeepTheRest)
{
    struct Case
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"北京Ⅰ区", "\"北京Ⅰ区\""},                // Chinese stays readable
        {"say \"q\"", "\"say \\\"q\\\"\""},        // quotes
        {"C:\\temp\\a", "\"C:\\\\temp\\\\a\""},    // backslashes
        {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},         // the calculation text's line ends
        {std::string("x\0y", 3), "\"x\\u0000y\""}, // NUL inside a name
        {"\x01\x1f\x7f\b\f", "\"\\u0001\\u001f\\u007f\\b\\f\""},
        {"ψ‰×·", "\"ψ‰×·\""},
        {"bad\xff\xfe", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""}, // invalid UTF-8 → U+FFFD, output stays UTF-8
        {"/", "\"/\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuote(c.in), c.out);
        EXPECT_EQ(JsonCheck::Problem(JsonQuote(c.in)), "") << c.out;
    }
}

TEST(Json, NumbersUseFifteenDigitsAndNullForNonFinite)
{
    // The general format of the calculation texts: 15 significant digits, exponent only far out.
    EXPECT_EQ(JsonNumber(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(JsonNumber(498.812), "498.812");
    EXPECT_EQ(JsonNumber(1e20), "1E20");
    EXPECT_EQ(JsonNumber(-1.5e-7), "-1.5E-7");
    EXPECT_EQ(JsonNumber(-0.0), "0");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
    for (const double value : {1e20, -1.5e-7, 1.0 / 3, 123456789012345.0, 1e300})
        EXPECT_EQ(JsonCheck::Problem(JsonNumber(value)), "") << value;
}

namespace {
/// A locale that writes numbers the German way with grouping: what a stream must not pass on.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(Json, TheStreamLocaleDoesNotChangeNumbers)
{
    std::ostringstream out;
    out.imbue(std::locale(std::locale::classic(), new CommaDecimal));
    JsonWriter json(out);
    json.BeginArray().Number(1234.5).Integer(1234567).Number(0.25).EndArray().Finish();
    EXPECT_EQ(out.str(), "[\n  1234.5,\n  1234567,\n  0.25\n]\n");
}

TEST(Json, NestedDocumentIsValidAndIndented)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject()
        .Member("name", "上海")
        .Member("count", 2)
        .Member("ok", true)
        .Key("none")
        .Null()
        .Member("list", std::vector<std::string>{"a", "b"})
        .Key("empty")
        .BeginArray()
        .EndArray()
        .Key("inner")
        .BeginObject()
        .EndObject()
        .EndObject()
        .Finish();
    EXPECT_EQ(out.str(), "{\n"
                         "  \"name\": \"上海\",\n"
                         "  \"count\": 2,\n"
                         "  \"ok\": true,\n"
                         "  \"none\": null,\n"
                         "  \"list\": [\n"
                         "    \"a\",\n"
                         "    \"b\"\n"
                         "  ],\n"
                         "  \"empty\": [],\n"
                         "  \"inner\": {}\n"
                         "}\n");
    EXPECT_EQ(JsonCheck::Problem(out.str()), "");
}

TEST(Json, MisuseThrowsInsteadOfWritingBrokenJson)
{
    std::ostringstream out;
    {
        JsonWriter json(out);
        json.BeginObject();
        EXPECT_THROW(json.String("value without key"), std::logic_error);
    }
    {
        JsonWriter json(out);
        json.BeginArray();
        EXPECT_THROW(json.Key("key in array"), std::logic_error);
        EXPECT_THROW(json.EndObject(), std::logic_error);
        EXPECT_THROW(json.Finish(), std::logic_error); // the array is still open
    }
    {
        JsonWriter json(out);
        json.BeginObject().Key("k");
        EXPECT_THROW(json.EndObject(), std::logic_error); // a key without its value
    }
    {
        JsonWriter json(out);
        json.Null();
        EXPECT_THROW(json.Null(), std::logic_error); // one document, one value
    }
}

TEST(Json, TheCheckOfTheTestsRejectsBrokenDocuments)
{
    // The syntax check the command tests rely on must itself catch the faults a writer could make.
    for (const char* broken : {"{\"a\": 1,}", "[1 2]", "{\"a\" 1}", "\"a\nb\"", "01", "1.", "{a: 1}", "[1.5E]",
                               "\"\\x\"", "{\"a\": NaN}", "[1] [2]", ""})
        EXPECT_NE(JsonCheck::Problem(broken), "") << broken;
}
