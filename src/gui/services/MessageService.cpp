// The real message boxes, balloon hints and file dialogs.
#include "services/MessageService.h"

#include "services/BalloonHint.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace {
QMessageBox::Icon ToQt(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Icon::Information:
        return QMessageBox::Information;
    case MessageService::Icon::Warning:
        return QMessageBox::Warning;
    case MessageService::Icon::Error:
        return QMessageBox::Critical;
    case MessageService::Icon::Question:
        return QMessageBox::Question;
    case MessageService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QtMessageService::QtMessageService() = default;

QtMessageService::~QtMessageService() = default;

void QtMessageService::ShowMessage(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(ToQt(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtMessageService::Confirm(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(ToQt(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

void QtMessageService::ShowBalloon(QWidget* anchor, const QString& text, int msec)
{
    if (!balloon_)
        balloon_ = std::make_unique<BalloonHint>();
    balloon_->ShowAt(anchor, text, msec);
}

void QtMessageService::HideBalloon()
{
    if (balloon_)
        balloon_->HideBalloon();
}

QString QtMessageService::SaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                       const QString& filters, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filters, selectedFilter);
}

QString QtMessageService::OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filters)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filters);
}

void QtMessageService::OpenDocument(const QString& path)
{
    // A web link opens in the browser, anything else is a file.
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        QDesktopServices::openUrl(QUrl(path));
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList QtMessageService::OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filters)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filters);
}
