/*
 * Runs one subcommand of the command-line tool against the ECU through a Session, and turns what
 * the session reports into text, JSON or CSV on standard output and into messages on standard
 * error. The caller runs prepare first, which checks every output file and returns -1 to go on or
 * an exit status. It then runs start, which opens the port. From then on the session's signals
 * drive the run: onConnected arms the identification timer, onIdentified picks the subcommand's
 * start method, and each reader's completion prints its result and calls finish. finish fixes the
 * status once, switches an actuator off or stops playing, and closeLink disconnects; the lost
 * connection or closeTimer_ then leads to done, which closes the CSV, writes the trace and ends
 * the event loop with status_. SignalPipe turns POSIX signals into its signalled Qt signal through
 * a socket pair, so the handler itself does one write.
 */
#include "CliRunner.h"

#include "Eprom.h"
#include "LinkReasonTexts.h"
#include "LinkTrace.h"
#include "OutputPlan.h"
#include "Provenance.h"
#include "ParamSelection.h"
#include "QueryCatalogue.h"
#include "SessionTexts.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

namespace kalverin::cli {

namespace {

// How long the ECU may take for its three identification blocks once the
// key bytes are exchanged.
constexpr int kIdentTimeoutMs = 20000;
// Leaving: the off query's answer, then the worker's own close.
constexpr int kCloseTimeoutMs = 8000;

// The C locale with group separators off, handed to the session at construction: 1234.5 is written
// "1234.5", never "1,234.5" or "1234,5".
QLocale cliLocale()
{
    // The values' texts come out with '.' and no group separators.
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Maps a fault row's picture number to the status text printed and put into JSON. Only 0, 1, 2 and
// 4 have a text; any other value, 3 or a negative one among them, gives "?". printFaults writes
// null in JSON for a negative picture before it gets here.
QString statusText(int picture)
{
    switch (picture) {
    case 0: return QStringLiteral("0xE0");
    case 1: return QStringLiteral("0x60");
    case 2: return QStringLiteral("0xA0");
    case 4: return QStringLiteral("0x40");
    default: return QStringLiteral("?");
    }
}

// JSON keys of the switch fields, in fixed English words whatever --lang is. A value outside these
// cases gives an empty key.
QString switchKey(SwitchField f)
{
    switch (f) {
    case SwitchField::LZond: return QStringLiteral("oxygen_sensor");
    case SwitchField::LZondReg: return QStringLiteral("lambda_control");
    case SwitchField::EngPwr: return QStringLiteral("torque_control");
    case SwitchField::Ads: return QStringLiteral("tank_vent");
    case SwitchField::Trans: return QStringLiteral("transmission");
    case SwitchField::ACDrive: return QStringLiteral("ac_compressor");
    case SwitchField::ACSwitch: return QStringLiteral("ac_switch");
    case SwitchField::FuelPump: return QStringLiteral("fuel_pump");
    case SwitchField::IgnCod: return QStringLiteral("ignition_coding");
    }
    return {};
}

// JSON keys of the identification fields. The Ecu field gets its own key so that it and the "ecu"
// that addEcuFields writes into the same object do not overwrite each other.
QString identKey(IdentField f)
{
    switch (f) {
    case IdentField::Ecu: return QStringLiteral("ecu_listed");   // "ecu" is the type that answered
    case IdentField::Engine: return QStringLiteral("engine");
    case IdentField::ACode: return QStringLiteral("alpha_code");
    case IdentField::BoschN: return QStringLiteral("bosch_number");
    case IdentField::GMN: return QStringLiteral("gm_number");
    case IdentField::Eprom: return QStringLiteral("eprom_number");
    }
    return {};
}

// Picks the IdentTexts member for a field, so that printIdent can walk identFieldOrder in one loop
// for JSON and for text. The caller trims the value.
QString identValue(const IdentTexts &t, IdentField f)
{
    switch (f) {
    case IdentField::Ecu: return t.ecu;
    case IdentField::Engine: return t.engine;
    case IdentField::ACode: return t.aCode;
    case IdentField::BoschN: return t.boschN;
    case IdentField::GMN: return t.gmn;
    case IdentField::Eprom: return t.eprom;
    }
    return {};
}

// A live value's JSON key: the CSV header's caption in lower case, its unit
// behind an underscore as the unit is written ("es_rpm", "batt_V",
// "o2s_mV", "ftvv_pct"; "tvs" for the throttle switch's position word).
QString liveJsonKey(int code)
{
    // The caption comes from the English table whatever --lang is, so the keys stay the same
    // across languages. The code indexes the table directly and must be a valid parameter code. A
    // caption such as "ES (rpm)" gives name "es" here.
    const QString caption = paramTable(Lang::English)[std::size_t(code)].Caption;
    const QString name = caption.section(QLatin1Char(' '), 0, 0).toLower();
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    if (open < 0)
        return name;
    // Everything after '(' with the last character cut off: for "ES (rpm)", mid gives "rpm)" and
    // chopped(1) gives "rpm", so the key is "es_rpm". A unit of "%" becomes "pct". A caption with
    // no '(' keeps the bare first word.
    QString unit = caption.mid(open + 1).chopped(1);
    if (unit == QLatin1String("%"))
        unit = QStringLiteral("pct");
    return name + QLatin1Char('_') + unit;
}

// The value as the window shows it: a number with the same decimals, a
// position word as it is, null where the sweep did not cover it.
QJsonValue liveJsonValue(const QString &text)
{
    // An empty cell, meaning the sweep did not cover this value, becomes JSON null, not 0 or "".
    if (text.isEmpty())
        return QJsonValue();
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? QJsonValue(v) : QJsonValue(text);
}

// A check's figure rounded as the check's text gives it: volts to two
// decimals, degrees and seconds to one, the rest (rpm, mV, counts) whole.
double roundedFigure(const QString &key, double v)
{
    // NaN and infinities pass unchanged; rounding them would give the same non-number anyway.
    if (!std::isfinite(v))
        return v;
    // The number of decimals follows the key's ending. Examples: a key ending in "_V" with 13.876
    // becomes 13.88; one ending in "_C" with 87.26 becomes 87.3; "seconds" also keeps one decimal;
    // any other key with 812.6 becomes 813.
    const int decimals = key.endsWith(QLatin1String("_V"))                                  ? 2
        : key.endsWith(QLatin1String("_C")) || key == QLatin1String("seconds") ? 1
                                                                              : 0;
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// A verdict tag in JSON: the word without brackets, as the adapter's
// verdicts are ("AGREES", "NOT MEASURED").
QString jsonTag(const QString &tag)
{
    // "[AGREES]" becomes "AGREES". A tag that lacks either bracket passes unchanged, and "[]"
    // becomes an empty string.
    QString t = tag;
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    return t;
}

#ifndef _WIN32
// Descriptor the signal handler writes to. It stays -1 while no SignalPipe holds a socket pair, so
// a handler that runs then writes nothing.
int g_signalFd = -1;

// Runs in signal context, so it only writes one byte carrying the signal number and restores errno
// for the code it interrupted. If the non-blocking socket is full, the write fails and that
// signal's byte is lost.
extern "C" void onSignal(int signo)
{
    const int saved = errno;
    const char b = static_cast<char>(signo);
    if (g_signalFd >= 0)
        [[maybe_unused]] auto n = ::write(g_signalFd, &b, 1);
    errno = saved;
}

// The socket pair: [0] is written by onSignal, [1] is read by the notifier. Being globals, they
// allow one SignalPipe at a time.
int g_fds[2] = {-1, -1};
#endif

} // namespace

// ---------------------------------------------------------------------------

#ifdef _WIN32
SignalPipe::SignalPipe(QObject *parent) : QObject(parent)
{
    // Ctrl+C, Ctrl+Break, the console closed, a logoff: the run ends as on a
    // signal, and a close waits for it (the pipe goes with the run).
    console_ = new ConsoleEvents([this](int signo) { emit signalled(signo); }, this);
}

// console_ was created with this object as parent, so Qt deletes it with the object.
SignalPipe::~SignalPipe() = default;
#else
SignalPipe::SignalPipe(QObject *parent) : QObject(parent)
{
    // On failure, no handler is installed and every signal keeps its earlier action. Non-blocking
    // matters on both ends: the handler must never block, and the read loop below must stop when
    // the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    g_signalFd = g_fds[0];
    // The read end wakes the event loop, so the signal is handled as an ordinary Qt signal outside
    // the handler.
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Drains every pending byte in one activation. read returns -1 (EAGAIN) when the socket is
        // empty, which ends the loop. Each byte emits its own signal number, so two quick signals
        // give two emissions.
        char b = 0;
        while (::read(g_fds[1], &b, 1) == 1)
            emit signalled(b);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls the signal interrupts resume instead of failing with EINTR
    // elsewhere in the program.
    sa.sa_flags = SA_RESTART;
    // A signal the caller ignores stays ignored: `nohup kalverin-cli live`
    // keeps recording when the terminal goes, and a background job of a
    // script keeps on past a Ctrl-C meant for the shell.
    for (int signo : kCleanEndSignals) {
        struct sigaction old {};
        // Handlers that were SIG_IGN before are skipped; if the query itself fails, the handler is
        // installed anyway.
        if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signo, &sa, nullptr);
        // handled_ remembers only the signals actually taken over, so the destructor resets just
        // those.
        handled_.push_back(signo);
    }
}

// Handlers go back to SIG_DFL, not to whatever was there before construction.
SignalPipe::~SignalPipe()
{
    for (int signo : handled_)
        signal(signo, SIG_DFL);
    // Cleared before the sockets are closed, so a handler that still runs finds no descriptor to
    // write to.
    g_signalFd = -1;
    delete notifier_;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
}
#endif

// ---------------------------------------------------------------------------

Runner::Runner(const Options &options, QObject *parent)
    : QObject(parent), o_(options), session_(cliLocale())
{
    // Switch states in JSON are values scripts test: the same words in
    // every language.
    const bool fixedWords = o_.json && o_.command == QLatin1String("switches");
    session_.setLanguage(fixedWords ? Lang::English : o_.lang);
    session_.setEcuTypeSetting(o_.ecu);
    session_.setPortHistoryStore(&settings_);
    session_.loadIdentLists();
    identTimer_.setSingleShot(true);
    jobTimer_.setSingleShot(true);
    closeTimer_.setSingleShot(true);
    connect(&session_, &Session::connected, this, &Runner::onConnected);
    connect(&session_, &Session::noConnection, this, &Runner::onNoConnection);
    connect(&session_, &Session::connectionLost, this, &Runner::onConnectionLost);
    // Only the latest failure and loss reasons are kept. onNoConnection and onConnectionLost print
    // them and then clear them.
    connect(&session_, &Session::connectFailed, this, [this](const ConnectFailure &f) { failure_ = f; });
    connect(&session_, &Session::linkLost, this, [this](const LossReason &r) { loss_ = r; });
    connect(&session_, &Session::identificationCompleted, this, &Runner::onIdentified);
    connect(&session_, &Session::answerTaken, this, &Runner::onAnswer);
    connect(&session_, &Session::faultReadCompleted, this, &Runner::onFaultReadCompleted);
    // Acts only while faults are being read and the run is not closing. The rows printed are those
    // the session holds once it has confirmed the erase.
    connect(&session_, &Session::eraseConfirmed, this, [this] {
        if (closing_ || !faultReading_)
            return;
        session_.stopFaultReading();
        faultReading_ = false;
        printFaults();
        finish(ExitOk);
    });
    connect(&session_, &Session::actuatorSwitchedOff, this, [this] {
        // The ECU has had the query after the actuator's: it is off.
        offAnswered_ = true;
        // During closing, this confirmation is what finish waits for before it disconnects.
        // Otherwise the actuator run ends later in onFaultReadCompleted, which needs offAnswered_.
        if (closing_)
            closeLink();
    });
    connect(&session_, &Session::sweepCompleted, this, &Runner::onSweep);
    connect(&session_, &Session::checkProgressed, this, &Runner::onCheckProgress);
    connect(&session_, &Session::checkFinished, this, &Runner::onCheckFinished);
    connect(&session_, &Session::epromProgress, this, &Runner::onEpromProgress);
    connect(&session_, &Session::epromCompleted, this, &Runner::onEpromCompleted);
    // Merges each update into switchTexts_; a later text for a field replaces the earlier one.
    connect(&session_, &Session::switchTextsChanged, this, [this](const SwitchTexts &t) {
        for (const auto &p : t)
            switchTexts_[p.first] = p.second;
    });
    connect(&session_, &Session::workerError, this, [this](const QString &m) { finish(ExitLink, m); });
    // Fires if identification does not complete in time: 50 s from start, or 20 s from onConnected
    // on.
    connect(&identTimer_, &QTimer::timeout, this, [this] {
        finish(ExitLink, TextsIn(o_.lang).translate("kalverin-cli", "The ECU sent no identification"));
    });
    // closeTimer_ has two roles. While the actuator's off query is unanswered, it gives up waiting
    // and calls closeLink, which restarts the timer. Otherwise it stops waiting for the
    // disconnect. At worst, leaving takes two periods of kCloseTimeoutMs.
    connect(&closeTimer_, &QTimer::timeout, this, [this] {
        // The ECU did not confirm in time: close anyway.
        if (offSent_ && !offAnswered_) {
            offAnswered_ = true;
            closeLink();
        } else {
            session_.waitForConnectionEnd();
            done();
        }
    });
}

Runner::~Runner() = default;

// Loops until every byte is written, since write may take only part of the buffer. EINTR is
// retried. A zero-byte write counts as EIO. EPIPE is reported apart as ReaderGone, and reason is
// filled only for Failed.
OutputResult writeStandardOutput(const QByteArray &bytes, QString *reason)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            if (e == EPIPE)
                return OutputResult::ReaderGone;
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(e));
            return OutputResult::Failed;
        }
        p += n;
        left -= n;
    }
    return OutputResult::Ok;
}

