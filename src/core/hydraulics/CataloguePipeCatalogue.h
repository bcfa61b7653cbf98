// The pipe catalogue of the program: the database's pipe and riser tables, with the user's custom pipe
// file (自定义管道.ini beside the executable) over the materials.
#pragma once

#include "hydraulics/PipeCatalogue.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ombrix {

class FormulaDatabase;

/// The name of the custom pipe file beside the executable.
inline constexpr const char* CustomPipeFileName = "自定义管道.ini";

/// Reads the custom pipe file afresh for every lookup (the pipe editor may have changed it), so that
/// every calculation sees the file as it is on disk; a lookup of the whole list reads it once. A missing file is
/// normal: the database alone is used. A file that cannot be read is an ombrix::Error naming it.
class CataloguePipeCatalogue : public PipeCatalogue
{
public:
    /// `customPipeFile` is the full path of 自定义管道.ini (UTF-8).
    CataloguePipeCatalogue(FormulaDatabase& database, std::string customPipeFile);

    PipeMaterialData MaterialData(const std::string& name) const override;
    PipeMaterialData DatabaseMaterialData(const std::string& name) const override;

    /// The material picker's items: the database's materials in stored order, then the custom file's
    /// sections not listed yet (compared without regard to case), from the last section to the first.
    std::vector<std::string> MaterialNames() const;

    /// Every material of MaterialNames with its MaterialData, the custom file read once for the whole
    /// list: a file of thousands of sections costs one reading, not one per material.
    std::vector<PipeMaterialData> Materials() const;
    /// The full path of 自定义管道.ini (UTF-8), which the pipe editor writes.
    const std::string& CustomPipeFile() const { return customPipeFile_; }

protected:
    std::optional<RiserSize> SmallestRiser(const std::string& category, double minimumCapacityLs) const override;

private:
    FormulaDatabase& database_;
    std::string customPipeFile_;
};

class IniFile;

/// The custom pipe file read once and indexed, so that looking up every material of a long file costs
/// one pass. A material is taken from the file when a section has exactly its name, and its values
/// are those of the first section of that name compared without regard to case, as IniFile reads them.
class CustomPipeSections
{
public:
    explicit CustomPipeSections(const IniFile& file);

    /// Section names in file order (a name given twice is listed twice).
    const std::vector<std::string>& Names() const { return names_; }

    /// MaterialFromCustomSection on the file this was built from.
    PipeMaterialData Apply(const std::string& name, PipeMaterialData base) const;

private:
    std::vector<std::string> names_;
    std::vector<std::vector<std::pair<std::string, std::string>>> keys_; ///< per section, as written
    std::unordered_set<std::string> exactNames_;
    std::unordered_map<std::string, std::size_t> firstByUpperName_;
};

/// `base` with the diameters, inner diameters, prefix and roughness of the custom file when a section
/// is named exactly `name`: the values of the first section of that name compared without regard to
/// case (a missing or non-numeric roughness reads as 0); `base` unchanged when no section has exactly
/// that name. The category stays the database's.
PipeMaterialData MaterialFromCustomSection(const IniFile& custom, const std::string& name, PipeMaterialData base);

/// A "|" list of the custom file as the editor writes it: split at every "|", empty pieces kept, a
/// quoted piece unquoted; an empty value is an empty list.
std::vector<std::string> SplitPipeList(const std::string& value);

} // namespace ombrix
