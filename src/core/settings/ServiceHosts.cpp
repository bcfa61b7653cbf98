// Service hosts from the settings file.
#include "settings/ServiceHosts.h"

#include "text/IniFile.h"
#include "text/Utf8.h"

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
    return hosts;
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

} // namespace ombrix
