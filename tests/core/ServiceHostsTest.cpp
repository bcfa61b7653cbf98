// Service hosts read from section SERVICES of the settings, with defaults.
#include "settings/ServiceHosts.h"

#include "text/IniFile.h"

#include <gtest/gtest.h>

using namespace ombrix;

TEST(ServiceHosts, ShareUrlFromTheSettingOrTheDefault)
{
    struct Case
    {
        const char* ini;
        const char* url;
    } const cases[] = {
        {"", "http://www.nubivo.cn/zb_users/upload/nimbeo/upload.php"},
        {"[SERVICES]\r\nFormulaShareHost=  \r\n", "http://www.nubivo.cn/zb_users/upload/nimbeo/upload.php"},
        {"[services]\r\nformulasharehost=127.0.0.1:8080\r\n",
         "http://127.0.0.1:8080/zb_users/upload/nimbeo/upload.php"},
        {"[SERVICES]\r\nFormulaShareHost=https://share.example/\r\n",
         "https://share.example/zb_users/upload/nimbeo/upload.php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(FormulaShareUrl(ReadServiceHosts(IniFile::Parse(c.ini))), c.url);
    }
}
