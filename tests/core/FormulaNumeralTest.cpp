// Chinese numerals of the formula list.
#include "catalogue/FormulaNumeral.h"

#include <gtest/gtest.h>

TEST(FormulaNumeral, ListNumbers)
{
    struct Case
    {
        int k;
        const char* numeral;
    } cases[] = {
        {1, "一"},
        {9, "九"},
        {10, "十"},
        {11, "十一"},
        {19, "十九"},
        {20, "二十"},
        {23, "二十三"},
        {90, "九十"},
        {99, "九十九"},
        {100, "一百"},
        {101, "一百零一"},
        {110, "一百一十"},
        {115, "一百一十五"},
        {123, "一百二十三"},
        {200, "二百"},
        {999, "九百九十九"},
        {1000, "一千"},
        {1005, "一千零五"},
        {1010, "一千零一十"},
        {1100, "一千一百"},
        {0, "0"},
        {10000, "10000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ombrix::FormulaNumeral(c.k), c.numeral) << c.k;
}
