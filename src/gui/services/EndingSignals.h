// A termination request, a hang-up or Ctrl-C, turned into closing the program's main window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

/// While it lives, a termination request, a hang-up of the terminal that started the program or Ctrl-C
/// there closes `window` as the user would: the window saves the settings and deletes the run's files
/// on its way out, instead of the process ending on the spot. One at a time per process. (Windows
/// sends a closing window its own close message; there is nothing to do there.)
class EndingSignals : public QObject
{
public:
    explicit EndingSignals(QWidget* window);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    void Close();

    QPointer<QWidget> window_;
    QSocketNotifier* notifier_ = nullptr;
};
