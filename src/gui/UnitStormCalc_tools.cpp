// The main window's tools: the rain pipe tool, the rectangular ditch tool and the pipe parameter editor.
#include "UnitStormCalc.h"

#include "UnitPipeCalc.h"
#include "UnitPipeInfo.h"
#include "UnitRectDitchCalc.h"
#include "services/MessageService.h"

#include "catalogue/StormCatalogue.h"
#include "hydraulics/CataloguePipeCatalogue.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

QStringList Items(const QComboBox* picker)
{
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items.append(picker->itemText(i));
    return items;
}

} // namespace

QString TFormStormCalc::CustomPipeFile() const
{
    return environment_.appDir + QString::fromUtf8(ombrix::CustomPipeFileName);
}

void TFormStormCalc::SmallToolClick(int tag)
{
    const ombrix::PipeCatalogue* pipes = catalogue_ ? &catalogue_->Pipes() : nullptr;
    if (tag == 1) {
        const auto tool = std::make_unique<TFormPipeCalc>(this, messages_, pipes, CustomPipeFile());
        tool->Prepare(Items(cbb_Pipe), cbb_Pipe->currentText(), EditHengGuanPoDu->text(), AllData.A_雨水流量_ls);
        tool->exec();
    } else if (tag == 2) {
        const auto tool = std::make_unique<TFormRectDitchCalc>(this, messages_);
        tool->exec();
    }
}

void TFormStormCalc::menu_PipeInfoClick()
{
    if (!FormPipeInfo) {
        const ombrix::PipeCatalogue* pipes = catalogue_ ? &catalogue_->Pipes() : nullptr;
        FormPipeInfo = new TFormPipeInfo(this, messages_, pipes, CustomPipeFile());
        FormPipeInfo->Prepare(Items(cbb_Pipe), cbb_Pipe->currentText());
    }
    FormPipeInfo->exec();
}
