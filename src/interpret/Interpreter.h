// The dispatcher: one received block in, model updates out (as signals of
// InterpretEvents).  Runs on the interpreter worker; every piece of state
// it shares with the window is reached through the objects given to it.
#pragma once

#include "Eprom.h"
#include "FaultMemory.h"
#include "IdentLists.h"
#include "InterpretControl.h"
#include "InterpretEvents.h"
#include "ParamSelection.h"

#include <Block.h>
#include <SharedFlags.h>

#include <QLocale>

#include <mutex>

namespace kalverin {

class AnswerNotices;

class Interpreter {
public:
    struct Parts {
        SharedFlags &flags;
        ParamSelection &selection;
        IdentLists &identLists;
        FaultDescriptions &faultDescriptions;
        EpromDownload &eprom;
        InterpretControl &control;
        InterpretEvents &events;
    };

    explicit Interpreter(const Parts &parts, const QLocale &locale = QLocale());

    // Takes one answer: indicator pulse, then dispatch by title (0xFE by
    // query code).  Unknown titles and codes are ignored.
    void dispatch(const TAnswerRec &rec);

    // Where the indicator's pulse goes and who hears of every other event
    // first (the worker's held notices); null: the pulse is emitted at once.
    // Set by the worker thread, the only caller of dispatch.
    void setNotices(AnswerNotices *notices) { notices_ = notices; }

    // EpromFileBase: the EPROM number as shown, spaces replaced by "_".
    QString epromFileBase() const;

    const FaultAssembler &faults() const { return faults_; }

private:
    // The events, once held notices have gone out ahead of what follows.
    InterpretEvents &announce();
    void interpretIdent(const Block &b);
    void interpretParams(const Block &b);
    void interpretValue(std::uint8_t code, const Block &b);
    void interpretFuelPump(const Block &b);
    void interpretErrors(const Block &b);
    void interpretEprom(const Block &b);
    EcuType ecuType() const;

    Parts p_;
    AnswerNotices *notices_ = nullptr;
    QLocale locale_;
    FaultAssembler faults_;
    // The window emptied the fault view for an erase whose answer has not
    // been dispatched yet.
    bool eraseAwaited_ = false;
    QString boschShown_;        // block-1 text, the lookup key
    QString lzondText_;         // what the oxygen-sensor box shows now
    mutable std::mutex baseMutex_;
    QString epromFileBase_;
};

} // namespace kalverin
