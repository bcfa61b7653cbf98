// The update manifest and the version rule.
#include "update/UpdateManifest.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <string>

using namespace ombrix;

TEST(VersionRule, ComparesTheNumbersNotTheParts)
{
    struct Case
    {
        const char* offered;
        const char* running;
        bool newer;
    } cases[] = {
        {"2.9", "2.10", true},                           // 2.9 > 2.1
        {"2.10", "2.10", false}, {"2.1", "2.10", false}, // the same number
        {"2.11", "2.10", true},  {"2.09", "2.1", false},  {"3", "2.10", true},
        {" 2.2 ", "2.10", true}, {"2.05", "2.10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.offered, c.running), c.newer) << c.offered << " against " << c.running;
}

TEST(VersionRule, RefusesWhatIsNotADecimalNumber)
{
    for (const char* version : {"", "abc", "2.1.3", "v2.11", "2,11", "1e3", "-3", "+3", "2.1a", "."})
        EXPECT_THROW(VersionValue(version), Error) << version;
}

TEST(Manifest, ReadsVersionAddressAndChangesBeforeTheMarker)
{
    const UpdateManifest m = ParseManifest(" 2.11 \r\n http://h.example/p/ombrix-2.11.zip \r\n修复：计算错误\r\n"
                                           "增加：新的城市@@@@<html>ignored|2.99</html>");
    EXPECT_EQ(m.version, "2.11");
    EXPECT_DOUBLE_EQ(m.versionValue, 2.11);
    EXPECT_EQ(m.packageUrl, "http://h.example/p/ombrix-2.11.zip");
    EXPECT_EQ(m.ChangeText(), "修复：计算错误\r\n增加：新的城市\r\n");
}

TEST(Manifest, FieldSeparators)
{
    struct Case
    {
        const char* body;
        std::vector<std::string> changes;
    } cases[] = {
        {"2.11|http://h/p.zip@@@@", {}},                           // only version and address
        {"2.11|http://h/p.zip|a|b@@@@", {"a", "b"}},               // "|" separates like CR LF
        {"2.11\r\nhttp://h/p.zip\r\na|b\r\n@@@@", {"a", "b", ""}}, // a change line holding "|" is two lines
        {"2.11|http://h/p.zip|\"x|y\"|\"say \"\"hi\"\"\"@@@@", {"x|y", "say \"hi\""}}, // quoted texts
        {"2.11|http://h/p.zip|a\nb@@@@", {"a\nb"}},                                    // a bare LF does not separate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseManifest(c.body).changeLines, c.changes) << c.body;
}

TEST(Manifest, BadAnswersSayWhy)
{
    struct Case
    {
        std::string body;
        const char* reason;
    } cases[] = {
        {"2.11\r\nhttp://h/p.zip\r\n", "缺少结束标记"},
        {"@@@@", "缺少版本号或下载地址"},
        {"2.11@@@@", "缺少版本号或下载地址"},
        {"2.11\nhttp://h/p.zip@@@@", "缺少版本号或下载地址"},
        {"新版本|http://h/p.zip@@@@", "不是数字"},
        {"2.11|@@@@", "下载地址为空"},
        {"2.11|file:///etc/passwd@@@@", "不是HTTP地址"},
        {std::string("2.11|http://h/p.zip|\xFF\xFE@@@@"), "不是UTF-8文本"},
        {"<html>Not Found</html>", "缺少结束标记"},
    };
    for (const Case& c : cases) {
        try {
            ParseManifest(c.body);
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("更新信息无效", 0), 0u) << e.what();
        }
    }
}
