// The update window and the update check.
#include "UnitUpdate.h"
#include "GuiText.h"

#include "Error.h"
#include "Version.h"
#include "services/MessageService.h"
#include "storage/AtomicFile.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePackage.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

/// A signature file is 64 bytes; anything much larger is not one.
constexpr qint64 MaxSignatureBytes = 4096;

template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TFormUpdate::TFormUpdate(const UpdateEnvironment& environment, MessageService& messages, QWidget* parent)
    : QDialog(parent), environment_(environment), messages_(messages)
{
    setObjectName(QStringLiteral("TFormUpdate"));
    setWindowTitle(QStringLiteral("自动升级"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    GroupBox1 = Named(new QGroupBox(QStringLiteral("更新内容"), this), "GroupBox1");
    auto* group = new QVBoxLayout(GroupBox1);
    group->setContentsMargins(8, 4, 8, 8);
    Memo_WhatNew = Named(new QPlainTextEdit(QStringLiteral("已经是最新版本"), GroupBox1), "Memo_WhatNew");
    Memo_WhatNew->setReadOnly(true);
    Memo_WhatNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_WhatNew->setFocusPolicy(Qt::NoFocus);
    QPalette palette = Memo_WhatNew->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    Memo_WhatNew->setPalette(palette);
    group->addWidget(Memo_WhatNew);
    layout->addWidget(GroupBox1, 1);

    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button_OK = Named(new QPushButton(QStringLiteral("升级"), this), "Button_OK");
    Button_OK->setDefault(true);
    Button_Cancle = Named(new QPushButton(QStringLiteral("取消"), this), "Button_Cancle");
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancle);
    layout->addLayout(buttons);
    connect(Button_OK, &QPushButton::clicked, this, &TFormUpdate::Button_OKClick);
    connect(Button_Cancle, &QPushButton::clicked, this, &TFormUpdate::Button_CancleClick);

    IdHTTP1 = new QNetworkAccessManager(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    setFixedSize(314, 271);
    if (parent) {
        const QRect owner = parent->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate();
}

TFormUpdate::~TFormUpdate()
{
    if (reply_) {
        Bool_UserAbort = true;
        reply_->abort();
    }
}

void TFormUpdate::FormCreate()
{
    willShow_ = true;
    Bool_UserAbort = false;
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const QString reason = Get(environment_.manifestUrl, body, static_cast<qint64>(ombrix::MaxManifestBytes), false);
    ProgressBar1->setValue(0);
    try {
        if (!reason.isEmpty())
            throw ombrix::Error("无法取得更新信息：" + reason.toStdString());
        const ombrix::UpdateManifest manifest = ombrix::ParseManifest(body.data().toStdString());
        ini_DownZipURL = Q(manifest.packageUrl);
        if (ombrix::IsNewerVersion(manifest.version, ombrix::ProgramVersion)) {
            Memo_WhatNew->setPlainText(Q(manifest.ChangeText()));
        } else {
            willShow_ = false;
            messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("已经是最新版本了"),
                                  MessageService::Icon::Information);
        }
    } catch (const std::exception& e) {
        willShow_ = false;
        ShowError(Q(e.what()));
    }
}

QString TFormUpdate::Get(const QString& url, QIODevice& sink, qint64 limit, bool progress)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode)); // spaces and non-ASCII characters get encoded
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(UpdateUserAgent));
    request.setRawHeader("Accept", UpdateAccept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(environment_.readTimeoutMs);

    QNetworkReply* reply = IdHTTP1->get(request);
    reply_ = reply;
    QString failure;
    qint64 received = 0;
    bool begun = false;
    auto take = [&] {
        if (!reply->isOpen())
            return; // aborted
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !failure.isEmpty())
            return;
        received += chunk.size();
        if (received > limit) {
            failure = QStringLiteral("服务器的回答过大（超过%1字节）").arg(limit);
            reply->abort();
        } else if (sink.write(chunk) != chunk.size()) {
            failure = QStringLiteral("无法写入文件（%1）").arg(sink.errorString());
            reply->abort();
        }
    };
    QEventLoop loop;
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit && failure.isEmpty()) {
            failure = QStringLiteral("服务器的回答过大（超过%1字节）").arg(limit);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 count, qint64 total) {
        if (!progress)
            return;
        if (!begun) {
            begun = true;
            IdHTTP1WorkBegin(std::max<qint64>(total, 0));
        }
        IdHTTP1Work(count);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    take();
    reply_ = nullptr;
    reply->deleteLater();

    if (Bool_UserAbort)
        return {};
    if (!failure.isEmpty())
        return failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError: // only the transfer timeout cancels without us
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时（%1秒内没有收到数据）").arg(environment_.readTimeoutMs / 1000.0);
    default:
        if (status >= 400)
            return QStringLiteral("服务器返回HTTP错误%1").arg(status);
        return QStringLiteral("网络错误（%1）").arg(reply->errorString());
    }
    if (status >= 300)
        return QStringLiteral("服务器返回HTTP %1，未能跟随转向").arg(status);
    return {};
}

