// One diagnostic session without any widget: the connection and its
// workers, the query and answer containers, the query list, the
// interpreter and the parameter selection.  The window and the command-line
// tester are views over it: they call what a user can do and show what the
// signals bring back.
//
// Every method is for the thread that made the session (the application's
// main thread).  Every signal reaches that thread queued and in order: the
// workers' reports are applied one at a time, one completed sweep per
// sweepCompleted.
#pragma once

#include "Block.h"
#include "LinkCounters.h"
#include "Containers.h"
#include "Eprom.h"
#include "FaultGuides.h"
#include "GuidedChecks.h"
#include "FaultMemory.h"
#include "Gala.h"
#include "IdentLists.h"
#include "InterpretControl.h"
#include "InterpretEvents.h"
#include "LinkReasons.h"
#include "LinkTrace.h"
#include "Interpreter.h"
#include "ParamSelection.h"
#include "PortCatalogue.h"
#include "Provenance.h"
#include "PortEndpoint.h"
#include "QueryEdits.h"
#include "RecordingCsv.h"
#include "SerialLine.h"
#include "SharedFlags.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSettings>
#include <QObject>
#include <QTimer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kalverin {

class Connection;
class TAnswerInterpret;

// The actuators of the actuator test, in the dialog's order.
enum class Actuator { Injector = 0, Adsorber = 1, Iac = 2 };

