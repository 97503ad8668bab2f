#include "Session.h"

#include "AnswerInterpret.h"
#include "Connection.h"
#include "QueryCatalogue.h"
#include "VirtualEcuPort.h"

#include <algorithm>

namespace kalverin {

PortChoice choosePort(const QString &port)
{
    PortChoice c;
    const QString p = port.trimmed();
    if (p.compare(QLatin1String("virtual:ml41"), Qt::CaseInsensitive) == 0) {
        c.factory = virtualEcuFactory(0);
        c.isVirtual = true;
    } else if (p.compare(QLatin1String("virtual:m15"), Qt::CaseInsensitive) == 0) {
        c.factory = virtualEcuFactory(1);
        c.isVirtual = true;
    } else if (p.startsWith(QLatin1String("virtual:"), Qt::CaseInsensitive)) {
        c.error = QStringLiteral("unknown virtual ECU %1 (virtual:ml41 or virtual:m15)").arg(p);
    } else if (p.isEmpty()) {
        c.error = QStringLiteral("no port given");
    } else {
        c.factory = [p] { return std::make_unique<DevicePathEndpoint>(p); };
    }
    return c;
}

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
    Interpreter::Parts parts{flags_, selection_, identLists_, faultDesc_, eprom_, control_, events_};
    interpreter_ = std::make_unique<Interpreter>(parts, locale_);
    interp_ = std::make_unique<TAnswerInterpret>(answerContainer_, *interpreter_, events_, &theater_);
    connection_ = std::make_unique<Connection>(queryContainer_, answerContainer_, flags_, theater_);

    connect(&events_, &InterpretEvents::indicatorPulse, this, &Session::indicatorPulse);
    connect(&events_, &InterpretEvents::identUpdated, this, &Session::onIdent);
    connect(&events_, &InterpretEvents::sweepCompleted, this, [this](const Sweep &s) {
        // A sweep computed against an older selection would land on the
        // wrong strips.
        if (s.generation == selection_.generation())
            emit sweepCompleted(s);
    });
    connect(&events_, &InterpretEvents::switchTextsChanged, this, &Session::switchTextsChanged);
    connect(&events_, &InterpretEvents::faultRowsReplaced, this, [this](const QList<FaultRow> &rows) {
        faultRows_ = rows;
        emit faultRowsReplaced(rows);
    });
    connect(&events_, &InterpretEvents::epromProgress, this, &Session::epromProgress);
    connect(&events_, &InterpretEvents::epromCompleted, this, &Session::epromCompleted);
    connect(&events_, &InterpretEvents::answerInterpreted, this, &Session::onAnswer);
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
    connect(connection_.get(), &Connection::workerError, this, &Session::workerError);
    setLanguage(lang_);
}

Session::~Session()
{
    theater_.terminateAll();
    connection_.reset();
    interp_.reset();
    theater_.awaitAll();
}

QStringList Session::setLanguage(Lang lang)
{
    lang_ = lang;
    control_.setLanguage(lang);
    return faultDesc_.load(lang);
}

void Session::setState(State s)
{
    if (s == state_)
        return;
    state_ = s;
    emit stateChanged(s);
}

// ---------------------------------------------------------------------------
// Connect and disconnect.

void Session::prepareConnect()
{
    control_.requestConnectionReset();   // ErrBytesShown := zeros
    flags_.AutoPlayPending = true;
    flags_.TabChangeAllowed = false;
    playing_ = false;
    switchReading_ = false;
    actuatorOn_ = false;
    control_.setAdParamsShowing(false);
    ident_ = {};
    epromFileBase_.clear();
    faultRows_.clear();
    QListClear();
    QListAdd(qAck);
    QueryPut();
}

bool Session::connectToPort(const QString &port)
{
    if (state_ != State::Disconnected)
        return false;
    prepareConnect();
    PortChoice c = choosePort(port);
    virtualAttempt_ = c.isVirtual;
    setState(State::Connecting);
    if (!c.factory) {
        onNoConnection(c.error);
        return false;
    }
    if (connection_->isActive())
        connection_->waitForEnd();
    if (!connection_->connectTo(std::move(c.factory), ecuTypeSetting_)) {
        onNoConnection(QString());
        return false;
    }
    return true;
}

bool Session::connectTo(PortEndpointFactory endpoint, bool isVirtual, const QString &unusableReason)
{
    if (state_ != State::Disconnected)
        return false;
    prepareConnect();
    virtualAttempt_ = isVirtual;
    setState(State::Connecting);
    if (!endpoint) {
        onNoConnection(unusableReason);
        return false;
    }
    // A worker of the last connection that has ended but was not released
    // yet is released now.
    if (connection_->isActive())
        connection_->waitForEnd();
    if (!connection_->connectTo(std::move(endpoint), ecuTypeSetting_)) {
        onNoConnection(QString());
        return false;
    }
    return true;
}

