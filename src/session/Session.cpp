/*
 * Runs one diagnostic session with an ECU: it owns the shared state (flags, parameter selection,
 * ident lists, fault descriptions, EPROM, control, events), builds the interpreter and answer
 * worker over it, and builds a Connection over the query and answer containers. Signals from
 * InterpretEvents and Connection are turned into session state: Disconnected, Connecting and
 * Connected, the identification, fault rows, recording events and guided checks. Public calls
 * change what is asked of the ECU by editing the query list through QListClear, QListAdd and
 * QueryPut, or through queryedits on edits_. connectTo is accepted only while Disconnected and
 * first resets everything through prepareConnect; switching an actuator off defers any disconnect
 * until the ECU has answered once more.
 */
#include "Session.h"

#include "AnswerInterpret.h"
#include "Connection.h"
#include "PortHistory.h"
#include "ThreadCheck.h"
#include "QueryCatalogue.h"
#include "Translations.h"

#include <QEvent>

#include <algorithm>
#include <chrono>

namespace kalverin {

// Uses the default locale with group separators turned off, so a value such as 1234.5 is written
// without a thousands separator.
QLocale Session::defaultNumberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

Session::Session(const QLocale &numberLocale, QObject *parent) : QObject(parent), locale_(numberLocale)
{
    registerInterpretMetaTypes();
    qRegisterMetaType<kalverin::Session::State>();
    // The object filters its own events, so eventFilter sees every queued call delivered to it.
    installEventFilter(this);
    offBound_.setSingleShot(true);
    // No answer within the bound: the port closes anyway.
    connect(&offBound_, &QTimer::timeout, this, &Session::finishDeferredDisconnect);
    // interpreter_ must exist before interp_, which is handed *interpreter_; the destructor
    // releases them in the reverse order.
    Interpreter::Parts parts{flags_, selection_, identLists_, faultDesc_, eprom_, control_, events_};
    interpreter_ = std::make_unique<Interpreter>(parts, locale_);
    interp_ = std::make_unique<TAnswerInterpret>(answerContainer_, *interpreter_, events_, &theater_);
    connection_ = std::make_unique<Connection>(queryContainer_, answerContainer_, flags_, theater_);

    connect(&events_, &InterpretEvents::indicatorPulse, this, &Session::indicatorPulse);
    connect(&events_, &InterpretEvents::identUpdated, this, &Session::onIdent);
    connect(&events_, &InterpretEvents::sweepCompleted, this, [this](const Sweep &s) {
        // A sweep computed against an older selection would land on the
        // wrong strips.
        if (s.generation == selection_.generation()) {
            emit sweepCompleted(s);
            // Only a sweep for the current selection is fed to a running check.
            onCheckSweep(s);
        }
    });
    // Time passes for a check also while no data come (a step that waits
    // too long gives up).
    checkTick_.setInterval(1000);
    connect(&checkTick_, &QTimer::timeout, this, [this] {
        if (!check_)
            return;
        check_->tick(checkClock_.elapsed() / 1000.0);
        if (check_->finished())
            endCheck();
        else
            emit checkProgressed(check_->progress());
    });
    connect(&events_, &InterpretEvents::switchTextsChanged, this, &Session::switchTextsChanged);
    connect(&events_, &InterpretEvents::faultRowsReplaced, this, [this](const QList<FaultRow> &rows) {
        faultRows_ = rows;
        emit faultRowsReplaced(rows);
    });
    connect(&events_, &InterpretEvents::epromProgress, this, &Session::epromProgress);
    connect(&events_, &InterpretEvents::epromCompleted, this, &Session::epromCompleted);
    connect(&events_, &InterpretEvents::answerInterpreted, this, &Session::onAnswer);
    // Also counted where it happens, so that shutdown can wait for an
    // answer while this thread is blocked.
    connect(
        &events_, &InterpretEvents::answerInterpreted, this,
        [this](int, int code, int) { countAnswer(code); }, Qt::DirectConnection);
    // A worker failure is reported twice, once as a general worker error and once as an
    // interpreter error.
    connect(&events_, &InterpretEvents::workerFailed, this, &Session::workerError);
    connect(&events_, &InterpretEvents::workerFailed, this, &Session::interpreterError);
    connect(connection_.get(), &Connection::connecting, this, &Session::connecting);
    connect(connection_.get(), &Connection::connected, this, &Session::onConnected);
    // Forwarded as they come: each reaches this thread before the
    // noConnection / connectionLost it explains.
    connect(connection_.get(), &Connection::connectFailed, this, &Session::connectFailed);
    connect(connection_.get(), &Connection::linkLost, this, &Session::linkLost);
    connect(connection_.get(), &Connection::noConnection, this, &Session::onNoConnection);
    connect(connection_.get(), &Connection::connectionLost, this, &Session::onConnectionLost);
    connect(connection_.get(), &Connection::workerError, this, &Session::linkError);
    connect(connection_.get(), &Connection::workerError, this, &Session::workerError);
    // The port is free once the worker that closed it is gone.
    connect(connection_.get(), &Connection::finished, this, [this] { heldDevice_.clear(); });
    // Loads the descriptions and guides for the starting language; the list it returns is not used
    // here.
    setLanguage(lang_);
}

bool Session::eventFilter(QObject *watched, QEvent *event)
{
    // Before each queued call is dispatched here, events_ is passed to threadcheck::takeOver; the
    // event itself is never swallowed, since the base filter returns false.
    if (watched == this && event->type() == QEvent::MetaCall)
        threadcheck::takeOver(&events_);
    return QObject::eventFilter(watched, event);
}

Session::~Session()
{
    // shutdown waits, within its bound, for a pending actuator off and ends the connection before
    // the workers are terminated, destroyed and awaited.
    shutdown();
    theater_.terminateAll();
    connection_.reset();
    interp_.reset();
    theater_.awaitAll();
}

QStringList Session::setLanguage(Lang lang)
{
    lang_ = lang;
    control_.setLanguage(lang);
    // The returned list joins what both loads report, fault descriptions first.
    QStringList tooLarge = faultDesc_.load(lang);
    tooLarge += faultGuides_.load(lang);
    // What is shown already follows at once: the rows listed get their
    // descriptions from the new list, the results their words, a running
    // check its instruction.
    if (!faultRows_.isEmpty()) {
        for (FaultRow &r : faultRows_) {
            const auto e = faultDesc_.find(r.code);
            // A code missing from the new list gets the language's no-description text instead of
            // keeping the old words.
            r.description = e ? e->ShortText : textNoDescription(lang);
        }
        emit faultRowsReplaced(faultRows_);
    }
    for (CheckResult &r : checkResults_)
        r = r.in(lang);
    if (check_) {
        check_->setLanguage(lang);
        emit checkProgressed(check_->progress());
    }
    return tooLarge;
}

void Session::setState(State s)
{
    // Repeated requests for the same state emit nothing, so listeners see only real changes.
    if (s == state_)
        return;
    state_ = s;
    emit stateChanged(s);
}

// ---------------------------------------------------------------------------
// Connect and disconnect.

void Session::prepareConnect()
{
    // Resets all per-connection state so nothing from the last connection carries over, and leaves
    // a query list that holds only qAck.
    control_.requestConnectionReset();   // ErrBytesShown := zeros
    flags_.AutoPlayPending = true;
    flags_.TabChangeAllowed = false;
    playing_ = false;
    paused_ = false;
    pauseLogged_ = false;
    // Bumping the serial makes any pause log still scheduled by stop() give up.
    ++pauseSerial_;
    connClock_.invalidate();
    recEvents_.clear();
    faultLogPending_ = false;
    faultLogged_ = false;
    faultLoggedCodes_.clear();
    switchReading_ = false;
    actuatorOn_ = false;
    offPending_ = false;
    disconnectAfterOff_ = false;
    offBound_.stop();
    erase_ = Erase::None;
    control_.setAdParamsShowing(false);
    ident_ = {};
    checkResults_.clear();
    epromFileBase_.clear();
    faultRows_.clear();
    QListClear();
    QListAdd(qAck);
    QueryPut();
}

// The port name is resolved through portcatalogue into a full PortChoice.
bool Session::connectToPort(const QString &port) { return connectTo(portcatalogue::resolve(port)); }

bool Session::connectTo(PortEndpointFactory endpoint, bool isVirtual, const QString &unusableReason)
{
    PortChoice c;
    c.factory = std::move(endpoint);
    // No name or device is set, so heldDevice_ stays empty and the provenance port is "virtual" or
    // empty.
    c.isVirtual = isVirtual;
    c.error = unusableReason;
    return connectTo(std::move(c));
}

bool Session::connectTo(PortChoice choice)
{
    // Returning true means only that an attempt started; its outcome comes later through
    // onConnected or onNoConnection.
    if (state_ != State::Disconnected)
        return false;
    prepareConnect();
    virtualAttempt_ = choice.isVirtual;
    setState(State::Connecting);
    if (!choice.factory) {
        // The state goes Connecting and straight back to Disconnected, so both changes are
        // emitted.
        onNoConnection(choice.error);
        return false;
    }
    // A worker of the last connection that has ended but was not released
    // yet is released now.
    if (connection_->isActive())
        connection_->waitForEnd();
    // Kept in canonical form so holdsDevice can compare any spelling of the same device.
    heldDevice_ = choice.device.isEmpty() ? QString() : portcatalogue::canonicalDevice(choice.device);
    provenance_ = Provenance();
    provenance_.source = choice.isVirtual ? Provenance::Source::Virtual : Provenance::Source::Port;
    // The chosen name wins; without one, a virtual port is called "virtual" and a real one by its
    // device path.
    provenance_.port = !choice.name.isEmpty() ? choice.name
        : choice.isVirtual                    ? QStringLiteral("virtual")
                                              : choice.device;
    provenance_.program = programVersionText();
    provenance_.started = QDateTime::currentDateTimeUtc();
    publishProvenance();
    historyKey_ = historyStore_ ? porthistory::portKey(choice.name, choice.device, choice.isVirtual) : QString();
    // Only with an Auto setting and a history store does history choose the first type to try;
    // otherwise EcuNone is passed.
    const EcuType first = ecuTypeSetting_ == SettingAuto && historyStore_
        ? porthistory::firstToTry(*historyStore_, historyKey_)
        : EcuNone;
    if (!connection_->connectTo(std::move(choice.factory), ecuTypeSetting_, first)) {
        onNoConnection(QString());
        return false;
    }
    return true;
}

bool Session::holdsDevice(const QString &path) const
{
    // An empty held device or an empty path never matches; both sides are compared after
    // canonicalisation.
    return !heldDevice_.isEmpty() && !path.trimmed().isEmpty()
        && portcatalogue::canonicalDevice(path.trimmed()) == heldDevice_;
}

void Session::disconnectFromEcu()
{
    // A running actuator is switched off first, which sets offPending_.
    if (actuatorOn_)
        actuatorOff();
    if (offPending_ && flags_.DialogueRunning.load()) {
        // The ECU drives the actuator until it has had another query.
        disconnectAfterOff_ = true;
        // If no answer comes, the single-shot timer calls finishDeferredDisconnect after
        // kShutdownBoundMs.
        offBound_.start(kShutdownBoundMs);
        return;
    }
    connection_->disconnectFromEcu();
}

void Session::finishDeferredDisconnect()
{
    // Without a deferred disconnect this does nothing, so the call from every fault read answer in
    // onAnswer is harmless.
    if (!disconnectAfterOff_)
        return;
    disconnectAfterOff_ = false;
    // Stopping the timer makes sure the deferred disconnect runs once, whichever of answer or
    // timeout comes first.
    offBound_.stop();
    connection_->disconnectFromEcu();
}

void Session::waitForConnectionEnd()
{
    connection_->disconnectFromEcu();
    // Blocks until the connection's worker has ended; only then is the dialogue marked as stopped.
    connection_->waitForEnd();
    flags_.DialogueRunning = false;
}

bool Session::connectionActive() const { return connection_->isActive(); }

void Session::setTrace(std::shared_ptr<LinkTrace> trace)
{
    connection_->setTrace(std::move(trace));
    publishProvenance();
}

void Session::publishProvenance()
{
    // Every trace saved from now on names where its bytes came from.
    if (const auto t = connection_->trace())
        t->setFields(provenance().fields());
}
std::shared_ptr<LinkTrace> Session::trace() const { return connection_->trace(); }
const LinkCounters &Session::counters() const { return connection_->counters(); }

void Session::countAnswer(int queryCode)
{
    // Only fault read answers are counted; the counter only grows, and waiters compare it with
    // offMark_.
    if (queryCode != qcode::FaultRead)
        return;
    {
        std::lock_guard<std::mutex> lock(answerMutex_);
        ++faultReadAnswers_;
    }
    // The waiter is notified after the lock is released, so it can take the lock at once.
    answerCv_.notify_all();
}

quint64 Session::faultReadAnswers() const
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    return faultReadAnswers_;
}

