#include "AnswerInterpret.h"

#include "AnswerNotices.h"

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
    AnswerNotices notices(events_);
    interpreter_.setNotices(&notices);
    // Whatever ends the loop, nothing held is lost and the interpreter
    // no longer points at this frame.
    struct Release {
        AnswerNotices &n;
        Interpreter &i;
        ~Release()
        {
            n.flush();
            i.setNotices(nullptr);
        }
    } release{notices, interpreter_};

    TAnswerRec rec;
    while (!terminated()) {
        if (notices.msToDeadline() == 0)
            notices.flush();
        // No time limit unless notices are held: only a terminate request
        // ends the wait.
        try {
            answers_.AnswerTake(*this, rec, notices.msToDeadline());
        } catch (const GalaTimeout &) {
            notices.flush();
            continue;
        }
        interpreter_.dispatch(rec);
        // Behind the interpreter's own events of the same answer.
        notices.answer(rec.block[2], rec.code, interpreter_.faults().errBlockCount());
        rec.block.fill(0);   // the query code stays
    }
}

} // namespace kalverin
