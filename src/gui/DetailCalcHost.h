// What the detailed-calculation panel needs from the main window that holds it.
#pragma once

#include "detailcalc/DetailCalc.h"
#include "detailcalc/SegmentTable.h"
#include "hydraulics/PipeMaterialData.h"

#include <QString>
#include <QStringList>

class QWidget;

/// The main window's side of the segment table: its default inputs, its pipe catalogue and the city's
/// formulas the calculation runs on.
class DetailCalcHost
{
public:
    virtual ~DetailCalcHost() = default;

    /// The window the panel and its dialogs belong to.
    virtual QWidget* HostWindow() = 0;
    /// The items of the main window's material picker, and the one selected.
    virtual QStringList PipeMaterials() const = 0;
    virtual QString CurrentPipeMaterial() const = 0;
    /// The texts of the default slope and the return period (the defaults of a new segment).
    virtual QString DefaultSlopeText() const = 0;
    virtual QString ReturnPeriodText() const = 0;
    /// A material's diameters, inner diameters and prefix (custom pipe file over the database). Throws
    /// ombrix::Error when the catalogue cannot be read.
    virtual ombrix::PipeMaterialData MaterialData(const QString& name) const = 0;
    /// Reads t1, the default slope, the inner-diameter switch, province and city into `settings`. A field
    /// that does not read gets the window's balloon and the result is false.
    virtual bool ReadDetailSettings(ombrix::DetailCalcSettings& settings) = 0;
    /// Runs the calculation over `table` with the city's formulas and the window's record.
    virtual ombrix::DetailCalcOutcome RunDetailCalc(ombrix::SegmentTable& table,
                                                    const ombrix::DetailCalcSettings& settings) = 0;
};
