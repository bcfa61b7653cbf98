// Formatting and reading numbers for the calculation texts.
#include "text/NumberFormat.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace ombrix;

TEST(NumberFormat, RoundDecimalsIsHalfUpAndCutsNegativesTowardZero)
{
    struct Case
    {
        int digits;
        double value;
        double expected;
    } cases[] = {
        {2, 1.2349, 1.23},  {2, 1.2351, 1.24},    {0, 2.5, 3},
        {2, -1.236, -1.23}, {2, 1.005, 1.00}, // 100.49999… in double precision
        {0, 0.49, 0},       {3, 12.3456, 12.346},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimals(c.digits, c.value), c.expected) << c.value << " @" << c.digits;
}

TEST(NumberFormat, FormatDecimalsWritesExactlyThatManyDecimals)
{
    struct Case
    {
        int digits;
        double value;
        const char* expected;
    } cases[] = {
        {2, 1.005, "1.00"},
        {2, 1.2351, "1.24"},
        {1, 0.04, "0.0"},
        {4, 5.1654321, "5.1654"},
        {2, 12345678.9, "12345678.90"},
        {3, -0.0004, "0.000"},
        {2, -1.236, "-1.23"},
        {1, 0.95, "1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimals(c.digits, c.value), c.expected) << c.value;
}

TEST(NumberFormat, GeneralFormatHasFifteenSignificantDigits)
{
    struct Case
    {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {8, "8"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"}, // 0.30000000000000004 at 17 digits
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {3.1415926, "3.1415926"},
        {403.6133, "403.6133"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.expected);
}

TEST(NumberFormat, ParameterPatternKeepsAtMostFiveDecimals)
{
    struct Case
    {
        double value;
        const char* expected;
    } cases[] = {
        {10.349485, "10.34949"}, // rounds half away from zero at the fifth place
        {2, "2"},
        {0.5, "0.5"},
        {-0.000004, "0"},
        {-3.123456, "-3.12346"},
        {1234567.1, "1234567.1"},
        {0.999999, "1"},
        {0.000005, "0.00001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatParameter(c.value), c.expected) << c.value;
}

TEST(NumberFormat, WhatCountsAsANumber)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12},
        {"12.5", 12.5},
        {" 3 ", 3},
        {"-4", -4},
        {"+4", 4},
        {"1.", 1},
        {".5", 0.5},
        {"1e3", 1000},
        {"1E-3", 0.001},
        {"0", 0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"1e", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt},
        {"5mm", std::nullopt},
        {"- 4", std::nullopt},
        {"\t4", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseNumber(c.text);
        EXPECT_EQ(parsed.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (parsed && c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
        }
    }
}

TEST(NumberFormat, NumberInText)
{
    EXPECT_DOUBLE_EQ(NumberInText("dn110", true), 110);
    EXPECT_DOUBLE_EQ(NumberInText("1/2 inch", false), 2);
    EXPECT_DOUBLE_EQ(NumberInText("De 75.5 mm", true), 75.5);
    EXPECT_DOUBLE_EQ(NumberInText("no digits", true), 0);
    EXPECT_DOUBLE_EQ(NumberInText("", false), 0);
    EXPECT_THROW(NumberInText("dn1.2.3", true), Error);
}
