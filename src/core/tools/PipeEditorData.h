// A pipe material as the pipe parameter editor shows and saves it: texts as typed, one row per diameter.
#pragma once

#include "hydraulics/PipeCatalogue.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// One row of the editor's table: a nominal diameter and the inner diameter used in the formulas.
struct PipeEditorRow
{
    std::string diameter;
    std::string innerDiameter;

    bool operator==(const PipeEditorRow&) const = default;
};

/// One material of the editor, as texts: what the custom pipe file holds under the material's section.
struct PipeEditorMaterial
{
    std::string name;                ///< the section name
    std::string prefix;              ///< key Prefix
    std::string roughness;           ///< key CrudeRadio: Manning's n
    std::string category;            ///< key PipeType: "塑料管", "铸铁管" or "钢管"
    std::vector<PipeEditorRow> rows; ///< keys Diamter and InnerDiamter, index by index
};

/// The editor's categories, in list order.
const std::vector<std::string>& PipeCategoryNames();

/// The material `name` as the editor loads it: the custom file's texts when a section is named exactly
/// `name` (read from the first section of that name compared without regard to case), else the
/// database row (roughness in the general number format).
/// One row per nominal diameter; when the inner list is the longer one, its extra entries get rows with
/// an empty diameter, so that nothing the file holds is hidden from the user. A name known to neither
/// gives empty texts and no rows. Throws ombrix::Error when the custom file cannot be read.
PipeEditorMaterial LoadPipeEditorMaterial(const PipeCatalogue& catalogue, const std::string& customPipeFile,
                                          const std::string& name);

/// Why the material must not be saved, or none: a blank name or one the file cannot hold as a section
/// name, no rows, a diameter or inner diameter that is not a positive number, nominal diameters not
/// strictly rising, a roughness that is not a positive number below 1 (Manning's n). Rows are named as the table counts
/// them, from 1.
std::optional<std::string> CheckPipeEditorMaterial(const PipeEditorMaterial& material);

/// Saves the material under its (trimmed) name in the custom pipe file, creating the file when it is
/// missing: keys Diamter and InnerDiamter as "|" lists (a value with a blank, a quote or "|" quoted),
/// Prefix, CrudeRadio and PipeType. Other sections and keys, comments and the file's encoding stay; the
/// whole file is written at once, atomically. Throws ombrix::Error, writing nothing, when the check
/// refuses the material, the file cannot be read or a text cannot be stored in the file's encoding;
/// a failed write leaves the old file as it was.
void SavePipeEditorMaterial(const std::string& customPipeFile, const PipeEditorMaterial& material);

} // namespace ombrix