class Session : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)

    // numberLocale formats the value texts (the window's: the user's locale
    // without group separators).
    explicit Session(const QLocale &numberLocale = defaultNumberLocale(), QObject *parent = nullptr);
    // Ends every worker before the objects they use go away.
    ~Session() override;

    static QLocale defaultNumberLocale();

    // ---- settings ----------------------------------------------------------
    // Language of every text the interpreter makes; reloads the fault
    // descriptions of that language.  Returns the description files that
    // were too large to read.
    QStringList setLanguage(Lang lang);
    Lang language() const { return lang_; }
    void setEcuTypeSetting(EcuTypeSetting s) { ecuTypeSetting_ = s; }
    EcuTypeSetting ecuTypeSetting() const { return ecuTypeSetting_; }
    // Where the type that last answered on each port is kept (the
    // program's settings; not owned, outlives the session).  On Auto a
    // connect tries that type first; null keeps no history.
    void setPortHistoryStore(QSettings *store) { historyStore_ = store; }
    // Loads BN.lst / AC.lst (current folder, then the installed data);
    // returns the files that were too large to read.
    QStringList loadIdentLists() { return identLists_.load(); }
    // Long name shown as a parameter's hint; default: the table's own.
    void setParamHintSource(std::function<QString(int code)> f) { hintSource_ = std::move(f); }
    // What an ML4.1 plays when the selection holds M1.5-only codes (11, 12):
    // the window rebuilds from its stored flags; default: the selection
    // without those codes.
    void setMl41Reselect(std::function<QList<int>()> f) { ml41Reselect_ = std::move(f); }

    // ---- connect and disconnect ----------------------------------------------
    // Connects to a port name (see portcatalogue::resolve).  False when
    // nothing was started (busy, or a name that cannot be used:
    // noConnection then follows with the reason).
    bool connectToPort(const QString &port);
    // The same with a port already resolved; an empty factory ends the
    // attempt at once with choice.error.
    bool connectTo(PortChoice choice);
    // With an endpoint made by the caller (tests keep a handle on an
    // emulator this way).
    bool connectTo(PortEndpointFactory endpoint, bool isVirtual = false, const QString &unusableReason = QString());
    // The device this session has claimed (from the connect until the
    // worker has closed it); empty for none or a virtual ECU.
    QString heldDevice() const { return heldDevice_; }
    // Whether path names the device this session holds (links resolved).
    bool holdsDevice(const QString &path) const;
    // Asks the worker to close the port; connectionLost (or noConnection
    // while still connecting) follows.  An actuator that is on is switched
    // off first, and the port closes once the ECU has answered the query
    // after it (or after kShutdownBoundMs without an answer).
    void disconnectFromEcu();
    State state() const { return state_; }
    bool isConnected() const { return state_ == State::Connected; }
    bool isVirtualConnection() const { return virtualConnected_; }
    // 0 ML4.1, 1 M1.5, 2 none (see EcuType).
    int detectedEcuType() const { return flags_.DetectedEcuType.load(); }
    // The three identification blocks have arrived (tab changes allowed).
    bool identificationComplete() const { return flags_.TabChangeAllowed.load() && isConnected(); }
    // Waits (blocking) until the connection worker has ended and released
    // the port; for shut-down.
    void waitForConnectionEnd();
    // The one way a session ends, on every way out (close, signals, log
    // out, the destructor): an actuator that is on is switched off and the
    // ECU's answer to the query after it awaited (at most boundMs), then
    // the connection ends as on a disconnect and the port is released.
    // Blocks; bounded.  Safe to call more than once and when disconnected.
    void shutdown(int boundMs = kShutdownBoundMs);
    static constexpr int kShutdownBoundMs = 3000;
    // A connection worker exists that has not been released yet.
    bool connectionActive() const;
    // The block dialogue runs (the line is up and the queries go out).
    bool dialogueRunning() const { return flags_.DialogueRunning.load(); }
    // Tabs may change: no identification is awaited.
    bool tabChangeAllowed() const { return flags_.TabChangeAllowed.load(); }
    // True once after a connection, when the display is to start by itself
    // on the first visit of the parameters; the call takes it.
    bool takeAutoPlay() { return flags_.AutoPlayPending.exchange(false); }

    // ---- the link trace and counters -----------------------------------------------
    // Records the line of every following connection (null: none).
    void setTrace(std::shared_ptr<LinkTrace> trace);
    std::shared_ptr<LinkTrace> trace() const;
    const LinkCounters &counters() const;

    // ---- the query list (read only: the actions below edit it) ---------------
    std::vector<TQueryRec> queryListCopy() const;

    // ---- parameters ----------------------------------------------------------
    // AddSelectedParam: the strip index it is bound to, or -1 (bad code,
    // seven selected already).
    int addSelectedParam(int code);
    void rebuildSelectedParams(const QList<int> &codes);
    QList<int> selectedParamCodes() const;
    QList<TParameter> selectedParams() const { return selection_.entries(); }
    int selectedCount() const { return selection_.count(); }
    // Moves on with every rebuild; a sweep of an older one is stale.
    quint64 selectionGeneration() const { return selection_.generation(); }
    bool isParamSelected(int code) const { return selection_.isSelected(code); }
    // SampleIndex := 51; sweeps computed before are dropped.
    void resetSampleIndex() { selection_.resetSampleIndex(); }
    int sampleIndex() const { return selection_.sampleIndex(); }

    // ---- live data -------------------------------------------------------------
    // Play: the live queries of the selection for the detected ECU.
    void play();
    // Stop: only the acknowledge keeps the link alive.  Nothing is
    // recorded until the next play: a pause (recordingEvent).
    void stop();
    bool isPlaying() const { return playing_; }
    // Live data stopped after they ran on this connection, and not
    // started again yet.
    bool isPaused() const { return paused_; }

    // ---- the connection's recording ---------------------------------------------
    // Milliseconds since the connection was established (0 before): the
    // clock of every row and event of its recording.
    qint64 connectionMs() const { return connClock_.isValid() ? connClock_.elapsed() : 0; }
    // What happened between the sweeps of this connection (pauses and
    // resumes, fault reads, erases, finished checks), oldest first; kept
    // after the link ends, until the next connect.
    QList<RecordingEvent> connectionEvents() const { return recEvents_; }
    // Of those, the fault reads and erases: a Faults event is written at
    // the first complete read of each visit of the fault page and whenever
    // the stored faults change (codes: what the ECU holds; empty: none), an
    // Erase event when the erase is sent (codes: the faults listed then).
    QList<RecordingEvent> faultEvents() const;

    // ---- fault memory ------------------------------------------------------------
    // The fault page shown / left: permanent fault reads on / off.
    void startFaultReading();
    void stopFaultReading();
    // Erase: the view has been emptied; one erase query follows.  Nothing
    // is asked (false) while no dialogue runs.  eraseConfirmed follows once
    // the ECU has answered it and a whole fault read after that answer has
    // come in.
    bool eraseFaults();
    // An erase was sent and the read that shows what is left has not come
    // in yet: a read now tells nothing of the erase.
    bool eraseAwaited() const { return erase_ == Erase::Sent || erase_ == Erase::Answered; }
    QList<FaultRow> faultRows() const { return faultRows_; }

    // ---- switch states (additional parameters) ---------------------------------------
    void startSwitchReading();
    void stopSwitchReading();
    bool isSwitchReading() const { return switchReading_; }
    // The queries whose answers carry switch states for the detected ECU.
    static QList<std::uint8_t> switchQueryCodes(int ecuType);

    // ---- actuator test -----------------------------------------------------------------
    static const TQueryRec *actuatorQuery(int item, int ecuType);
    // On: stops a running display, then the actuator query and qAck only.
    // False (nothing asked) when the ECU has no such actuator or no
    // dialogue runs (not connected, or the link was lost).
    bool actuatorOn(int item);
    // Off: every actuator query removed, one fault read asked;
    // actuatorSwitchedOff follows once the ECU has answered that read.
    void actuatorOff();
    bool isActuatorOn() const { return actuatorOn_; }
    // Off was asked and the ECU has not answered the query after it yet.
    bool isActuatorOffPending() const { return offPending_; }

    // ---- guided checks ------------------------------------------------------------------
    // Runs a check on the live data: its parameters replace the selection
    // while it runs (selectionChanged), and the selection and display come
    // back when it ends.  False (nothing started) without a complete
    // identification, while another check runs or an actuator is on.
    bool startCheck(CheckKind kind, const CheckSettings &settings = CheckSettings());
    // checkFinished follows with the outcome Cancelled.
    void cancelCheck();
    bool isCheckRunning() const { return check_ != nullptr; }
    CheckProgress checkProgress() const;
    // The checks finished on this connection (kept after the link ends,
    // until the next connect), oldest first.
    QList<CheckResult> checkResults() const { return checkResults_; }

    // ---- EPROM download ------------------------------------------------------------------
    void startEpromDownload();
    // The EPROM page is left: the worker drops the rest of its batch.
    void leaveEprom();
    QByteArray epromImage() const { return eprom_.image(); }
    int epromLength() const { return eprom_.length(); }
    QString epromFileBase() const { return epromFileBase_; }

    // ---- what the ECU told ---------------------------------------------------------------
    IdentTexts identTexts() const { return ident_; }
    // Where this session's data come from (kept after the link ends,
    // until the next connect): every file and page made from them says so.
    Provenance provenance() const;
    // When the type the ECU answered as is not the one its Bosch number is
    // listed with: "listed as ML4.1, answered as M1.5 at 9600 baud" in the
    // language; else empty.  The answered type decodes, as it must.
    QString typeMismatchText() const;

    const FaultDescriptions &faultDescriptions() const { return faultDesc_; }
    // What to check per fault code, in the session's language.
    const FaultGuides &faultGuides() const { return faultGuides_; }
    // The lines shown under a fault: its guide in the language, or none.
    QStringList faultGuideText(int code) const;
    const QLocale &numberLocale() const { return locale_; }

