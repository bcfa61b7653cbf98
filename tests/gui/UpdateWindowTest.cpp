// The update check and installation against an HTTP server the test runs on 127.0.0.1: the version
// rule, the messages, a full installation into a scratch program folder, and the failures that must
// leave that folder as it was.
#include "GuiTestSupport.h"

#include "UnitUpdate.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "update/PackageBuilder.h"
#include "update/PackageSignature.h"

#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <map>

namespace {

/// A small HTTP/1.1 server: one answer per path, each able to misbehave.
class TestHttpServer : public QObject
{
public:
    enum class Behaviour {
        Normal,
        Hang,     ///< headers, then silence
        Truncate, ///< announces the whole body, sends half, closes
        Dribble,  ///< sends the body slowly, a little at a time
    };
    struct Answer
    {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Normal;
        QByteArray location; ///< for a redirect
    };

    std::map<QString, Answer> answers; ///< by decoded path
    QList<QByteArray> requests;        ///< the raw request heads, in order

    TestHttpServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                Serve(socket);
        });
        server_.listen(QHostAddress::LocalHost);
    }

    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void Serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray head = buffer->left(buffer->indexOf("\r\n\r\n"));
            buffer->clear();
            requests.append(head);
            const QByteArray target = head.split(' ').value(1);
            const QString path = QUrl::fromPercentEncoding(target);
            const auto found = answers.find(path);
            Answer answer = found == answers.end() ? Answer{404, "not found"} : found->second;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
            if (!answer.location.isEmpty())
                reply += "Location: " + answer.location + "\r\n";
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
            switch (answer.behaviour) {
            case Behaviour::Normal:
                socket->write(reply + answer.body);
                break;
            case Behaviour::Hang:
                socket->write(reply);
                break;
            case Behaviour::Truncate:
                socket->write(reply + answer.body.left(answer.body.size() / 2));
                socket->flush();
                socket->disconnectFromHost();
                break;
            case Behaviour::Dribble: {
                socket->write(reply + answer.body.left(1000));
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(1000);
                connect(timer, &QTimer::timeout, socket, [socket, answer, sent] {
                    if (*sent < answer.body.size()) {
                        socket->write(answer.body.mid(*sent, 100));
                        *sent += 100;
                    }
                });
                timer->start(50);
                break;
            }
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
};