void Session::disconnectFromEcu()
{
    connection_->disconnectFromEcu();
}

void Session::waitForConnectionEnd()
{
    connection_->disconnectFromEcu();
    connection_->waitForEnd();
    flags_.DialogueRunning = false;
}

void Session::onConnected(int ecuType)
{
    flags_.DetectedEcuType = static_cast<std::uint8_t>(ecuType);
    selection_.resetSampleIndex();
    virtualConnected_ = virtualAttempt_;
    setState(State::Connected);
    emit connected(ecuType);
}

void Session::onNoConnection(const QString &reason)
{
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
    actuatorOn_ = false;
    setState(State::Disconnected);
    emit connectionLost();
}

void Session::onIdent(const IdentUpdate &u)
{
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
    emit identUpdated(u);
    if (u.tabChangeAllowed)
        emit identificationCompleted();
}

void Session::onAnswer(int title, int code, int faultBlockCount)
{
    emit answerTaken(title, code);
    // A fault answer that leaves no half set waiting ends one reading.
    if (title == title::FaultAnswer && faultBlockCount == 0)
        emit faultReadCompleted();
}

// ---------------------------------------------------------------------------
// Query list and parameters.

std::vector<TQueryRec> Session::queryListCopy() const
{
    std::vector<TQueryRec> v;
    for (int i = 0; i < queryList_.size(); ++i)
        v.push_back(queryList_.at(i));
    return v;
}

int Session::addSelectedParam(int code)
{
    if (code < 0 || code > 12)
        return -1;
    TParameter p = paramTable(lang_)[static_cast<std::size_t>(code)];
    if (hintSource_)
        p.Hint = hintSource_(code);
    return selection_.add(p);
}

void Session::rebuildSelectedParams(const QList<int> &codes)
{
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

void Session::play()
{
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
        QListClear();
        QListAdd(qAck);
        QueryPut();
        static const TQueryRec *const single[11] = {&qMem003A, &qChannel7, &qMem0062, &qChannel0,
                                                    &qChannel1, &qChannel2, &qChannel3, &qChannel4,
                                                    &qChannel5, &qMem0020, &qMem0042};
        for (int code = 0; code <= 10; ++code)
            if (isParamSelected(code))
                QListAdd(*single[code]);
    } else if (ecu == EcuM15) {
        QListClear();
        bool frame12 = false;
        for (int code : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            frame12 = frame12 || isParamSelected(code);
        if (frame12)
            QListAdd(qM15Frame12);
        if (isParamSelected(2) || isParamSelected(12))
            QListAdd(qM15Frame1C);
    }
    QueryPut();
    selection_.resetValueIndex();
    playing_ = true;
}

void Session::stop()
{
    QListClear();
    QListAdd(qAck);
    QueryPut();
    playing_ = false;
}

// ---------------------------------------------------------------------------
// Fault memory.

void Session::startFaultReading()
{
    if (!flags_.DialogueRunning.load())
        return;
    QListAdd(qFaultRead);
    QueryPut();
}

void Session::stopFaultReading()
{
    QListDelete(qcode::FaultRead);
    QueryPut();
}

void Session::eraseFaults()
{
    faultRows_.clear();
    control_.requestFaultViewCleared();
    QListAdd(qFaultErase);
    QueryPut();
}

// ---------------------------------------------------------------------------
// Switch states.

QList<std::uint8_t> Session::switchQueryCodes(int ecuType) { return queryedits::switchQueryCodes(ecuType); }

void Session::startSwitchReading()
{
    switchReading_ = true;
    control_.setAdParamsShowing(true);
    queryedits::addSwitchQueries(edits_, detectedEcuType());
}

void Session::stopSwitchReading()
{
    queryedits::removeSwitchQueries(edits_, detectedEcuType(), selectedParamCodes());
    switchReading_ = false;
    control_.setAdParamsShowing(false);
}

// ---------------------------------------------------------------------------
// Actuator test.

const TQueryRec *Session::actuatorQuery(int item, int ecuType) { return queryedits::actuatorQuery(item, ecuType); }

bool Session::actuatorOn(int item)
{
    if (playing_)
        stop();
    actuatorOn_ = queryedits::putActuatorQueries(edits_, item, detectedEcuType());
    return actuatorOn_;
}

void Session::actuatorOff()
{
    queryedits::removeActuatorQueries(edits_);
    actuatorOn_ = false;
}

// ---------------------------------------------------------------------------
// EPROM download.

void Session::startEpromDownload()
{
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
    flags_.ClearPending = true;
}

} // namespace kalverin
