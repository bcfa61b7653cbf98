// The user's own formulas in the main window: the add/modify dialog, deletion, import and export, and the
// share upload against a server the test runs on 127.0.0.1.
#include "GuiTestSupport.h"
#include "UnitAddModifyFormula.h"
#include "UnitImportFormulas.h"

#include "catalogue/CustomFormulaFile.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <zip.h>

#include <functional>
#include <map>
#include <memory>

namespace {

void ChooseCity(TFormStormCalc& window, const QString& province, const QString& city)
{
    window.cbb_Province->setCurrentIndex(window.cbb_Province->findText(province));
    window.cbb_ProvinceChange(true);
    window.cbb_City->setCurrentIndex(window.cbb_City->findText(city));
    window.cbb_CityChange(true);
}

/// Runs `command` (which opens the dialog modally) and, once the dialog shows, `fill` on it. A dialog
/// still open after `fill` is cancelled, so a refused entry cannot hang the test.
void WithDialog(TFormStormCalc& window, const std::function<void()>& command,
                const std::function<void(TFormAddModifyFormula&)>& fill)
{
    bool ran = false;
    QTimer::singleShot(0, &window, [&] {
        TFormAddModifyFormula* dialog = window.FormAddModifyFormula();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([&] { return dialog->isVisible(); }, 2000));
        ran = true;
        fill(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    command();
    QVERIFY(ran);
}

/// Typed keys where the test library has them (ASCII), an input method's insertion otherwise.
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

void TypeFormula(TFormAddModifyFormula& dialog, const QString& province, const QString& city)
{
    Type(dialog.EditProvince, province);
    Type(dialog.EditCity, city);
    Type(dialog.Edit_a1_1, QStringLiteral("2011"));
    Type(dialog.Edit_c_1, QStringLiteral("0.811"));
    Type(dialog.Edit_b_1, QStringLiteral("8"));
    Type(dialog.Edit_n_1, QStringLiteral("0.711"));
}

QStringList CustomLines(const TestFolders& folders)
{
    ombrix::CustomFormulaFile file;
    file.Load(folders.app.filePath(QString::fromUtf8(ombrix::CustomFormulaFileName)).toStdString());
    QStringList lines;
    for (const std::string& line : file.Lines())
        lines.append(QString::fromStdString(line));
    return lines;
}

bool HasMessage(const RecordingMessageService& messages, const QString& title, const QString& part)
{
    for (const auto& message : messages.messages)
        if (message.title == title && message.text.contains(part))
            return true;
    return false;
}

/// A one-request HTTP server on 127.0.0.1 that keeps what it received and answers `answer`.
class ShareServer : public QObject
{
public:
    explicit ShareServer(QByteArray answer) : answer_(std::move(answer))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                const int headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray header = request.left(headerEnd).toLower();
                const int at = header.indexOf("content-length:");
                const int length =
                    at < 0 ? 0 : header.mid(at + 15, header.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                if (request.size() < headerEnd + 4 + length)
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                              QByteArray::number(answer_.size()) + "\r\nConnection: close\r\n\r\n" + answer_);
                socket->disconnectFromHost();
            });
        });
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    QByteArray request;

private:
    QTcpServer server_;
    QByteArray answer_;
};

/// The files of a zip archive given as bytes, read with libzip.
std::map<std::string, QByteArray> ZipFiles(const QByteArray& bytes)
{
    std::map<std::string, QByteArray> files;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        files[stat.name] = content;
    }
    zip_close(archive);
    return files;
}

void WriteShareHost(const TFormStormCalc& window, const QString& host)
{
    ombrix::IniFile ini = ombrix::IniFile::Load(window.OptionsFile().toStdString());
    ini.WriteString("SERVICES", "FormulaShareHost", host.toStdString());
    ini.Save();
}

} // namespace

