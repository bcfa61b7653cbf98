// INI files: sections, keys and values by the reading rules of IniFile.h, saved line by line.
#include "text/IniFile.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Utf8.h"

#include <charconv>
#include <optional>
#include <utility>

namespace ombrix {

namespace {

enum class LineKind { Other, Section, Key };

struct IniLine
{
    LineKind kind = LineKind::Other;
    std::string_view name;  ///< section or key name, trimmed
    std::string_view value; ///< key value, trimmed, quotes kept
};

IniLine Classify(std::string_view line)
{
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close == std::string_view::npos || close == 0)
            return {};
        return {LineKind::Section, Trim(text.substr(1, close - 1)), {}};
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {LineKind::Key, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

std::string_view WithoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::optional<int> ParseWholeNumber(std::string_view text)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

IniFile IniFile::Load(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileBytesIfExists(path);
    try {
        return Parse(bytes.value_or(std::string()), path);
    } catch (const Error& error) {
        throw Error("无法读取文件“" + path + "”：" + error.what());
    }
}

IniFile IniFile::Parse(std::string_view bytes, std::string path)
{
    IniFile file;
    file.path_ = std::move(path);
    file.text_ = ParseTextFile(bytes);
    return file;
}

std::size_t IniFile::FindSection(std::string_view section) const
{
    const std::string_view wanted = Trim(section);
    const std::vector<std::string>& lines = text_.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine line = Classify(lines[i]);
        if (line.kind == LineKind::Section && EqualsIgnoreAsciiCase(line.name, wanted))
            return i;
    }
    return lines.size();
}

std::size_t IniFile::SectionEnd(std::size_t header) const
{
    const std::vector<std::string>& lines = text_.lines;
    std::size_t end = header + 1;
    while (end < lines.size() && Classify(lines[end]).kind != LineKind::Section)
        ++end;
    return end;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                Quotes quotes) const
{
    const std::size_t header = FindSection(section);
    if (header == text_.lines.size())
        return std::string(defaultValue);
    const std::string_view wanted = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const IniLine line = Classify(text_.lines[i]);
        if (line.kind == LineKind::Key && EqualsIgnoreAsciiCase(line.name, wanted))
            return std::string(quotes == Quotes::Remove ? WithoutQuotes(line.value) : line.value);
    }
    return std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    return ParseWholeNumber(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    if (sectionName.empty() || HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos)
        throw Error("设置的节名“" + QuoteForMessage(section) + "”不能为空，也不能含有“]”或换行符");
    if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == '[' || keyName.front() == ';')
        throw Error("设置的键名“" + QuoteForMessage(key) + "”不能为空，不能以“[”或“;”开头，也不能含有“=”或换行符");
    if (HasLineBreak(value))
        throw Error("设置“" + QuoteForMessage(keyName) + "”的值不能含有换行符");
    // Refuse here what the save could not store, so that one bad value does not lose the others.
    for (const std::string_view text : {sectionName, keyName, value})
        EncodeText(text, text_.encoding);

    std::vector<std::string>& lines = text_.lines;
    const std::size_t header = FindSection(sectionName);
    if (header == lines.size()) {
        lines.push_back("[" + std::string(sectionName) + "]");
        lines.push_back(std::string(keyName) + "=" + std::string(value));
        return;
    }
    const std::size_t end = SectionEnd(header);
    std::size_t lastFilled = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        const IniLine line = Classify(lines[i]);
        if (line.kind == LineKind::Key && EqualsIgnoreAsciiCase(line.name, keyName)) {
            lines[i] = std::string(line.name) + "=" + std::string(value);
            return;
        }
        if (!Trim(lines[i]).empty())
            lastFilled = i;
    }
    // After the section's last line that is not blank, so that the blank lines that separate it
    // from the next section stay below it.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1),
                 std::string(keyName) + "=" + std::string(value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::Sections() const
{
    std::vector<std::string> names;
    for (const std::string& text : text_.lines) {
        const IniLine line = Classify(text);
        if (line.kind == LineKind::Section)
            names.emplace_back(line.name);
    }
    return names;
}

std::vector<IniFile::SectionContent> IniFile::Contents() const
{
    std::vector<SectionContent> sections;
    for (const std::string& text : text_.lines) {
        const IniLine line = Classify(text);
        if (line.kind == LineKind::Section)
            sections.push_back({std::string(line.name), {}});
        else if (line.kind == LineKind::Key && !sections.empty())
            sections.back().keys.emplace_back(line.name, line.value);
    }
    return sections;
}

std::string IniFile::ValueAsRead(std::string_view written, Quotes quotes)
{
    return std::string(quotes == Quotes::Remove ? WithoutQuotes(written) : written);
}

std::vector<std::string> IniFile::Keys(std::string_view section) const
{
    std::vector<std::string> names;
    const std::size_t header = FindSection(section);
    if (header == text_.lines.size())
        return names;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const IniLine line = Classify(text_.lines[i]);
        if (line.kind == LineKind::Key)
            names.emplace_back(line.name);
    }
    return names;
}

void IniFile::EraseSection(std::string_view section)
{
    std::vector<std::string>& lines = text_.lines;
    for (std::size_t header = FindSection(section); header < lines.size(); header = FindSection(section)) {
        const std::size_t end = SectionEnd(header);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

void IniFile::EraseKey(std::string_view section, std::string_view key)
{
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    std::vector<std::string>& lines = text_.lines;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size();) {
        const IniLine line = Classify(lines[i]);
        if (line.kind == LineKind::Section)
            inSection = EqualsIgnoreAsciiCase(line.name, wantedSection);
        if (inSection && line.kind == LineKind::Key && EqualsIgnoreAsciiCase(line.name, wantedKey))
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void IniFile::Save() const
{
    if (path_.empty())
        throw Error("无法保存设置：没有文件名");
    WriteTextFile(path_, text_);
}

} // namespace ombrix
