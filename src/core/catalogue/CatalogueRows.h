// Rows of the catalogue's tables as the catalogue code passes them around.
#pragma once

#include <string>

namespace ombrix {

/// A city of the catalogue: names are only unique within their province.
struct CityKey
{
    std::string province;
    std::string city;
};

/// One city of a province with one of its formula numbers (the city query yields one pair per formula).
struct CityIdPair
{
    std::string city;
    std::string id;
};

/// The automatic-choice row of a city (table autocity): how its formula is chosen, and the key of its
/// tabulated intensities.
struct AutoChoiceRow
{
    int calc_type = 0;  ///< 1 interpolation, 2 conditions, 3 table with conditions as fall-back, 4 conditions
    int autocityid = 0; ///< key of the city's rows of table substorm
};

/// One tabulated intensity (table substorm): the unit bits of `type` (mask 0x30: 0x30 mm/h, 0x20
/// mm/min, else L/s·ha) and the value.
struct TableIntensity
{
    int type = 0;
    double storm = 0.0;
};

/// A pipe material as the pipe table holds it (field names as the table's columns).
struct PipeTableRow
{
    std::string PipeName;
    std::string PipeType;     ///< category: 塑料管, 钢管 or 铸铁管
    std::string Diamter;      ///< nominal diameters separated by "|", smallest first
    std::string InnerDiamter; ///< inner diameters in mm, one per nominal diameter
    std::string Prefix;       ///< symbol written before a diameter, e.g. "dn"
    double CrudeRadio = 0;    ///< roughness n of Manning's formula
};

/// A riser of a material category and its capacity (table Table_G).
struct RiserRow
{
    std::string category; ///< 塑料管, 钢管 or 铸铁管
    std::string prefix;   ///< symbol written before the diameter
    std::string diameter; ///< the diameter as written, e.g. "110×3.2"
    double flow = 0;      ///< capacity, L/s
};

} // namespace ombrix
