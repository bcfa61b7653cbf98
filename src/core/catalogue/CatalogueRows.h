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

} // namespace ombrix
