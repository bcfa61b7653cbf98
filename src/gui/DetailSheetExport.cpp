// Saving the calculation sheets of the segment table from the window.
#include "DetailSheetExport.h"
#include "GuiText.h"

#include "services/MessageService.h"

#include "CalcSheetPdf.h"
#include "detailcalc/DetailXlsx.h"
#include "storage/AtomicFile.h"
#include "storage/Resources.h"

#include <QFile>
#include <QFileInfo>

namespace {

void ShowFailure(QWidget* parent, MessageService& messages, const QString& text)
{
    messages.ShowMessage(parent, QStringLiteral("错误"), QStringLiteral("出错：") + text, MessageService::Icon::Error);
}

/// The chosen name with its extension replaced by `extension` (or given one), or empty when cancelled.
QString ChooseTarget(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet,
                     const QString& caption, const char* extension, const QString& filters)
{
    QString selected = filters.section(QStringLiteral(";;"), 0, 0);
    const QString chosen = messages.SaveFileName(
        parent, caption, Q(ombrix::DetailSheetFileName(sheet.province, sheet.city, extension)), filters, &selected);
    if (chosen.trimmed().isEmpty())
        return {};
    const QFileInfo info(chosen);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QString::fromLatin1(extension);
}

bool RefuseEmpty(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet)
{
    if (!sheet.rows.empty())
        return false;
    messages.ShowMessage(parent, QStringLiteral("提示"), QString::fromUtf8(ombrix::NoDetailResultMessage),
                         MessageService::Icon::Information);
    return true;
}

} // namespace

void ExportDetailSheetXlsx(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet)
{
    if (RefuseEmpty(parent, messages, sheet))
        return;
    const QString target = ChooseTarget(parent, messages, sheet, QStringLiteral("输出结果"), ".xlsx",
                                        QStringLiteral("EXCEL表格文件 (*.xlsx);;所有文件 (*.*)"));
    if (target.isEmpty())
        return;
    std::string workbook;
    try {
        workbook = ombrix::BuildDetailXlsx(sheet, ombrix::FindResource(ombrix::CalcbookResource));
    } catch (const std::exception& e) {
        ShowFailure(parent, messages, QString::fromUtf8(e.what()));
        return;
    }
    // The old workbook goes to the recycle bin, silently: the user may want it back.
    if (QFileInfo::exists(target) && !QFile::moveToTrash(target)) {
        messages.ShowMessage(parent, QStringLiteral("错误"), QStringLiteral("创建文件不成功，请确定文件是否被占用！"),
                             MessageService::Icon::Error);
        return;
    }
    try {
        ombrix::WriteFileAtomically(target.toStdString(), workbook);
    } catch (const std::exception& e) {
        ShowFailure(parent, messages, QString::fromUtf8(e.what()));
        return;
    }
    messages.OpenDocument(target);
}

void ExportDetailSheetPdf(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet)
{
    if (RefuseEmpty(parent, messages, sheet))
        return;
    const QString target = ChooseTarget(parent, messages, sheet, QStringLiteral("输出PDF"), ".pdf",
                                        QStringLiteral("PDF文件 (*.pdf);;所有文件 (*.*)"));
    if (target.isEmpty())
        return;
    try {
        ombrix::WriteDetailSheetPdf(sheet, target.toStdString());
    } catch (const std::exception& e) {
        ShowFailure(parent, messages, QString::fromUtf8(e.what()));
        return;
    }
    messages.OpenDocument(target);
}