// Polls with a zero timeout, so it never waits. It answers whether the reader of standard output
// has gone without writing anything.
bool standardOutputReaderGone()
{
#ifdef _WIN32
    // Windows tells of a closed pipe only when a write fails.
    return false;
#else
    // A pipe whose reader has closed it polls as an error; a socket as a
    // hang-up.
    pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&pfd, 1, 0) == 1 && (pfd.revents & (POLLERR | POLLHUP));
#endif
}

// Once any write to standard output has failed, all later output is dropped, so a closed pipe
// gives one reaction, not one per line.
void Runner::out(const QString &s)
{
    if (outFailed_)
        return;
    QString reason;
    switch (writeStandardOutput(s.toUtf8(), &reason)) {
    case OutputResult::Ok: return;
    case OutputResult::ReaderGone: outputFailed(true, QString()); return;
    case OutputResult::Failed: outputFailed(false, reason); return;
    }
}

// Only the first failure counts. While the run is still going, it ends the run with the output's
// status. When the run is already ending, it overrides only ExitOk, ExitNotMeasured and
// ExitDiffers. Example: a check that differs while `| head -1` closed the pipe ends with
// ExitPipeClosed, but an ExitLink or signal status stays.
void Runner::outputFailed(bool readerGone, const QString &reason)
{
    if (outFailed_)
        return;
    outFailed_ = true;
    // A reader that had enough (`| head -1`) is a normal end: nothing to
    // say, and the status a shell shows for a program SIGPIPE ended.
    const int status = readerGone ? int(ExitPipeClosed) : int(ExitFile);
    const QString message = readerGone
        ? QString()
        : TextsIn(o_.lang).translate("kalverin-cli", "cannot write standard output: %1").arg(reason);
    if (!closing_) {
        finish(status, message);
        return;
    }
    // The run was ending already: the output still decides the status,
    // unless a signal or a failure has set one.
    if (!message.isEmpty())
        err(QStringLiteral("kalverin-cli: ") + message + QLatin1Char('\n'));
    if (status_ == ExitOk || status_ == ExitNotMeasured || status_ == ExitDiffers)
        status_ = status;
}

