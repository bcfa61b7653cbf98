// What the main window's fields hold right after switching to a calculation mode.
#include "hydraulics/ModeDefaults.h"

namespace ombrix {

namespace {

// Picker index 3 is the building PVC-U drain pipe, index 7 the outdoor double-wall corrugated pipe.
constexpr ModeDefaults Modes[] = {
    {1, "屋面单斗重力流", "5", "5", "1.00", "10.0", "1", "1.0", nullptr, 3},
    {2, "屋面多斗重力流", "5", "5", "1.00", "10.0", "1", "1.0", "10.0", 3},
    {3, "室外估算", "3", "20", "0.65", "3.0", "1", nullptr, nullptr, 7},
    {4, "室外详算", "3", "10", "0.65", "3.0", nullptr, nullptr, nullptr, 7},
};

} // namespace

const ModeDefaults& DefaultsOfMode(int mode)
{
    for (const ModeDefaults& defaults : Modes)
        if (defaults.mode == mode)
            return defaults;
    return Modes[0];
}

} // namespace ombrix