signals:
    // Connection stages.  noConnection's reason is empty when the ECU did
    // not answer, else the system's reason (permission, busy, no device).
    void connecting();
    void connected(int detectedEcuType);
    void noConnection(const QString &reason);
    void connectionLost();
    // Where a connect attempt stopped and what was seen; comes right before
    // noConnection (whatToCheck() renders it for the user).
    void connectFailed(const kalverin::ConnectFailure &failure);
    // Why an established connection ended; comes right before
    // connectionLost.
    void linkLost(const kalverin::LossReason &reason);
    void stateChanged(kalverin::Session::State state);
    // A worker ended because of an error.
    void workerError(const QString &message);
    // The connection's failures alone (also reported as workerError);
    // linkLost and connectionLost follow.
    void linkError(const QString &message);
    // The interpreter's failures alone (also reported as workerError).
    void interpreterError(const QString &message);

    // An answer block was taken (the connection indicator); one pulse may
    // stand for several blocks.
    void indicatorPulse();
    // After each interpreted answer, in order: its title and the code of
    // the query it answered.  Answers that changed nothing shown may come
    // up to half a second late, together; fault answers come at once.
    void answerTaken(int title, int queryCode);
    void identUpdated(const kalverin::IdentUpdate &update);
    // The third identification block: the ECU's identity is complete.
    void identificationCompleted();
    // A sweep of the current selection (older ones are dropped here).
    void sweepCompleted(const kalverin::Sweep &sweep);
    // The selection was rebuilt (Play on an ML4.1 with M1.5-only codes).
    void selectionChanged();
    void faultRowsReplaced(const QList<kalverin::FaultRow> &rows);
    // A whole fault set was read (whether or not the rows changed).
    void faultReadCompleted();
    void switchTextsChanged(const kalverin::SwitchTexts &texts);
    void epromProgress(int bytes);
    void epromCompleted();
    // The ECU answered the query after an actuator's off: it is off.
    void actuatorSwitchedOff();
    // After an erase: the ECU answered it and a whole fault read followed;
    // faultRows() is what the memory holds now.
    void eraseConfirmed();
    // A running check moved on (new step, waiting, measuring).
    void checkProgressed(const kalverin::CheckProgress &progress);
    void checkFinished(const kalverin::CheckResult &result);
    // Something that happened between the sweeps, for the recording.
    void recordingEvent(const kalverin::RecordingEvent &event);

