// The hosts of the maker's network services: settings of section SERVICES of options.ini, with defaults.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

class IniFile;

/// Section and keys of the service settings, and the hosts used when a key is missing.
namespace ServiceSettings {
inline constexpr const char* Section = "SERVICES";
inline constexpr const char* FormulaShareHostKey = "FormulaShareHost";
inline constexpr const char* DefaultFormulaShareHost = "www.nubivo.cn";
/// Where the formula-share service takes a package, on its host.
inline constexpr const char* FormulaSharePath = "/zb_users/upload/nimbeo/upload.php";
} // namespace ServiceSettings

/// The value of `key` in section SERVICES, trimmed, or `defaultValue` when the key is missing or empty.
std::string ReadServiceSetting(const IniFile& ini, std::string_view key, std::string_view defaultValue);

/// The service hosts the program talks to. A host may carry a port ("127.0.0.1:8080").
struct ServiceHosts
{
    std::string formulaShare = ServiceSettings::DefaultFormulaShareHost;
};

ServiceHosts ReadServiceHosts(const IniFile& ini);

/// "http://" + host + the share path. A host given with its scheme keeps it.
std::string FormulaShareUrl(const ServiceHosts& hosts);

} // namespace ombrix
