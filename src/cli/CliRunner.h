// Runs one kalverin-cli subcommand over a session: connect, wait for the
// identification, do the job, leave the ECU as the window would (actuator
// off, port closed), and end with the exit status.
#pragma once

#include "CliOptions.h"
#include "ConsoleEvents.h"
#include "RecordingCsv.h"
#include "Session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

class QJsonObject;
class QSocketNotifier;

namespace kalverin {
class LinkTrace;
}

namespace kalverin::cli {

// A signal's status is 128 + its number, as a shell reports a program the
// signal ended: 129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 143 SIGTERM; 141 is a
// reader that closed the pipe on standard output (SIGPIPE's).
enum ExitStatus {
    ExitOk = 0,
    ExitLink = 1,
    ExitUsage = 2,
    ExitFile = 3,
    ExitNotMeasured = 4,
    ExitDiffers = 5,
    ExitInterrupted = 130,
    ExitPipeClosed = 141,
    ExitTerminated = 143
};

// Writes all of bytes to standard output.  ReaderGone: the pipe's reader
// has left (a `| head` that had enough), which ends a run quietly; Failed:
// reason holds the system's words.
enum class OutputResult { Ok, ReaderGone, Failed };
OutputResult writeStandardOutput(const QByteArray &bytes, QString *reason);
// Whether standard output is a pipe or socket nobody reads any more.
bool standardOutputReaderGone();
// The signals that end a run cleanly (actuator off, files written).
#ifdef _WIN32
// On Windows the console's events stand for them: Ctrl+C (SIGINT),
// Ctrl+Break (SIGBREAK) and the console closing, a logoff or a shutdown
// (SIGTERM).
inline constexpr int kCleanEndSignals[] = {SIGINT, SIGBREAK, SIGTERM};
#else
inline constexpr int kCleanEndSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
#endif

class Runner : public QObject {
    Q_OBJECT
public:
    explicit Runner(const Options &options, QObject *parent = nullptr);
    ~Runner() override;

    // Checks what can be checked before the port is opened (output files);
    // returns -1 to go on, else the exit status.
    int prepare();
    // Starts the work; the application's event loop then runs until the
    // runner calls QCoreApplication::exit(status).
    void start();
    // SIGHUP, SIGINT, SIGQUIT or SIGTERM: the run ends cleanly, then with
    // 128 + the signal (a live recording without a bound, whose normal end
    // this is, with 0).
    void interrupt(int signo);

private:
    void onConnected(int ecu);
    void onNoConnection(const QString &reason);
    void onConnectionLost();
    void onIdentified();
    // The link's own account of a failure: the stage and what to check.
    void printReason(const QString &stage, const QString &check);
    void onAnswer(int title, int code);
    void onFaultReadCompleted();
    void onSweep(const Sweep &s);
    void onEpromProgress(int bytes);
    void onEpromCompleted();

    void startFaults();
    void startSwitches();
    void startLive();
    void startEprom();
    void startActuator();
    void startCheck();
    void onCheckProgress(const CheckProgress &p);
    void onCheckFinished(const CheckResult &r);
    void actuatorTimeUp();

    void printIdent();
    void printFaults();
    void printSwitches();
    void csvWriteFailed();
    void writeTableRow(const QStringList &fields);

    // Ends the run with status; message (if any) goes to standard error.
    void finish(int status, const QString &message = QString());
    void closeLink();
    void done();
    // Writes the link trace, if one was asked for; a failure makes the
    // exit status 3.
    void writeTrace();

    void out(const QString &s);
    void err(const QString &s);
    // Standard output failed: the run ends with 3 and the reason, or
    // quietly with 141 when the reader has gone.
    void outputFailed(bool readerGone, const QString &reason);
    // The JSON fields every subcommand that talks to an ECU starts with.
    void addEcuFields(QJsonObject &j) const;
    // The first line of a text answer read from a virtual ECU.
    void printVirtualMark();

    Options o_;
    // The tester's settings, shared with the window: which ECU type
    // answered last on each port.
#ifdef _WIN32
    // The window's key, HKEY_CURRENT_USER\SOFTWARE\Kalverin.
    QSettings settings_{QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Kalverin"), QSettings::NativeFormat};
#else
    QSettings settings_{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"),
                        QStringLiteral("Kalverin")};
#endif
    Session session_;
    QTimer identTimer_;
    QTimer jobTimer_;
    QTimer closeTimer_;
    bool identified_ = false;
    bool closing_ = false;
    bool finished_ = false;
    int status_ = ExitOk;
    std::shared_ptr<LinkTrace> trace_;
    ConnectFailure failure_;
    LossReason loss_;

    // faults
    bool eraseSent_ = false;
    bool faultReading_ = false;
    // switches
    QSet<int> switchPending_;
    std::map<SwitchField, QString> switchTexts_;
    // live
    bool tableMode_ = false;
    std::unique_ptr<QFile> csvFile_;           // the file, or standard output
    std::unique_ptr<RecordingCsvWriter> csvWriter_;
    SweepRows rows_;
    bool csvOwned_ = false;
    QList<TParameter> columns_;
    QList<int> widths_;
    bool firstSweep_ = true;
    QElapsedTimer sweepClock_;
    int sweepCount_ = 0;
    // eprom
    bool epromRunning_ = false;
    bool progressBar_ = false;
    int lastPercent_ = -1;
    int lastTenth_ = 0;         // off a terminal: the last 10 % step printed
    QTimer countTimer_;         // live into a file on a terminal: the sweep count
    // actuator
    bool offSent_ = false;
    bool offAnswered_ = false;
    bool actuatorDone_ = false;
    // check
    int checkStep_ = -1;
    QString checkStatusShape_;   // the last status shown, digits aside
    QElapsedTimer checkStatusClock_;
    int interruptStatus_ = 0;
    bool outFailed_ = false;
};

// Self-pipe for the signals of kCleanEndSignals: the handler only writes a byte; the
// notifier calls the runner on the main thread.  On Windows the console's
// events take the signals' place (ConsoleEvents).
class SignalPipe : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(QObject *parent = nullptr);
    ~SignalPipe() override;
#ifdef _WIN32
    bool ok() const { return console_ && console_->isActive(); }
#else
    bool ok() const { return notifier_ != nullptr; }
#endif

signals:
    void signalled(int signo);

private:
    QSocketNotifier *notifier_ = nullptr;
    ConsoleEvents *console_ = nullptr; // Windows: the console's events
    std::vector<int> handled_;
};

} // namespace kalverin::cli
