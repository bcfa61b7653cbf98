// The rain pipe tool: one gravity rain pipe running full, its diameter for a slope or its slope for a
// diameter.
#pragma once

#include "hydraulics/PipeCatalogue.h"
#include "hydraulics/PipeSearch.h"
#include "tools/ToolInput.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// Texts of the rain pipe tool's failures (message box titled "出错").
namespace PipeToolTexts {
inline constexpr const char* FailureTitle = "出错";
inline constexpr const char* SlopeTooSmall = "坡度太小，没有相应的管径，请增大坡度或选择其它管道材质";
inline constexpr const char* DiameterTooSmall = "管径太小，超出流速限制：金属管10m/s;非金属管5m/s";
inline constexpr const char* FlowCaption = "[雨水流量]";
inline constexpr const char* SlopeCaption = "[管道坡度]";
inline constexpr const char* DiameterCaption = "[雨水管径]";
/// The balloon at the diameter list when no diameter is chosen.
inline constexpr const char* NoDiameterChosen = "出错：[雨水管径]请选择管径！";
} // namespace PipeToolTexts

/// The material as the tool sizes with it: diameters, inner diameters, prefix and roughness as every
/// pipe search reads them (the custom pipe file's section first, else the database row), the category
/// from the database row, else from the custom section's PipeType: a material that exists only in the
/// custom file is then held to the velocity limit of the category its editor gave it.
PipeMaterialData PipeToolMaterial(const PipeCatalogue& catalogue, const std::string& name,
                                  const std::string& customPipeFile);

/// The diameter list's items: the prefix followed by each nominal diameter text, in list order.
std::vector<std::string> PipeToolDiameterItems(const PipeMaterialData& material);

/// The index of the first nominal diameter equal to `diameter` as a number; none when there is none
/// (texts that are not numbers are passed over).
std::optional<std::size_t> FindDiameterIndex(const PipeMaterialData& material, double diameter);

/// What is wrong with a material's data so that no search can use it, or none: no diameters, a
/// diameter or inner diameter that is not a positive number, lists of different lengths, a roughness
/// that is not positive. Names the entry by its place in the list, counted from 1.
std::optional<std::string> PipeMaterialProblem(const PipeMaterialData& material);

enum class PipeToolField {
    Flow,
    Slope,
    Diameter,
};

struct PipeToolInputs
{
    std::string flowText;
    FlowUnit flowUnit = FlowUnit::LitresPerSecond;
    bool byInner = true;    ///< compute with the inner diameters
    bool knownSlope = true; ///< known slope → diameter; otherwise known diameter → slope
    std::string slopeText;  ///< ‰
    /// Known diameter: the chosen entry of the material's nominal list; none when nothing is chosen.
    std::optional<std::size_t> diameterIndex;
};

struct PipeToolOutcome
{
    enum class Kind {
        InputError, ///< balloon `message` at `field`
        Failure,    ///< message box titled PipeToolTexts::FailureTitle with `message`
        Success,
    };
    Kind kind = Kind::Failure;
    PipeToolField field = PipeToolField::Flow;
    std::string message;

    double flowM3s = 0.0;
    PipeSearchResult search;                  ///< the found pipe: diameter, capacity, velocity, slope
    std::optional<std::size_t> diameterIndex; ///< the list item to select (none when no item equals it)
    std::string slopeText;                    ///< known diameter: the slope found, "5.00"
    /// "雨水管道最大排水量：12.34L/s (44.42m3/h)"
    std::string resultLine;
};

/// Reads the flow (and the slope with known slope) as numbers above 0, converts the flow to m³/s and
/// - with known slope finds the smallest diameter whose full-bore capacity carries the flow
///   (FindPipeForFlow, fullness 1);
/// - with known diameter finds the smallest whole-‰ slope from 2 ‰ at which that diameter carries it
///   within the velocity limit of the material's category (MinSlopeForDiameter, fullness 1).
/// A search that fails on the material's data says what is wrong with the data instead of blaming the
/// slope or the diameter.
PipeToolOutcome PipeToolCalc(const PipeMaterialData& material, const PipeToolInputs& inputs);

} // namespace ombrix
