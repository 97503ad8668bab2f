// Windows: a console's Ctrl+C, Ctrl+Break and close (the window started
// from a console, and the console closed under it) end the program the way
// closing its window does.  The system calls the handler on a thread of
// its own and ends the process when the handler returns, so the handler
// hands the close to the window thread and waits for it to be done.
#ifdef _WIN32
#include "SignalClose.h"

#include <QMetaObject>
#include <QPointer>

#include <csignal>
#include <windows.h>

namespace kalverin {

namespace {

SignalClose *g_instance = nullptr;
HANDLE g_done = nullptr; // set once the window thread has run the close

BOOL WINAPI onConsoleEvent(DWORD event)
{
    int sig = 0;
    switch (event) {
    case CTRL_C_EVENT: sig = SIGINT; break;
    case CTRL_BREAK_EVENT: sig = SIGBREAK; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = SIGTERM; break;
    default: return FALSE;
    }
    SignalClose *target = g_instance;
    if (!target)
        return FALSE;
    ResetEvent(g_done);
    QMetaObject::invokeMethod(target, [target, sig] { target->deliver(sig); }, Qt::QueuedConnection);
    // The system allows a closing console about five seconds; the session's
    // shutdown is bounded well below that.
    WaitForSingleObject(g_done, 4500);
    return TRUE;
}

} // namespace

SignalClose::SignalClose(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    if (g_instance)
        return;
    g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_instance = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    active_ = true;
}

SignalClose::~SignalClose()
{
    if (!active_)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_instance = nullptr;
    if (g_done) {
        SetEvent(g_done);
        CloseHandle(g_done);
        g_done = nullptr;
    }
}

void SignalClose::deliver(int sig)
{
    if (onSignal_)
        onSignal_(sig);
    if (g_done)
        SetEvent(g_done);
}

void SignalClose::readSignals() {}

} // namespace kalverin
#endif
