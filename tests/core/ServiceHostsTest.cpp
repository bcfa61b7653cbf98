// The service settings of options.ini.
#include "storage/ServiceHosts.h"
#include "Error.h"
#include "text/IniFile.h"

#include <gtest/gtest.h>

using namespace ombrix;

TEST(ServiceHosts, DefaultsWhereTheSettingsAreSilent)
{
    const ServiceHosts hosts = ReadServiceHosts(IniFile::Parse("[SERVICES]\r\nUpdateHost=\r\n"));
    EXPECT_EQ(hosts.updateHost, ServiceHosts{}.updateHost);
    EXPECT_EQ(UpdateManifestUrl(hosts), "http://www.nubivo.cn/zb_users/upload/nimbeo/update.php");
    EXPECT_EQ(ReadServiceHosts("/nonexistent/folder/options.ini").webSite, ServiceHosts{}.webSite);
}

TEST(ServiceHosts, SettingsReplaceTheDefaults)
{
    const ServiceHosts hosts = ReadServiceHosts(IniFile::Parse(
        "[services]\r\nupdatehost = 127.0.0.1:8080 \r\nShareHost=share.test\r\nWebSite=http://w.test/\r\n"
        "GroupLink=http://g.test/join\r\n"));
    EXPECT_EQ(UpdateManifestUrl(hosts), "http://127.0.0.1:8080/zb_users/upload/nimbeo/update.php");
    EXPECT_EQ(hosts.shareHost, "share.test");
    EXPECT_EQ(hosts.webSite, "http://w.test/");
    EXPECT_EQ(hosts.groupLink, "http://g.test/join");
}

TEST(ServiceHosts, AHostSettingCannotCarryAPathOrCredentials)
{
    for (const char* host : {"evil.test/x?", "user@evil.test", "a b", "h#frag"}) {
        ServiceHosts hosts;
        hosts.updateHost = host;
        EXPECT_THROW(UpdateManifestUrl(hosts), Error) << host;
    }
}
