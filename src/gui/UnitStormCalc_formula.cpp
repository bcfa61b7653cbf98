// The main window's typeset formula: placing the texts, the picture commands.
#include "DropDownComboBox.h"
#include "FormulaPicture.h"
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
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
    // The texts fit the panel (PanelFormulaResize), never the panel the texts.
    for (QLabel* label : {LabelFormulaTop, LabelFormulaBottom1, LabelFormulaBottom2})
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());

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
        return QMainWindow::eventFilter(watched, event);
    }
    // The pickers: Esc, or leaving them, abandons a search. The search list (a popup) sees the keys
    // while it is open; opening it moves no focus.
    for (QComboBox* picker : {static_cast<QComboBox*>(cbb_Province), static_cast<QComboBox*>(cbb_City)}) {
        QCompleter* completer = picker == cbb_Province ? provinceCompleter_ : cityCompleter_;
        const bool pickerEdit = watched == picker || watched == picker->lineEdit();
        if (!pickerEdit && !(completer && watched == completer->popup()))
            continue;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            AbandonSearch(picker);
        else if (pickerEdit && event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            AbandonSearch(picker);
        return QMainWindow::eventFilter(watched, event);
    }
    // The numeric fields: a mouse press hides the error balloon. Their changes recalculate through
    // textEdited, never a released key.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched))
        messages_.HideBalloon();
    return QMainWindow::eventFilter(watched, event);
}

namespace {

/// A shown formula text for a label: plain, or rich text with its powers raised. `breakable` lets a
/// line break follow an operator or a closing parenthesis (the texts hold no blanks to break at).
QString LabelText(const std::string& text, bool breakable)
{
    const std::vector<ombrix::FormulaTextRun> runs = ombrix::SplitExponents(text);
    const auto piece = [breakable](const std::string& part) {
        QString shown = Q(part).toHtmlEscaped();
        if (breakable)
            shown.replace(QRegularExpression(QStringLiteral("([-+*/)])")), QStringLiteral("\\1\u200B"));
        return shown;
    };
    if (runs.size() == 1 && !runs.front().raised && !breakable)
        return Q(text);
    QString html;
    for (const ombrix::FormulaTextRun& run : runs)
        html += run.raised ? QStringLiteral("<sup>%1</sup>").arg(piece(run.text)) : piece(run.text);
    return html;
}

/// The width of a shown formula text at `normal` pixels, its raised powers at `raised` pixels.
int ShownWidth(const std::string& text, const QString& family, int normal, int raised)
{
    const QFontMetrics normalMetrics(PixelFont(family, normal));
    const QFontMetrics raisedMetrics(PixelFont(family, raised));
    int width = 0;
    for (const ombrix::FormulaTextRun& run : ombrix::SplitExponents(text))
        width += (run.raised ? raisedMetrics : normalMetrics).horizontalAdvance(Q(run.text));
    return width;
}

constexpr int FormulaPixels = 14;         ///< numerator, denominator, symbol and unit
constexpr int ExponentPixels = 11;        ///< the exponent, drawn as a superscript
constexpr int SmallestOneLinePixels = 10; ///< below this a long formula wraps instead of shrinking further
constexpr int SmallestPixels = 7;

int RaisedPixels(int normal)
{
    return std::max(6, normal * ExponentPixels / FormulaPixels);
}

} // namespace

void TFormStormCalc::ShowFormulaTexts(const ombrix::FormulaTexts& texts)
{
    shownTexts_ = texts;
    LabelFormulaLeft->setText(Q(texts.symbol));
    LabelFormulaBottom2->setText(Q(texts.exponent));
    LabelFormulaRight->setText(Q(texts.unit));
    PanelFormulaResize();
}

void TFormStormCalc::PanelFormulaResize()
{
    // A formula wider than the panel is drawn smaller until it fits; a very long one wraps in its rows.
    // The panel never widens the window.
    const QString family = FormulaFontFamily();
    const int available = std::max(1, PanelMid->width());
    const auto exponentWidth = [&](int normal) {
        return ShownWidth(shownTexts_.exponent, family, RaisedPixels(normal), RaisedPixels(normal));
    };
    const auto fitsOnOneLine = [&](int normal) {
        return ShownWidth(shownTexts_.numerator, family, normal, RaisedPixels(normal)) <= available &&
               ShownWidth(shownTexts_.denominator, family, normal, RaisedPixels(normal)) + exponentWidth(normal) <=
                   available;
    };
    const auto apply = [&](int normal, bool wrap) {
        for (QLabel* label : {LabelFormulaTop, LabelFormulaBottom1}) {
            if (label->font().pixelSize() != normal)
                label->setFont(PixelFont(family, normal));
            label->setWordWrap(wrap);
        }
        if (LabelFormulaBottom2->font().pixelSize() != RaisedPixels(normal))
            LabelFormulaBottom2->setFont(PixelFont(family, RaisedPixels(normal)));
        LabelFormulaTop->setText(LabelText(shownTexts_.numerator, wrap));
        LabelFormulaBottom1->setText(LabelText(shownTexts_.denominator, wrap));
    };

    int normal = FormulaPixels;
    while (normal > SmallestOneLinePixels && !fitsOnOneLine(normal))
        --normal;
    const bool wrap = !fitsOnOneLine(normal) && PanelMid->height() > 0;
    if (wrap) {
        // The largest size whose wrapped lines fit the heights of the two rows.
        const int rowHeight = std::max(1, (PanelMid->height() - Bevel1->height()) / 2);
        for (normal = FormulaPixels - 2; normal > SmallestPixels; --normal) {
            apply(normal, true);
            if (LabelFormulaTop->heightForWidth(available) <= rowHeight &&
                LabelFormulaBottom1->heightForWidth(std::max(1, available - exponentWidth(normal))) <= rowHeight)
                break;
        }
    }
    apply(normal, wrap);

    // Denominator and exponent together, centred under the numerator's width: the denominator's label
    // reaches up to that width and the exponent follows it. The label may shrink back to its text when
    // the panel narrows, so the width never holds the window open.
    const int textWidth = std::min(available - exponentWidth(normal),
                                   ShownWidth(shownTexts_.denominator, family, normal, RaisedPixels(normal)));
    const int width = ombrix::DenominatorLabelWidth(available, textWidth, exponentWidth(normal));
    LabelFormulaBottom1->setMinimumWidth(std::min(std::max(0, width), std::max(0, textWidth)));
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
    const FormulaPictureTexts texts{LabelFormulaLeft->text(), Q(shownTexts_.numerator), Q(shownTexts_.denominator),
                                    LabelFormulaBottom2->text(), LabelFormulaRight->text()};
    QString error;
    if (!SaveFormulaPicture(texts, FormulaFontFamily(), chosen, &error)) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + error,
                              MessageService::Icon::Error);
        return;
    }
    messages_.OpenDocument(chosen);
}
