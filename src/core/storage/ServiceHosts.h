// The addresses of the maker's services, settings in the "SERVICES" section of options.ini.
#pragma once

#include <string>

namespace ombrix {

class IniFile;

/// Hosts and links of the maker's services. A missing or empty key keeps its default; tests point the
/// hosts at a server of their own.
struct ServiceHosts
{
    std::string updateHost = "www.nubivo.cn";           ///< key UpdateHost: host[:port] of the update service
    std::string shareHost = "www.nubivo.cn";            ///< key ShareHost: host[:port] of the formula-share service
    std::string webSite = "http://www.nubivo.cn/";      ///< key WebSite: the about box's link
    std::string groupLink = "http://www.nubivo.cn/qq/"; ///< key GroupLink: the discussion group's join page
};

/// The section and keys read by ReadServiceHosts.
inline constexpr const char* ServicesSection = "SERVICES";

/// The settings of section SERVICES, each key trimmed, defaults where a key is missing or empty.
ServiceHosts ReadServiceHosts(const IniFile& options);

/// ReadServiceHosts of the settings file at `optionsFile`; a file that cannot be read gives the defaults.
ServiceHosts ReadServiceHosts(const std::string& optionsFile);

/// The update manifest's address on the update host. Throws ombrix::Error when the host setting holds
/// anything but a host name or address and an optional port.
std::string UpdateManifestUrl(const ServiceHosts& hosts);

} // namespace ombrix