class AddModifyFormulaTest : public QObject
{
    Q_OBJECT

private slots:
    void addedFormulaIsSavedSelectedAndComputed()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->buttonAdd->isEnabled());
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("添加"));
                TypeFormula(dialog, QStringLiteral(" 新疆"), QStringLiteral("某县"));
                // The preview shows q at P = 2, t = 10 while typing (320.47 L/s·ha, see the core's test).
                QVERIFY(dialog.LabelPreview->text().contains(QStringLiteral("320.47")));
                QVERIFY(!dialog.LabelPreview->text().contains(QStringLiteral("注意")));
                // A number written against P reads as digits, not as a product: the preview says so.
                Type(dialog.Edit_b_1, QStringLiteral("8P"));
                QVERIFY2(dialog.LabelPreview->text().contains(QStringLiteral("注意：[b]中数字与P、t或括号直接相连")),
                         qPrintable(dialog.LabelPreview->text()));
                QTest::qWait(20); // the layout follows the longer preview
                QVERIFY(dialog.LabelPreview->height() >=
                        dialog.LabelPreview->heightForWidth(dialog.LabelPreview->width()));
                if (const QString folder = qEnvironmentVariable("OMBRIX_GRAB_DIR"); !folder.isEmpty())
                    dialog.grab().save(folder + QStringLiteral("/add-formula-glued.png"));
                Type(dialog.Edit_b_1, QStringLiteral("8"));
                QVERIFY(!dialog.LabelPreview->text().contains(QStringLiteral("注意")));
                dialog.ButtonOK->click();
            });
        QCOMPARE(CustomLines(folders), QStringList{QStringLiteral("50001|新疆|某县|4369|2011|0.811||8|0.711")});
        // A province the catalogue did not have comes into being and is selected with the new formula.
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("新疆"));
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("某县"));
        QCOMPARE(window->ComboBoxFormulaInCity->currentText(), QStringLiteral("公式一 自定义"));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("2011(1+0.811lgP)")));

        // The menu item opens the same dialog; a second formula takes the next number.
        WithDialog(
            *window, [&] { window->Menu_AddNew->trigger(); },
            [&](TFormAddModifyFormula& dialog) {
                QCOMPARE(dialog.EditProvince->text(), QString()); // add mode starts empty
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.ButtonOK->click();
            });
        QCOMPARE(CustomLines(folders).size(), 2);
        QVERIFY(CustomLines(folders).last().startsWith(QStringLiteral("50002|")));
        QCOMPARE(window->ComboBoxFormulaInCity->currentText(), QStringLiteral("公式二 自定义"));
    }

    void refusedEntriesKeepTheDialogOpenAndWriteNothing()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        struct Case
        {
            const char* what;
            std::function<void(TFormAddModifyFormula&)> change;
            QString balloonPart;
        };
        const std::vector<Case> cases = {
            {"style two with q: the second coefficient is 167A1C",
             [](TFormAddModifyFormula& d) {
                 d.ComboBoxType_YangShi->setCurrentIndex(1);
                 QCOMPARE(d.Edit_a1_1->placeholderText(), QStringLiteral("167A1"));
                 QCOMPARE(d.Label_RightBracket_1->text(), QString());
                 QCOMPARE(d.Label_LeftBracket_1->text(), QStringLiteral(" + "));
                 d.Edit_c_1->clear();
             },
             QStringLiteral("出错：[167A1C]数值有误，请检查！")},
            {"empty city", [](TFormAddModifyFormula& d) { d.EditCity->clear(); },
             QStringLiteral("出错：[市/地]数值有误，请检查！")},
            {"a bar in the city", [](TFormAddModifyFormula& d) { Type(d.EditCity, QStringLiteral("某|县")); },
             QStringLiteral("不能含有“|”")},
            {"not in GBK", [](TFormAddModifyFormula& d) { Type(d.EditProvince, QStringLiteral("新疆😀")); },
             QStringLiteral("GBK")},
            {"t+b zero", [](TFormAddModifyFormula& d) { Type(d.Edit_b_1, QStringLiteral("-5")); },
             QStringLiteral("[b]")},
        };
        for (const Case& c : cases) {
            messages.balloons.clear();
            WithDialog(
                *window, [&] { window->buttonAdd->click(); },
                [&](TFormAddModifyFormula& dialog) {
                    TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                    c.change(dialog);
                    dialog.ButtonOK->click();
                    QVERIFY2(dialog.isVisible(), c.what);
                });
            QVERIFY2(!messages.balloons.isEmpty() && messages.balloons.last().contains(c.balloonPart),
                     qPrintable(QString::fromUtf8(c.what) + " / " + messages.balloons.join('|')));
        }
        // Cancel changes nothing either.
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.ButtonCancle->click();
            });
        QVERIFY(!QFile::exists(folders.app.filePath(QString::fromUtf8(ombrix::CustomFormulaFileName))));
        QVERIFY(window->cbb_Province->findText(QStringLiteral("新疆")) < 0);
    }

    void failedSaveKeepsWhatTheUserTyped()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        // Something that is no file stands where the custom formula file goes.
        QVERIFY(QDir(folders.app.path()).mkdir(QString::fromUtf8(ombrix::CustomFormulaFileName)));
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.ButtonOK->click();
                QVERIFY(dialog.isVisible());
                QCOMPARE(dialog.Edit_a1_1->text(), QStringLiteral("2011"));
            });
        QVERIFY(HasMessage(messages, QStringLiteral("错误"), QStringLiteral("出错：")));
    }

    void modifyingAShippedFormulaReplacesItInItsCity()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("北京"), QStringLiteral("北京Ⅱ区"));
        QVERIFY(window->ButtonModify->isEnabled());
        WithDialog(
            *window, [&] { window->ButtonModify->click(); },
            [&](TFormAddModifyFormula& dialog) {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("修改"));
                QVERIFY(!dialog.EditProvince->isEnabled());
                QCOMPARE(dialog.EditCity->text(), QStringLiteral("北京Ⅱ区"));
                QCOMPARE(dialog.Edit_a1_1->text(), QStringLiteral("1602"));
                QCOMPARE(dialog.Edit_c_1->text(), QStringLiteral("1.037"));
                Type(dialog.Edit_a1_1, QStringLiteral("1700"));
                dialog.ButtonOK->click();
            });
        QCOMPARE(CustomLines(folders), QStringList{QStringLiteral("1004|北京|北京Ⅱ区|4369|1700|1.037||11.593|0.681")});
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("北京Ⅱ区"));
        QVERIFY(window->ComboBoxFormulaInCity->currentText().endsWith(QStringLiteral("自定义")));
        QVERIFY(window->LabelFormulaTop->text().startsWith(QStringLiteral("1700")));

        // An automatic-choice city offers no entry to modify or delete.
        ChooseCity(*window, QStringLiteral("北京"), QStringLiteral("北京Ⅰ区"));
        QVERIFY(!window->ButtonModify->isEnabled());
        QVERIFY(!window->menu_Del->isEnabled());
    }

    void deletionRemovesCustomLinesAndHidesShippedFormulas()
    {
        TestFolders folders;
        RecordingMessageService messages;
        const QString customPath = folders.app.filePath(QString::fromUtf8(ombrix::CustomFormulaFileName));
        ombrix::WriteFileAtomically(
            customPath.toStdString(),
            ombrix::Utf8ToGbk("// 我的公式\r\n1004|北京|北京Ⅱ区|4369|1700|1.037||11.593|0.681\r\n"
                              "50001|北京|北京Ⅱ区|4369|2011|0.811||8|0.711\r\n"));
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("北京"), QStringLiteral("北京Ⅱ区"));
        QCOMPARE(window->ComboBoxFormulaInCity->count(), 2);

        // Cancelled: nothing changes.
        messages.confirmAnswers = {false};
        window->menu_Del->trigger();
        QCOMPARE(CustomLines(folders).size(), 3);
        QVERIFY(messages.messages.back().text.startsWith(QStringLiteral("即将删除\"北京-北京Ⅱ区 公式一 自定义\"\n")));

        // The shipped formula with its override: the override goes and the number is hidden.
        window->ComboBoxFormulaInCity->setCurrentIndex(0);
        messages.confirmAnswers = {true};
        window->Menu_DelCurrentFormula->trigger();
        QCOMPARE(CustomLines(folders), (QStringList{QStringLiteral("// 我的公式"),
                                                    QStringLiteral("50001|北京|北京Ⅱ区|4369|2011|0.811||8|0.711"),
                                                    QStringLiteral("0|1004")}));
        ChooseCity(*window, QStringLiteral("北京"), QStringLiteral("北京Ⅱ区"));
        QCOMPARE(window->ComboBoxFormulaInCity->count(), 1);
        messages.confirmAnswers = {true};
        window->menu_Del->trigger();
        QCOMPARE(CustomLines(folders), (QStringList{QStringLiteral("// 我的公式"), QStringLiteral("0|1004")}));
        // The city lost its last formula: the window shows the first city of the province.
        QVERIFY(window->cbb_City->findText(QStringLiteral("北京Ⅱ区")) < 0);
    }

    void sharedFormulaIsPostedAsAZipOfItsInformationAndAttachments()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ShareServer server(QByteArrayLiteral("已收到，谢谢分享"));
        WriteShareHost(*window, server.Host());
        const QString attachment = folders.temp.filePath(QStringLiteral("来源.pdf"));
        ombrix::WriteFileAtomically(attachment.toStdString(), "%PDF-1.4 test");

        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                const int before = dialog.height();
                dialog.CheckBoxShare->click();
                QVERIFY(dialog.GroupBox_Share->isVisible());
                QTRY_VERIFY(dialog.height() > before);
                Type(dialog.EditMemo, QStringLiteral("请收录"));
                Type(dialog.EditFormulaSourth, QStringLiteral("某县气象局"));
                messages.fileAnswers = {attachment, attachment};
                dialog.ButtonAdd->click();
                dialog.ButtonAdd->click(); // the same file twice is listed once
                QCOMPARE(dialog.ListBoxAboutFiles->count(), 1);
                dialog.ButtonOK->click();
            });
        QVERIFY(HasMessage(messages, QStringLiteral("信息"), QStringLiteral("已收到，谢谢分享")));
        QCOMPARE(CustomLines(folders).size(), 1);

        const QByteArray& request = server.request;
        QVERIFY(request.startsWith("POST /zb_users/upload/nimbeo/upload.php HTTP/1.1\r\n"));
        QVERIFY(request.contains("Content-Type: multipart/form-data; boundary="));
        const int partStart = request.indexOf("name=\"file\"; filename=\"formula-share.zip\"");
        QVERIFY(partStart > 0);
        const int zipStart = request.indexOf("\r\n\r\n", partStart) + 4;
        QVERIFY(request.mid(partStart, zipStart - partStart).contains("Content-Type: application/zip"));
        const QByteArray zip = request.mid(zipStart, request.lastIndexOf("\r\n--") - zipStart);
        const std::map<std::string, QByteArray> files = ZipFiles(zip);
        QCOMPARE(files.size(), std::size_t(2));
        QCOMPARE(files.at("来源.pdf"), QByteArrayLiteral("%PDF-1.4 test"));
        QCOMPARE(QString::fromStdString(ombrix::GbkToUtf8(files.at("信息.txt").toStdString())),
                 QStringLiteral("留言=请收录\r\n出处=某县气象局\r\n50001|新疆|某县|4369|2011|0.811||8|0.711\r\n"));
        // The share's temporary folder is gone.
        QCOMPARE(QDir(folders.temp.path()).entryList({QStringLiteral("ombrix-share-*")}, QDir::AllEntries).size(), 0);
    }

    void failedShareKeepsTheFormula()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        WriteShareHost(*window, QStringLiteral("127.0.0.1:%1").arg(closedPort));
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.CheckBoxShare->click();
                dialog.ButtonOK->click();
            });
        QVERIFY(HasMessage(messages, QStringLiteral("错误"), QStringLiteral("出错：")));
        QCOMPARE(CustomLines(folders).size(), 1);
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("某县")); // the reload still happens
    }

    void cancelledUploadKeepsTheFormulaAndTheWindowResponds()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        // A service that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        WriteShareHost(*window, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        bool cancelled = false;
        std::function<void()> cancelWhenShown = [&] {
            auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("ShareProgress"));
            if (!progress || !progress->isVisible()) {
                QTimer::singleShot(20, window.get(), cancelWhenShown);
                return;
            }
            auto* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel);
            cancel->click(); // as the user does: the button, not the slot
            cancelled = true;
        };
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.CheckBoxShare->click();
                QTimer::singleShot(20, window.get(), cancelWhenShown);
                dialog.ButtonOK->click();
            });
        QVERIFY(cancelled);
        QVERIFY(HasMessage(messages, QStringLiteral("提示"), QStringLiteral("已取消分享")));
        QCOMPARE(CustomLines(folders).size(), 1);
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("某县"));
    }

    void importShowsEveryRowAndAppendsTheGoodOnes()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        messages.fileAnswers = {QStringLiteral(OMBRIX_TEST_DATA_DIR "/formula-tables/county-formulas.csv")};
        int shownRows = 0;
        QString refusedReason;
        QTimer::singleShot(0, window.get(), [&] {
            auto* preview = window->findChild<TFormImportFormulas*>();
            QVERIFY(preview);
            QVERIFY(QTest::qWaitFor([&] { return preview->isVisible(); }, 2000));
            shownRows = preview->GridRows->rowCount();
            refusedReason = preview->GridRows->item(2, 5)->text();
            QCOMPARE(preview->ButtonImport->text(), QStringLiteral("导入2个公式"));
            preview->ButtonImport->click();
        });
        window->Menu_ImportFormulas->trigger();
        QCOMPARE(shownRows, 6);
        QVERIFY(refusedReason.startsWith(QStringLiteral("不导入：unit")));
        QCOMPARE(CustomLines(folders).size(), 2);
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("河北"));
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("平山县"));

        // And out again: the user's own formulas as CSV.
        const QString exported = folders.temp.filePath(QStringLiteral("导出.csv"));
        messages.fileAnswers = {exported};
        window->Menu_ExportOwnFormulas->trigger();
        const std::string csv = ombrix::ReadFileBytes(exported.toStdString());
        QVERIFY(csv.find("河北,灵寿县,,i,2,ln,11.2,8.1,10.5,0.81,\r\n") != std::string::npos);
        QVERIFY(HasMessage(messages, QStringLiteral("提示"), QStringLiteral("已导出2个公式")));
    }

    void importPreviewWarnsOfANumberWrittenAgainstP()
    {
        const ombrix::FormulaTable table =
            ombrix::CheckFormulaTable(ombrix::ReadCsvRows("province,city,title,unit,style,log,a1,c,b,n,source\r\n"
                                                          "河北,平山县,,q,1,lg,1689,0.898,7P,0.729,\r\n"
                                                          "河北,灵寿县,,q,1,lg,1689,0.898,7,0.729,\r\n"));
        TFormImportFormulas preview(QStringLiteral("glued.csv"), table, nullptr);
        QVERIFY2(preview.GridRows->item(0, 5)->text().startsWith(
                     QStringLiteral("可导入；注意：[b]中数字与P、t或括号直接相连")),
                 qPrintable(preview.GridRows->item(0, 5)->text()));
        QCOMPARE(preview.GridRows->item(1, 5)->text(), QStringLiteral("可导入"));
        QCOMPARE(preview.ButtonImport->text(), QStringLiteral("导入2个公式")); // warned, not refused
    }

    void dialogAsTheUserSeesIt()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        WithDialog(
            *window, [&] { window->buttonAdd->click(); },
            [&](TFormAddModifyFormula& dialog) {
                TypeFormula(dialog, QStringLiteral("新疆"), QStringLiteral("某县"));
                dialog.CheckBoxShare->click();
                QTest::qWait(50);
                const QString picture = qEnvironmentVariable("OMBRIX_GRAB_DIR");
                if (!picture.isEmpty()) {
                    dialog.grab().save(picture + QStringLiteral("/add-formula-dialog.png"));
                    window->grab().save(picture + QStringLiteral("/main-window.png"));
                }
                QVERIFY(dialog.PanelExpression_1->isVisible());
            });
        const ombrix::FormulaTable table =
            ombrix::ReadFormulaTableFile(OMBRIX_TEST_DATA_DIR "/formula-tables/county-formulas.csv");
        TFormImportFormulas preview(QStringLiteral("county-formulas.csv"), table, window.get());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QString folder = qEnvironmentVariable("OMBRIX_GRAB_DIR");
        if (!folder.isEmpty())
            preview.grab().save(folder + QStringLiteral("/import-preview.png"));
        QCOMPARE(preview.GridRows->rowCount(), 6);
    }
};

QTEST_MAIN(AddModifyFormulaTest)
#include "AddModifyFormulaTest.moc"
