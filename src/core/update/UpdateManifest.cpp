// The update manifest and the numeric version rule.
#include "update/UpdateManifest.h"

#include "Error.h"
#include "text/DelimitedFields.h"
#include "text/Utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace ombrix {

std::string UpdateManifest::ChangeText() const
{
    std::string text;
    for (const std::string& line : changeLines)
        text += line + "\r\n";
    return text;
}

double VersionValue(std::string_view version)
{
    const std::string_view trimmed = Trim(version);
    // Digits with at most one decimal point and at least one digit; no sign, no exponent, no comma.
    bool digit = false;
    int points = 0;
    for (char ch : trimmed) {
        if (std::isdigit(static_cast<unsigned char>(ch)))
            digit = true;
        else if (ch == '.')
            ++points;
        else
            points = 2;
    }
    double value = 0;
    if (digit && points <= 1 && trimmed.size() <= 32) {
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (error == std::errc() && end == trimmed.data() + trimmed.size() && std::isfinite(value))
            return value;
    }
    throw Error("版本号“" + std::string(trimmed) + "”不是数字");
}

bool IsNewerVersion(std::string_view offered, std::string_view running)
{
    return VersionValue(offered) > VersionValue(running);
}

UpdateManifest ParseManifest(std::string_view body)
{
    const std::size_t marker = body.find(ManifestMarker);
    if (marker == body.npos)
        throw Error("更新信息无效：缺少结束标记“@@@@”");
    const std::string_view head = body.substr(0, marker);
    if (!IsValidUtf8(head))
        throw Error("更新信息无效：不是UTF-8文本");

    const std::vector<std::string> fields = SplitFields(ReplaceAll(head, "\r\n", "|"), '|');
    if (fields.size() < 2)
        throw Error("更新信息无效：缺少版本号或下载地址");

    UpdateManifest manifest;
    manifest.version = std::string(Trim(fields[0]));
    try {
        manifest.versionValue = VersionValue(manifest.version);
    } catch (const Error& e) {
        throw Error(std::string("更新信息无效：") + e.what());
    }
    manifest.packageUrl = std::string(Trim(fields[1]));
    const std::string scheme = UpperAscii(manifest.packageUrl.substr(0, 8));
    if (manifest.packageUrl.empty())
        throw Error("更新信息无效：下载地址为空");
    if (!scheme.starts_with("HTTP://") && !scheme.starts_with("HTTPS://"))
        throw Error("更新信息无效：下载地址“" + manifest.packageUrl + "”不是HTTP地址");
    manifest.changeLines.assign(fields.begin() + 2, fields.end());
    return manifest;
}

} // namespace ombrix
