// Drawing and saving the formula picture.
#include "FormulaPicture.h"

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
    // Measure on a scratch canvas of the same resolution.
    const QImage scratch = Canvas(1, 1);
    const QFont large = CanvasFont(family, 20);
    const QFont small = CanvasFont(family, 16);
    const QFontMetrics big(large, &scratch);
    const QFontMetrics little(small, &scratch);
    auto w20 = [&](const QString& text) { return big.horizontalAdvance(text); };
    auto h20 = [&](const QString&) { return big.height(); };

    const int wTop = w20(texts.numerator);
    const int wDen = w20(texts.denominator) + little.horizontalAdvance(texts.exponent);
    const int fraction = std::max(wTop, wDen);
    const QString leftText = texts.symbol + QLatin1Char(' ');
    const QString rightText = QLatin1Char(' ') + texts.unit;
    const int width = w20(leftText) + fraction + w20(rightText) + 8;
    const int height = h20(texts.numerator) + h20(texts.denominator) + 8;

    QImage image = Canvas(width, height);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    auto drawAt = [&painter](int x, int y, const QString& text) {
        // Text is placed by the top-left corner of its cell.
        painter.drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
    };

    painter.setFont(large);
    drawAt(4, (height - h20(leftText)) / 2, leftText);
    drawAt(w20(leftText) + (fraction - wTop) / 2 + 4, (height / 2 - h20(texts.numerator)) / 2, texts.numerator);
    const int x0 = w20(leftText) + (fraction - wDen) / 2 + 4;
    const int y0 = (height / 2 + h20(texts.denominator)) / 2 + 2;
    drawAt(x0, y0, texts.denominator);
    drawAt(w20(leftText) + fraction + 4, (height - h20(rightText)) / 2, rightText);

    painter.setFont(small);
    drawAt(x0 + w20(texts.denominator), y0, texts.exponent);

    QPen bar(Qt::black);
    bar.setWidth(2);
    painter.setPen(bar);
    painter.drawLine(w20(leftText) + 4, height / 2, w20(leftText) + fraction + 4, height / 2);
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
