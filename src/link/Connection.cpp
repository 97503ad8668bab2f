#include "Connection.h"

namespace kalverin {

Connection::Connection(TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags, Theater &theater,
                       QObject *parent)
    : QObject(parent), queries_(queries), answers_(answers), flags_(flags), theater_(theater)
{
    qRegisterMetaType<ConnectFailure>();
    qRegisterMetaType<LossReason>();
    // Queued even though the worker emits it: the reap joins the thread,
    // which must happen on this object's thread, after the worker ended.
    connect(this, &Connection::workerEnded, this, &Connection::reap, Qt::QueuedConnection);
}

Connection::~Connection()
{
    if (worker_)
        worker_->stopAndJoin();
}

bool Connection::connectTo(PortEndpointFactory endpoint, EcuTypeSetting setting, EcuType firstOnAuto)
{
    if (worker_) {
        if (!worker_->finished())
            return false;
        // Its own reap may still be queued; the end is reported here.
        waitForEnd();
    }
    ConnectionEvents ev;
    ev.connecting = [this] { emit connecting(); };
    ev.noConnection = [this](const QString &r) { emit noConnection(r); };
    ev.connected = [this](int t) { emit connected(t); };
    ev.connectionLost = [this] { emit connectionLost(); };
    ev.error = [this](const QString &e) { emit workerError(e); };
    ev.connectFailed = [this](const ConnectFailure &f) { emit connectFailed(f); };
    ev.linkLost = [this](const LossReason &r) { emit linkLost(r); };
    // A signal rather than a posted functor: the queued call is then made
    // and freed by Qt alone, never by a worker-made object that this
    // connection's destructor might free while the thread still posts it.
    ev.ended = [this] { emit workerEnded(); };
    worker_ = std::make_unique<ConnectionWorker>(std::move(endpoint), lines_, setting, queries_, answers_, flags_,
                                                 std::move(ev), &theater_);
    worker_->setTrace(trace_);
    worker_->setCounters(counters_);
    worker_->setFirstOnAuto(firstOnAuto);
    worker_->setThreadName(QStringLiteral("kalverin-link"));
    worker_->start(highPriority_);
    return true;
}

void Connection::disconnectFromEcu()
{
    if (worker_)
        worker_->requestTerminate();
}

void Connection::waitForEnd()
{
    if (!worker_)
        return;
    worker_->join();
    worker_.reset();
    emit finished();
}

void Connection::reap()
{
    if (worker_ && worker_->finished())
        waitForEnd();
}

} // namespace kalverin
