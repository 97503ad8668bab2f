// Settings the window changes while the interpreter runs: each one a single
// atomic value, read by the interpreter for every block.
#pragma once

#include "InterpretTypes.h"

#include <atomic>

namespace kalverin {

class InterpretControl {
public:
    // The interface language of texts the interpreter makes (ChangeIFace
    // sets it; it also reloads FaultDescriptions).
    void setLanguage(Lang l) { language_.store(l); }
    Lang language() const { return language_.load(); }

    // True while the additional-parameters dialog is showing; switch-state
    // texts are only produced then (except the M1.5 fuel pump).
    void setAdParamsShowing(bool on) { adParams_.store(on); }
    bool adParamsShowing() const { return adParams_.load(); }

    // A connection was established: the interpreter clears ErrBytesShown
    // before the next block, so the first fault set always builds the view.
    void requestConnectionReset() { resetPending_.store(true); }
    bool takeConnectionReset() { return resetPending_.exchange(false); }

    // The window emptied the fault view and queued the erase: the
    // interpreter forgets the set last shown when it dispatches the erase's
    // answer (answers to reads sent before the erase change nothing).
    void requestFaultViewCleared() { viewCleared_.store(true); }
    bool takeFaultViewCleared() { return viewCleared_.exchange(false); }

private:
    std::atomic<Lang> language_{Lang::English};
    std::atomic<bool> adParams_{false};
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> viewCleared_{false};
};

} // namespace kalverin
