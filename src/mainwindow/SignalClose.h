// SIGTERM, SIGINT, SIGHUP and SIGQUIT (a desktop logging out, Ctrl-C, the
// terminal closing, Ctrl-\ in it) end the program the way closing its
// window does; a hang-up ignored from the start (nohup) stays ignored.  The
// handler only writes the signal number into a socket pair; the window
// thread reads it through a socket notifier and runs the close there.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kalverin {

class ConsoleEvents;

class SignalClose : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; onSignal runs on the thread of this object for
    // every signal caught.  Only one instance may exist at a time.
    explicit SignalClose(std::function<void(int)> onSignal, QObject *parent = nullptr);
    // Puts the previous handlers back.
    ~SignalClose() override;

    bool isActive() const { return active_; }
private:
    void readSignals();

    std::function<void(int)> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
    ConsoleEvents *console_ = nullptr; // Windows: the console's events
    bool active_ = false;
};

} // namespace kalverin