void Session::shutdown(int boundMs)
{
    using Clock = std::chrono::steady_clock;
    // A negative bound counts as zero: the wait then only checks whether the answer has already
    // come.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(boundMs, 0));
    if (actuatorOn_)
        actuatorOff();
    if (offPending_ && flags_.DialogueRunning.load()) {
        // The ECU runs the actuator for as long as its query repeats: the
        // port may close only after it has answered the query after it.
        std::unique_lock<std::mutex> lock(answerMutex_);
        // With offMark_ at 5, the wait ends at the sixth fault read answer or at the deadline,
        // whichever is first; the connection is ended either way.
        answerCv_.wait_until(lock, deadline, [this] { return faultReadAnswers_ > offMark_; });
    }
    if (connection_->isActive())
        waitForConnectionEnd();
}

Provenance Session::provenance() const
{
    // A copy: the stored provenance gets the current identification and one summary line for each
    // finished check, in order.
    Provenance p = provenance_;
    p.ident = ident_;
    for (const CheckResult &r : checkResults_)
        p.checks << r.summaryLine();
    return p;
}

QStringList Session::faultGuideText(int code) const
{
    const auto g = faultGuides_.find(code);
    return g ? faultGuideLines(*g, lang_) : QStringList();
}

QString Session::typeMismatchText() const
{
    const int answered = provenance_.ecuType;
    // Only ML4.1 and M1.5 answers are compared; any other answered type gives no text.
    if (answered != EcuML41 && answered != EcuM15)
        return {};
    const QString listed = ident_.ecu;
    const bool listedMl41 = listed.contains(QLatin1String("ML4.1"), Qt::CaseInsensitive);
    const bool listedM15 = listed.contains(QLatin1String("M1.5"), Qt::CaseInsensitive);
    if (listedMl41 == listedM15)   // not listed, or not clear from the list
        return {};
    // Example: answered ML4.1 while the listed ECU text contains only "M1.5" gives "listed as
    // M1.5, answered as ML4.1 at" the connection's baud; matching types give an empty text.
    if ((answered == EcuML41) == listedMl41)
        return {};
    const QString l = listedMl41 ? QStringLiteral("ML4.1") : QStringLiteral("M1.5");
    const QString a = answered == EcuML41 ? QStringLiteral("ML4.1") : QStringLiteral("M1.5");
    return TextsIn(lang_).translate("Session", "listed as %1, answered as %2 at %3 baud").arg(l, a).arg(provenance_.baud);
}