/// Every file and folder of the program folder with its content.
std::map<QString, QByteArray> Snapshot(const QString& root)
{
    std::map<QString, QByteArray> items;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        items[path.mid(root.size())] =
            it.fileInfo().isDir() ? QByteArray("<folder>") : (file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return items;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Manifest(const char* version, const QString& packageUrl, const char* changes)
{
    return QByteArray(version) + "\r\n" + packageUrl.toUtf8() + "\r\n" + changes + "@@@@<p>service text</p>";
}

/// A program folder with version 2.10 and the user's files; the update environment pointed at the server.
struct Program
{
    QTemporaryDir folder;
    ombrix::Ed25519KeyPair keys = ombrix::GenerateEd25519KeyPair();
    QStringList started;
    QStringList scripts;
    int ended = 0;

    Program()
    {
        Write(Dir() + "Ombrix Ver2.10", "old program");
        Write(Dir() + "软件说明书.pdf", "old manual");
        Write(Dir() + "res/北京.jpg", "old picture");
        Write(Dir() + "自定义暴雨强度公式.txt", "user formulas");
        Write(Dir() + "自定义管道.ini", "user pipes");
    }
    QString Dir() const { return folder.path() + "/"; }

    UpdateEnvironment Environment(const TestHttpServer& server)
    {
        UpdateEnvironment environment;
        environment.appDir = Dir();
        environment.runningExecutable = Dir() + "Ombrix Ver2.10";
        environment.manifestUrl = server.Url(QStringLiteral("/zb_users/upload/nimbeo/update.php"));
        environment.publicKey = keys.publicKey;
        environment.previousFiles = {"Ombrix Ver2.10", "软件说明书.pdf", "res/北京.jpg", "update.ini"};
        environment.style = ombrix::ReplacementStyle::Shell;
        environment.readTimeoutMs = 400;
        environment.startProgram = [this](const QString& program) { started.append(program); };
        environment.startScript = [this](const QString& script) { scripts.append(script); };
        environment.endProgram = [this] { ++ended; };
        return environment;
    }

    /// The archive of `files` and its signature by this program's key.
    std::pair<QByteArray, QByteArray> Package(const std::vector<ombrix::PackageFile>& files) const
    {
        QTemporaryDir scratch;
        const std::string zip = (scratch.path() + "/p.zip").toStdString();
        ombrix::WriteZipArchive(zip, files);
        const std::string signature = ombrix::SignPackage(zip, keys.privateKey);
        return {QByteArray::fromStdString(ombrix::ReadFileBytes(zip)), QByteArray::fromStdString(signature)};
    }
};

std::vector<ombrix::PackageFile> NewVersion()
{
    return {{"Ombrix Ver2.11", "new program", 0100755},
            {"软件说明书.pdf", "new manual"},
            {"res/天津.png", "new picture"},
            {"update.ini", ombrix::Utf8ToGbk("Ombrix Ver2.11\r\n软件说明书.pdf\r\nres\\天津.png\r\nupdate.ini\r\n")}};
}

const QString ManifestPath = QStringLiteral("/zb_users/upload/nimbeo/update.php");
// Spaces and Chinese characters reach the server percent-encoded.
const QString PackagePath = QStringLiteral("/files/更新 2.11.zip");

} // namespace

class UpdateWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void offersOnlyANumericallyNewerVersion()
    {
        struct Case
        {
            const char* version;
            bool offered;
        } cases[] = {{"2.9", true}, {"2.11", true}, {"2.10", false}, {"2.1", false}, {"1.99", false}};
        for (const Case& c : cases) {
            TestHttpServer server;
            Program program;
            server.answers[ManifestPath] = {200, Manifest(c.version, server.Url(PackagePath), "修复A\r\n增加B|改进C")};
            RecordingMessageService messages;
            TFormUpdate form(program.Environment(server), messages);
            QCOMPARE(form.WillShow(), c.offered);
            if (c.offered) {
                QVERIFY(messages.messages.empty());
                QCOMPARE(form.Memo_WhatNew->toPlainText(), QStringLiteral("修复A\n增加B\n改进C\n"));
            } else {
                QCOMPARE(messages.messages.size(), std::size_t(1));
                QCOMPARE(messages.messages[0].title, QStringLiteral("提示"));
                QCOMPARE(messages.messages[0].text, QStringLiteral("已经是最新版本了"));
            }
            const QByteArray head = server.requests.value(0);
            QVERIFY2(head.startsWith("GET /zb_users/upload/nimbeo/update.php HTTP/1.1"), head.constData());
            QVERIFY(head.contains("\r\nUser-Agent: PluvatekUpdate\r\n"));
            QVERIFY(head.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
        }
    }

    void badAnswersAreReportedAndOfferNothing()
    {
        using B = TestHttpServer::Behaviour;
        struct Case
        {
            const char* name;
            TestHttpServer::Answer answer;
            const char* reason;
        } cases[] = {
            {"no marker", {200, "2.11\r\nhttp://x/p.zip\r\n"}, "缺少结束标记"},
            {"one field", {200, "2.11@@@@"}, "缺少版本号或下载地址"},
            {"not a number", {200, "新版|http://x/p.zip@@@@"}, "不是数字"},
            {"HTTP error", {404, "gone"}, "HTTP错误404"},
            {"server error", {500, "oops"}, "HTTP错误500"},
            {"timeout", {200, "2.11|http://x/p.zip@@@@", B::Hang}, "连接超时"},
            {"a huge answer", {200, QByteArray(1100 * 1024, 'x') + "@@@@"}, "过大"},
        };
        for (const Case& c : cases) {
            TestHttpServer server;
            Program program;
            const auto before = Snapshot(program.Dir());
            server.answers[ManifestPath] = c.answer;
            RecordingMessageService messages;
            TFormUpdate form(program.Environment(server), messages);
            QVERIFY2(!form.WillShow(), c.name);
            QCOMPARE(messages.messages.size(), std::size_t(1));
            QCOMPARE(messages.messages[0].title, QStringLiteral("错误"));
            QVERIFY2(messages.messages[0].text.startsWith(QStringLiteral("出错：")), c.name);
            QVERIFY2(messages.messages[0].text.contains(QString::fromUtf8(c.reason)),
                     qPrintable(QString::fromUtf8(c.name) + ": " + messages.messages[0].text));
            QVERIFY(Snapshot(program.Dir()) == before);
        }
    }

    void noServerIsReported()
    {
        Program program;
        UpdateEnvironment environment;
        {
            TestHttpServer gone;
            environment = program.Environment(gone);
        } // the port is closed again
        RecordingMessageService messages;
        TFormUpdate form(environment, messages);
        QVERIFY(!form.WillShow());
        QVERIFY(messages.messages.at(0).text.startsWith(QStringLiteral("出错：无法取得更新信息：")));
    }

    void redirectsAreFollowed()
    {
        TestHttpServer server;
        Program program;
        TestHttpServer::Answer moved{302, ""};
        moved.location = server.Url("/moved.php").toUtf8();
        server.answers[ManifestPath] = moved;
        server.answers["/moved.php"] = {200, Manifest("2.11", server.Url(PackagePath), "变化")};
        RecordingMessageService messages;
        TFormUpdate form(program.Environment(server), messages);
        QVERIFY(form.WillShow());
    }

    void installsTheNewVersionAndHandsOver()
    {
        TestHttpServer server;
        Program program;
        const auto [zip, signature] = program.Package(NewVersion());
        server.answers[ManifestPath] = {200, Manifest("2.11", server.Url(PackagePath), "新版本")};
        server.answers[PackagePath] = {200, zip};
        server.answers[PackagePath + ".sig"] = {200, signature};
        RecordingMessageService messages;
        TFormUpdate form(program.Environment(server), messages);
        QVERIFY(form.WillShow());

        form.Button_OKClick();

        QCOMPARE(messages.messages.size(), std::size_t(1)); // the notice about protection software only
        QCOMPARE(messages.messages[0].title, QStringLiteral("提示"));
        const QString dir = program.Dir();
        QCOMPARE(Read(dir + "Ombrix Ver2.11"), QByteArray("new program"));
        QCOMPARE(Read(dir + "软件说明书.pdf"), QByteArray("new manual"));
        QCOMPARE(Read(dir + "res/天津.png"), QByteArray("new picture"));
        QVERIFY(!QFile::exists(dir + "res/北京.jpg"));
        QVERIFY(!QFile::exists(dir + "update"));
        QCOMPARE(Read(dir + "自定义暴雨强度公式.txt"), QByteArray("user formulas"));
        QCOMPARE(Read(dir + "自定义管道.ini"), QByteArray("user pipes"));
        QCOMPARE(program.started, QStringList{dir + "Ombrix Ver2.11"});
        QCOMPARE(program.scripts, QStringList{dir + "update.sh"});
        QVERIFY(Read(dir + "update.sh").contains("rm -f -- '" + (dir + "Ombrix Ver2.10").toUtf8() + "'"));
        QCOMPARE(program.ended, 1);
        QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
        QCOMPARE(form.ProgressBar1->maximum(), static_cast<int>(zip.size()) + 1000000);
    }

    void failedDownloadsLeaveTheProgramFolderAsItWas()
    {
        using B = TestHttpServer::Behaviour;
        struct Case
        {
            const char* name;
            std::vector<ombrix::PackageFile> files;
            B behaviour;
            bool signatureServed;
            bool tamper;
            const char* reason;
        };
        const Case cases[] = {
            {"tampered package", NewVersion(), B::Normal, true, true, "签名"},
            {"truncated download", NewVersion(), B::Truncate, true, false, "下载更新包失败"},
            {"no signature", NewVersion(), B::Normal, false, false, "无法取得更新包的签名：服务器返回HTTP错误404"},
            {"zip-slip",
             {{"../outside.txt", "x"}, {"update.ini", "outside.txt\r\n"}},
             B::Normal,
             true,
             false,
             "不安全"},
            {"no list", {{"Ombrix Ver2.11", "new"}}, B::Normal, true, false, "缺少文件清单"},
        };
        for (const Case& c : cases) {
            TestHttpServer server;
            Program program;
            auto [zip, signature] = program.Package(c.files);
            if (c.tamper)
                zip[zip.size() / 2] = static_cast<char>(zip[zip.size() / 2] ^ 1);
            server.answers[ManifestPath] = {200, Manifest("2.11", server.Url(PackagePath), "新版本")};
            server.answers[PackagePath] = {200, zip, c.behaviour};
            if (c.signatureServed)
                server.answers[PackagePath + ".sig"] = {200, signature};
            const auto before = Snapshot(program.Dir());
            RecordingMessageService messages;
            TFormUpdate form(program.Environment(server), messages);
            QVERIFY(form.WillShow());
            form.Button_OKClick();
            QCOMPARE(messages.messages.size(), std::size_t(2));
            QCOMPARE(messages.messages[1].title, QStringLiteral("错误"));
            QVERIFY2(messages.messages[1].text.startsWith(QStringLiteral("出错：")) &&
                         messages.messages[1].text.contains(QString::fromUtf8(c.reason)),
                     qPrintable(QString::fromUtf8(c.name) + ": " + messages.messages[1].text));
            QVERIFY2(Snapshot(program.Dir()) == before, c.name);
            QVERIFY(program.started.isEmpty() && program.scripts.isEmpty() && program.ended == 0);
        }
    }

    void cancelDuringTheDownloadStopsQuietly()
    {
        TestHttpServer server;
        Program program;
        std::vector<ombrix::PackageFile> files = NewVersion();
        files.push_back({"big.bin", QByteArray(200000, 'z').toStdString() + "end"});
        auto [zip, signature] = program.Package(files);
        zip += QByteArray(20000, '\0'); // enough to dribble for a while; the signature never matters
        server.answers[ManifestPath] = {200, Manifest("2.11", server.Url(PackagePath), "新版本")};
        server.answers[PackagePath] = {200, zip, TestHttpServer::Behaviour::Dribble};
        server.answers[PackagePath + ".sig"] = {200, signature};
        const auto before = Snapshot(program.Dir());
        RecordingMessageService messages;
        TFormUpdate form(program.Environment(server), messages);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &form, [&form] {
            if (form.ProgressBar1->value() > 0)
                form.Button_CancleClick();
        });
        poll.start(20);
        form.Button_OKClick();
        QCOMPARE(messages.messages.size(), std::size_t(1)); // the notice before the download, nothing after
        QVERIFY(form.ProgressBar1->value() > 0);
        QVERIFY(Snapshot(program.Dir()) == before);
        QVERIFY(program.started.isEmpty() && program.ended == 0);
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
