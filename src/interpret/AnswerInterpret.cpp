#include "AnswerInterpret.h"

namespace kalverin {

TAnswerInterpret::TAnswerInterpret(TAnswerContainer &answers, Interpreter &interpreter,
                                   InterpretEvents &events, Theater *theater)
    : Worker(theater), answers_(answers), interpreter_(interpreter)
{
    InterpretEvents *ev = &events;
    setErrorHandler([ev](const QString &message) { emit ev->workerFailed(message); });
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
        try {
            answers_.AnswerTake(*this, rec);
        } catch (const GalaTimeout &) {
            // Nothing taken: the cleared buffer dispatches nothing.
            continue;
        }
        interpreter_.dispatch(rec);
        rec.block.fill(0);   // the query code stays
    }
}

} // namespace kalverin