// "ecu" is null when the session detected neither type. "virtual" tells scripts that the data came
// from the emulator.
void Runner::addEcuFields(QJsonObject &j) const
{
    const int t = session_.detectedEcuType();
    j[QStringLiteral("ecu")] = t == EcuML41 ? QJsonValue(QStringLiteral("ML4.1"))
        : t == EcuM15                     ? QJsonValue(QStringLiteral("M1.5"))
                                          : QJsonValue();
    j[QStringLiteral("virtual")] = session_.provenance().isVirtual();
}

// Goes to standard output and is called only on the text paths, so JSON carries the "virtual"
// field instead.
void Runner::printVirtualMark()
{
    if (session_.provenance().isVirtual())
        out(TextsIn(o_.lang).translate("kalverin-cli", "VIRTUAL ECU: read from the emulator's model, not from a car")
            + QLatin1Char('\n'));
}

// Written and flushed at once, so progress lines and the [y/N] question appear before the program
// reads standard input or goes on.
void Runner::err(const QString &s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), stderr);
    std::fflush(stderr);
}

// Returns -1 when the run may go on, otherwise the exit status to end with (ExitUsage or ExitFile)
// after a message on standard error.
int Runner::prepare()
{
    // Every file of the run is checked before the ECU is woken: a download
    // that takes minutes must not end in "cannot write".
    const bool live = o_.command == QLatin1String("live");
    bool csvStream = false;
    if (live && o_.csvGiven && o_.csv != QLatin1String("-")) {
        // /dev/stdout (or any name of the file standard output goes to) is
        // standard output; another device or a FIFO is written as a stream:
        // neither is a file to ask about or replace.
#ifdef _WIN32
        // The console is the one device a workshop script names here.
        if (o_.csv.compare(QLatin1String("CON"), Qt::CaseInsensitive) == 0)
            o_.csv = QStringLiteral("-");
#else
        // A name is standard output when it is the same device and inode as descriptor 1. Example:
        // --csv /dev/stdout with output to a terminal is rewritten to "-". The same with --json is
        // a usage error. A name that does not exist yet gives neither case and is a plain file to
        // create.
        struct stat target {};
        struct stat standardOut {};
        if (::stat(QFile::encodeName(o_.csv).constData(), &target) == 0) {
            if (::fstat(STDOUT_FILENO, &standardOut) == 0 && target.st_dev == standardOut.st_dev
                && target.st_ino == standardOut.st_ino) {
                if (o_.json) {
                    err(QStringLiteral("kalverin-cli: give --csv %1 or --json, not both: both go to standard output\n").arg(o_.csv));
                    return ExitUsage;
                }
                o_.csv = QStringLiteral("-");
            } else if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
                // A FIFO or device is not checked for existence or replacement. It is still opened
                // and truncated in startLive like a file.
                csvStream = true;
            }
        }
#endif
    }
    // Computed again after the rewrite above, so a --csv that named standard output is no longer
    // treated as a file.
    const bool csvToFile = live && o_.csvGiven && o_.csv != QLatin1String("-");
    QList<PlannedOutput> outputs;
    // An EPROM download plans two files: the image and its description file named after it.
    if (o_.command == QLatin1String("eprom")) {
        outputs.append({OutputKind::Image, o_.out});
        outputs.append({OutputKind::Description, epromInfoFileName(o_.out)});
    }
    if (csvToFile && !csvStream)
        outputs.append({OutputKind::Recording, o_.csv, false});   // rows are written as they come
    if (!o_.trace.isEmpty())
        outputs.append({OutputKind::Trace, o_.trace});
    if (!outputs.isEmpty()) {
        // --force replaces existing files. With both standard input and standard error on a
        // terminal, the user is asked. Otherwise, for example under a script or a pipe, an
        // existing file is refused.
        const ExistingFiles policy = o_.force                ? ExistingFiles::Replace
            : ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO) ? ExistingFiles::Ask
                                                              : ExistingFiles::Refuse;
        // The question goes to standard error and the answer is read from standard input. Only a
        // line starting with 'y' or 'Y' agrees; end of input or any other answer declines.
        const OutputDecision d = planOutputs(outputs, policy, o_.lang, [this](const QStringList &, const QString &question) {
            err(question + QStringLiteral(" [y/N] "));
            char line[64] = {};
            return std::fgets(line, sizeof line, stdin) && (line[0] == 'y' || line[0] == 'Y');
        });
        // Each refusal is printed with its reason. The --force hint appears only when some file
        // already existed and the decision was not the user's own "no".
        if (!d.go) {
            bool existing = false;
            for (const OutputRefusal &r : d.refusals) {
                err(QStringLiteral("kalverin-cli: %1\n").arg(TextsIn(o_.lang).translate("kalverin-cli", "cannot write %1: %2").arg(r.path, outputRefusalReason(r, o_.lang))));
                existing = existing || r.why == OutputRefusal::Why::Exists;
            }
            if (existing && !d.declined)
                err(QStringLiteral("kalverin-cli: --force replaces existing files\n"));
            return ExitFile;
        }
    }
    // Created before the port is opened, so the trace holds the whole link from the first byte.
    if (!o_.trace.isEmpty()) {
        trace_ = std::make_shared<LinkTrace>();
        session_.setTrace(trace_);
    }
    // Live output has several forms. A --csv file is opened later, in startLive. With neither
    // --csv nor --json and a terminal on standard output, a table is printed. Otherwise, piped
    // output or --csv -, CSV goes to standard output. With --json, no CSV writer exists.
    if (live) {
        if (csvToFile) {
            // Emptied only once there is something to record: a failed
            // connection leaves an earlier recording as it was.
            csvOwned_ = true;
        } else {
            tableMode_ = !o_.csvGiven && !o_.json && ::isatty(STDOUT_FILENO);
            if (!tableMode_ && !o_.json) {
                csvFile_ = std::make_unique<QFile>();
                // Standard output stays open after the run: the shell owns it.
                if (!csvFile_->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
                    err(QStringLiteral("kalverin-cli: %1\n").arg(TextsIn(o_.lang).translate("kalverin-cli", "cannot write standard output: %1").arg(csvFile_->errorString())));
                    return ExitFile;
                }
                csvWriter_ = std::make_unique<RecordingCsvWriter>(csvFile_.get());
            }
        }
    } else if (o_.command == QLatin1String("actuator")) {
        // Shown before the ECU is woken, so the warning comes before anything moves.
        err(actuatorWarning(o_.lang) + QLatin1Char('\n'));
    }
    return -1;
}

