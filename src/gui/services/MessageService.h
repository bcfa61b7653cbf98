// Every message box, question, balloon hint and file dialog of the windows goes through here, so that
// tests can answer in advance and read what the user would have seen.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class BalloonHint;
class QWidget;

class MessageService
{
public:
    enum class Icon {
        None,
        Information,
        Warning,
        Error,
        Question,
    };

    virtual ~MessageService() = default;

    /// A message box with one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    /// OK / Cancel; true for OK.
    virtual bool Confirm(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    /// The error balloon pointing at `anchor` (an input whose value is wrong), hidden after `msec` or by
    /// HideBalloon. There is one balloon: showing it for another input moves it there.
    virtual void ShowBalloon(QWidget* anchor, const QString& text, int msec) = 0;
    virtual void HideBalloon() = 0;
    /// A save dialog; empty when cancelled. `selectedFilter` receives the chosen filter.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                 const QString& filters, QString* selectedFilter) = 0;
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filters) = 0;
    /// Opens a document with the desktop's default program; an http(s) link opens in the browser.
    virtual void OpenDocument(const QString& path) = 0;
    /// An open dialog that lets the user choose several existing files; empty when cancelled. By default
    /// the one-file dialog.
    virtual QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filters)
    {
        const QString one = OpenFileName(parent, caption, folder, filters);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
};

/// The real dialogs.
class QtMessageService : public MessageService
{
public:
    QtMessageService();
    ~QtMessageService() override;

    void ShowMessage(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    bool Confirm(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    void ShowBalloon(QWidget* anchor, const QString& text, int msec) override;
    void HideBalloon() override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath, const QString& filters,
                         QString* selectedFilter) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filters) override;
    void OpenDocument(const QString& path) override;
    QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filters) override;

private:
    std::unique_ptr<BalloonHint> balloon_; ///< made on first use
};
