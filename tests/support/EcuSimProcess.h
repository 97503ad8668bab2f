// kalverin-ecusim as a separate process on a pseudo-terminal, for the suites
// that test the program itself or drive another program against it.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include <sys/types.h>

namespace kalverin {

inline QString simProgram() { return QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-ecusim"); }

// Starts the program and reads its first line, "PTY <slave path>"; returns
// the slave path, or empty when the program did not start or said something
// else within 10 s (what it wrote to stderr is logged then, so the failure
// says why).
inline QString startSim(QProcess &p, const QStringList &args)
{
    p.start(simProgram(), args);
    if (!p.waitForStarted(10000)) {
        qWarning("kalverin-ecusim did not start: %s", qPrintable(p.errorString()));
        return {};
    }
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && t.elapsed() < 10000 && p.state() == QProcess::Running)
        p.waitForReadyRead(100);
    const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
    if (line.startsWith(QLatin1String("PTY ")))
        return line.mid(4);
    if (p.state() == QProcess::Running)
        qWarning("kalverin-ecusim %s: no PTY line within 10 s, first line '%s'; stderr: %s",
                 qPrintable(args.join(QLatin1Char(' '))), qPrintable(line),
                 p.readAllStandardError().constData());
    else
        qWarning("kalverin-ecusim %s: ended (exit code %d) before its PTY line; stderr: %s",
                 qPrintable(args.join(QLatin1Char(' '))), p.exitCode(), p.readAllStandardError().constData());
    return {};
}

// SIGTERM, and the program must end cleanly within 10 s: exit code 0, as
// a user's kill gets.  A process that was never started (a case that runs
// without the emulator) is left alone.  Its output stays readable.
inline void stopSim(QProcess &p)
{
    if (p.program().isEmpty())
        return;
    if (p.state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY2(p.waitForFinished(10000), "kalverin-ecusim did not end within 10 s of SIGTERM");
    }
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

} // namespace kalverin
