// Windows: the console's Ctrl+C, Ctrl+Break, close, logoff and shutdown,
// for the window and the command-line tester alike.  Each event reaches the
// thread of this object as the signal number the POSIX build catches for
// the same intent (SIGINT, SIGBREAK, SIGTERM).  The system runs the handler
// on a thread of its own and, after a close, logoff or shutdown, ends the
// process as soon as the handler returns: the handler then waits until the
// owner has said done() or has gone, within the five seconds the system
// allows.  Elsewhere nothing is installed.  One instance at a time.
#pragma once

#include <QObject>

#include <functional>

namespace kalverin {

class ConsoleEvents : public QObject {
    Q_OBJECT
public:
    explicit ConsoleEvents(std::function<void(int)> onEvent, QObject *parent = nullptr);
    ~ConsoleEvents() override;

    bool isActive() const { return active_; }
    // The shutdown an event asked for is over: a waiting handler returns.
    void done();

    // What the system's handler does with one event (CTRL_C_EVENT …) on
    // the calling thread: true when it was taken.  Tests play the system
    // through it, since no console close can be caused from outside.
    static bool handle(unsigned long event);

    // The longest a close, logoff or shutdown waits for done().
    static constexpr int kCloseWaitMs = 4500;

private:
    std::function<void(int)> onEvent_;
    bool active_ = false;
};

} // namespace kalverin
