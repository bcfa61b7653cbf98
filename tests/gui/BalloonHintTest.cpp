// The error balloon: where it goes beside the field it points at, and how long it stays.
#include "services/BalloonHint.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class BalloonHintTest : public QObject
{
    Q_OBJECT

private slots:
    void placeCoversNoInputAndKeepsThePointerShort()
    {
        const QRect screen(0, 0, 800, 600);
        const QRect anchor(100, 100, 100, 25);
        const QSize body(200, 40);
        const QRect rowBelow(0, 131, 800, 25);
        const QRect rowAbove(0, 60, 800, 25);
        const struct
        {
            const char* what;
            QRect anchor;
            QList<QRect> obstacles;
            QRect expected;
        } cases[] = {
            {"free all round: right below", anchor, {}, QRect(QPoint(100, 134), body)},
            {"a row of inputs below: above instead", anchor, {rowBelow}, QRect(QPoint(100, 51), body)},
            {"rows above and below: beside the field",
             anchor,
             {rowBelow, rowAbove, QRect(0, 0, 800, 59)},
             QRect(QPoint(209, 85), body)},
            {"a full form: below the next row, the pointer across it",
             anchor,
             {rowBelow, rowAbove, QRect(0, 0, 800, 59), QRect(0, 100, 99, 25), QRect(201, 100, 599, 25)},
             QRect(QPoint(100, 158), body)},
            {"at the screen's bottom edge: above", QRect(100, 570, 100, 25), {}, QRect(QPoint(100, 521), body)},
            {"at the screen's right edge: pushed back onto it",
             QRect(700, 100, 100, 25),
             {},
             QRect(QPoint(600, 134), body)},
            {"no free place anywhere: right below after all",
             anchor,
             {QRect(0, 0, 800, 99), QRect(0, 126, 800, 474), QRect(0, 0, 99, 600), QRect(201, 0, 599, 600)},
             QRect(QPoint(100, 134), body)},
        };
        for (const auto& c : cases) {
            QPoint tip;
            const QRect placed = BalloonHint::PlaceBody(c.anchor, body, c.obstacles, screen, &tip);
            QVERIFY2(placed == c.expected, c.what);
            QVERIFY2(c.anchor.adjusted(-1, -1, 1, 1).contains(tip), c.what);
        }
    }

    void showsUntilHiddenOrItsTimeIsUp()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* field = new QLineEdit(&form);
        auto* other = new QLineEdit(&form);
        layout->addWidget(field);
        layout->addWidget(other);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        BalloonHint balloon;
        balloon.ShowAt(field, QStringLiteral("出错：[重现期P]数值有误，请检查！"), 0);
        QVERIFY(balloon.isVisible());
        QVERIFY(balloon.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!balloon.BodyGeometry().intersects(QRect(other->mapToGlobal(QPoint(0, 0)), other->size())));
        // Shown again (the next key of a wrong value): still up, no blink in between.
        balloon.ShowAt(field, QStringLiteral("出错：[重现期P]数值有误，请检查！"), 0);
        QVERIFY(balloon.isVisible());
        balloon.HideBalloon();
        QVERIFY(!balloon.isVisible());

        balloon.ShowAt(field, QStringLiteral("出错"), 50);
        QVERIFY(balloon.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!balloon.isVisible(), 2000);

        // A field that disappears takes its balloon along.
        balloon.ShowAt(field, QStringLiteral("出错"), 0);
        field->hide();
        QVERIFY(!balloon.isVisible());
    }
};

QTEST_MAIN(BalloonHintTest)
#include "BalloonHintTest.moc"
