// The formula picture: its size follows the texts, the bar and the texts stand where the recipe puts them.
#include "FormulaPicture.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Family()
{
    return QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")) ? QStringLiteral("Noto Sans CJK SC")
                                                                                  : QFont().family();
}

FormulaPictureTexts WorkedExample()
{
    return {QStringLiteral("q="), QStringLiteral("2011(1+0.811lgP)"), QStringLiteral("(t+8)"), QStringLiteral("0.711"),
            QStringLiteral("(L/s.ha)")};
}

bool RowHasDark(const QImage& image, int y, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        if (qGray(image.pixel(x, y)) < 100)
            return true;
    return false;
}

/// Columns [first, last] that hold dark pixels anywhere in rows [y0, y1).
QPair<int, int> DarkColumns(const QImage& image, int y0, int y1)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

class FormulaPictureTest : public QObject
{
    Q_OBJECT

private slots:
    void powersInsideATextAreRaised()
    {
        // b = 9.35P^0.031: the power is drawn small and raised, not as "^0.031" on the line.
        const auto width = [](const QString& denominator) {
            return DrawFormulaPicture({QStringLiteral("q="), QStringLiteral("1887"), denominator,
                                       QStringLiteral("0.695"), QStringLiteral("(L/s.ha)")},
                                      Family())
                .width();
        };
        QVERIFY(width(QStringLiteral("(t+9.35P^0.031)")) < width(QStringLiteral("(t+9.35P0.031)")));
    }

    void sizeFollowsTheRecipe()
    {
        const FormulaPictureTexts texts = WorkedExample();
        const QImage image = DrawFormulaPicture(texts, Family());
        QImage scratch(1, 1, QImage::Format_RGB888);
        scratch.setDotsPerMeterX(3780);
        scratch.setDotsPerMeterY(3780);
        QFont large(Family());
        large.setPointSize(20);
        QFont small(Family());
        small.setPointSize(16);
        const QFontMetrics big(large, &scratch);
        const QFontMetrics little(small, &scratch);
        const int fraction =
            std::max(big.horizontalAdvance(texts.numerator),
                     big.horizontalAdvance(texts.denominator) + little.horizontalAdvance(texts.exponent));
        QCOMPARE(image.width(), big.horizontalAdvance("q= ") + fraction + big.horizontalAdvance(" (L/s.ha)") + 8);
        QCOMPARE(image.height(), 2 * big.height() + 8);
    }

    void barNumeratorAndExponentAreInPlace()
    {
        const FormulaPictureTexts texts = WorkedExample();
        const QImage image = DrawFormulaPicture(texts, Family());
        const int middle = image.height() / 2;
        QImage scratch(1, 1, QImage::Format_RGB888);
        scratch.setDotsPerMeterX(3780);
        scratch.setDotsPerMeterY(3780);
        QFont large(Family());
        large.setPointSize(20);
        const QFontMetrics big(large, &scratch);
        const int left = big.horizontalAdvance("q= ") + 4;

        // The bar: dark across the fraction at half height; the top row is white.
        QVERIFY(RowHasDark(image, middle, left, left + big.horizontalAdvance(texts.numerator)));
        QVERIFY(!RowHasDark(image, 0, 0, image.width()));
        // The numerator stands above the bar and starts at the fraction's left edge (it is the wider part).
        const auto above = DarkColumns(image, 0, middle / 2); // above the symbol, which is centred
        QVERIFY(qAbs(above.first - left) <= 3);

        // Below the bar: the exponent's ink ends higher than the denominator's (it is raised).
        auto lowestDark = [&](int x0, int x1) {
            for (int y = image.height() - 1; y > middle + 1; --y)
                if (RowHasDark(image, y, x0, x1))
                    return y;
            return -1;
        };
        QFont small(Family());
        small.setPointSize(16);
        const QFontMetrics little(small, &scratch);
        const int fraction = big.horizontalAdvance(texts.numerator); // the wider part in this example
        const int denominatorWidth = big.horizontalAdvance(texts.denominator);
        const int x0 = left + (fraction - denominatorWidth - little.horizontalAdvance(texts.exponent)) / 2;
        const int denominatorLowest = lowestDark(x0, x0 + denominatorWidth - 2);
        const int exponentLowest = lowestDark(x0 + denominatorWidth + 1, left + fraction);
        QVERIFY(denominatorLowest > 0 && exponentLowest > 0);
        QVERIFY2(exponentLowest < denominatorLowest - 3,
                 qPrintable(QStringLiteral("%1 vs %2").arg(exponentLowest).arg(denominatorLowest)));
    }

    void widerDenominatorSetsTheWidth()
    {
        FormulaPictureTexts texts = WorkedExample();
        texts.numerator = QStringLiteral("5");
        texts.denominator = QStringLiteral("(t+12.345678)");
        const QImage narrow = DrawFormulaPicture(texts, Family());
        texts.numerator = QStringLiteral("6");
        QCOMPARE(DrawFormulaPicture(texts, Family()).width(), narrow.width());
    }

    void savesEachFormatByExtension()
    {
        QTemporaryDir folder;
        for (const QString& name :
             {QStringLiteral("公式.bmp"), QStringLiteral("公式.JPG"), QStringLiteral("公式.png")}) {
            const QString path = folder.filePath(name);
            QString error;
            QVERIFY2(SaveFormulaPicture(WorkedExample(), Family(), path, &error), qPrintable(error));
            QImage loaded(path);
            QVERIFY(!loaded.isNull());
            QCOMPARE(loaded.size(), DrawFormulaPicture(WorkedExample(), Family()).size());
        }
        QString error;
        QVERIFY(!SaveFormulaPicture(WorkedExample(), Family(), folder.filePath("x.gif"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(FormulaPictureTest)
#include "FormulaPictureTest.moc"
