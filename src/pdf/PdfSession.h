// The Qt application object the PDF writer needs, for a program that has none (the command line).
#pragma once

#include <memory>

class QGuiApplication;

namespace ombrix {

/// While it lives, a QGuiApplication exists: the one already there, or one of its own on the offscreen
/// platform, so that no display is needed.
class PdfSession
{
public:
    PdfSession();
    ~PdfSession();
    PdfSession(const PdfSession&) = delete;
    PdfSession& operator=(const PdfSession&) = delete;

private:
    // The application keeps references to its arguments (and removes those it reads), so each session
    // has its own, living as long as the application.
    int argumentCount_ = 3;
    char programName_[11] = "ombrix-cli";
    char platformOption_[10] = "-platform";
    char platformName_[10] = "offscreen";
    char* arguments_[4] = {programName_, platformOption_, platformName_, nullptr};
    std::unique_ptr<QGuiApplication> own_;
};

} // namespace ombrix