// On false, no timer is started; the session's noConnection ends the run.
void Runner::start()
{
    if (!session_.connectToPort(o_.port))
        return;   // noConnection follows
    // Example: 20000 + 30000 gives 50 s for the whole wake-up; onConnected restarts the timer with
    // 20 s once the link is up.
    identTimer_.start(kIdentTimeoutMs + 30000);   // the wake-up itself takes seconds per attempt
}

// Signals are handled in steps. A second signal while leaving stops waiting for the ECU. An
// unbounded live recording ends with ExitOk. A running check is cancelled and reported first.
// Anything else ends with 128 + the signal number, so SIGINT (2) gives 130.
void Runner::interrupt(int signo)
{
    if (finished_)
        return;
    if (closing_) {
        // A second request: do not wait for the ECU any longer.
        closeTimer_.stop();
        session_.waitForConnectionEnd();
        done();
        return;
    }
    // As a shell reports a program its signal ended: 128 + the signal.
    const int status = 128 + signo;
    // This counts as unbounded only with neither --seconds nor --sweeps and after identification.
    // A live run interrupted before that ends with the signal status.
    if (o_.command == QLatin1String("live") && identified_ && o_.seconds <= 0 && o_.sweeps <= 0) {
        // An unbounded recording ends so; every row is written.
        finish(ExitOk);
        return;
    }
    if (session_.isCheckRunning()) {
        // The cancelled check is reported, then the run ends as signalled.
        interruptStatus_ = status;
        session_.cancelCheck();
        return;
    }
    // A bounded recording cut short must not look complete.
    finish(status, TextsIn(o_.lang).translate("kalverin-cli", "Interrupted"));
}

// ---------------------------------------------------------------------------
// Connection stages.

void Runner::onConnected(int)
{
    // finish during Connecting already asked to disconnect; a link that comes up anyway is closed
    // at once.
    if (closing_) {
        closeLink();
        return;
    }
    identTimer_.start(kIdentTimeoutMs);
}

// finish sets closing_ and prints the message. The reason printed after it gives the stage and
// what to check. done is guarded by finished_, so the queued done that finish may post does
// nothing.
void Runner::onNoConnection(const QString &reason)
{
    identTimer_.stop();
    if (closing_) {
        done();
        return;
    }
    const QString t = ConnectionTexts::forLang(o_.lang).noConnection;
    finish(ExitLink, reason.isEmpty() ? t : t + QStringLiteral(": ") + reason);
    // Then where it stopped and what to check.
    if (failure_.failed() && failure_.stage != ConnectStage::Stopped)
        printReason(stageSummary(failure_, o_.lang), whatToCheck(failure_, o_.lang));
    failure_ = {};
    done();
}

void Runner::onConnectionLost()
{
    identTimer_.stop();
    if (closing_) {
        done();
        return;
    }
    QString m = ConnectionTexts::forLang(o_.lang).connectionLost;
    // The newline ends a progress bar drawn with '\r', so the message starts on a line of its own.
    if (epromRunning_) {
        if (progressBar_)
            err(QStringLiteral("\n"));
        m = epromMessage(EpromMessage::Failure, o_.lang) + QStringLiteral(": ") + m;
    }
    finish(ExitLink, m);
    // A loss of kind None or Stopped prints no stage or check.
    if (loss_.kind != LossKind::None && loss_.kind != LossKind::Stopped)
        printReason(stageSummary(loss_, o_.lang), whatToCheck(loss_, o_.lang));
    loss_ = {};
    done();
}

