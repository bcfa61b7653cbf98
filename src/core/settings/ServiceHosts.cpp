// Service hosts from the settings file.
#include "settings/ServiceHosts.h"

#include "Error.h"
#include "text/IniFile.h"
#include "text/Utf8.h"

#include <cctype>

namespace ombrix {

std::string ReadServiceSetting(const IniFile& ini, std::string_view key, std::string_view defaultValue)
{
    const std::string value(Trim(ini.ReadString(ServiceSettings::Section, key, "")));
    return value.empty() ? std::string(defaultValue) : value;
}

ServiceHosts ReadServiceHosts(const IniFile& ini)
{
    ServiceHosts hosts;
    hosts.formulaShare =
        ReadServiceSetting(ini, ServiceSettings::FormulaShareHostKey, ServiceSettings::DefaultFormulaShareHost);
    hosts.update = ReadServiceSetting(ini, ServiceSettings::UpdateHostKey, ServiceSettings::DefaultUpdateHost);
    hosts.webSite = ReadServiceSetting(ini, ServiceSettings::WebSiteKey, ServiceSettings::DefaultWebSite);
    hosts.groupLink = ReadServiceSetting(ini, ServiceSettings::GroupLinkKey, ServiceSettings::DefaultGroupLink);
    return hosts;
}

ServiceHosts ReadServiceHostsFile(const std::string& optionsFile)
{
    try {
        return ReadServiceHosts(IniFile::Load(optionsFile));
    } catch (const Error&) {
        return {};
    }
}

std::string FormulaShareUrl(const ServiceHosts& hosts)
{
    std::string host = hosts.formulaShare;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (!host.starts_with("http://") && !host.starts_with("https://"))
        host = "http://" + host;
    return host + ServiceSettings::FormulaSharePath;
}

std::string UpdateManifestUrl(const ServiceHosts& hosts)
{
    std::string host = hosts.update;
    std::string scheme = "http://";
    for (const char* prefix : {"http://", "https://"})
        if (host.starts_with(prefix)) {
            scheme = prefix;
            host.erase(0, scheme.size());
        }
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    bool valid = !host.empty();
    for (unsigned char ch : host)
        if (!std::isalnum(ch) && ch != '.' && ch != '-' && ch != ':' && ch != '[' && ch != ']')
            valid = false;
    if (!valid)
        throw Error("设置 SERVICES/UpdateHost 的值“" + hosts.update + "”不是主机名");
    return scheme + host + ServiceSettings::UpdateManifestPath;
}

} // namespace ombrix
