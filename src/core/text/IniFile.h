// INI files (settings, custom pipes): sections, keys and values, read by the rules listed at IniFile and
// saved with everything else in the file kept.
#pragma once

#include "text/TextFile.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix {

/// An INI file held as its lines, so that a save keeps everything it does not change: other
/// sections and keys, comments, blank lines, their order and the file's encoding.
///
/// Reading rules:
/// - "[name]" starts a section (blanks around the line and inside the brackets are ignored);
///   "key=value" is a key of the section above it; a line beginning with ";", a line without "=" and
///   the lines before the first section belong to no key.
/// - Section and key names match without regard to the case of A–Z; other characters, Chinese ones
///   included, must be equal. Names given to the functions are trimmed first.
/// - Blanks around a key and its value are dropped; a value enclosed as a whole in double or single
///   quotes loses them when read.
/// - Where a name occurs twice, the first section and its first such key count.
/// The file is GBK, or the encoding of the byte-order mark it already has; a save is atomic.
class IniFile
{
public:
    /// The INI file at `path` (UTF-8). A missing file reads as empty and is created by Save.
    /// Throws ombrix::Error naming the file when it cannot be read or holds bytes that are not valid
    /// in its encoding (such a file is never written back).
    static IniFile Load(const std::string& path);

    /// An INI file from its bytes, saved to `path` by Save.
    static IniFile Parse(std::string_view bytes, std::string path = {});

    const std::string& Path() const { return path_; }

    /// Whether ReadString drops quotes that enclose a whole value.
    enum class Quotes {
        /// A value enclosed as a whole in double or single quotes loses them: `"a b"` reads as `a b`.
        Remove,
        /// The value exactly as written (trimmed). For "|" lists written with JoinFields: removing the
        /// outer quotes of `"a b"|"c d"` would leave a stray quote in the first field, while
        /// SplitFields reads the kept quotes correctly.
        Keep,
    };

    /// The value of `key` in `section`, or `defaultValue` when there is no such key.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           Quotes quotes = Quotes::Remove) const;

    /// The value read as a decimal whole number (optional sign, blanks around it allowed), or
    /// `defaultValue` when the key is missing or its value is not such a number.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    /// ReadInteger with 1 or 0 as the default; any whole number other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    /// Sets the key to `value`, written exactly as given after "key=". An existing key keeps its
    /// place; a new key goes after the last line of its section, a new section at the end of the file.
    /// Throws ombrix::Error, changing nothing, for a name that the file could not read back (empty,
    /// a section name with "]", a key name with "=" or beginning with "[" or ";"), a line break in
    /// any of the three texts, or a character the file's encoding cannot hold.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    void WriteInteger(std::string_view section, std::string_view key, int value);

    /// Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    /// The names of all sections in file order (a name given twice is listed twice).
    std::vector<std::string> Sections() const;

    /// One section with its keys, as a single pass over the file gives them.
    struct SectionContent
    {
        std::string name;
        /// Key names and their values as written (trimmed, quotes kept), in file order.
        std::vector<std::pair<std::string, std::string>> keys;
    };

    /// Every section with its keys in file order, read in one pass: for reading many sections at once,
    /// where ReadString per key would walk the file again each time. Use ValueAsRead on the values.
    std::vector<SectionContent> Contents() const;

    /// A value as written in the file, as ReadString returns it.
    static std::string ValueAsRead(std::string_view written, Quotes quotes = Quotes::Remove);

    /// The key names of the section in file order; empty when there is no such section.
    std::vector<std::string> Keys(std::string_view section) const;

    /// Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);

    /// Removes the key from every section of that name.
    void EraseKey(std::string_view section, std::string_view key);

    /// Writes the file atomically to Path(), creating it when missing. Throws ombrix::Error naming
    /// the file; the file on disk is then unchanged.
    void Save() const;

private:
    IniFile() = default;

    /// Index of the header line of the first section called `section`, or lines.size().
    std::size_t FindSection(std::string_view section) const;

    /// One past the last line of the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;

    std::string path_;
    TextFile text_;
};

} // namespace ombrix
