// The parts of a session that no program may touch, opened for tests that
// set up a state without a car (an ECU type detected, a flag set) or look
// at what the session decided.
#pragma once

#include "Session.h"

namespace kalverin {

class SessionProbe {
public:
    explicit SessionProbe(Session &s) : s_(s) {}
    SharedFlags &flags() { return s_.flags_; }
    InterpretControl &control() { return s_.control_; }
    const EpromDownload &eprom() const { return s_.eprom_; }
    // The raw list, as the dialogue worker takes it.
    void QListClear() { s_.QListClear(); }
    void QListAdd(const TQueryRec &r) { s_.QListAdd(r); }
    void QueryPut() { s_.QueryPut(); }

private:
    Session &s_;
};

} // namespace kalverin