void Runner::printReason(const QString &stage, const QString &check)
{
    // Two lines: the stage with its summary, then what to check.
    err(QStringLiteral("kalverin-cli: %1: %2\nkalverin-cli: %3\n")
            .arg(TextsIn(o_.lang).translate("kalverin-cli", "stage"), stage, check));
}

void Runner::onIdentified()
{
    // Acts once: a repeated identification or one that arrives while closing starts nothing.
    // Command names outside these branches start nothing here.
    if (identified_ || closing_)
        return;
    identified_ = true;
    identTimer_.stop();
    const QString &c = o_.command;
    if (c == QLatin1String("ident")) {
        printIdent();
        finish(ExitOk);
    } else if (c == QLatin1String("faults")) {
        startFaults();
    } else if (c == QLatin1String("switches")) {
        startSwitches();
    } else if (c == QLatin1String("live")) {
        startLive();
    } else if (c == QLatin1String("eprom")) {
        startEprom();
    } else if (c == QLatin1String("actuator")) {
        startActuator();
    } else if (c == QLatin1String("check")) {
        startCheck();
    }
}

void Runner::onAnswer(int title, int code)
{
    Q_UNUSED(title);
    // remove is true only for a code still pending, so duplicate answers and other queries' codes
    // are ignored. When the last pending code is answered, reading stops and the states are
    // printed once.
    if (!switchPending_.isEmpty() && switchPending_.remove(code) && switchPending_.isEmpty()) {
        session_.stopSwitchReading();
        printSwitches();
        finish(ExitOk);
    }
}

// ---------------------------------------------------------------------------
// Faults.

void Runner::startFaults()
{
    faultReading_ = true;
    session_.startFaultReading();
}

// With --erase, the first completed read sends the erase once, and later reads are ignored until
// eraseConfirmed prints the result. For an actuator run, the first completed read after the off
// confirmation prints the faults and ends the run; actuatorDone_ keeps that to once.
void Runner::onFaultReadCompleted()
{
    if (closing_)
        return;
    if (faultReading_) {
        if (o_.erase) {
            // What remains is known once the session confirms the erase.
            if (!eraseSent_) {
                eraseSent_ = true;
                session_.eraseFaults();
            }
            return;
        }
        session_.stopFaultReading();
        faultReading_ = false;
        printFaults();
        finish(ExitOk);
    } else if (offAnswered_ && !actuatorDone_ && o_.command == QLatin1String("actuator")) {
        actuatorDone_ = true;
        printFaults();
        finish(ExitOk);
    }
}

