// Name indexes by pinyin initials, their search, and the province and city lists.
#include "catalogue/NameIndex.h"

#include "Error.h"
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/PinyinInitials.h"
#include "text/Codec.h"
#include "text/Utf8.h"

#include <algorithm>

namespace ombrix {

namespace {

/// Keys of characters outside GBK come after every GBK code (the largest is 0xFEFE).
constexpr std::uint32_t BeyondGbk = 0x1000000;

std::uint32_t FoldAscii(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte;
}

/// Appends the keys of GBK bytes: an ASCII byte folded to lower case, 0x80 and 0xFF (one-byte
/// characters of code page 936) as they are, any other pair by its two-byte code.
void AppendGbkKeys(std::string_view gbk, std::vector<std::uint32_t>& key)
{
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x80 || byte == 0x80 || byte == 0xFF || i + 1 == gbk.size()) {
            key.push_back(FoldAscii(byte));
        } else {
            key.push_back(byte * 256u + static_cast<unsigned char>(gbk[i + 1]));
            ++i;
        }
    }
}

/// The comparison key of a text, one number per character (see NameIndex).
std::vector<std::uint32_t> CollationKey(const std::string& text)
{
    std::vector<std::uint32_t> key;
    key.reserve(text.size());
    try {
        AppendGbkKeys(Utf8ToGbk(text), key);
        return key;
    } catch (const Error&) {
        key.clear();
    }
    for (const char32_t ch : DecodeUtf8(text)) {
        std::string one;
        AppendUtf8(one, ch);
        try {
            AppendGbkKeys(Utf8ToGbk(one), key);
        } catch (const Error&) {
            key.push_back(BeyondGbk + static_cast<std::uint32_t>(ch));
        }
    }
    return key;
}

} // namespace

bool NameIndex::Add(const std::string& name)
{
    if (name.empty())
        return false;
    Stored stored{{GetInitials(name), name}, {}, {}};
    stored.initialsKey = CollationKey(stored.entry.initials);
    stored.nameKey = CollationKey(stored.entry.name);
    auto less = [](const Stored& a, const Stored& b) {
        if (a.initialsKey != b.initialsKey)
            return a.initialsKey < b.initialsKey;
        return a.nameKey < b.nameKey;
    };
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), stored, less);
    if (place != entries_.end() && !less(stored, *place))
        return false;
    entries_.insert(place, std::move(stored));
    return true;
}

std::vector<NameIndexEntry> NameIndex::Entries() const
{
    std::vector<NameIndexEntry> entries;
    entries.reserve(entries_.size());
    for (const Stored& stored : entries_)
        entries.push_back(stored.entry);
    return entries;
}

std::vector<std::string> NameIndex::Names() const
{
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Stored& stored : entries_)
        names.push_back(stored.entry.name);
    return names;
}

bool NameIndex::ContainsName(std::string_view name) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Stored& stored) { return stored.entry.name == name; });
}

std::vector<std::string> NameIndex::Search(std::string_view typedText) const
{
    const std::string key = SearchKey(typedText);
    std::vector<std::string> names;
    for (const Stored& stored : entries_)
        if (stored.entry.initials.starts_with(key))
            names.push_back(stored.entry.name);
    return names;
}

std::string SearchKey(std::string_view typedText)
{
    return UpperAscii(GetInitials(std::string(Trim(typedText))));
}

NameIndex BuildProvinceIndex(std::span<const std::string> databaseProvinces, std::span<const std::string> customLines)
{
    NameIndex index;
    for (const std::string& province : databaseProvinces)
        index.Add(std::string(Trim(province)));
    for (std::size_t i = 0; i < customLines.size(); ++i)
        if (IsCustomFormulaLine(customLines[i]))
            index.Add(CustomLineField(customLines, i, 2, "省份"));
    return index;
}

NameIndex BuildCityIndex(std::string_view province, std::span<const CityIdPair> cityRows,
                         std::span<const std::string> customLines)
{
    NameIndex index;
    const std::vector<std::string> hiddenIds =
        HiddenIdsOfLine(customLines, FindHiddenFormulaLineForCityList(customLines));
    for (const CityIdPair& row : cityRows)
        if (std::find(hiddenIds.begin(), hiddenIds.end(), row.id) == hiddenIds.end())
            index.Add(std::string(Trim(row.city)));
    for (std::size_t i = 0; i < customLines.size(); ++i)
        if (IsCustomFormulaLine(customLines[i]) && CustomLineField(customLines, i, 2, "省份") == province)
            index.Add(CustomLineField(customLines, i, 3, "城市"));
    return index;
}

} // namespace ombrix
