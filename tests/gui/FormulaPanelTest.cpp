// The typeset formula in the main window and the picture commands.
#include "GuiTestSupport.h"

#include "formula/FormulaText.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {
ombrix::TFormulaObject WorkedExample()
{
    ombrix::TFormulaObject formula;
    formula.Formula_Type = 0x1111;
    formula.a1 = "2011";
    formula.c = "0.811";
    formula.b = "8";
    formula.n = "0.711";
    return formula;
}
} // namespace

class FormulaPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void panelShowsTheTypesetTexts()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        ombrix::TFormulaObject formula = WorkedExample();
        window.ShowFormulaTexts(ombrix::ShowFormula(formula));
        QCOMPARE(window.LabelFormulaLeft->text(), QStringLiteral("q="));
        QCOMPARE(window.LabelFormulaTop->text(), QStringLiteral("2011(1+0.811lgP)"));
        QCOMPARE(window.LabelFormulaBottom1->text(), QStringLiteral("(t+8)"));
        QCOMPARE(window.LabelFormulaBottom2->text(), QStringLiteral("0.711"));
        QCOMPARE(window.LabelFormulaRight->text(), QStringLiteral("(L/s.ha)"));
        QCOMPARE(window.LabelFormulaBottom2->font().pixelSize(), 11);
        QCOMPARE(window.LabelFormulaTop->font().pixelSize(), 14);
    }

    void pictureCommandSavesTheChosenTypeAndOpensIt()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        ombrix::TFormulaObject formula = WorkedExample();
        window.ShowFormulaTexts(ombrix::ShowFormula(formula));

        // The user names the file "formula.bmp" but the PNG item was used: the type decides.
        const QString named = folders.temp.filePath(QStringLiteral("formula.bmp"));
        messages.fileAnswers.push_back(named);
        auto* png = window.findChild<QAction*>(QStringLiteral("mniPNG2"));
        QVERIFY(png);
        png->trigger();
        const QString written = folders.temp.filePath(QStringLiteral("formula.png"));
        QCOMPARE(messages.openedDocuments, QStringList{written});
        QImage image;
        QVERIFY(image.load(written, "PNG"));
        QVERIFY(image.width() > image.height());

        // A cancelled dialog writes nothing.
        window.BMP1Click(1);
        QCOMPARE(messages.openedDocuments.size(), 1);
    }

    void suggestedNameIsOneFileName()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.AllData.Province = "上海";
        window.AllData.City = "上海";
        window.ComboBoxFormulaInCity->addItem(QStringLiteral("公式一 全市（DB31/T 1043-2017）1≤P<10"));
        window.ComboBoxFormulaInCity->setCurrentIndex(window.ComboBoxFormulaInCity->count() - 1);
        window.BMP1Click(3);
        QCOMPARE(messages.suggestedPaths.last(),
                 QStringLiteral("暴雨强度公式(上海-上海-公式一 全市（DB31_T 1043-2017）1≤P_10).png"));
    }
};

QTEST_MAIN(FormulaPanelTest)
#include "FormulaPanelTest.moc"