protected:
    // The interpreter's queued events arrive here: each is a take-over of
    // what its thread handed over (see ThreadCheck.h).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tests reach the parts through it (tests/support); nothing else does.
    friend class SessionProbe;
    void QListClear() { queryList_.QListClear(); }
    void QListAdd(const TQueryRec &r) { queryList_.QListAdd(r); }
    void QListDelete(std::uint8_t code) { queryList_.QListDelete(code); }
    void QueryPut() { queryList_.handOver(); }
    // On the interpreter's thread, for shutdown's wait.
    void countAnswer(int queryCode);
    void finishDeferredDisconnect();
    quint64 faultReadAnswers() const;

    void prepareConnect();
    void onConnected(int ecuType);
    void onNoConnection(const QString &reason);
    void onConnectionLost();
    void onIdent(const IdentUpdate &u);
    void onAnswer(int title, int code, int faultBlockCount);
    void setState(State s);
    void onCheckSweep(const Sweep &s);
    void endCheck();
    void logEvent(RecordingEvent e, qint64 atMs = -1);
    void sendLiveQueries();
    void sendAckOnly();

    // Created in this order, destroyed in reverse (the workers first).
    QLocale locale_;
    SharedFlags flags_;
    Theater theater_;
    TQueryContainer queryContainer_;
    TAnswerContainer answerContainer_;
    ParamSelection selection_;
    IdentLists identLists_;
    FaultDescriptions faultDesc_;
    FaultGuides faultGuides_;
    EpromDownload eprom_;
    InterpretControl control_;
    InterpretEvents events_;
    // Fault-read answers interpreted so far, counted on the interpreter's
    // thread; shutdown waits on it without the event loop.
    mutable std::mutex answerMutex_;
    std::condition_variable answerCv_;
    quint64 faultReadAnswers_ = 0;
    std::unique_ptr<Interpreter> interpreter_;
    std::unique_ptr<TAnswerInterpret> interp_;
    std::unique_ptr<Connection> connection_;
    QueryList queryList_{queryContainer_};
    // The session's own list, for the edits shared with the dialogs.
    struct OwnList final : QueryListEdits {
        explicit OwnList(Session &s) : s_(s) {}
        void QListClear() override { s_.QListClear(); }
        void QListAdd(const TQueryRec &r) override { s_.QListAdd(r); }
        void QListDelete(std::uint8_t code) override { s_.QListDelete(code); }
        void handOver() override { s_.QueryPut(); }
        Session &s_;
    } edits_{*this};

    Lang lang_ = Lang::English;
    EcuTypeSetting ecuTypeSetting_ = SettingAuto;
    QSettings *historyStore_ = nullptr;
    QString historyKey_;   // the port of the connection being made
    State state_ = State::Disconnected;
    bool virtualAttempt_ = false;
    bool virtualConnected_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool pauseLogged_ = false;
    quint64 pauseSerial_ = 0;
    QElapsedTimer connClock_;
    QList<RecordingEvent> recEvents_;
    bool faultLogPending_ = false;   // the next complete read is written
    bool faultLogged_ = false;
    QList<int> faultLoggedCodes_;
    bool switchReading_ = false;
    bool actuatorOn_ = false;
    bool offPending_ = false;
    quint64 offMark_ = 0;   // faultReadAnswers() when off was asked
    // A disconnect waits for the actuator's off to be answered.
    bool disconnectAfterOff_ = false;
    QTimer offBound_;
    enum class Erase { None, Sent, Answered, ReadAfter } erase_ = Erase::None;
    IdentTexts ident_;
    QString heldDevice_;
    void publishProvenance();
    Provenance provenance_;
    QString epromFileBase_;
    QList<FaultRow> faultRows_;
    std::unique_ptr<CheckProcedure> check_;
    QElapsedTimer checkClock_;
    QTimer checkTick_;
    QList<int> checkSavedCodes_;
    bool checkWasPlaying_ = false;
    bool checkVirtual_ = false;
    QList<CheckResult> checkResults_;
    std::function<QString(int)> hintSource_;
    std::function<QList<int>()> ml41Reselect_;
};

} // namespace kalverin