void Session::onConnected(int ecuType)
{
    provenance_.ecuType = ecuType;
    // An M1.5 gets kBaudM15; every other type gets kBaudML41.
    provenance_.baud = ecuType == EcuM15 ? kBaudM15 : kBaudML41;
    publishProvenance();
    flags_.DetectedEcuType = static_cast<std::uint8_t>(ecuType);
    // The type that answered is remembered under this port's key for the next automatic attempt.
    if (historyStore_)
        porthistory::remember(*historyStore_, historyKey_, static_cast<EcuType>(ecuType));
    selection_.resetSampleIndex();
    // Every row and event of the connection's recording counts from here.
    connClock_.start();
    virtualConnected_ = virtualAttempt_;
    setState(State::Connected);
    emit connected(ecuType);
}

void Session::onNoConnection(const QString &reason)
{
    // A failed attempt clears the detected type and allows tab changes again before the state and
    // the reason are published.
    flags_.DetectedEcuType = EcuNone;
    flags_.TabChangeAllowed = true;
    setState(State::Disconnected);
    emit noConnection(reason);
}

void Session::onConnectionLost()
{
    flags_.DialogueRunning = false;
    virtualConnected_ = false;
    playing_ = false;
    paused_ = false;
    actuatorOn_ = false;
    offPending_ = false;
    disconnectAfterOff_ = false;
    offBound_.stop();
    erase_ = Erase::None;
    setState(State::Disconnected);
    // A running check is abandoned with a reason and ended, which logs its event and restores the
    // selection before connectionLost is emitted.
    if (check_) {
        check_->abandon(QT_TRANSLATE_NOOP("GuidedChecks", "the connection was lost"));
        endCheck();
    }
    emit connectionLost();
}

