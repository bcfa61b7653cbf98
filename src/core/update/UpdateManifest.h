// The update service's manifest: version, package address and the list of changes; the version rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The longest manifest answer read; the manifest is a few lines of text, anything much larger is not one.
inline constexpr std::size_t MaxManifestBytes = 1024 * 1024;

/// The text that ends the manifest; what follows it belongs to the service.
inline constexpr std::string_view ManifestMarker = "@@@@";

struct UpdateManifest
{
    std::string version;                  ///< trimmed, a decimal number such as "2.11"
    double versionValue = 0;              ///< its numeric value
    std::string packageUrl;               ///< trimmed; http or https
    std::vector<std::string> changeLines; ///< shown one per line

    /// The change lines, each followed by CR LF (the text of the update window's change list, Memo_WhatNew).
    std::string ChangeText() const;
};

/// Reads a manifest answer (UTF-8). Only the text before the first "@@@@" counts; there CR LF
/// separates fields like "|", and a field beginning with a double quote is a quoted text. Field 1 is
/// the version, field 2 the package address, the rest are the change lines.
/// Throws ombrix::Error with the reason: no marker, not UTF-8, fewer than two fields, a version that
/// is not a number, an empty or non-HTTP package address.
UpdateManifest ParseManifest(std::string_view body);

/// The numeric value of a version text: digits with at most one "." (blanks around it allowed);
/// "2.10" is 2.1. Throws ombrix::Error for anything else.
double VersionValue(std::string_view version);

/// True exactly when `offered` is numerically greater than `running`: "2.9" is newer than "2.10",
/// "2.10" and "2.1" are the same. Throws ombrix::Error when either is not a number.
bool IsNewerVersion(std::string_view offered, std::string_view running);

} // namespace ombrix
