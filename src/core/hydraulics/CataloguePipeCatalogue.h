// The pipe catalogue of the program: the database's pipe and riser tables, with the user's custom pipe
// file (自定义管道.ini beside the executable) over the materials.
#pragma once

#include "hydraulics/PipeCatalogue.h"

#include <string>
#include <vector>

namespace ombrix {

class FormulaDatabase;

/// The name of the custom pipe file beside the executable.
inline constexpr const char* CustomPipeFileName = "自定义管道.ini";

/// Reads the custom pipe file afresh for every lookup (the pipe editor may have changed it), so that
/// every calculation sees the file as it is on disk. A missing file is normal: the database alone is
/// used. A file that cannot be read is an ombrix::Error naming it.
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

    /// The full path of 自定义管道.ini (UTF-8), which the pipe editor writes.
    const std::string& CustomPipeFile() const { return customPipeFile_; }

protected:
    std::optional<RiserSize> SmallestRiser(const std::string& category, double minimumCapacityLs) const override;

private:
    FormulaDatabase& database_;
    std::string customPipeFile_;
};

class IniFile;

/// `base` with the diameters, inner diameters, prefix and roughness of the custom file's last section
/// named exactly `name` (a missing or non-numeric roughness reads as 0); `base` unchanged when the
/// file has no such section. The category stays the database's.
PipeMaterialData MaterialFromCustomSection(const IniFile& custom, const std::string& name, PipeMaterialData base);

/// A "|" list of the custom file as the editor writes it: split at every "|", empty pieces kept, a
/// quoted piece unquoted; an empty value is an empty list.
std::vector<std::string> SplitPipeList(const std::string& value);

} // namespace ombrix
