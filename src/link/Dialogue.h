// The connect procedure's port work, the block dialogue, and the worker
// that runs both for one connection.
#pragma once

#include "BlockLink.h"
#include "Containers.h"
#include "Gala.h"
#include "LinkReasons.h"
#include "LinkTrace.h"
#include "PortEndpoint.h"
#include "QueryCatalogue.h"
#include "SerialLine.h"
#include "SharedFlags.h"

#include <functional>

namespace kalverin {

// Opening, waking and detecting the ECU on one device.  Waits run on the
// worker's steady-clock wait, so a terminate request ends them with
// PrematureTermination.
class EcuConnector {
public:
    EcuConnector(SerialLine &line, Worker &self, QString device)
        : line_(line), self_(self), device_(std::move(device))
    {
    }

    // Opens the device at baud (purge and DTR included).  The first failure
    // reason is kept in openError().
    bool OpenPortAt(int baud);
    // The address 0x10 at 5 bit/s by the break condition: space 1000 ms,
    // mark 200 ms, space 600 ms, then purge and 100 ms for the sync byte.
    // False, with the reason in openError(), if the driver refused the
    // break; the pattern is then given up.
    bool WakeEcu();
    // One byte within the read time-out, 0x55 or not.
    bool ReadSync();
    // The byte the last ReadSync read, -1 if none came.
    int lastSyncByte() const { return lastSync_; }
    // Attempts by setting: ML4.1 8861; M1.5 9600; Auto 9600 then 8861, or
    // 8861 then 9600 when firstOnAuto is EcuML41 (the type that answered
    // on this port last time).  The port stays open after success and is
    // closed after each failure.
    EcuType DetectEcu(EcuTypeSetting setting, EcuType firstOnAuto = EcuNone);
    // Reads the two key bytes, answering each with its complement.  False
    // if either is missing; the port is then closed.
    bool exchangeKeyBytes();

    // Reason of the first attempt whose port could not be opened or whose
    // break the driver refused; empty if no attempt failed that way.
    QString openError() const { return openError_; }
    // Where and why the last DetectEcu or exchangeKeyBytes failed, with
    // every attempt (stage None while nothing failed).
    const ConnectFailure &failure() const { return failure_; }

private:
    SerialLine &line_;
    Worker &self_;
    QString device_;
    QString openError_;
    QString lastOsReason_;
    int lastSync_ = -1;
    ConnectFailure failure_;
};

// The turn-taking of one connection: receive an ECU block, pass it on,
// answer with the next pending query.
class DialogueLoop {
public:
    DialogueLoop(BlockLink &link, TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags)
        : link_(link), queries_(queries), answers_(answers), flags_(flags)
    {
    }

    // Sets DialogueRunning, resets IdentBlockCount and ClearPending, calls
    // started, then runs until the link is lost (returns true) or the worker
    // is asked to terminate (returns false, or PrematureTermination from a
    // wait for a batch).
    bool run(Worker &self, const std::function<void()> &started = {});

private:
    BlockLink &link_;
    TQueryContainer &queries_;
    TAnswerContainer &answers_;
    SharedFlags &flags_;
    Block buf_{};
    std::uint8_t lastCode_ = 0;
    PendingList pending_;
};

// Runs the block dialogue alone on an already connected line.
class TProcessDialogue : public Worker {
public:
    TProcessDialogue(BlockLink &link, TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags,
                     Theater *theater = nullptr)
        : Worker(theater), link_(link), loop_(link, queries, answers, flags)
    {
    }
    ~TProcessDialogue() override { stopAndJoin(); }

    // Called on the worker thread when the link is lost.
    std::function<void()> onLinkLost;

protected:
    void body() override;

private:
    BlockLink &link_;
    DialogueLoop loop_;
};

// What a connection worker reports, each called on the worker thread.
struct ConnectionEvents {
    std::function<void()> connecting;
    std::function<void(const QString &reason)> noConnection;
    std::function<void(int detectedEcuType)> connected;
    std::function<void()> connectionLost;
    std::function<void(const QString &text)> error;
    // The structured forms, each called right before noConnection or
    // connectionLost.
    std::function<void(const ConnectFailure &)> connectFailed;
    std::function<void(const LossReason &)> linkLost;
    // Last thing the worker does, once it counts as finished; the thread
    // ends right after.
    std::function<void()> ended;
};

// One connection, from making the endpoint to closing the port: the whole
// port life runs on this worker's thread.
class ConnectionWorker : public Worker {
public:
    ConnectionWorker(PortEndpointFactory endpoints, SerialLineFactory lines, EcuTypeSetting setting,
                     TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags,
                     ConnectionEvents events, Theater *theater = nullptr);
    ~ConnectionWorker() override { stopAndJoin(); }

    // Before start: record the line into trace, count into counters.
    void setTrace(std::shared_ptr<LinkTrace> trace) { trace_ = std::move(trace); }
    void setCounters(std::shared_ptr<LinkCounters> counters) { counters_ = std::move(counters); }
    // Before start: on Auto, the type to try first (see DetectEcu).
    void setFirstOnAuto(EcuType type) { firstOnAuto_ = type; }

protected:
    void body() override;

private:
    std::shared_ptr<LinkTrace> trace_;
    std::shared_ptr<LinkCounters> counters_;
    PortEndpointFactory endpoints_;
    SerialLineFactory lines_;
    EcuTypeSetting setting_;
    EcuType firstOnAuto_ = EcuNone;
    TQueryContainer &queries_;
    TAnswerContainer &answers_;
    SharedFlags &flags_;
    ConnectionEvents events_;
};

} // namespace kalverin
