// Reading the service settings.
#include "storage/ServiceHosts.h"

#include "Error.h"
#include "text/IniFile.h"
#include "text/Utf8.h"

#include <cctype>

namespace ombrix {

namespace {

void Read(const IniFile& options, const char* key, std::string& value)
{
    const std::string text(Trim(options.ReadString(ServicesSection, key, "")));
    if (!text.empty())
        value = text;
}

/// A host name, an IPv4 address or a bracketed IPv6 address, with an optional ":port": nothing that
/// could carry a path, a query or credentials into the address built from it.
bool IsHostAndPort(const std::string& host)
{
    if (host.empty())
        return false;
    for (unsigned char ch : host)
        if (!std::isalnum(ch) && ch != '.' && ch != '-' && ch != ':' && ch != '[' && ch != ']')
            return false;
    return true;
}

} // namespace

ServiceHosts ReadServiceHosts(const IniFile& options)
{
    ServiceHosts hosts;
    Read(options, "UpdateHost", hosts.updateHost);
    Read(options, "ShareHost", hosts.shareHost);
    Read(options, "WebSite", hosts.webSite);
    Read(options, "GroupLink", hosts.groupLink);
    return hosts;
}

ServiceHosts ReadServiceHosts(const std::string& optionsFile)
{
    try {
        return ReadServiceHosts(IniFile::Load(optionsFile));
    } catch (const Error&) {
        return {};
    }
}

std::string UpdateManifestUrl(const ServiceHosts& hosts)
{
    if (!IsHostAndPort(hosts.updateHost))
        throw Error("设置 SERVICES/UpdateHost 的值“" + hosts.updateHost + "”不是主机名");
    return "http://" + hosts.updateHost + "/zb_users/upload/nimbeo/update.php";
}

} // namespace ombrix
