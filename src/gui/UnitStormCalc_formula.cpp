// The main window's typeset formula: placing the texts, the picture commands.
#include "DropDownComboBox.h"
#include "FormulaPicture.h"
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QString TFormStormCalc::FormulaFontFamily() const
{
    return ProgramFontFamily();
}

void TFormStormCalc::BuildFormulaMenus()
{
    const QString family = FormulaFontFamily();
    for (QLabel* label : {LabelFormulaLeft, LabelFormulaTop, LabelFormulaBottom1, LabelFormulaRight})
        label->setFont(PixelFont(family, 14));
    LabelFormulaBottom2->setFont(PixelFont(family, 11));
    LabelFormulaLeft->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelFormulaRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelFormulaBottom1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelFormulaBottom2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelFormulaTop->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    const char* const captions[3] = {"保存公式图片(BMP格式)", "保存公式图片(JPG格式)", "保存公式图片(PNG格式)"};
    const char* const popupNames[3] = {"BMP1", "JPG1", "PNG1"};
    const char* const editNames[3] = {"BMP2", "mniJPG2", "mniPNG2"};

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    menu_Edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    menu_Edit->setObjectName(QStringLiteral("menu_Edit"));
    for (int i = 0; i < 3; ++i) {
        const int tag = i + 1;
        QAction* popupItem = PopupMenu1->addAction(QString::fromUtf8(captions[i]));
        popupItem->setObjectName(QString::fromLatin1(popupNames[i]));
        popupItem->setProperty("Tag", tag);
        connect(popupItem, &QAction::triggered, this, [this, tag] { BMP1Click(tag); });
        QAction* editItem = menu_Edit->addAction(QString::fromUtf8(captions[i]));
        editItem->setObjectName(QString::fromLatin1(editNames[i]));
        editItem->setProperty("Tag", tag);
        connect(editItem, &QAction::triggered, this, [this, tag] { BMP1Click(tag); });
    }
    PanelMid->installEventFilter(this);
    for (QLabel* label :
         {LabelFormulaLeft, LabelFormulaTop, LabelFormulaBottom1, LabelFormulaBottom2, LabelFormulaRight}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { PopupMenu1->popup(label->mapToGlobal(at)); });
    }
}

bool TFormStormCalc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelMid && event->type() == QEvent::Resize) {
        PanelFormulaResize();
    } else if (watched == chk_ShowMainFOnly && event->type() == QEvent::KeyPress) {
        chk_ShowMainFOnlyClick(); // any key on the option reloads the formula set
    } else if (qobject_cast<QLineEdit*>(watched)) {
        // The numeric fields: every released key recalculates, a mouse press hides the error balloon.
        if (event->type() == QEvent::KeyRelease)
            MyCalcFuncMain();
        else if (event->type() == QEvent::MouseButtonPress)
            messages_.HideBalloon();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormStormCalc::ShowFormulaTexts(const ombrix::FormulaTexts& texts)
{
    LabelFormulaLeft->setText(Q(texts.symbol));
    LabelFormulaTop->setText(Q(texts.numerator));
    LabelFormulaBottom1->setText(Q(texts.denominator));
    LabelFormulaBottom2->setText(Q(texts.exponent));
    LabelFormulaRight->setText(Q(texts.unit));
    PanelFormulaResize();
}

void TFormStormCalc::PanelFormulaResize()
{
    // Denominator and exponent together, centred under the numerator's width: the denominator's label
    // reaches up to that width and the exponent follows it. The label may shrink back to its text when
    // the panel narrows, so the width never holds the window open.
    const QFontMetrics denominator(LabelFormulaBottom1->font());
    const QFontMetrics exponent(LabelFormulaBottom2->font());
    const int textWidth = denominator.horizontalAdvance(LabelFormulaBottom1->text());
    const int width = ombrix::DenominatorLabelWidth(PanelMid->width(), textWidth,
                                                    exponent.horizontalAdvance(LabelFormulaBottom2->text()));
    LabelFormulaBottom1->setMinimumWidth(std::min(std::max(0, width), textWidth));
    LabelFormulaBottom1->setMaximumWidth(std::max(0, width));
    PanelBottom->layout()->activate(); // place the exponent now, not at the next layout pass
}

void TFormStormCalc::BMP1Click(int tag)
{
    static const char* const extensions[3] = {".bmp", ".jpg", ".png"};
    if (tag < 1 || tag > 3)
        return;
    const QString filters = QStringLiteral("位图文件 (*.bmp);;JPG文件 (*.jpg);;PNG文件 (*.png)");
    QString selected = filters.split(QStringLiteral(";;")).at(tag - 1);
    QString suggested = QStringLiteral("暴雨强度公式(%1-%2-%3)")
                            .arg(Q(AllData.Province), Q(AllData.City), ComboBoxFormulaInCity->currentText());
    // Titles may hold "/" (a standard's number) or "<": the suggested name must stay one file name.
    static const QRegularExpression notInFileNames(QStringLiteral("[\\\\/:*?\"<>|]"));
    suggested.replace(notInFileNames, QStringLiteral("_"));
    suggested += QString::fromLatin1(extensions[tag - 1]);
    QString chosen = messages_.SaveFileName(this, QStringLiteral("保存公式图片"), suggested, filters, &selected);
    if (chosen.trimmed().isEmpty())
        return;
    // The chosen type decides the extension, whatever the name says.
    const int typeIndex = std::max(0, static_cast<int>(filters.split(QStringLiteral(";;")).indexOf(selected)));
    const QFileInfo info(chosen);
    chosen = info.path() + QLatin1Char('/') + info.completeBaseName() + QString::fromLatin1(extensions[typeIndex]);
    const FormulaPictureTexts texts{LabelFormulaLeft->text(), LabelFormulaTop->text(), LabelFormulaBottom1->text(),
                                    LabelFormulaBottom2->text(), LabelFormulaRight->text()};
    QString error;
    if (!SaveFormulaPicture(texts, FormulaFontFamily(), chosen, &error)) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + error,
                              MessageService::Icon::Error);
        return;
    }
    messages_.OpenDocument(chosen);
}
