// TAnswerInterpret: the interpreter worker.  It takes the answers in
// arrival order from an answer source (the answer container) and hands
// each to the Interpreter; between blocks its work buffer is cleared.
#pragma once

#include "Interpreter.h"

#include <atomic>
#include <functional>
#include <thread>

namespace kalverin {

// Where the worker takes answers from.  take() waits for the oldest record;
// it returns false once the worker has been asked to end.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    virtual bool take(TAnswerRec &rec) = 0;
    // Wakes a waiting take() so that it returns false.
    virtual void wakeForTermination() = 0;
};

class TAnswerInterpret {
public:
    // Starts at once.
    TAnswerInterpret(AnswerSource &source, Interpreter &interpreter, InterpretEvents &events);
    ~TAnswerInterpret();   // terminates and joins

    void terminate();      // a second request does nothing
    void wait();
    bool running() const { return running_.load(); }

private:
    void body();

    AnswerSource &source_;
    Interpreter &interpreter_;
    InterpretEvents &events_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace kalverin
