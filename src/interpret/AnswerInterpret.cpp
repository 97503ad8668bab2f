#include "AnswerInterpret.h"

#include "ThreadCheck.h"

namespace kalverin {

TAnswerInterpret::TAnswerInterpret(TAnswerContainer &answers, Interpreter &interpreter,
                                   InterpretEvents &events, Theater *theater)
    : Worker(theater), answers_(answers), interpreter_(interpreter), events_(events)
{
    InterpretEvents *ev = &events;
    setErrorHandler([ev](const QString &message) { emit ev->workerFailed(message); });
    setThreadName(QStringLiteral("kalverin-interp"));
    start();
}

TAnswerInterpret::~TAnswerInterpret()
{
    stopAndJoin();
}

void TAnswerInterpret::body()
{
    TAnswerRec rec;
    while (!terminated()) {
        // No time limit: only a terminate request ends the wait.
        answers_.AnswerTake(*this, rec);
        interpreter_.dispatch(rec);
        // From this thread, so it is queued behind the interpreter's own
        // events of the same answer.
        threadcheck::handOver(&events_);
        emit events_.answerInterpreted(rec.block[2], rec.code, interpreter_.faults().errBlockCount());
        rec.block.fill(0);   // the query code stays
    }
}

} // namespace kalverin
