// Texts put into XML: entities, characters XML 1.0 cannot carry, invalid UTF-8.
#include "text/XmlText.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(XmlTextTest, EscapesMarkupAndLeavesOutWhatXmlCannotCarry)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"钢筋混凝土管", "钢筋混凝土管"},
        {"A&B", "A&amp;B"},
        {"<b>", "&lt;b&gt;"},
        {"\"承插\" 'PE'", "&quot;承插&quot; &apos;PE&apos;"},
        {"&amp;", "&amp;amp;"},               // a text that looks like an entity stays a text
        {"<!--管材-->", "&lt;!--管材--&gt;"}, // and one that looks like a placeholder can never become one
        {std::string("PE\x01\x08\x0B\x0C\x1F管"), "PE管"},
        {"a\tb\nc", "a\tb\nc"},
        {"a\r\nb", "a&#13;\nb"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},   // U+FFFE and U+FFFF
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},         // U+FFFD is allowed
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // beyond the basic plane
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                    // invalid UTF-8 becomes U+FFFD
        {"\xE7\xAE", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // a truncated sequence, byte by byte
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlText(c.text), c.expected) << c.text;
}

} // namespace
} // namespace ombrix
