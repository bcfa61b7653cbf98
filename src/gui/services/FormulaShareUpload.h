// Posting a share package to the formula-share service without freezing the window.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

/// How an upload ended.
struct ShareUploadResult
{
    enum class Outcome { Answered, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString text; ///< the service's answer (UTF-8 decoded) or the client's error text
};

/// Posts the archive at `zipPath` to `url` as multipart form data with one part: field "file", the
/// archive's file name, content type "application/zip". Redirects are followed, cookies kept for the
/// request, a stalled transfer ends after `timeoutMs`. While it runs, events keep flowing and a
/// progress dialog owned by `parent` offers "取消". An empty path sends nothing and answers an empty
/// text. An HTTP error status or a failed connection is Failed with the client's error text.
ShareUploadResult PostZipFile(const QString& zipPath, const QUrl& url, QWidget* parent, int timeoutMs = 60000);
