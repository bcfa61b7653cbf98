// Service hosts read from section SERVICES of the settings, with defaults.
#include "settings/ServiceHosts.h"

#include "Error.h"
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

TEST(ServiceHosts, UpdateHostWebSiteAndGroupLink)
{
    const ServiceHosts defaults = ReadServiceHosts(IniFile::Parse("[SERVICES]\r\nUpdateHost=\r\n"));
    EXPECT_EQ(UpdateManifestUrl(defaults), "http://www.nubivo.cn/zb_users/upload/nimbeo/update.php");
    EXPECT_EQ(ReadServiceHostsFile("/nonexistent/folder/options.ini").webSite, ServiceHosts{}.webSite);

    const ServiceHosts hosts =
        ReadServiceHosts(IniFile::Parse("[services]\r\nupdatehost = 127.0.0.1:8080 \r\nWebSite=http://w.test/\r\n"
                                        "GroupLink=http://g.test/join\r\n"));
    EXPECT_EQ(UpdateManifestUrl(hosts), "http://127.0.0.1:8080/zb_users/upload/nimbeo/update.php");
    EXPECT_EQ(hosts.webSite, "http://w.test/");
    EXPECT_EQ(hosts.groupLink, "http://g.test/join");
}

TEST(ServiceHosts, AnUpdateHostCannotCarryAPathOrCredentials)
{
    for (const char* host : {"evil.test/x?", "user@evil.test", "a b", "h#frag", "http://"}) {
        ServiceHosts hosts;
        hosts.update = host;
        EXPECT_THROW(UpdateManifestUrl(hosts), Error) << host;
    }
    ServiceHosts https;
    https.update = "https://updates.test/";
    EXPECT_EQ(UpdateManifestUrl(https), "https://updates.test/zb_users/upload/nimbeo/update.php");
}