void Session::onIdent(const IdentUpdate &u)
{
    // Each field received overwrites its value; fields not in the update keep what they had.
    for (const auto &f : u.fields) {
        switch (f.first) {
        case IdentField::BoschN: ident_.boschN = f.second; break;
        case IdentField::Eprom: ident_.eprom = f.second; break;
        case IdentField::ACode: ident_.aCode = f.second; break;
        case IdentField::GMN: ident_.gmn = f.second; break;
        case IdentField::Ecu: ident_.ecu = f.second; break;
        case IdentField::Engine: ident_.engine = f.second; break;
        }
    }
    if (u.hasEpromFileBase)
        epromFileBase_ = u.epromFileBase;
    // Provenance is republished only when some identification field changed.
    if (!u.fields.isEmpty())
        publishProvenance();
    emit identUpdated(u);
    if (u.tabChangeAllowed)
        emit identificationCompleted();
}

void Session::onAnswer(int title, int code, int faultBlockCount)
{
    emit answerTaken(title, code);
    // The first fault read answer after an actuator is switched off confirms the off and completes
    // any deferred disconnect.
    if (offPending_ && code == qcode::FaultRead) {
        offPending_ = false;
        emit actuatorSwitchedOff();
        finishDeferredDisconnect();
    }
    // The answer to the erase may still be followed by the rest of a set
    // read before it: only a fault read answered after it tells what
    // remains.
    if (erase_ == Erase::Sent && code == qcode::FaultErase)
        erase_ = Erase::Answered;
    else if (erase_ == Erase::Answered && title == title::FaultAnswer && code == qcode::FaultRead)
        erase_ = Erase::ReadAfter;
    // A fault answer that leaves no half set waiting ends one reading.
    if (title == title::FaultAnswer && faultBlockCount == 0) {
        // What a read before the erase's answer shows is already gone.
        if (erase_ == Erase::None || erase_ == Erase::ReadAfter) {
            QList<int> codes;
            for (const FaultRow &r : faultRows_)
                codes.append(r.code);
            // A reading is logged when a log was asked for, when none was logged yet, or when its
            // codes differ from the last logged ones; reading the same codes again logs nothing.
            if (faultLogPending_ || !faultLogged_ || codes != faultLoggedCodes_) {
                faultLogPending_ = false;
                faultLogged_ = true;
                faultLoggedCodes_ = codes;
                RecordingEvent e;
                e.kind = RecordingEvent::Kind::Faults;
                e.codes = codes;
                logEvent(std::move(e));
            }
        }
        emit faultReadCompleted();
        // eraseConfirmed comes only after faultReadCompleted for the reading that followed the
        // erase.
        if (erase_ == Erase::ReadAfter) {
            erase_ = Erase::None;
            emit eraseConfirmed();
        }
    }
}

