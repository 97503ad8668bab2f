#include "ConsoleEvents.h"

#ifdef _WIN32
#include <QMetaObject>

#include <csignal>
#include <windows.h>
#endif

namespace kalverin {

#ifdef _WIN32
namespace {

ConsoleEvents *g_owner = nullptr;
HANDLE g_done = nullptr; // manual reset: set when the owner is done or gone

BOOL WINAPI onConsoleEvent(DWORD event)
{
    return ConsoleEvents::handle(event) ? TRUE : FALSE;
}

} // namespace

bool ConsoleEvents::handle(unsigned long event)
{
    int sig = 0;
    bool ends = false; // the system ends the process when the handler returns
    switch (event) {
    case CTRL_C_EVENT: sig = SIGINT; break;
    case CTRL_BREAK_EVENT: sig = SIGBREAK; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = SIGTERM; ends = true; break;
    default: return false;
    }
    ConsoleEvents *owner = g_owner;
    if (!owner)
        return false;
    if (ends)
        ResetEvent(g_done);
    QMetaObject::invokeMethod(owner, [owner, sig] { owner->onEvent_(sig); }, Qt::QueuedConnection);
    // The actuator off and the files written before the system ends us.
    if (ends)
        WaitForSingleObject(g_done, kCloseWaitMs);
    return true;
}

ConsoleEvents::ConsoleEvents(std::function<void(int)> onEvent, QObject *parent)
    : QObject(parent), onEvent_(std::move(onEvent))
{
    if (g_owner)
        return;
    if (!g_done)
        g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_owner = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    active_ = true;
}

ConsoleEvents::~ConsoleEvents()
{
    if (!active_)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_owner = nullptr;
    // A handler still waiting goes on; the handle stays for it (one event
    // object for the life of the process is no leak worth a race).
    SetEvent(g_done);
}

void ConsoleEvents::done()
{
    if (active_)
        SetEvent(g_done);
}
#else
ConsoleEvents::ConsoleEvents(std::function<void(int)> onEvent, QObject *parent)
    : QObject(parent), onEvent_(std::move(onEvent))
{
}

ConsoleEvents::~ConsoleEvents() = default;

void ConsoleEvents::done() {}

bool ConsoleEvents::handle(unsigned long)
{
    return false;
}
#endif

} // namespace kalverin
