// TAnswerInterpret: the interpreter worker.  It takes the answers from the
// answer container in arrival order and hands each to the Interpreter.  It
// starts at once and runs until terminated (the theater does that at
// program close); a wait in the container ends with the terminate request.
#pragma once

#include "Interpreter.h"

#include <Containers.h>
#include <Gala.h>

namespace kalverin {

class TAnswerInterpret final : public Worker {
public:
    // An error escaping a decoder ends the worker and is reported through
    // events.workerFailed (queued to the window like every other event).
    TAnswerInterpret(TAnswerContainer &answers, Interpreter &interpreter, InterpretEvents &events,
                     Theater *theater = nullptr);
    ~TAnswerInterpret() override;

protected:
    void body() override;

private:
    TAnswerContainer &answers_;
    Interpreter &interpreter_;
    InterpretEvents &events_;
};

} // namespace kalverin
