// Calculation sheets for the export tests: a computed three-segment line and generated long lines.
#pragma once

#include "detailcalc/DetailSheet.h"

#include <cstdio>
#include <string>

namespace ombrix::test {

/// Three computed segments as the table shows them. Row 2's material holds "&", "<" and quotes, row 3
/// is partly computed (velocity, capacity and fall still blank) and its material carries a control
/// character, which XML 1.0 cannot hold.
inline DetailSheet ThreeSegmentSheet()
{
    DetailSheet sheet;
    sheet.province = "广东";
    sheet.city = "广州中心城区";
    sheet.defaultMaterial = "混凝土管 & \"承插\"";
    sheet.returnPeriod = 3;
    sheet.formula = "q=14788.75696/(t+31.31144)^0.92764 <L/s.ha>";
    sheet.rows = {
        {"1-2",    "50.00", "0.5000", "0.0000", "3.0",   "10.000", "0.553", "286.73", "0.600",   "0.600",
         "172.04", "0.00",  "86.02",  "塑料管", "dn300", "300",    "3.0",   "1.51",   "106.585", "0.150"},
        {"2-3",    "45.50", "0.3000", "0.5000", "3.0",     "10.553", "0.480",
         "282.10", "0.800", "0.675",  "190.42", "5.00",    "157.33", "钢筋混凝土管 & <企标> \"A\" 'B'",
         "DN400",  "400",   "2.5",    "1.58",   "198.513", "0.114"},
        {"3-4",    "30.00", "0.2000", "0.8000", "3.0",   "11.033", "",
         "280.01", "0.650", "0.671",  "187.89", "-2.50", "185.40", std::string("PE\x01管"),
         "dn450",  "441.4", "2.0",    "",       "",      ""},
    };
    sheet.totalLength = "125.50";
    sheet.totalArea = "1.0000";
    return sheet;
}

/// A generated line of `count` computed segments with mixed materials.
inline DetailSheet GeneratedSheet(int count)
{
    DetailSheet sheet;
    sheet.province = "北京";
    sheet.city = "北京";
    sheet.defaultMaterial = "钢筋混凝土管";
    sheet.returnPeriod = 5;
    sheet.formula = "q=2001*(1+0.811*lgP)/(t+8)^0.711";
    const char* materials[] = {"钢筋混凝土管", "塑料管", "球墨铸铁管"};
    for (int r = 1; r <= count; ++r) {
        DetailSheetRow row;
        const auto fixed = [](double value, int decimals) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
            return std::string(buffer);
        };
        row[0] = std::to_string(r) + "-" + std::to_string(r + 1);
        row[1] = fixed(30.0 + r % 40, 2);
        row[2] = fixed(0.05 + (r % 7) * 0.01, 4);
        row[3] = fixed(0.06 * (r - 1), 4);
        row[4] = "5.0";
        row[5] = fixed(10.0 + 0.4 * (r - 1), 3);
        row[6] = fixed(0.4 + (r % 5) * 0.01, 3);
        row[7] = fixed(300.0 - r * 0.01, 2);
        row[8] = "0.650";
        row[9] = "0.650";
        row[10] = fixed(195.0 - r * 0.005, 2);
        row[11] = "0.00";
        row[12] = fixed(10.0 + r * 1.5, 2);
        row[13] = materials[r % 3];
        row[14] = "DN" + std::to_string(300 + 100 * (r % 10));
        row[15] = std::to_string(300 + 100 * (r % 10));
        row[16] = "3.0";
        row[17] = fixed(1.2 + (r % 9) * 0.05, 2);
        row[18] = fixed(100.0 + r * 1.7, 3);
        row[19] = fixed(0.09 + (r % 40) * 0.003, 3);
        sheet.rows.push_back(row);
    }
    return sheet;
}

} // namespace ombrix::test
