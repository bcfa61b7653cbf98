// A termination request, a hang-up or Ctrl-C, turned into closing the program's main window.
#include "services/EndingSignals.h"

#ifndef _WIN32
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe things: it writes one byte, and the event loop reads it
// and closes the window.
int signalPipe[2] = {-1, -1};
constexpr int EndingSignalNumbers[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void WakeEventLoop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

EndingSignals::EndingSignals(QWidget* window) : window_(window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return; // the signals keep ending the process as they do by default
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndingSignals::Close);
    struct sigaction action = {};
    action.sa_handler = WakeEventLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : EndingSignalNumbers)
        ::sigaction(signalNumber, &action, nullptr);
}

EndingSignals::~EndingSignals()
{
    if (!notifier_)
        return;
    for (const int signalNumber : EndingSignalNumbers)
        std::signal(signalNumber, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void EndingSignals::Close()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    if (window_)
        window_->close();
}

#else

EndingSignals::EndingSignals(QWidget* window) : window_(window) {}

EndingSignals::~EndingSignals() = default;

void EndingSignals::Close() {}

#endif
