#ifndef _WIN32
#include "SignalClose.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kalverin {

namespace {

int g_fds[2] = {-1, -1};   // [0] written by the handler, [1] read by the notifier
struct sigaction g_oldTerm {}, g_oldInt {};

extern "C" void onTerminationSignal(int sig)
{
    // Async-signal-safe: one write, errno kept for the code interrupted.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &b, 1);
    errno = saved;
}

} // namespace

SignalClose::SignalClose(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalClose::readSignals);
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &g_oldTerm);
    ::sigaction(SIGINT, &sa, &g_oldInt);
    active_ = true;
}

SignalClose::~SignalClose()
{
    if (!active_)
        return;
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    delete notifier_;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void SignalClose::deliver(int sig)
{
    if (onSignal_)
        onSignal_(sig);
}

void SignalClose::readSignals()
{
    unsigned char buf[16];
    ssize_t n;
    while ((n = ::read(g_fds[1], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_)
                onSignal_(buf[i]);
}

} // namespace kalverin
#endif
