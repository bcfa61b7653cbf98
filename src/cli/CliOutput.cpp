// Output helpers shared by the subcommands.
#include "CliOutput.h"

#include "Json.h"
#include "catalogue/CustomFormulaFile.h"
#include "formula/Intensity.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "storage/AtomicFile.h"
#include "text/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace ombrix::cli {

void PrintPickerNames(const NameIndex& index, const CliArgs& args, const char* listName,
                      const std::optional<std::string>& province, CliContext& context)
{
    const std::optional<std::string> key = args.Value("--search");
    const std::vector<std::string> names = key ? index.Search(*key) : index.Names();
    if (!args.Flag("--json")) {
        for (const std::string& name : names)
            context.out << name << '\n';
        return;
    }
    std::map<std::string, std::string> initials;
    for (const NameIndexEntry& entry : index.Entries())
        initials.emplace(entry.name, entry.initials);
    JsonWriter json(context.out);
    json.BeginObject();
    if (province)
        json.Member("province", *province);
    if (key)
        json.Member("search", *key).Member("searchKey", SearchKey(*key));
    json.Key(listName).BeginArray();
    for (const std::string& name : names)
        json.BeginObject().Member("name", name).Member("initials", initials[name]).EndObject();
    json.EndArray().EndObject().Finish();
}

std::string TerminalLines(std::string_view text)
{
    return ReplaceAll(text, CrLf, "\n");
}

std::string CalcTypeText(int calcType)
{
    switch (calcType) {
    case 1:
        return "1 按重现期插值";
    case 2:
        return "2 按P、t条件选择";
    case 3:
        return "3 直接查表（查不到时按P、t条件选择）";
    case 4:
        return "4 按P、t条件选择（重现期取自列表）";
    default:
        return std::to_string(calcType) + " 无选择方法";
    }
}

const char* FormulaChoiceKindName(FormulaChoiceKind kind)
{
    switch (kind) {
    case FormulaChoiceKind::Listed:
        return "listed";
    case FormulaChoiceKind::ByCondition:
        return "condition";
    case FormulaChoiceKind::Interpolated:
        return "interpolation";
    case FormulaChoiceKind::TableLookup:
        return "table";
    case FormulaChoiceKind::NoFormula:
        return "no-formula";
    case FormulaChoiceKind::None:
        break;
    }
    return "none";
}

bool SameFile(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    const fs::path a = PathFromUtf8(first);
    const fs::path b = PathFromUtf8(second);
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error))
        return fs::equivalent(a, b, error);
    const fs::path fullA = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path fullB = fs::weakly_canonical(fs::absolute(b, error), error);
    return fullA == fullB;
}

void RefuseProgramFile(const CliContext& context, const std::string& option, const std::string& path)
{
    for (const std::string& own :
         {context.appDir + CustomFormulaFileName, context.appDir + CustomPipeFileName, context.catalogueFile})
        if (!own.empty() && SameFile(path, own))
            throw UsageError(option + " " + path + "：不能写到程序自己的数据文件（" + own + "），请另选文件名");
}

std::string FormulaTypeHex(std::int32_t type)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(static_cast<std::uint32_t>(type)));
    return buffer;
}

} // namespace ombrix::cli
