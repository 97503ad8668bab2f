#include "AnswerInterpret.h"

#include <exception>

namespace kalverin {

TAnswerInterpret::TAnswerInterpret(AnswerSource &source, Interpreter &interpreter,
                                   InterpretEvents &events)
    : source_(source), interpreter_(interpreter), events_(events)
{
    thread_ = std::thread([this] { body(); });
}

TAnswerInterpret::~TAnswerInterpret()
{
    terminate();
    wait();
}

void TAnswerInterpret::terminate()
{
    if (terminate_.exchange(true))
        return;
    source_.wakeForTermination();
}

void TAnswerInterpret::wait()
{
    if (thread_.joinable())
        thread_.join();
}

void TAnswerInterpret::body()
{
    try {
        TAnswerRec rec;
        while (!terminate_.load()) {
            if (!source_.take(rec))
                break;
            interpreter_.dispatch(rec);
            rec.block.fill(0);
        }
    } catch (const std::exception &e) {
        emit events_.workerFailed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        emit events_.workerFailed(QStringLiteral("Unknown error in the answer interpreter"));
    }
    running_.store(false);
}

} // namespace kalverin
