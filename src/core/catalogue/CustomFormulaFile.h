// The user's custom formula file: its lines, their kinds and fields, and the formulas they hold.
#pragma once

#include "catalogue/FormulaObject.h"
#include "text/Codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix {

/// The file's name beside the executable.
inline constexpr const char* CustomFormulaFileName = "自定义暴雨强度公式.txt";

/// The title every formula of the custom file carries in the formula list.
inline constexpr const char* CustomFormulaTitle = "自定义";

/// The first number a formula the user adds can get; shipped formulas stay below 50000.
inline constexpr std::int32_t FirstCustomFormulaId = 50001;

/// The file in memory: its lines as read (untrimmed, in file order) and the encoding they are kept in.
/// Lines are edited in memory and saved as a whole.
class CustomFormulaFile
{
public:
    CustomFormulaFile() = default;
    explicit CustomFormulaFile(std::string path) : path_(std::move(path)) {}

    /// Where the file is read from and saved to (UTF-8).
    const std::string& Path() const { return path_; }

    /// Reads the file at `path`, which becomes Path() in any case. Returns false when there is no
    /// file: the lines and the encoding stay as they were (a file deleted while the program runs
    /// loses nothing in memory). A file that cannot be read, or holds bytes invalid in its encoding,
    /// throws ombrix::Error naming the file, and the lines and the encoding stay as they were.
    bool Load(const std::string& path);

    /// Writes every line over Path() at once (temporary file, flushed, renamed), in the encoding the
    /// file was read in with its byte-order mark, CR LF after each line. Before the first successful
    /// Load the file is new: GBK without a mark. A line holding a character the encoding cannot hold
    /// throws ombrix::Error naming the line; the file on disk is then untouched.
    void Save() const;

    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    TextEncoding Encoding() const { return encoding_; }
    bool HasByteOrderMark() const { return hasByteOrderMark_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
    TextEncoding encoding_ = TextEncoding::Gbk;
    bool hasByteOrderMark_ = false;
};

/// How a line is read, decided on the line without its outer blanks.
enum class CustomLineKind {
    Comment,        ///< begins with "//"
    Blank,          ///< nothing but blanks
    HiddenFormulas, ///< first field, trimmed, is "0": the further fields are ids of hidden shipped formulas
    Formula,        ///< any other line: one custom formula
};

CustomLineKind ClassifyCustomLine(std::string_view line);

inline bool IsCustomFormulaLine(std::string_view line)
{
    return ClassifyCustomLine(line) == CustomLineKind::Formula;
}

/// The "|" fields of a line without its outer blanks, each as written (blanks inside kept).
std::vector<std::string> CustomLineFields(std::string_view line);

/// Trimmed field `number` (counted from 1) of the formula line at `lineIndex` (0-based) of `lines`.
/// Throws ombrix::Error naming the line and the missing field (`what`, e.g. "省份") when the line has
/// fewer fields.
std::string CustomLineField(std::span<const std::string> lines, std::size_t lineIndex, std::size_t number,
                            const char* what);

/// The hidden-formula line as the formula set finds it: the first line that is neither comment nor
/// blank and whose trimmed first field is "0". Later such lines do not count.
std::optional<std::size_t> FindHiddenFormulaLine(std::span<const std::string> lines);

/// The hidden-formula line as the city list finds it: the first line whose trimmed text begins with
/// "0" (so a formula line numbered "01…" ahead of the real one is taken for it).
std::optional<std::size_t> FindHiddenFormulaLineForCityList(std::span<const std::string> lines);

/// The fields after the first of the line at `lineIndex`, as written (not trimmed: hidden ids are
/// compared exactly); empty without a line.
std::vector<std::string> HiddenIdsOfLine(std::span<const std::string> lines, std::optional<std::size_t> lineIndex);

/// The formula of the formula line at `lineIndex` (0-based) of `lines`: id from field 1, type from
/// field 4, a1, c, a1c, b, n from fields 5 to 9, all trimmed; title "自定义"; area, source and
/// conditions empty. Fields after the ninth are ignored. Throws ombrix::Error naming the line when
/// it has fewer than nine fields or field 4 is not a decimal whole number.
TFormulaObject FormulaFromCustomLine(std::span<const std::string> lines, std::size_t lineIndex);

/// A decimal whole number in the 32-bit range: optional sign, digits, blanks around allowed.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

/// The number for a newly added formula: the smallest from 50001 up that no line uses as its first
/// field, comment and blank lines skipped and every other first field read as a whole number (so
/// "050001" uses 50001). Throws ombrix::Error naming the line whose first field is no whole number.
std::int32_t NextCustomFormulaId(std::span<const std::string> lines);

} // namespace ombrix
