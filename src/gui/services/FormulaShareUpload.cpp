// The multipart POST of a share package, with a cancellable progress dialog.
#include "services/FormulaShareUpload.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressDialog>

ShareUploadResult PostZipFile(const QString& zipPath, const QUrl& url, QWidget* parent, int timeoutMs)
{
    ShareUploadResult result;
    if (zipPath.isEmpty()) {
        result.outcome = ShareUploadResult::Outcome::Answered;
        return result;
    }
    auto* file = new QFile(zipPath);
    if (!file->open(QIODevice::ReadOnly)) {
        result.text = file->errorString();
        delete file;
        return result;
    }
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // The name goes into a quoted header parameter: a quote or line break in it would break the header.
    QString name = QFileInfo(zipPath).fileName();
    name.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    part.setBodyDevice(file);
    file->setParent(multiPart);
    multiPart->append(part);

    QNetworkAccessManager manager;
    manager.setCookieJar(new QNetworkCookieJar(&manager));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.post(request, multiPart);
    multiPart->setParent(reply);

    QProgressDialog progress(QStringLiteral("正在上传分享的公式…"), QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ShareProgress"));
    progress.setWindowTitle(QStringLiteral("分享"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, reply, [&cancelled, reply] {
        cancelled = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &progress, [&progress](qint64 sent, qint64 total) {
        if (total > 0) {
            progress.setMaximum(100);
            progress.setValue(static_cast<int>(sent * 100 / total));
        }
    });
    progress.show();

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    progress.hide();

    if (cancelled) {
        result.outcome = ShareUploadResult::Outcome::Cancelled;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.text = reply->errorString();
    } else {
        result.outcome = ShareUploadResult::Outcome::Answered;
        result.text = QString::fromUtf8(reply->readAll());
    }
    delete reply;
    return result;
}
