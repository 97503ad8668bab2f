// All the parts an Interpreter needs, with signal spies on its events.
#pragma once

#include <Interpreter.h>

#include <QSignalSpy>

namespace kalverin::test {

struct InterpFixture {
    SharedFlags flags;
    ParamSelection selection;
    IdentLists identLists;
    FaultDescriptions faults;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interp{Interpreter::Parts{flags, selection, identLists, faults, eprom, control, events},
                       QLocale::c()};

    QSignalSpy pulses{&events, &InterpretEvents::indicatorPulse};
    QSignalSpy idents{&events, &InterpretEvents::identUpdated};
    QSignalSpy sweeps{&events, &InterpretEvents::sweepCompleted};
    QSignalSpy switches{&events, &InterpretEvents::switchTextsChanged};
    QSignalSpy faultRows{&events, &InterpretEvents::faultRowsReplaced};
    QSignalSpy progress{&events, &InterpretEvents::epromProgress};
    QSignalSpy completed{&events, &InterpretEvents::epromCompleted};

    void feed(std::uint8_t code, const Block &b) { interp.dispatch(TAnswerRec{code, b}); }

    IdentUpdate ident(int i) const { return idents.at(i).at(0).value<IdentUpdate>(); }
    Sweep sweep(int i) const { return sweeps.at(i).at(0).value<Sweep>(); }
    SwitchTexts switchTexts(int i) const { return switches.at(i).at(0).value<SwitchTexts>(); }
    QList<FaultRow> rows(int i) const { return faultRows.at(i).at(0).value<QList<FaultRow>>(); }
};

} // namespace kalverin::test
