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

// Every signal that ends the program and can be caught: a desktop logging
// out, Ctrl-C, the terminal that started the program closing (or an ssh
// session dropping), Ctrl-\.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kCount = int(sizeof kSignals / sizeof kSignals[0]);
struct sigaction g_old[kCount] {};
bool g_installed[kCount] {};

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
    for (int i = 0; i < kCount; ++i) {
        struct sigaction now {};
        ::sigaction(kSignals[i], nullptr, &now);
        // Started under nohup: the user asked for the program to outlive
        // its terminal, so a hang-up stays ignored.
        if (kSignals[i] == SIGHUP && now.sa_handler == SIG_IGN) {
            g_installed[i] = false;
            continue;
        }
        g_installed[i] = ::sigaction(kSignals[i], &sa, &g_old[i]) == 0;
    }
    active_ = true;
}

SignalClose::~SignalClose()
{
    if (!active_)
        return;
    for (int i = 0; i < kCount; ++i)
        if (g_installed[i])
            ::sigaction(kSignals[i], &g_old[i], nullptr);
    delete notifier_;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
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
