// The update window: checks the update service, shows the changes, downloads and installs the new version.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "update/UpdateInstaller.h"

class MessageService;
class QGroupBox;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

/// What an update needs of the program around it. The main window fills it with the real folders, the
/// built-in key and list and the real ways to start programs and end; tests pass their own.
struct UpdateEnvironment
{
    QString appDir;            ///< the program folder
    QString runningExecutable; ///< the running program's file, as started
    QString manifestUrl;       ///< where the update service publishes its manifest
    std::string publicKey;     ///< the 32-byte key packages must be signed for
    std::vector<std::string> previousFiles;
    ombrix::ReplacementStyle style = ombrix::NativeReplacementStyle();
    int readTimeoutMs = 30000;                        ///< a request fails when no data arrives for this long
    std::function<void(const QString&)> startProgram; ///< opens a new program (default: the desktop's way)
    std::function<void(const QString&)> startScript;  ///< starts the self-replacement script, hidden
    std::function<void()> endProgram;                 ///< ends this program (default: closes every window)
};

/// The user agent and accept header of the update requests.
inline constexpr const char* UpdateUserAgent = "PluvatekUpdate";
inline constexpr const char* UpdateAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

class TFormUpdate : public QDialog
{
    Q_OBJECT

public:
    /// Creating the window runs the check: the manifest is fetched (window messages keep flowing) and,
    /// when it offers a newer version, the change list is filled and WillShow() is true. Otherwise the
    /// user has been told why (the latest version, or the error).
    TFormUpdate(const UpdateEnvironment& environment, MessageService& messages, QWidget* parent = nullptr);
    ~TFormUpdate() override;

    bool WillShow() const { return willShow_; }

    /// Downloads the package and its signature, then installs (the button "升级").
    void Button_OKClick();
    /// Stops a download in progress and closes the window (the button "取消").
    void Button_CancleClick();

    void IdHTTP1WorkBegin(qint64 expectedSize);
    void IdHTTP1Work(qint64 countSoFar);

    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo_WhatNew = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancle = nullptr;
    QNetworkAccessManager* IdHTTP1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    /// GETs `url`: the body goes to `sink` (at most `limit` bytes). Returns an empty text on success,
    /// else the reason; a cancel gives an empty reason with Bool_UserAbort set. `progress` drives the bar.
    QString Get(const QString& url, QIODevice& sink, qint64 limit, bool progress);
    void ShowError(const QString& reason);
    void Advance(int amount);

    UpdateEnvironment environment_;
    MessageService& messages_;
    bool willShow_ = true;
    QString ini_DownZipURL;
    bool Bool_UserAbort = false;
    bool working_ = false;
    QNetworkReply* reply_ = nullptr;
};

/// Runs the check with the manifest at environment.manifestUrl and, when a newer version is offered,
/// shows the update window modally.
void CheckUpdate(const UpdateEnvironment& environment, MessageService& messages, QWidget* parent);

/// The standard ways to start the new program and the script, and to end this program.
void SetPlatformHandOver(UpdateEnvironment& environment);