// ---------------------------------------------------------------------------
// Query list and parameters.

std::vector<TQueryRec> Session::queryListCopy() const
{
    // The list is copied element by element into a plain vector.
    std::vector<TQueryRec> v;
    for (int i = 0; i < queryList_.size(); ++i)
        v.push_back(queryList_.at(i));
    return v;
}

int Session::addSelectedParam(int code)
{
    // Only codes 0 to 12 exist in the parameter table; any other code adds nothing and gives -1.
    if (code < 0 || code > 12)
        return -1;
    TParameter p = paramTable(lang_)[static_cast<std::size_t>(code)];
    // A hint from hintSource_ replaces the table's hint for that code.
    if (hintSource_)
        p.Hint = hintSource_(code);
    return selection_.add(p);
}

void Session::rebuildSelectedParams(const QList<int> &codes)
{
    // Codes are added in the given order, and invalid codes are skipped without notice.
    selection_.clear();
    for (int code : codes)
        addSelectedParam(code);
}

QList<int> Session::selectedParamCodes() const
{
    QList<int> c;
    for (const TParameter &p : selection_.entries())
        c.append(p.Code);
    return c;
}

// ---------------------------------------------------------------------------
// Live data.

void Session::logEvent(RecordingEvent e, qint64 atMs)
{
    // A negative time means now on the connection clock; stop passes the time it captured earlier.
    e.timeMs = atMs >= 0 ? atMs : connectionMs();
    e.at = QDateTime::currentDateTimeUtc();
    // One line in the file: what is held is what a reader gets back.
    for (QChar &c : e.text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // Trimming comes after the replacement, so control characters at either end disappear
    // entirely.
    e.text = e.text.trimmed();
    recEvents_.append(e);
    emit recordingEvent(e);
}

QList<RecordingEvent> Session::faultEvents() const
{
    QList<RecordingEvent> out;
    // Only fault readings and erases are returned, in the order they were logged.
    for (const RecordingEvent &e : recEvents_)
        if (e.kind == RecordingEvent::Kind::Faults || e.kind == RecordingEvent::Kind::Erase)
            out.append(e);
    return out;
}

void Session::play()
{
    // The live queries are sent before the pause state changes.
    sendLiveQueries();
    if (paused_) {
        paused_ = false;
        // A stop and a play in one step (a page printed) paused nothing.
        ++pauseSerial_;
        // A Resume is logged only if its Pause reached the recording.
        if (pauseLogged_) {
            RecordingEvent e;
            e.kind = RecordingEvent::Kind::Resume;
            logEvent(std::move(e));
        }
        pauseLogged_ = false;
    }
    playing_ = true;
}

void Session::sendLiveQueries()
{
    // On an ML4.1, codes 11 and 12 are removed from the selection first, through ml41Reselect_
    // when it is set.
    const int ecu = detectedEcuType();
    if (ecu == EcuML41) {
        if (isParamSelected(11) || isParamSelected(12)) {
            // Codes 11 and 12 only come from an M1.5.
            QList<int> codes;
            if (ml41Reselect_) {
                codes = ml41Reselect_();
            } else {
                codes = selectedParamCodes();
                codes.removeAll(11);
                codes.removeAll(12);
            }
            rebuildSelectedParams(codes);
            emit selectionChanged();
        }
        // The ML4.1 list starts with qAck and then holds one query for each selected code from 0
        // to 10.
        QListClear();
        QListAdd(qAck);
        QueryPut();
        // Indexed by parameter code: entry 0 serves code 0, and so on up to code 10.
        static const TQueryRec *const single[11] = {&qMem003A, &qChannel7, &qMem0062, &qChannel0,
                                                    &qChannel1, &qChannel2, &qChannel3, &qChannel4,
                                                    &qChannel5, &qMem0020, &qMem0042};
        for (int code = 0; code <= 10; ++code)
            if (isParamSelected(code))
                QListAdd(*single[code]);
    } else if (ecu == EcuM15) {
        // An M1.5 list has no qAck: frame 12 serves every code except 2 and 12, and frame 1C
        // serves codes 2 and 12; a selection of 0, 2 and 11 asks for both frames.
        QListClear();
        bool frame12 = false;
        for (int code : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            frame12 = frame12 || isParamSelected(code);
        if (frame12)
            QListAdd(qM15Frame12);
        if (isParamSelected(2) || isParamSelected(12))
            QListAdd(qM15Frame1C);
    }
    // For any other type the list is left as it was but put again all the same.
    QueryPut();
    selection_.resetValueIndex();
}

void Session::sendAckOnly()
{
    QListClear();
    QListAdd(qAck);
    QueryPut();
}

void Session::stop()
{
    // Stopping leaves only the acknowledge query in the list.
    sendAckOnly();
    if (playing_ && isConnected() && !paused_) {
        // The recording stops with the display: said in the file, once
        // this step is over (a play within it takes the stop back).
        paused_ = true;
        pauseLogged_ = false;
        const quint64 serial = ++pauseSerial_;
        const qint64 at = connectionMs();
        // The pause is logged on a later pass of the event loop, with the time of the stop; a play
        // before then changes the serial and clears paused_, so nothing is logged.
        QTimer::singleShot(0, this, [this, serial, at] {
            if (!paused_ || serial != pauseSerial_ || !isConnected())
                return;
            pauseLogged_ = true;
            RecordingEvent e;
            e.kind = RecordingEvent::Kind::Pause;
            logEvent(std::move(e), at);
        });
    }
    playing_ = false;
}

// ---------------------------------------------------------------------------
// Guided checks.

bool Session::startCheck(CheckKind kind, const CheckSettings &settings)
{
    // A check starts only after identification, with the dialogue running, no other check, and no
    // actuator on or waiting to be switched off.
    if (check_ || !identificationComplete() || !dialogueRunning() || actuatorOn_ || offPending_)
        return false;
    check_ = std::make_unique<CheckProcedure>(kind, settings, ident_, detectedEcuType(), lang_, locale_);
    // The selection, the playing state and whether the connection is virtual are kept for
    // endCheck.
    checkSavedCodes_ = selectedParamCodes();
    checkWasPlaying_ = playing_;
    checkVirtual_ = virtualConnected_;
    // The check's own parameters replace the selection, and play sends their queries.
    rebuildSelectedParams(check_->paramCodes());
    emit selectionChanged();
    play();
    checkClock_.start();
    checkTick_.start();
    emit checkProgressed(check_->progress());
    return true;
}

void Session::cancelCheck()
{
    if (!check_)
        return;
    check_->cancel();
    endCheck();
}

CheckProgress Session::checkProgress() const
{
    return check_ ? check_->progress() : CheckProgress{};
}

void Session::onCheckSweep(const Sweep &s)
{
    if (!check_)
        return;
    CheckSample sample;
    // The sample is stamped in seconds since the check started, and each entry's value and text
    // are keyed by parameter code.
    sample.t = checkClock_.elapsed() / 1000.0;
    for (const SweepEntry &e : s.entries) {
        sample.values.insert(e.code, e.value);
        sample.texts.insert(e.code, e.text);
    }
    check_->feed(sample);
    if (check_->finished())
        endCheck();
    else
        emit checkProgressed(check_->progress());
}

void Session::endCheck()
{
    // Callers call this only while check_ is set; the result and the last progress are read before
    // the check is released.
    CheckResult r = check_->result();
    r.isVirtual = checkVirtual_;
    const CheckProgress last = check_->progress();
    check_.reset();
    checkTick_.stop();
    // Where the check's data end, in the same recording.
    RecordingEvent done;
    done.kind = RecordingEvent::Kind::Check;
    done.text = r.summaryLine();
    logEvent(std::move(done));
    // The display the user had before the check comes back; a display
    // that goes on live is no pause.
    const bool resume = checkWasPlaying_ && isConnected() && dialogueRunning();
    // When the display goes on live, only the acknowledge is sent instead of stop, so no Pause
    // event is logged; play below then sends the restored queries.
    if (playing_) {
        if (resume)
            sendAckOnly();
        else
            stop();
    }
    rebuildSelectedParams(checkSavedCodes_);
    emit selectionChanged();
    if (resume)
        play();
    // The result is stored before checkFinished, so provenance already includes it.
    checkResults_ << r;
    emit checkProgressed(last);
    emit checkFinished(r);
}

// ---------------------------------------------------------------------------
// Fault memory.

void Session::startFaultReading()
{
    // Without a running dialogue nothing is queued; otherwise the fault read is added to the
    // queries already listed.
    if (!flags_.DialogueRunning.load())
        return;
    faultLogPending_ = true;
    QListAdd(qFaultRead);
    QueryPut();
}

void Session::stopFaultReading()
{
    // Removes the fault read query by its code and puts the list again.
    QListDelete(qcode::FaultRead);
    QueryPut();
}

bool Session::eraseFaults()
{
    // Nothing to erase without an ECU: an emptied list would pass for
    // erased faults.
    if (!flags_.DialogueRunning.load())
        return false;
    erase_ = Erase::Sent;
    RecordingEvent e;
    e.kind = RecordingEvent::Kind::Erase;
    // The Erase event lists the codes shown before the rows are cleared.
    for (const FaultRow &r : faultRows_)
        e.codes.append(r.code);
    logEvent(std::move(e));
    // The read that confirms the erase says what is left.
    faultLogPending_ = true;
    faultRows_.clear();
    control_.requestFaultViewCleared();
    QListAdd(qFaultErase);
    QueryPut();
    return true;
}

// ---------------------------------------------------------------------------
// Switch states.

QList<std::uint8_t> Session::switchQueryCodes(int ecuType) { return queryedits::switchQueryCodes(ecuType); }

void Session::startSwitchReading()
{
    switchReading_ = true;
    control_.setAdParamsShowing(true);
    // Switch queries for the detected type are added through edits_.
    queryedits::addSwitchQueries(edits_, detectedEcuType());
}

void Session::stopSwitchReading()
{
    // The current selection's codes are passed on when the switch queries are removed.
    queryedits::removeSwitchQueries(edits_, detectedEcuType(), selectedParamCodes());
    switchReading_ = false;
    control_.setAdParamsShowing(false);
}

// ---------------------------------------------------------------------------
// Actuator test.

const TQueryRec *Session::actuatorQuery(int item, int ecuType) { return queryedits::actuatorQuery(item, ecuType); }

bool Session::actuatorOn(int item)
{
    // Without a running dialogue nothing would reach the ECU: an "on"
    // taken now would be a state no ECU has.
    if (!flags_.DialogueRunning.load())
        return false;
    // A live display is stopped first; actuatorOn_ then holds whether the actuator queries were
    // put.
    if (playing_)
        stop();
    actuatorOn_ = queryedits::putActuatorQueries(edits_, item, detectedEcuType());
    return actuatorOn_;
}

void Session::actuatorOff()
{
    // The actuator queries are removed even when no actuator was on.
    queryedits::removeActuatorQueries(edits_);
    if (actuatorOn_) {
        actuatorOn_ = false;
        offPending_ = true;
        // offMark_ holds the fault read answers counted so far, so the next such answer confirms
        // the off in onAnswer and in shutdown.
        offMark_ = faultReadAnswers();
    }
}

// ---------------------------------------------------------------------------
// EPROM download.

void Session::startEpromDownload()
{
    // The list is replaced by the read plan for the detected type followed by qAck, and EPROM
    // reception starts before the list is put.
    flags_.ClearPending = false;
    QListClear();
    for (const TQueryRec &q : epromReadPlan(static_cast<EcuType>(detectedEcuType())))
        QListAdd(q);
    QListAdd(qAck);
    eprom_.start();
    QueryPut();
}

void Session::leaveEprom()
{
    // Leaving only sets ClearPending; the query list is not changed here.
    flags_.ClearPending = true;
}

} // namespace kalverin
