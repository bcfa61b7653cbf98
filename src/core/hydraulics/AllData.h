// The calculation record: inputs and results of the current job, in fixed units.
#pragma once

#include <string>

namespace ombrix {

/// One record per main window, alive as long as the window. Every calculation overwrites the fields it
/// reaches and leaves the others as they were, so results of a mode that did not run keep older values.
/// Units are fixed per field: P in years, durations in minutes, areas in m², intensities in L/s·ha, mm/min
/// and mm/h, flows and capacities in L/s, m³/s and m³/h, slopes in ‰, diameters in mm, velocities in m/s.
/// Every number starts at 0, every text empty, every flag false.
struct TAllData
{
    std::string Province;              ///< province of the last calculation
    std::string City;                  ///< city of the last calculation
    double A_重现期 = 0.0;             ///< return period P, years
    double A_降雨历时 = 0.0;           ///< rainfall duration t, minutes
    double A_地面集水时间t1 = 0.0;     ///< ground collection time t1, minutes (detailed calculation)
    double A_流量校正系数 = 0.0;       ///< flow correction coefficient k
    double A_汇水面积 = 0.0;           ///< catchment area F, m²
    double A_综合径流系数 = 0.0;       ///< composite runoff coefficient ψ
    double A_管道数量 = 0.0;           ///< number of pipes n sharing the flow
    std::string A_管道材质;            ///< pipe material name
    bool A_按内径计算 = false;         ///< size by inner diameters
    double A_暴雨强度_LSha = 0.0;      ///< storm intensity q, L/s·ha
    double A_暴雨强度_MmMin = 0.0;     ///< q, mm/min
    double A_暴雨强度_MmH = 0.0;       ///< q, mm/h
    double A_单位雨水流量_ls = 0.0;    ///< k·ψ·q, L/s per hectare
    double A_单位雨水流量_m3s = 0.0;   ///< never filled
    double A_单位雨水流量_m3h = 0.0;   ///< never filled
    double A_总雨水流量_ls = 0.0;      ///< total design flow Q = k·ψ·q·F/10000, L/s
    double A_总雨水流量_m3s = 0.0;     ///< the same, m³/s
    double A_总雨水流量_m3h = 0.0;     ///< the same, m³/h
    double A_雨水流量_ls = 0.0;        ///< flow per pipe Q/n, L/s
    double A_雨水流量_m3s = 0.0;       ///< the same, m³/s
    double A_雨水流量_m3h = 0.0;       ///< the same, m³/h
    bool A_横管状态 = false;           ///< outlet pipe (estimate: the pipe) found
    double A_横管坡度 = 0.0;           ///< outlet pipe slope, ‰
    double A_横管流速_ms = 0.0;        ///< its velocity, m/s
    double A_横管排水能力_ls = 0.0;    ///< its capacity, L/s
    double A_横管排水能力_m3s = 0.0;   ///< its capacity, m³/s
    double A_横管排水能力_m3h = 0.0;   ///< its capacity, m³/h
    double A_横管管径 = 0.0;           ///< its nominal diameter
    double A_横管计算管径 = 0.0;       ///< its calculation diameter, mm
    std::string A_横管管径前缀;        ///< its diameter symbol
    bool A_悬吊管状态 = false;         ///< hanging pipe found
    double A_悬吊管坡度 = 0.0;         ///< hanging pipe slope, ‰
    double A_悬吊管流速_ms = 0.0;      ///< its velocity, m/s
    double A_悬吊管排水能力_ls = 0.0;  ///< its capacity, L/s
    double A_悬吊管排水能力_m3s = 0.0; ///< its capacity, m³/s
    double A_悬吊管排水能力_m3h = 0.0; ///< its capacity, m³/h
    double A_悬吊管管径 = 0.0;         ///< its nominal diameter
    double A_悬吊管计算管径 = 0.0;     ///< its calculation diameter, mm
    std::string A_悬吊管管径前缀;      ///< its diameter symbol
    std::string A_立管管径;            ///< riser: symbol followed by diameter, empty when none carries the flow
    double A_立管排水能力_ls = 0.0;    ///< riser capacity, L/s
    bool A_是复算 = false;             ///< detailed calculation is a recalculation with locked diameters and slopes
};

} // namespace ombrix
