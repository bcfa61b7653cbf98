// Drawing and saving the formula picture.
#include "FormulaPicture.h"

#include "formula/FormulaText.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>

namespace {

/// 96 dots per inch, so that 20 points are 26.7 pixels as on the users' screens.
constexpr int DotsPerMeter = 3780;

QFont CanvasFont(const QString& family, int points)
{
    QFont font(family);
    font.setPointSize(points);
    return font;
}

QImage Canvas(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB888);
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
    return image;
}

/// The advance of a shown formula text whose powers ("^0.031") are raised in the small font.
int ShownAdvance(const QString& text, const QFontMetrics& large, const QFontMetrics& small)
{
    int width = 0;
    for (const ombrix::FormulaTextRun& run : ombrix::SplitExponents(text.toStdString()))
        width += (run.raised ? small : large).horizontalAdvance(QString::fromStdString(run.text));
    return width;
}

/// Draws a shown formula text from its top-left corner, its powers raised in the small font.
void DrawShown(QPainter& painter, QPoint at, const QString& text, const QFont& large, const QFont& small)
{
    const QFontMetrics largeMetrics(large, painter.device());
    const QFontMetrics smallMetrics(small, painter.device());
    int x = at.x();
    for (const ombrix::FormulaTextRun& run : ombrix::SplitExponents(text.toStdString())) {
        const QString piece = QString::fromStdString(run.text);
        painter.setFont(run.raised ? small : large);
        painter.drawText(QRect(x, at.y(), 100000, 100000), Qt::AlignLeft | Qt::AlignTop, piece);
        x += (run.raised ? smallMetrics : largeMetrics).horizontalAdvance(piece);
    }
}

} // namespace

QImage DrawFormulaPicture(const FormulaPictureTexts& texts, const QString& family)
{
    // Measure on a scratch canvas of the same resolution; the geometry itself is the core's.
    const QImage scratch = Canvas(1, 1);
    const QFont large = CanvasFont(family, 20);
    const QFont small = CanvasFont(family, 16);
    const QFontMetrics big(large, &scratch);
    const QFontMetrics little(small, &scratch);
    const QString leftText = texts.symbol + QLatin1Char(' ');
    const QString rightText = QLatin1Char(' ') + texts.unit;

    ombrix::FormulaPictureMetrics metrics;
    metrics.leftWidth = big.horizontalAdvance(leftText);
    metrics.leftHeight = big.height();
    metrics.numeratorWidth = ShownAdvance(texts.numerator, big, little);
    metrics.numeratorHeight = big.height();
    metrics.denominatorWidth = ShownAdvance(texts.denominator, big, little);
    metrics.denominatorHeight = big.height();
    metrics.rightWidth = big.horizontalAdvance(rightText);
    metrics.rightHeight = big.height();
    metrics.exponentWidth = little.horizontalAdvance(texts.exponent);
    const ombrix::FormulaPictureLayout layout = ombrix::LayoutFormulaPicture(metrics);

    QImage image = Canvas(layout.width, layout.height);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    auto drawAt = [&painter](ombrix::PicturePoint at, const QString& text) {
        // Text is placed by the top-left corner of its cell.
        painter.drawText(QRect(at.x, at.y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
    };
    painter.setFont(large);
    drawAt(layout.left, leftText);
    drawAt(layout.right, rightText);
    DrawShown(painter, QPoint(layout.numerator.x, layout.numerator.y), texts.numerator, large, small);
    DrawShown(painter, QPoint(layout.denominator.x, layout.denominator.y), texts.denominator, large, small);
    painter.setFont(small);
    drawAt(layout.exponent, texts.exponent);
    QPen bar(Qt::black);
    bar.setWidth(2);
    painter.setPen(bar);
    painter.drawLine(layout.barFrom.x, layout.barFrom.y, layout.barTo.x, layout.barTo.y);
    painter.end();
    return image;
}

bool SaveFormulaPicture(const FormulaPictureTexts& texts, const QString& family, const QString& fileName,
                        QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    const char* format = suffix == QLatin1String("JPG")   ? "JPG"
                         : suffix == QLatin1String("PNG") ? "PNG"
                         : suffix == QLatin1String("BMP") ? "BMP"
                                                          : nullptr;
    if (!format) {
        if (error)
            *error = QStringLiteral("不支持的图片格式：%1").arg(fileName);
        return false;
    }
    const QImage image = DrawFormulaPicture(texts, family);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
