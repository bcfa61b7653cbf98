// Fixtures of the main calculation shared by its tests and its benchmark: the reference pipe materials
// with their risers, and a sample formula.
#pragma once

#include "catalogue/FormulaObject.h"
#include "hydraulics/MemoryPipeCatalogue.h"

#include <string>

namespace ombrix::fixtures {

// Materials and risers as in the reference pipe data: the building PVC-U pipe (picker index 3) and the
// outdoor HDPE double-wall pipe of the inner-diameter series (index 7).
inline const std::string PvcU = "PVC-U建筑排水管（GB/T 5836.1）";
inline const std::string Hdpe = "HDPE双壁波纹管（内径系列 DN/ID，SN8，GB/T 19472.1）";

inline MemoryPipeCatalogue ReferenceCatalogue()
{
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial({PvcU,
                                   {"75", "90", "110", "125", "160", "200", "250", "315"},
                                   {"70.4", "84.0", "103.6", "118.6", "152.0", "190.2", "237.6", "299.6"},
                                   "dn",
                                   0.009,
                                   "塑料管"});
    catalogue.AddDatabaseMaterial({Hdpe,
                                   {"200", "300", "400", "500", "600", "800", "1000", "1200"},
                                   {"195", "294", "392", "490", "588", "785", "985", "1185"},
                                   "DN",
                                   0.010,
                                   "塑料管"});
    // Rows in the order of the riser table; the cast-iron rows must never serve a plastic material
    // (DN150's 27.8 L/s would otherwise win for 25.43 L/s), and 125x3.7 (18.0) comes after 125x3.2
    // (18.3) although it is smaller.
    const struct
    {
        const char* category;
        const char* prefix;
        const char* diameter;
        double capacity;
    } risers[] = {
        {"铸铁管", "DN", "75", 4.30},        {"铸铁管", "DN", "100", 9.50},       {"铸铁管", "DN", "125", 17.00},
        {"铸铁管", "DN", "150", 27.80},      {"铸铁管", "DN", "200", 60.00},      {"铸铁管", "DN", "250", 108.00},
        {"铸铁管", "DN", "300", 176.00},     {"塑料管", "dn", "75x2.3", 4.50},    {"塑料管", "dn", "90x3.2", 7.40},
        {"塑料管", "dn", "110x3.2", 12.80},  {"塑料管", "dn", "125x3.2", 18.30},  {"塑料管", "dn", "125x3.7", 18.00},
        {"塑料管", "dn", "160x4.0", 35.50},  {"塑料管", "dn", "160x4.7", 34.70},  {"塑料管", "dn", "200x4.9", 64.60},
        {"塑料管", "dn", "200x5.9", 62.80},  {"塑料管", "dn", "250x6.2", 117.00}, {"塑料管", "dn", "250x7.3", 114.10},
        {"塑料管", "dn", "315x7.7", 217.00}, {"塑料管", "dn", "315x9.2", 211.00},
    };
    for (const auto& riser : risers)
        catalogue.AddRiser({riser.category, riser.prefix, riser.diameter, riser.capacity});
    return catalogue;
}

/// q = 2011(1+0.811lgP)/(t+8)^0.711 in L/s·ha, with a source and an area and no conditions.
inline TFormulaObject SampleFormula()
{
    TFormulaObject formula;
    formula.id = "1";
    formula.a1 = "2011";
    formula.c = "0.811";
    formula.b = "8";
    formula.n = "0.711";
    formula.Formula_Type = 0x1111;
    formula.A_source = "示例出处";
    formula.A_Area = "示例城区";
    return formula;
}

} // namespace ombrix::fixtures
