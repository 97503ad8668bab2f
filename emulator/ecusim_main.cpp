// kalverin-ecusim: a virtual Motronic ML4.1 / M1.5 on a pseudo-terminal.
#include "CommandLine.h"
#include "LinkTrace.h"
#include "PtyEcuServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace kalverin::emu;

namespace {

PtyEcuServer *g_server = nullptr;

extern "C" void onSignal(int)
{
    if (g_server)
        g_server->stop(); // only writes to an eventfd: async-signal-safe
}

void printErr(const QString &s)
{
    std::fputs(qPrintable(s), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const CommandLine cl = parseCommandLine(args);
    if (cl.version) {
        std::printf("kalverin-ecusim %s\n", qPrintable(kalverin::programVersion()));
        return 0;
    }
    if (cl.help) {
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    }
    if (cl.badTrace) {
        printErr(QStringLiteral("kalverin-ecusim: %1\n").arg(cl.error));
        return 2;
    }
    if (!cl.error.isEmpty()) {
        printErr(QStringLiteral("kalverin-ecusim: %1\nTry 'kalverin-ecusim --help'.\n").arg(cl.error));
        return 2;
    }

    PtyEcuServer server(cl.config);
    QString error;
    if (!server.open(&error)) {
        printErr(QStringLiteral("kalverin-ecusim: cannot open a pseudo-terminal: %1\n").arg(error));
        return 1;
    }
    const QByteArray slave = QFile::encodeName(server.slavePath());
    if (!cl.linkPath.isEmpty()) {
        const QByteArray link = QFile::encodeName(cl.linkPath);
        struct stat st {};
        if (::lstat(link.constData(), &st) == 0) {
            // Replace a stale link of an earlier run, never a real file.
            if (!S_ISLNK(st.st_mode)) {
                printErr(QStringLiteral("kalverin-ecusim: %1 exists and is not a symbolic link\n").arg(cl.linkPath));
                return 1;
            }
            ::unlink(link.constData());
        }
        if (::symlink(slave.constData(), link.constData()) != 0) {
            printErr(QStringLiteral("kalverin-ecusim: cannot create link %1: %2\n")
                         .arg(cl.linkPath, QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }

    EcuEmulator &emu = server.emulator();
    emu.setNoteSink([](const QString &n) {
        std::fprintf(stdout, "%s\n", qPrintable(n));
        std::fflush(stdout);
    });
    if (cl.trace) {
        emu.setTraceSink([](bool fromEcu, const QByteArray &block, qint64) {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
            printErr(QStringLiteral("%1 %2 %3\n")
                         .arg(stamp, fromEcu ? QStringLiteral("ECU ->") : QStringLiteral("ECU <-"),
                              QString::fromLatin1(block.toHex(' ').toUpper())));
        });
    }

    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    std::fprintf(stdout, "PTY %s\n", slave.constData());
    std::fflush(stdout);
    server.run();
    g_server = nullptr;

    if (!cl.linkPath.isEmpty()) {
        // Only if it is still ours.
        const QByteArray link = QFile::encodeName(cl.linkPath);
        char target[4096] = {};
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n) == slave)
            ::unlink(link.constData());
    }
    return 0;
}
