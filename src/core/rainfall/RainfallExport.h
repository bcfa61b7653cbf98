// The files of the rainfall charts: the IDF table and the design storm as CSV, the design storm as a
// rain time series for drainage models ([TIMESERIES] lines and the two-column series file).
#pragma once

#include "rainfall/ChicagoStorm.h"
#include "rainfall/IdfTable.h"

#include <string>

namespace ombrix {

/// The IDF table as CSV (UTF-8, CR LF): a header "降雨历时t(min),P=2年 q(<unit>),…", one row per
/// duration with q rounded as a calculation shows it, then after an empty line two-column notes:
/// the city, the unit, the formulas each return period uses and every place where the chosen
/// formula changes within the durations.
std::string IdfCsv(const IdfTable& table, IntensityUnit unit);

/// The design storm as CSV (UTF-8, CR LF): one row per step (number, start, end, intensity in mm/h,
/// depth in mm, cumulative depth in mm), then after an empty line two-column notes: city, P, T, Δt,
/// r, peak time, total depth, the formulas and where the chosen formula changes.
std::string DesignStormCsv(const DesignStorm& storm);

/// Throws ombrix::Error unless `name` can name a time series in a model's input file: not empty,
/// no blanks, no ";" or double quote, printable ASCII only.
void CheckSeriesName(const std::string& name);

/// A name for the storm's series: "Chicago_P<P>_<T>min", with "." in P written as "_".
std::string DefaultSeriesName(const DesignStorm& storm);

/// The [TIMESERIES] section of a model input file (CR LF): the section header, the column comment,
/// one line "<name> <time> <intensity>" per step start (time H:MM, intensity in mm/h, for a rain gage
/// of format INTENSITY with the recording interval Δt) and a closing zero at the end of the storm.
std::string SwmmTimeseriesSection(const DesignStorm& storm, const std::string& name);

/// The same series as a time-series file: one comment line, then "<time> <intensity>" lines.
std::string SwmmTimeseriesFile(const DesignStorm& storm);

/// "H:MM" for whole minutes, otherwise decimal hours.
std::string SeriesTime(double minutes);

/// Writes a text that the program produced to `path` (UTF-8 path) atomically, in GBK as the
/// program's text files are. Throws ombrix::Error naming the file, or a character GBK cannot hold.
void SaveRainfallText(const std::string& path, const std::string& utf8Text);

} // namespace ombrix