void Runner::printFaults()
{
    // JSON gives one object holding the ecu fields and a faults array, empty when no fault is
    // stored. counter is read as an integer, so a text that is not a number gives 0.
    const QList<FaultRow> rows = session_.faultRows();
    if (o_.json) {
        QJsonArray a;
        for (const FaultRow &r : rows) {
            QJsonObject j;
            j[QStringLiteral("code")] = r.code;
            j[QStringLiteral("status")] = r.picture < 0 ? QJsonValue() : QJsonValue(statusText(r.picture));
            j[QStringLiteral("blinks")] = r.blinks;
            j[QStringLiteral("counter")] = r.counter.toInt();
            j[QStringLiteral("description")] = r.description;
            if (o_.guide) {
                if (const auto g = session_.faultGuides().find(r.code)) {
                    QJsonObject gj;
                    gj[QStringLiteral("when")] = g->when;
                    gj[QStringLiteral("checks")] = QJsonArray::fromStringList(g->checks);
                    static const char *const conf[] = {"own", "high", "medium", "low"};
                    // The confidence word is picked by the enum's integer value, 0 to 3, in the
                    // order own, high, medium, low.
                    gj[QStringLiteral("confidence")] = QLatin1String(conf[int(g->confidence)]);
                    gj[QStringLiteral("text")] = QJsonArray::fromStringList(session_.faultGuideText(r.code));
                    j[QStringLiteral("guide")] = gj;
                }
            }
            a.append(j);
        }
        QJsonObject all;
        addEcuFields(all);
        all[QStringLiteral("faults")] = a;
        out(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
        return;
    }
    printVirtualMark();
    if (rows.isEmpty())
        out(TextsIn(o_.lang).translate("kalverin-cli", "No faults stored\n"));
    for (const FaultRow &r : rows) {
        // Columns: caption right-justified to 4, state left-justified to 13 (negative width),
        // counter right-justified to 3, then the description. With --guide, the guide lines follow
        // indented by eight spaces.
        const QString state = statusText(r.picture) + QLatin1Char(' ')
            + (r.blinks ? QCoreApplication::translate("kalverin-cli", "blinking")
                        : QCoreApplication::translate("kalverin-cli", "steady"));
        out(QStringLiteral("%1  %2  %3  %4\n")
                .arg(r.caption, 4)
                .arg(state, -13)
                .arg(r.counter, 3)
                .arg(r.description));
        if (o_.guide)
            for (const QString &line : session_.faultGuideText(r.code))
                out(QStringLiteral("        %1\n").arg(line));
    }
}

// ---------------------------------------------------------------------------
// Identification.

void Runner::printIdent()
{
    // Values are trimmed for both outputs. The type mismatch note appears only when the session
    // gives one.
    const IdentTexts t = session_.identTexts();
    const QString mismatch = session_.typeMismatchText();
    if (o_.json) {
        QJsonObject j;
        addEcuFields(j);
        for (IdentField f : identFieldOrder())
            j[identKey(f)] = identValue(t, f).trimmed();
        if (!mismatch.isEmpty())
            j[QStringLiteral("type_mismatch")] = mismatch;
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
        return;
    }
    printVirtualMark();
    for (IdentField f : identFieldOrder())
        out(identFieldLabel(f, o_.lang) + QStringLiteral(": ") + identValue(t, f).trimmed() + QLatin1Char('\n'));
    if (!mismatch.isEmpty())
        out((TextsIn(o_.lang).translate("kalverin-cli", "Note: ")) + mismatch
            + QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Switch states.

void Runner::startSwitches()
{
    // The codes to wait for depend on the detected ECU type. When none is known, nothing can be
    // read, and the run ends as a failed connection.
    for (std::uint8_t c : Session::switchQueryCodes(session_.detectedEcuType()))
        switchPending_.insert(c);
    if (switchPending_.isEmpty()) {
        finish(ExitLink, ConnectionTexts::forLang(o_.lang).noConnection);
        return;
    }
    session_.startSwitchReading();
}

void Runner::printSwitches()
{
    // Only fields with a received text appear; a field the ECU did not report is left out of JSON
    // and text alike.
    if (o_.json) {
        QJsonObject j;
        addEcuFields(j);
        QJsonObject states;
        for (SwitchField f : switchFieldOrder())
            if (auto it = switchTexts_.find(f); it != switchTexts_.end())
                states[switchKey(f)] = it->second;
        j[QStringLiteral("switches")] = states;
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
        return;
    }
    printVirtualMark();
    for (SwitchField f : switchFieldOrder())
        if (auto it = switchTexts_.find(f); it != switchTexts_.end())
            out(switchFieldLabel(f, o_.lang) + QStringLiteral(": ") + it->second + QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Live data.

void Runner::startLive()
{
    // The selection is rebuilt and then read back. Parameters the detected ECU does not deliver
    // drop out, are named on standard error, and the run goes on with the rest.
    session_.rebuildSelectedParams(o_.params);
    session_.play();
    columns_ = session_.selectedParams();
    if (columns_.size() != o_.params.size()) {
        QStringList dropped;
        for (int code : o_.params)
            if (!session_.isParamSelected(code))
                dropped << paramFlagName(code);
        err(QStringLiteral("kalverin-cli: %1\n").arg(TextsIn(o_.lang).translate("kalverin-cli", "an ML4.1 does not deliver %1").arg(dropped.join(QLatin1Char(',')))));
    }
    if (columns_.isEmpty()) {
        // Nothing left to record ends the run with the usage status even though the link is up.
        finish(ExitUsage, TextsIn(o_.lang).translate("kalverin-cli", "none of the parameters is delivered by this ECU"));
        return;
    }
    QList<int> codes;
    for (const TParameter &p : columns_)
        codes << p.Code;
    // The file is truncated only here, after identification. A failure to open it ends with
    // ExitFile before any row is written.
    if (csvOwned_ && !csvFile_) {
        csvFile_ = std::make_unique<QFile>(o_.csv);
        if (!csvFile_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString reason = csvFile_->errorString();
            csvFile_.reset();
            finish(ExitFile, TextsIn(o_.lang).translate("kalverin-cli", "cannot write %1: %2").arg(o_.csv, reason));
            return;
        }
        csvWriter_ = std::make_unique<RecordingCsvWriter>(csvFile_.get());
    }
    // The same rows as the window's recording: one per completed sweep, an
    // M1.5 sweep's two parts joined.
    rows_.start(int(columns_.size()), session_.selectionGeneration(), session_.numberLocale());
    if (tableMode_) {
        printVirtualMark();
        QStringList header{QStringLiteral("time_s")};
        for (const TParameter &p : columns_)
            header << p.Caption;
        // Column widths: 9 for time_s, each other column the length of its caption but at least 8.
        // Example: a 10-character caption gets 10, a 3-character one gets 8.
        widths_.clear();
        widths_ << 9;
        for (int i = 1; i < header.size(); ++i)
            widths_ << std::max<int>(static_cast<int>(header[i].size()), 8);
        writeTableRow(header);
    }
    if (csvWriter_ && o_.noProvenance && session_.provenance().isVirtual())
        err(QStringLiteral("kalverin-cli: %1\n")
                .arg(TextsIn(o_.lang).translate("kalverin-cli", "the data come from a virtual ECU, and without its '#' lines "
                                                                "the CSV does not say so")));
    // With --no-provenance, an empty Provenance leaves the '#' lines out. A failed header write
    // ends the run like a failed row.
    if (csvWriter_ && !csvWriter_->writeHeader(codes, o_.noProvenance ? Provenance() : session_.provenance())) {
        csvWriteFailed();
        return;
    }
    // Only for a recording into a file, with standard error on a terminal: every 10 s it prints
    // how many rows are written.
    if (csvOwned_ && ::isatty(STDERR_FILENO)) {
        // A recording into a file shows on the terminal that it goes on.
        connect(&countTimer_, &QTimer::timeout, this, [this] {
            err(QStringLiteral("%1 sweeps recorded\n").arg(sweepCount_));
        });
        countTimer_.start(10000);
    }
    // --seconds 2.5 ends the run after 2500 ms. The timer counts from here, not from the first
    // row.
    if (o_.seconds > 0)
        QTimer::singleShot(static_cast<int>(o_.seconds * 1000), this, [this] { finish(ExitOk); });
}

// For CSV on standard output whose reader has gone, the end is the quiet pipe-closed one.
// Otherwise standard output is marked failed, so nothing more is written to it, and the message
// names the file or "standard output".
void Runner::csvWriteFailed()
{
    if (!csvOwned_ && standardOutputReaderGone()) {
        outputFailed(true, QString());
        return;
    }
    if (!csvOwned_)
        outFailed_ = true;
    finish(ExitFile, TextsIn(o_.lang).translate("kalverin-cli", "cannot write %1: %2")
                         .arg(csvOwned_ ? o_.csv : TextsIn(o_.lang).translate("kalverin-cli", "standard output"),
                              csvWriter_->errorString()));
}

// Each field is right-justified to its column's width and followed by two spaces, which are cut
// from the end. Fields beyond the known widths get 8, and a longer field is not cut. Example:
// widths {9, 8} and fields "0.000", "812" give "    0.000       812". A line with only blanks
// becomes a bare newline.
void Runner::writeTableRow(const QStringList &fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        const int w = i < widths_.size() ? widths_[i] : 8;
        line += fields[i].rightJustified(w) + QStringLiteral("  ");
    }
    out(line.trimmed().isEmpty() ? QStringLiteral("\n") : line.left(line.size() - 2) + QLatin1Char('\n'));
}

void Runner::onSweep(const Sweep &s)
{
    if (closing_ || columns_.isEmpty())
        return;
    // rows_.add returns a row only when a sweep is complete; an M1.5's first part gives nothing,
    // and it is ignored here.
    const std::optional<QStringList> values = rows_.add(s);
    if (!values)
        return;
    // The clock starts at the first complete row, so times count from that row's arrival.
    if (firstSweep_) {
        firstSweep_ = false;
        sweepClock_.start();
    }
    const double seconds = static_cast<double>(sweepClock_.nsecsElapsed()) / 1e9;
    if (tableMode_)
        writeTableRow(QStringList{QString::number(seconds, 'f', 3)} + *values);
    if (o_.json) {
        QJsonObject j;
        addEcuFields(j);
        // One compact object per line, time rounded to milliseconds: 1.23456 s becomes 1.235.
        j[QStringLiteral("time_s")] = std::round(seconds * 1000.0) / 1000.0;
        for (qsizetype i = 0; i < columns_.size() && i < values->size(); ++i)
            j[liveJsonKey(columns_[i].Code)] = liveJsonValue(values->at(i));
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    }
    if (csvWriter_ && !csvWriter_->writeRow(seconds, *values)) {
        csvWriteFailed();
        return;
    }
    ++sweepCount_;
    // --sweeps counts written rows: with --sweeps 100, the 100th row ends the run.
    if (o_.sweeps > 0 && sweepCount_ >= o_.sweeps)
        finish(ExitOk);
}

// ---------------------------------------------------------------------------
// EPROM.

void Runner::startEprom()
{
    epromRunning_ = true;
    // A bar redrawn in place only when standard error is a terminal; otherwise, log lines.
    progressBar_ = ::isatty(STDERR_FILENO);
    err(epromMessage(EpromMessage::Started, o_.lang) + QLatin1Char('\n'));
    session_.startEpromDownload();
}

void Runner::onEpromProgress(int bytes)
{
    if (!epromRunning_)
        return;
    // The byte count is capped at the image size, and the percent is whole, so repeated percents
    // draw nothing. In a log, a line appears at each new tenth: going from 8% to 23% prints one
    // line, at 20%.
    const int n = std::min(bytes, kEpromImageSize);
    const int percent = n * 100 / kEpromImageSize;
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    if (!progressBar_) {
        // A log keeps lines, not a bar redrawn in place.
        if (percent / 10 > lastTenth_) {
            lastTenth_ = percent / 10;
            err(QStringLiteral("EPROM: %1%  %2/%3\n").arg(lastTenth_ * 10).arg(n).arg(kEpromImageSize));
        }
        return;
    }
    // 40 cells: 57% fills 57 * 40 / 100 = 22 cells with '#' and 18 with '.'. '\r' returns to the
    // line's start so the bar replaces itself.
    const int filled = percent * 40 / 100;
    err(QStringLiteral("\r[%1%2] %3%  %4/%5")
            .arg(QString(filled, QLatin1Char('#')), QString(40 - filled, QLatin1Char('.')))
            .arg(percent, 3)
            .arg(n)
            .arg(kEpromImageSize));
}

void Runner::onEpromCompleted()
{
    // The session leaves EPROM mode before the files are saved. The save's result decides the
    // status: its message goes to standard output on success and through finish to standard error
    // otherwise.
    if (!epromRunning_ || closing_)
        return;
    epromRunning_ = false;
    if (progressBar_)
        err(QStringLiteral("\n"));
    session_.leaveEprom();
    const SaveResult r = saveEpromFiles(o_.out, session_.epromImage(), epromDescriptionText(session_.provenance()), o_.lang);
    if (r.step == SaveStep::Saved) {
        out(r.message + QLatin1Char('\n'));
        finish(ExitOk);
    } else {
        finish(ExitFile, r.message);
    }
}

// ---------------------------------------------------------------------------
// Actuator.

void Runner::startCheck()
{
    CheckSettings settings;
    // --seconds sets the check's window. --wait replaces the check's own waiting time only when
    // positive. A name checkFromName does not know runs the idle check.
    settings.windowS = o_.seconds;
    if (o_.wait > 0)
        settings.waitS = o_.wait;
    const CheckKind kind = checkFromName(o_.check).value_or(CheckKind::Idle);
    if (!o_.json)
        out(checkTitle(kind, o_.lang) + QLatin1Char('\n'));
    if (!session_.startCheck(kind, settings))
        finish(ExitLink, ConnectionTexts::forLang(o_.lang).noConnection);
}

// A new step prints its instruction on standard output in text mode. The status line goes to
// standard error, in JSON mode too.
void Runner::onCheckProgress(const CheckProgress &p)
{
    if (closing_ || finished_)
        return;
    if (p.step != checkStep_) {
        checkStep_ = p.step;
        checkStatusShape_.clear();
        // What the user must do goes with the result (standard output).
        if (!o_.json)
            out(TextsIn(o_.lang).translate("kalverin-cli", "Step %1 of %2: %3\n").arg(p.step + 1).arg(p.steps).arg(p.instruction));
    }
    // Progress on standard error: when what it says changes, and every
    // 5 s while it counts.
    QString shape = p.status;
    // Digits, dots and commas are removed, so "812 rpm" and "815 rpm" have the same shape. Such a
    // line is repeated only after 5 s, while a different wording is printed at once. The first
    // call prints because the clock is not valid yet.
    shape.remove(QRegularExpression(QStringLiteral("[0-9.,]+")));
    if (shape != checkStatusShape_ || !checkStatusClock_.isValid() || checkStatusClock_.elapsed() >= 5000) {
        checkStatusShape_ = shape;
        checkStatusClock_.start();
        err(QStringLiteral("%1 %2%: %3\n").arg(checkTitle(p.kind, o_.lang)).arg(int(p.fraction * 100)).arg(p.status));
    }
}

void Runner::onCheckFinished(const CheckResult &r)
{
    if (finished_)
        return;
    const TextsIn t(o_.lang);
    if (o_.json) {
        QJsonObject j;
        addEcuFields(j);
        j[QStringLiteral("check")] = checkName(r.kind);
        j[QStringLiteral("tag")] = jsonTag(r.tag());
        QJsonObject figs;
        for (const CheckFigure &f : r.figures)
            figs[f.key] = roundedFigure(f.key, f.value);
        j[QStringLiteral("figures")] = figs;
        j[QStringLiteral("measured")] = r.measured;
        j[QStringLiteral("reference")] = r.reference;
        j[QStringLiteral("verdict")] = r.verdict;
        j[QStringLiteral("finished")] = r.finished.toString(Qt::ISODate);
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
    } else {
        out(r.title + QLatin1Char(' ') + r.tag() + QLatin1Char('\n'));
        out(t.translate("kalverin-cli", "Measured: %1\n").arg(r.measured));
        if (!r.reference.isEmpty())
            out(t.translate("kalverin-cli", "Reference: %1\n").arg(r.reference));
        if (!r.verdict.isEmpty())
            out(t.translate("kalverin-cli", "Result: %1\n").arg(r.verdict));
        if (r.isVirtual)
            out(t.translate("kalverin-cli", "Measured on a virtual ECU (the emulator's model), not on a car\n"));
    }
    // A signal that cancelled the check, recorded by interrupt, decides the status after the
    // result is printed: SIGINT gives 130.
    if (interruptStatus_) {
        finish(interruptStatus_, t.translate("kalverin-cli", "Interrupted"));
        return;
    }
    switch (r.outcome) {
    case CheckResult::Outcome::NotMeasured:
        // NotMeasured with the link down does not finish here; onConnectionLost ends the run with
        // its own status and reason.
        if (!session_.isConnected())
            return;   // the lost link reports itself
        finish(ExitNotMeasured);
        return;
    case CheckResult::Outcome::Differs: finish(ExitDiffers); return;
    case CheckResult::Outcome::Cancelled: finish(ExitInterrupted); return;
    default: finish(ExitOk); return;
    }
}

void Runner::startActuator()
{
    // On false, the actuator is not on, and the run ends as a failed connection.
    if (!session_.actuatorOn(o_.actuator)) {
        finish(ExitLink, ConnectionTexts::forLang(o_.lang).noConnection);
        return;
    }
    // The message shows whole seconds while the timer uses milliseconds: --seconds 2.5 shows "2 s"
    // and runs 2500 ms.
    err(QCoreApplication::translate("kalverin-cli", "%1: on, %2 s")
            .arg(actuatorName(o_.actuator, o_.lang))
            .arg(static_cast<int>(o_.seconds))
        + QLatin1Char('\n'));
    // UniqueConnection keeps a second start from running actuatorTimeUp twice.
    connect(&jobTimer_, &QTimer::timeout, this, &Runner::actuatorTimeUp, Qt::UniqueConnection);
    jobTimer_.start(static_cast<int>(o_.seconds * 1000));
}

// Sends the off query and marks it sent, so finish will not send it again. The run then ends
// through the off confirmation and onFaultReadCompleted, or through finish.
void Runner::actuatorTimeUp()
{
    if (closing_)
        return;
    session_.actuatorOff();
    offSent_ = true;
    err(QCoreApplication::translate("kalverin-cli", "%1: off").arg(actuatorName(o_.actuator, o_.lang)) + QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Leaving.

void Runner::finish(int status, const QString &message)
{
    // The first call fixes status_ and prints its message. Later calls do nothing, and only
    // outputFailed and done change status_ afterwards.
    if (closing_ || finished_)
        return;
    closing_ = true;
    status_ = status;
    identTimer_.stop();
    jobTimer_.stop();
    if (!message.isEmpty())
        err(QStringLiteral("kalverin-cli: ") + message + QLatin1Char('\n'));
    if (session_.state() == Session::State::Disconnected) {
        // Queued, so the caller's remaining steps (such as printReason in onNoConnection) run
        // before done.
        QMetaObject::invokeMethod(this, &Runner::done, Qt::QueuedConnection);
        return;
    }
    if (session_.state() == Session::State::Connecting) {
        // noConnection then calls done; the timer ends the wait if it does not come.
        session_.disconnectFromEcu();   // noConnection follows
        closeTimer_.start(kCloseTimeoutMs);
        return;
    }
    // Leaving waits here while the actuator is on or its off query is still pending. offSent_
    // keeps the off query from being sent twice. actuatorSwitchedOff calls closeLink, or the timer
    // does.
    if (session_.isActuatorOn() || session_.isActuatorOffPending()) {
        // Never leave an actuator running: off first, and wait until the
        // ECU has had the query that follows it.
        if (!offSent_) {
            session_.actuatorOff();
            offSent_ = true;
            err(QStringLiteral("%1: %2\n")
                    .arg(actuatorName(o_.actuator, o_.lang),
                         TextsIn(o_.lang).translate("kalverin-cli", "off")));
        }
        closeTimer_.start(kCloseTimeoutMs);
        return;
    }
    // Live reading stops and EPROM mode is left before the link is closed.
    if (session_.isPlaying())
        session_.stop();
    if (epromRunning_)
        session_.leaveEprom();
    closeLink();
}

void Runner::closeLink()
{
    // Already disconnected: done is queued, as in finish.
    if (session_.state() == Session::State::Disconnected) {
        QMetaObject::invokeMethod(this, &Runner::done, Qt::QueuedConnection);
        return;
    }
    session_.disconnectFromEcu();   // connectionLost follows once the port is closed
    // The timer covers a disconnect that never reports: done then runs without connectionLost.
    closeTimer_.start(kCloseTimeoutMs);
}

void Runner::writeTrace()
{
    if (!trace_)
        return;
    // The worker has ended: the copy holds the whole run (or its last hour
    // on a long one; the header counts what the ring let go).
    const std::vector<TraceEvent> events = trace_->snapshot();
    // dropped counts the events the ring let go: 120000 recorded with 100000 kept gives 20000.
    const std::uint64_t dropped = trace_->recorded() - events.size();
    QString reason;
    if (!writeTraceFile(o_.trace, trace_->header(dropped), events, &reason)) {
        err(QStringLiteral("kalverin-cli: %1\n").arg(TextsIn(o_.lang).translate("kalverin-cli", "cannot write %1: %2").arg(o_.trace, reason)));
        // A trace that cannot be written sets ExitFile over any earlier status.
        status_ = ExitFile;
    }
}

void Runner::done()
{
    // Runs once. It waits for the worker first, so the CSV and the trace hold everything the link
    // produced.
    if (finished_)
        return;
    finished_ = true;
    closeTimer_.stop();
    countTimer_.stop();
    session_.waitForConnectionEnd();
    if (csvOwned_ && csvFile_) {
        csvFile_->close();
        // An error that shows only on closing, such as a full disk, turns only ExitOk into
        // ExitFile; an earlier failure status stays.
        if (csvFile_->error() != QFileDevice::NoError && status_ == ExitOk) {
            err(QStringLiteral("kalverin-cli: %1\n").arg(TextsIn(o_.lang).translate("kalverin-cli", "cannot write %1: %2").arg(o_.csv, csvFile_->errorString())));
            status_ = ExitFile;
        }
    }
    writeTrace();
    // Ends the event loop; status_ becomes the return value of the loop's exec.
    QCoreApplication::exit(status_);
}

} // namespace kalverin::cli
