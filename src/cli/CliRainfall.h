// What the rainfall subcommands share: the city's formulas as the charts take them, and number lists.
#pragma once

#include "CliArgs.h"
#include "CliCatalogue.h"

#include "rainfall/IntensityCurve.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix::cli {

/// The formulas of the city named by the two positional words, chosen as `intensity` chooses them
/// (the automatic choice, the first listed formula, or --formula N).
RainfallSource RainfallSourceOf(CliCatalogue& catalogue, const CliArgs& args);

/// One number of an option, checked as the window checks its field (digits and one point, P > 0 and
/// P ≥ 1 where the city needs it): `caption` names the field in the message.
double ReadFieldNumber(const std::string& text, const std::string& caption, const std::string& city);

/// A comma-separated list of such numbers ("2,5,10"); throws ombrix::Error naming the bad entry.
std::vector<double> ReadFieldList(const std::string& text, const std::string& caption, const std::string& city);

/// The value of --unit: "L/s.ha" (or lsha, the default), "mm/min" (mmmin), "mm/h" (mmh), any case.
IntensityUnit UnitOption(const std::optional<std::string>& text);

/// `text` right-aligned in `width` terminal columns (a Chinese character takes two).
std::string AlignRight(const std::string& text, std::size_t width);

/// The option's value under either spelling ("-P" or "--P").
std::optional<std::string> EitherValue(const CliArgs& args, const char* shortName, const char* longName);

} // namespace ombrix::cli
