// What the main window's fields hold right after switching to a calculation mode: one table for the
// window, the command line and the tests.
#pragma once

#include <cstddef>

namespace ombrix {

/// The field texts a mode switch puts in place, and its pipe material. Modes 1 and 2 share their texts;
/// the estimate and the detailed mode are an outdoor job's. A field a mode does not show keeps the
/// text it had (the catchment area keeps its text over every switch).
struct ModeDefaults
{
    int mode;              ///< 1 to 4, the Tag of the mode's radio button
    const char* name;      ///< the mode's caption, e.g. "屋面单斗重力流"
    const char* P;         ///< 重现期
    const char* t;         ///< 降雨历时 (mode 4: 地面集水时间 t1)
    const char* psi;       ///< 综合径流系数
    const char* slope;     ///< 排出管坡度 (mode 3: 管道坡度, mode 4: 默认坡度)
    const char* pipes;     ///< 管道数量; nullptr in mode 4, which does not show it
    const char* k;         ///< 流量校正系数; nullptr where the mode does not set it
    const char* hangSlope; ///< 悬吊管坡度; nullptr where the mode does not set it
    std::size_t material;  ///< index of the pipe material picked, when the list is that long
};

/// The catchment area's text when the window starts (m²).
inline constexpr const char* StartFlowAreaText = "500";

/// The defaults of `mode` (1 to 4); mode 1's for any other number.
const ModeDefaults& DefaultsOfMode(int mode);

} // namespace ombrix
