// Sorted name lists indexed by pinyin initials (the province and city pickers), their search by
// typed initials, and how the two lists are built from the catalogue and the custom formula file.
#pragma once

#include "catalogue/CatalogueRows.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// One entry: the name's initials (GetInitials) and the name; written "INITIALS=name".
struct NameIndexEntry
{
    std::string initials;
    std::string name;

    std::string Text() const { return initials + "=" + name; }
};

/// Names sorted by their initials, each name once.
///
/// Order and equality are those of the whole entries "INITIALS=name" (initials of Latin letters, digits
/// and GBK text, then "=", then the name) compared without regard to the case of A–Z:
/// - initials first, then names, each compared character by character;
/// - a shorter text that is the beginning of a longer one comes first, as "=" sorts before every
///   letter and digit ("B=北京" before "BJ=…");
/// - characters: ASCII first, by their code with A–Z taken as a–z; then characters GBK holds, by
///   their GBK code (for the GB2312 level-1 characters that is pinyin order: 河北 before 湖北);
///   then any other character, by its code point.
/// Two entries are equal when they differ only in the case of A–Z; the later one is not added.
/// Initials and name are kept apart, so a "=" inside a name cannot confuse the two.
class NameIndex
{
public:
    /// Adds the entry for `name` as given (callers pass trimmed names). Returns false, and adds
    /// nothing, when an equal entry is present or the name is empty (an empty picker item would
    /// lead nowhere).
    bool Add(const std::string& name);

    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }

    /// The entries in index order.
    std::vector<NameIndexEntry> Entries() const;

    /// The names in index order: the picker's items.
    std::vector<std::string> Names() const;

    /// Whether `name` is one of the names, compared exactly.
    bool ContainsName(std::string_view name) const;

    /// The names, in index order, whose initials begin with SearchKey(typedText): an exact,
    /// case-sensitive comparison with as many leading characters of the initials. Blank typed text
    /// gives every name.
    std::vector<std::string> Search(std::string_view typedText) const;

private:
    struct Stored
    {
        NameIndexEntry entry;
        std::vector<std::uint32_t> initialsKey;
        std::vector<std::uint32_t> nameKey;
    };
    std::vector<Stored> entries_;
};

/// The search key of typed text: GetInitials of the trimmed text with a–z raised to A–Z (only those).
/// "hb" gives "HB", "北" gives "B", "重庆" gives "CQ".
std::string SearchKey(std::string_view typedText);

/// The province list: the database's province names (trimmed) and the trimmed second field of every
/// formula line of the custom file (lines whose first field begins with 0 without being 0, such as
/// 01, count as formula lines). Throws ombrix::Error naming the line when a formula line has no
/// second field.
NameIndex BuildProvinceIndex(std::span<const std::string> databaseProvinces, std::span<const std::string> customLines);

/// The city list of `province` (the trimmed province name):
/// - every trimmed city of a row whose id, as written, is not among the hidden ids. The hidden ids
///   are the further fields of the first line whose trimmed text begins with "0" (as written, not
///   trimmed), so a city stays listed while one of its formulas is not hidden;
/// - the trimmed third field of every formula line whose trimmed second field equals the province.
/// Throws ombrix::Error naming the line when a formula line has no second field, or has no third
/// field while its second names the province.
NameIndex BuildCityIndex(std::string_view province, std::span<const CityIdPair> cityRows,
                         std::span<const std::string> customLines);

} // namespace ombrix
