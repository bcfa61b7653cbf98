// The catalogue of one command-line run: opening it, and reading province, city and formula arguments.
#include "CliCatalogue.h"

#include "Error.h"
#include "Version.h"
#include "storage/AtomicFile.h"
#include "storage/Resources.h"
#include "text/Utf8.h"

#include <algorithm>
#include <charconv>

namespace ombrix::cli {

namespace {

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += "、";
        joined += name;
    }
    return joined;
}

std::vector<std::string> ItemTexts(const CityFormulaSet& set)
{
    std::vector<std::string> texts;
    for (const FormulaListItem& item : set.items)
        if (!item.IsAutomaticEntry())
            texts.push_back(item.text);
    return texts;
}

} // namespace

namespace {

/// The bytes of the run's catalogue: the file given with --catalogue, or the built-in database.
std::span<const unsigned char> CatalogueBytes(const CliContext& context, std::string& storage)
{
    if (context.catalogueFile.empty())
        return FindResource("STORM");
    storage = ReadFileBytes(context.catalogueFile);
    if (storage.empty())
        throw Error("公式库文件“" + QuoteForMessage(context.catalogueFile) + "”是空的");
    return {reinterpret_cast<const unsigned char*>(storage.data()), storage.size()};
}

} // namespace

CliCatalogue::CliCatalogue(const CliContext& context, bool shippedOnly)
    : databaseFile_(CatalogueBytes(context, catalogueBytes_))
{
    try {
        catalogue_ = std::make_unique<StormCatalogue>(databaseFile_.Path(), context.appDir, !shippedOnly);
    } catch (const Error& error) {
        throw Error((context.catalogueFile.empty()
                         ? std::string("无法打开内置公式数据库：")
                         : "无法打开公式库“" + QuoteForMessage(context.catalogueFile) + "”：") +
                    error.what());
    }
    // The window ends silently here; a script needs to know why nothing happened.
    if (!catalogue_->VersionMatches())
        throw Error((context.catalogueFile.empty() ? std::string("内置公式数据库")
                                                   : "公式库“" + QuoteForMessage(context.catalogueFile) + "”") +
                    "的版本与程序版本 " + ProgramVersion + " 不符。" +
                    (context.catalogueFile.empty() ? CatalogueTexts::DatabaseMissing : ""));
    catalogue_->LoadCatalogue();
}

CliCatalogue::~CliCatalogue()
{
    catalogue_.reset(); // close the connection before the file goes
}

std::optional<std::string> MatchListedName(const std::vector<std::string>& names, const std::string& typed)
{
    const std::string_view wanted = Trim(typed);
    if (wanted.empty())
        return std::nullopt;
    if (const auto exact = std::find(names.begin(), names.end(), wanted); exact != names.end())
        return *exact;
    const auto alike = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return EqualsIgnoreAsciiCase(name, wanted); });
    if (alike != names.end())
        return *alike;
    return std::nullopt;
}

std::string PipeMaterialListing(const std::vector<std::string>& materials)
{
    std::string text;
    for (std::size_t i = 0; i < materials.size(); ++i)
        text += "\n  " + std::to_string(i) + "  " + materials[i];
    return text;
}

std::string ResolvePipeMaterial(const std::vector<std::string>& materials, const std::string& typed)
{
    if (const auto name = MatchListedName(materials, typed))
        return *name;
    const std::string_view digits = Trim(typed);
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        const std::size_t index = std::stoul(std::string(digits));
        if (index < materials.size())
            return materials[index];
    }
    throw Error("没有管道材质“" + typed + "”。可选（序号或名称）：" + PipeMaterialListing(materials));
}

std::string CliCatalogue::ResolveProvince(const std::string& typed)
{
    const std::vector<std::string> names = catalogue_->ProvinceIndex().Names();
    if (const auto name = MatchListedName(names, typed))
        return *name;
    throw Error("没有省份“" + QuoteForMessage(typed) + "”。可选的省份：" + JoinNames(names) +
                "（ombrix-cli provinces 列出全部省份）");
}

std::string CliCatalogue::ResolveCity(const std::string& province, const std::string& typed)
{
    const std::vector<std::string> names = catalogue_->LoadCityList(province).Names();
    if (const auto name = MatchListedName(names, typed))
        return *name;
    if (names.empty())
        throw Error(province + "没有可用的城市。");
    throw Error(province + "没有城市“" + QuoteForMessage(typed) + "”。可选的城市：" + JoinNames(names) +
                "（ombrix-cli cities " + province + " 列出全部城市）");
}

std::optional<int> FormulaNumberOption(const CliArgs& args)
{
    const std::optional<std::string> text = args.Value("--formula");
    if (!text)
        return std::nullopt;
    const std::string_view digits = Trim(*text);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < 1)
        throw Error("选项 --formula 的数值有误: " + QuoteForMessage(*text) + "（公式的序号，从1起）");
    return number;
}

CityFormulaChoice ChooseCityFormula(StormCatalogue& catalogue, const std::string& province, const std::string& city,
                                    std::optional<int> formulaNumber)
{
    CityFormulaChoice choice;
    const std::optional<AutoChoiceRow> row = catalogue.AutomaticChoice({province, city});
    if (!formulaNumber) {
        choice.set = catalogue.LoadCityFormulaSet(province, city, false);
        choice.autoChoice = row;
        if (!row && !choice.set.CityFormulas.empty())
            choice.listedIndex = 0;
        return choice;
    }

    const int index = *formulaNumber - 1;
    const std::string cityName = province + "-" + city;
    if (!row) {
        choice.set = catalogue.LoadCityFormulaSet(province, city, false);
        if (index >= static_cast<int>(choice.set.CityFormulas.size()))
            throw Error(cityName + " 没有公式" + std::to_string(*formulaNumber) + "。可选：" +
                        JoinNames(ItemTexts(choice.set)));
        choice.listedIndex = index;
        return choice;
    }

    // The city's formula is chosen by P and t. A picked formula is used the way the option
    // "总公式优先" uses it; formulas the option leaves out have parameters in P or t that only the
    // automatic choice evaluates, so computing them as listed would give a wrong intensity.
    choice.set = catalogue.LoadCityFormulaSet(province, city, true);
    if (choice.set.mainFormulaOnlySwitchedOff)
        throw Error(cityName + " 不包含总公式，不能用 --formula 指定公式；不加 --formula 即按P-t自动选择。");
    const bool pickable = std::any_of(choice.set.items.begin(), choice.set.items.end(),
                                      [&](const FormulaListItem& item) { return item.formulaIndex == index; });
    if (!pickable) {
        const std::vector<std::string> pickableTexts = ItemTexts(choice.set);
        throw Error(cityName + " 按P-t自动选择公式，--formula 只能指定“" + CityFormulaTexts::MainFormulaOnly +
                    "”所列的公式" +
                    (pickableTexts.empty() ? "，该城市没有这样的公式。" : "：" + JoinNames(pickableTexts)) +
                    "；不加 --formula 即按P-t自动选择。");
    }
    choice.listedIndex = index;
    return choice;
}

} // namespace ombrix::cli
