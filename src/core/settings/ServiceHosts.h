// The hosts of the maker's network services: settings of section SERVICES of options.ini, with defaults.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

class IniFile;

/// Section and keys of the service settings, and the values used when a key is missing.
namespace ServiceSettings {
inline constexpr const char* Section = "SERVICES";
inline constexpr const char* FormulaShareHostKey = "FormulaShareHost";
inline constexpr const char* DefaultFormulaShareHost = "www.nubivo.cn";
/// Where the formula-share service takes a package, on its host.
inline constexpr const char* FormulaSharePath = "/zb_users/upload/nimbeo/upload.php";
inline constexpr const char* UpdateHostKey = "UpdateHost";
inline constexpr const char* DefaultUpdateHost = "www.nubivo.cn";
/// Where the update service publishes its manifest, on its host.
inline constexpr const char* UpdateManifestPath = "/zb_users/upload/nimbeo/update.php";
inline constexpr const char* WebSiteKey = "WebSite";
inline constexpr const char* DefaultWebSite = "http://www.nubivo.cn/";
inline constexpr const char* GroupLinkKey = "GroupLink";
inline constexpr const char* DefaultGroupLink = "http://www.nubivo.cn/qq/";
} // namespace ServiceSettings

/// The value of `key` in section SERVICES, trimmed, or `defaultValue` when the key is missing or empty.
std::string ReadServiceSetting(const IniFile& ini, std::string_view key, std::string_view defaultValue);

/// The service hosts and links the program uses. A host may carry a port ("127.0.0.1:8080").
struct ServiceHosts
{
    std::string formulaShare = ServiceSettings::DefaultFormulaShareHost;
    std::string update = ServiceSettings::DefaultUpdateHost;
    std::string webSite = ServiceSettings::DefaultWebSite;     ///< the about box's link
    std::string groupLink = ServiceSettings::DefaultGroupLink; ///< the discussion group's join page
};

ServiceHosts ReadServiceHosts(const IniFile& ini);

/// ReadServiceHosts of the settings file at `optionsFile`; a file that cannot be read gives the defaults.
ServiceHosts ReadServiceHostsFile(const std::string& optionsFile);

/// "http://" + host + the share path. A host given with its scheme keeps it.
std::string FormulaShareUrl(const ServiceHosts& hosts);

/// "http://" + host + the manifest path (a host given with its scheme keeps it). Throws ombrix::Error
/// when the host setting holds more than a host name or address and a port: nothing in it may add a
/// path, a query or credentials to the address.
std::string UpdateManifestUrl(const ServiceHosts& hosts);

} // namespace ombrix
