// The window's handle on the ECU connection.  Every signal is emitted on
// the connection worker's thread: connect them queued (the default for a
// receiver living on the window thread).
#pragma once

#include "Containers.h"
#include "Dialogue.h"
#include "Gala.h"
#include "PortEndpoint.h"
#include "SerialLine.h"
#include "SharedFlags.h"

#include <QObject>

#include <memory>

namespace kalverin {

class Connection : public QObject {
    Q_OBJECT
public:
    Connection(TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags, Theater &theater,
               QObject *parent = nullptr);
    // Stops the worker and waits for it: no thread outlives the object.
    ~Connection() override;

    // For tests and the benchmark: how the worker makes its serial line
    // (default: QtSerialLine).  Called on the worker thread.
    void setSerialLineFactory(SerialLineFactory factory) { lines_ = std::move(factory); }
    // The connection worker asks for above-normal (real-time where
    // permitted) priority unless this is switched off; tests with an
    // in-memory line that never blocks switch it off.
    void setHighPriority(bool on) { highPriority_ = on; }
    // Records the line of every following connection into trace (null:
    // no recording, which costs nothing).  Takes effect at the next connect.
    void setTrace(std::shared_ptr<LinkTrace> trace) { trace_ = std::move(trace); }
    std::shared_ptr<LinkTrace> trace() const { return trace_; }
    // Live counts over every connection of this object (any thread).
    const LinkCounters &counters() const { return *counters_; }

    // Starts a connection worker that makes the endpoint, detects the ECU,
    // exchanges the key bytes and runs the dialogue.  The caller has
    // already emptied the query list and handed over [qAck].  False (and
    // nothing happens) while an earlier connection is still active.
    // firstOnAuto: on Auto, the type tried first (EcuNone: M1.5 first).
    bool connectTo(PortEndpointFactory endpoint, EcuTypeSetting setting, EcuType firstOnAuto = EcuNone);
    // Asks the worker to stop; it closes the port itself and reports
    // connectionLost (or noConnection while still connecting).  Returns at
    // once.
    void disconnectFromEcu();
    // A worker exists that has not been reaped yet.
    bool isActive() const { return worker_ != nullptr; }
    // Waits for the worker to end and releases it (window thread).
    void waitForEnd();

signals:
    void connecting();
    // Empty reason: the ECU did not answer.  Otherwise the system's reason
    // (permission denied, busy, no such device ...).
    void noConnection(const QString &reason);
    // Where the attempt stopped and what was seen; emitted right before
    // noConnection (whatToCheck() renders it for the user).
    void connectFailed(const kalverin::ConnectFailure &failure);
    // After the key bytes, before the first block is received.
    void connected(int detectedEcuType);
    // Any end of an established connection, the user's disconnect included.
    void connectionLost();
    // Why it ended; emitted right before connectionLost.
    void linkLost(const kalverin::LossReason &reason);
    // An error ended the worker (for an error message box).
    void workerError(const QString &text);
    // The worker thread has ended and been released (window thread).
    void finished();
    // Internal: the worker's last report, emitted on its thread.
    void workerEnded();

private:
    void reap();

    TQueryContainer &queries_;
    TAnswerContainer &answers_;
    SharedFlags &flags_;
    Theater &theater_;
    SerialLineFactory lines_;
    bool highPriority_ = true;
    std::shared_ptr<LinkTrace> trace_;
    std::shared_ptr<LinkCounters> counters_ = std::make_shared<LinkCounters>();
    std::unique_ptr<ConnectionWorker> worker_;
};

} // namespace kalverin
