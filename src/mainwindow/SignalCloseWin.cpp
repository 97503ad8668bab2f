// Windows: a console's Ctrl+C, Ctrl+Break and close (the window started
// from a console, and the console closed under it) end the program the way
// closing its window does; a close waits until the window has closed.
#ifdef _WIN32
#include "SignalClose.h"

#include <ConsoleEvents.h>

namespace kalverin {

SignalClose::SignalClose(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    console_ = new ConsoleEvents(
        [this](int sig) {
            if (onSignal_)
                onSignal_(sig);
            console_->done();
        },
        this);
    active_ = console_->isActive();
}

SignalClose::~SignalClose() = default;

void SignalClose::readSignals() {}

} // namespace kalverin
#endif
