// A QGuiApplication on the offscreen platform for writing PDFs without a window.
#include "PdfSession.h"

#include <QGuiApplication>

namespace ombrix {

PdfSession::PdfSession()
{
    if (!QCoreApplication::instance())
        own_ = std::make_unique<QGuiApplication>(argumentCount_, arguments_);
}

PdfSession::~PdfSession() = default;

} // namespace ombrix
