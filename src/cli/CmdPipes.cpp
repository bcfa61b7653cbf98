// ombrix-cli pipes: the pipe materials of the catalogue, with the custom pipe file over them.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "Json.h"

#include "text/NumberFormat.h"

namespace ombrix::cli {

namespace {

std::string JoinDiameters(const std::vector<std::string>& diameters)
{
    std::string joined;
    for (std::size_t i = 0; i < diameters.size(); ++i)
        joined += (i ? "|" : "") + diameters[i];
    return joined;
}

} // namespace

int CmdPipes(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--json"});
    if (!args.Positional().empty())
        throw UsageError("pipes 不需要其他参数");
    CliCatalogue catalogue(context);
    const CataloguePipeCatalogue& pipes = catalogue.Catalogue().Pipes();
    const std::vector<PipeMaterialData> materials = pipes.Materials();

    if (!args.Flag("--json")) {
        for (std::size_t i = 0; i < materials.size(); ++i) {
            const PipeMaterialData& material = materials[i];
            context.out << i << "  " << material.name << '\n'
                        << "      类别：" << (material.category.empty() ? "（无）" : material.category)
                        << "  粗糙系数 n = " << FormatGeneral(material.roughness) << "  管径前缀：" << material.prefix
                        << '\n'
                        << "      公称直径：" << JoinDiameters(material.nominalDiameters) << '\n'
                        << "      计算内径：" << JoinDiameters(material.innerDiameters) << '\n';
        }
        return 0;
    }
    JsonWriter json(context.out);
    json.BeginObject().Key("pipes").BeginArray();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const PipeMaterialData& material = materials[i];
        json.BeginObject()
            .Member("index", i)
            .Member("name", material.name)
            .Member("category", material.category)
            .Member("prefix", material.prefix)
            .Member("roughness", material.roughness)
            .Member("nominalDiameters", material.nominalDiameters)
            .Member("innerDiameters", material.innerDiameters)
            .EndObject();
    }
    json.EndArray().EndObject().Finish();
    return 0;
}

} // namespace ombrix::cli
