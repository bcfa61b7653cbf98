// The information windows: the about box, the manual, the group link, the area picture beside the main
// window and the parameter pictures behind the name buttons.
#include "GuiTestSupport.h"

#include "UnitAbout.h"
#include "UnitAreaDefine.h"
#include "UnitMyHint.h"
#include "text/IniFile.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

/// Runs `inspect` on the modal window that `open` brings up, then closes it.
void WhileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            seen = true;
            inspect(modal);
            modal->close();
        }
    });
    open();
    QVERIFY(seen);
}

/// Records in the shipped catalogue's formula table, counted from its CSV source (quoted fields may
/// hold line breaks).
int ShippedFormulaRows()
{
    QFile file(QStringLiteral(OMBRIX_SOURCE_DIR "/resources/catalogue/storm.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    int records = 0;
    bool quoted = false;
    bool content = false;
    for (char ch : text) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == '\n' && !quoted) {
            records += content ? 1 : 0;
            content = false;
        } else if (ch != '\r') {
            content = true;
        }
    }
    records += content ? 1 : 0;
    return records - 1; // the header
}

void SavePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(path));
}

} // namespace

class InfoWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void aboutBoxShowsTheVersionAndTheShippedCatalogue()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.Environment(), messages);
        QVERIFY(window->StartupFinished());
        WhileModal([&] { window->Menu_About->trigger(); },
                   [&](QWidget* modal) {
                       QCOMPARE(modal->objectName(), QStringLiteral("TFormAbout"));
                       QCOMPARE(modal->windowTitle(), QStringLiteral("关于"));
                       auto* about = static_cast<TFormAbout*>(modal);
                       QCOMPARE(about->Label2->text(), QStringLiteral("Ombrix"));
                       QCOMPARE(about->Label_Version->text(), QStringLiteral("版本：Ver2.10"));
                       QCOMPARE(about->Label_FormulaNum->text(),
                                QStringLiteral("公式总数：%1").arg(ShippedFormulaRows()));
                       QVERIFY(about->Label_LastUpdateDate->text().startsWith(QStringLiteral("最后更新：20")));
                       about->LinkLabel1LinkClick();
                   });
        QCOMPARE(messages.openedDocuments, QStringList{QStringLiteral("http://www.nubivo.cn/")});
    }

    void helpOpensTheFirstManualBesideTheProgram()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->Menu_help1->trigger(); // no manual: nothing happens
        QVERIFY(messages.openedDocuments.isEmpty());
        for (const char* name : {"软件说明书v2.pdf", "软件说明书.pdf", "说明书.pdf", "软件说明书.txt"}) {
            QFile file(folders.app.path() + "/" + QString::fromUtf8(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        window->Menu_help1->trigger();
        QCOMPARE(messages.openedDocuments, QStringList{folders.app.path() + "/软件说明书.pdf"});
    }

    void groupLinkAndWebSiteAreSettings()
    {
        TestFolders folders;
        auto ini = ombrix::IniFile::Load((folders.profile.path() + "/options.ini").toStdString());
        ini.WriteString("SERVICES", "GroupLink", "http://group.test/join");
        ini.WriteString("SERVICES", "WebSite", "http://maker.test/");
        ini.Save();
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->Menu_AddQQ->trigger();
        WhileModal([&] { window->Menu_About->trigger(); },
                   [](QWidget* modal) { static_cast<TFormAbout*>(modal)->LinkLabel1LinkClick(); });
        QCOMPARE(messages.openedDocuments, (QStringList{"http://group.test/join", "http://maker.test/"}));
    }

    void areaPictureSearchOrderAndPlace()
    {
        TestFolders folders;
        QDir(folders.app.path()).mkpath("res");
        SavePicture(folders.app.path() + "/res/天津.png", 50, 20);
        SavePicture(folders.app.path() + "/res/天津-天津.jpg", 40, 30);
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);

        QVERIFY(window->ShowAreaDefine(QStringLiteral("天津"), QStringLiteral("天津")));
        TFormAreaDefine* area = window->FormAreaDefine();
        QVERIFY(area && area->isVisible());
        QCOMPARE(area->Image_AreaDefine->Picture().size(), QSize(40, 30)); // the city's ".jpg" before the ".png"
        QCOMPARE(area->Image_AreaDefine->toolTip(), QStringLiteral("双击放大"));
        QCOMPARE(area->pos(), QPoint(window->frameGeometry().right() + 1, window->frameGeometry().top()));
        QCOMPARE(area->size(), area->DefaultSize());

        // Double-click toggles between the picture's own size and the default.
        area->Image_AreaDefineDblClick();
        QCOMPARE(area->width(), qRound(40 * area->Scale()));
        area->Image_AreaDefineDblClick();
        QCOMPARE(area->size(), area->DefaultSize());

        // It rides along with the main window.
        window->move(window->pos() + QPoint(30, 20));
        QTRY_COMPARE(area->pos(), QPoint(window->frameGeometry().right() + 1, window->frameGeometry().top()));

        // A city without a picture hides it; a hidden window stays where it is when the main window moves.
        QVERIFY(!window->ShowAreaDefine(QStringLiteral("河北"), QStringLiteral("石家庄")));
        QVERIFY(!area->isVisible());
        const QPoint hiddenAt = area->pos();
        window->move(window->pos() + QPoint(10, 10));
        QTest::qWait(20);
        QCOMPARE(area->pos(), hiddenAt);

        // Unticking the menu item removes the window at once.
        window->ShowAreaDefine(QStringLiteral("天津"), QStringLiteral("天津"));
        window->menu_ShowAreaDefine->trigger();
        QVERIFY(!window->menu_ShowAreaDefine->isChecked());
        QVERIFY(window->FormAreaDefine() == nullptr);
    }

    void nameButtonsOpenTheirPictures()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        struct Case
        {
            QToolButton* button;
            const char* caption;
            const char* picture;
            QSize size;
        } cases[] = {
            {window->btn_RepeatYear, "重现期P(年)", "Image1", {426, 309}},
            {window->btn_StormTime, "降雨历时t(分钟)", "Image2", {385, 231}},
            {window->btn_FlowK, "流量校正系数k", "Image3", {409, 55}},
            {window->btn_FlowArea, "汇水面积F(m²)", "Image4", {370, 141}},
            {window->btn_RunoffCoefficient, "综合径流系数ψ", "Image5", {395, 272}},
            {window->btn_CalcAreaNum, "管道数量n", "Image6", {362, 39}},
            {window->btn_HengGuanPoDu, "排出管坡度(‰)", "Image7", {446, 517}},
            {window->btn_XuanDiaoGuanPoDu, "悬吊管坡度(‰)", "Image7", {446, 517}},
            {window->btn_Pipe, "管道材质", "Image9", {409, 192}},
        };
        for (const Case& c : cases) {
            WhileModal([&] { window->btn_RepeatYearClick(c.button); },
                       [&](QWidget* modal) {
                           QCOMPARE(modal->objectName(), QStringLiteral("TFormMyHint"));
                           QCOMPARE(modal->windowTitle(), QString::fromUtf8(c.caption));
                           QCOMPARE(modal->size(), c.size);
                           int shown = 0;
                           for (HintPicture* image : static_cast<TFormMyHint*>(modal)->Images) {
                               if (!image->isVisible())
                                   continue;
                               ++shown;
                               QCOMPARE(image->objectName(), QString::fromLatin1(c.picture));
                               QVERIFY2(!image->pixmap().isNull(), c.picture);
                               QCOMPARE(image->pixmap().size(), c.size);
                           }
                           QCOMPARE(shown, 1);
                       });
        }
        // In the detailed mode the duration button reads "地面集水t1(分钟)", without a colon.
        window->RadioButton4->setChecked(true);
        window->RadioButton1Click(window->RadioButton4);
        WhileModal([&] { window->btn_StormTime->click(); },
                   [](QWidget* modal) { QCOMPARE(modal->windowTitle(), QStringLiteral("地面集水t1(分钟)")); });
        // A click on the picture closes the window.
        bool closedByClick = false;
        QTimer::singleShot(0, [&] {
            auto* hint = window->FormMyHint();
            QTest::mouseClick(hint->PictureOf(1), Qt::LeftButton);
            closedByClick = !hint->isVisible();
            if (!closedByClick)
                hint->close();
        });
        window->btn_RepeatYearClick(window->btn_RepeatYear);
        QVERIFY(closedByClick);
    }
};

QTEST_MAIN(InfoWindowsTest)
#include "InfoWindowsTest.moc"
