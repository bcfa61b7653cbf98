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
    metrics.numeratorWidth = big.horizontalAdvance(texts.numerator);
    metrics.numeratorHeight = big.height();
    metrics.denominatorWidth = big.horizontalAdvance(texts.denominator);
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
    drawAt(layout.numerator, texts.numerator);
    drawAt(layout.denominator, texts.denominator);
    drawAt(layout.right, rightText);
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