void TFormUpdate::IdHTTP1WorkBegin(qint64 expectedSize)
{
    ProgressBar1->setMinimum(0);
    ProgressBar1->setMaximum(static_cast<int>(std::min<qint64>(expectedSize + 1000000, INT_MAX)));
    ProgressBar1->setValue(0);
}

void TFormUpdate::IdHTTP1Work(qint64 countSoFar)
{
    ProgressBar1->setValue(static_cast<int>(std::min<qint64>(countSoFar, ProgressBar1->maximum())));
}

void TFormUpdate::Advance(int amount)
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + amount, ProgressBar1->maximum()));
    QCoreApplication::processEvents();
}

void TFormUpdate::ShowError(const QString& reason)
{
    messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + reason, MessageService::Icon::Error);
}

void TFormUpdate::Button_OKClick()
{
    if (working_)
        return;
    messages_.ShowMessage(this, QStringLiteral("提示"),
                          QStringLiteral("防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"),
                          MessageService::Icon::Information);
    Button_OK->setEnabled(false);
    const QScopedValueRollback<bool> working(working_, true);

    const std::string appDir = environment_.appDir.toStdString();
    const QString updateFolder = QString::fromStdString(ombrix::UpdateFolderOf(appDir));
    const bool updateFolderExisted = QDir(updateFolder).exists();
    // A failed or cancelled download takes its partial file away again: the program folder stays as it was.
    auto discard = [&] { ombrix::DiscardDownload(appDir, updateFolderExisted); };
    if (!QDir().mkpath(updateFolder)) {
        ShowError(QStringLiteral("无法创建文件夹“%1”").arg(updateFolder));
        return;
    }
    QFile package(QString::fromStdString(ombrix::PackageFileOf(appDir)));
    if (!package.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowError(QStringLiteral("无法创建文件“%1”（%2）").arg(package.fileName(), package.errorString()));
        discard();
        return;
    }
    QString reason = Get(ini_DownZipURL, package, static_cast<qint64>(ombrix::MaxUnpackedBytes), true);
    package.close();
    QBuffer signature;
    if (!Bool_UserAbort && reason.isEmpty()) {
        signature.open(QIODevice::WriteOnly);
        reason = Get(ini_DownZipURL + QStringLiteral(".sig"), signature, MaxSignatureBytes, false);
        if (!reason.isEmpty())
            reason = QStringLiteral("无法取得更新包的签名：") + reason;
    } else if (!reason.isEmpty()) {
        reason = QStringLiteral("下载更新包失败：") + reason;
    }
    if (Bool_UserAbort) {
        discard();
        return;
    }
    if (!reason.isEmpty()) {
        discard();
        ShowError(reason);
        return;
    }

    ombrix::UpdateInstallation installation;
    installation.appDir = appDir;
    installation.runningExecutable = QDir::toNativeSeparators(environment_.runningExecutable).toStdString();
    installation.processId = QCoreApplication::applicationPid();
    installation.previousFiles = environment_.previousFiles;
    installation.signature = signature.data().toStdString();
    installation.publicKey = environment_.publicKey;
    installation.updateFolderExisted = updateFolderExisted;
    installation.style = environment_.style;
    installation.cancelled = [this] { return Bool_UserAbort; };
    installation.advance = [this](int amount) { Advance(amount); };
    ombrix::InstallOutcome outcome;
    try {
        outcome = ombrix::InstallPackage(installation);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    if (!outcome.completed)
        return;

    for (const std::string& program : outcome.programsToStart)
        if (environment_.startProgram)
            environment_.startProgram(QString::fromStdString(program));
    if (!outcome.script.empty() && environment_.startScript)
        environment_.startScript(QString::fromStdString(outcome.script));
    // Give the new program a moment to come up before this one goes.
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(300);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    working_ = false;
    if (environment_.endProgram)
        environment_.endProgram();
}

void TFormUpdate::Button_CancleClick()
{
    Bool_UserAbort = true;
    if (reply_)
        reply_->abort();
    QDialog::reject();
}

void TFormUpdate::reject()
{
    Button_CancleClick();
}

void TFormUpdate::closeEvent(QCloseEvent* event)
{
    // Closing the window during a download is a cancel; once the new files are going in, it waits.
    Bool_UserAbort = true;
    if (reply_)
        reply_->abort();
    QDialog::closeEvent(event);
}

void CheckUpdate(const UpdateEnvironment& environment, MessageService& messages, QWidget* parent)
{
    TFormUpdate form(environment, messages, parent);
    if (form.WillShow())
        form.exec();
}

void SetPlatformHandOver(UpdateEnvironment& environment)
{
    const QString appDir = environment.appDir;
    environment.startProgram = [appDir](const QString& program) {
#ifdef Q_OS_WIN
        QDesktopServices::openUrl(QUrl::fromLocalFile(program));
#else
        QProcess::startDetached(program, {}, appDir);
#endif
    };
    environment.startScript = [appDir](const QString& script) {
        QProcess process;
#ifdef Q_OS_WIN
        process.setProgram(QStringLiteral("cmd.exe"));
        process.setArguments({QStringLiteral("/c"), QDir::toNativeSeparators(script)});
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= 0x08000000; }); // no window
#else
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({script});
#endif
        process.setWorkingDirectory(appDir);
        process.startDetached();
    };
    environment.endProgram = [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };
}
