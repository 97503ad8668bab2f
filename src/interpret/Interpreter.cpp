#include "Interpreter.h"

// Each event is marked as a hand-over right before it is posted.
#include "AnswerNotices.h"
#include "ThreadCheck.h"

#include "Decoders.h"

#include <QueryCatalogue.h>

#include <algorithm>

namespace kalverin {

Interpreter::Interpreter(const Parts &parts, const QLocale &locale) : p_(parts), locale_(locale) {}

EcuType Interpreter::ecuType() const
{
    const auto t = p_.flags.DetectedEcuType.load();
    return t <= EcuNone ? static_cast<EcuType>(t) : EcuNone;
}

QString Interpreter::epromFileBase() const
{
    std::lock_guard lock(baseMutex_);
    return epromFileBase_;
}

InterpretEvents &Interpreter::announce()
{
    if (notices_)
        notices_->beforeEvent();
    threadcheck::handOver(&p_.events);
    return p_.events;
}

void Interpreter::dispatch(const TAnswerRec &rec)
{
    if (p_.control.takeConnectionReset()) {
        faults_.resetShown();
        eraseAwaited_ = false;
    }
    // The read sent before the erase is still answered with the old faults;
    // only the erase's own answer makes the last set shown stale.
    if (p_.control.takeFaultViewCleared())
        eraseAwaited_ = true;
    if (eraseAwaited_ && rec.code == qcode::FaultErase) {
        faults_.viewCleared();
        eraseAwaited_ = false;
    }

    if (notices_)
        notices_->pulse();
    else
        threadcheck::handOver(&p_.events), emit p_.events.indicatorPulse();

    // Positions after the end byte read as 0 whatever the link left there.
    Block b = rec.block;
    const int L = std::min<int>(b[0], kMaxBlockLength);
    std::fill(b.begin() + L + 1, b.end(), std::uint8_t{0});

    switch (b[2]) {
    case title::Ident:
        interpretIdent(b);
        break;
    case title::M15Frame12Answer:
    case title::M15Frame1CAnswer:
        interpretParams(b);
        break;
    case title::ChannelAnswer:
        interpretValue(rec.code, b);
        break;
    case title::MemoryAnswer:
        switch (rec.code) {
        case qcode::Channel7: case qcode::Mem003A: case qcode::Mem0020: case qcode::Mem0042:
        case qcode::Mem0062: case qcode::Mem0022: case qcode::Mem0029: case qcode::Mem0190:
        case qcode::Mem01B0:
            interpretValue(rec.code, b);
            break;
        case qcode::Mem01F8:
            interpretFuelPump(b);
            break;
        default:
            break;
        }
        break;
    case title::FaultAnswer:
        interpretErrors(b);
        break;
    case title::EpromAnswer:
        interpretEprom(b);
        break;
    default:
        break;
    }
}

void Interpreter::interpretIdent(const Block &b)
{
    const int n = p_.flags.IdentBlockCount.fetch_add(1) + 1;
    if (n < 1 || n > 3)
        return;   // a fourth block and later change nothing
    const QByteArray data = identDataBytes(b);
    IdentUpdate u;
    u.block = n;
    if (n == 1) {
        boschShown_ = identGrouped(data);
        u.fields.append({IdentField::BoschN, boschShown_});
    } else if (n == 2) {
        const QString text = identGrouped(data);
        u.fields.append({IdentField::Eprom, text});
        QString base = text;
        base.replace(QLatin1Char(' '), QLatin1Char('_'));
        {
            std::lock_guard lock(baseMutex_);
            epromFileBase_ = base;
        }
        u.hasEpromFileBase = true;
        u.epromFileBase = base;
    } else {
        QString alpha, rest;
        identSplitBlock3(data, alpha, rest);
        u.fields.append({IdentField::ACode, alpha});
        u.fields.append({IdentField::GMN, rest});
        QString ecu, engine;
        p_.identLists.lookup(boschShown_, alpha, ecuType(), ecu, engine);
        u.fields.append({IdentField::Ecu, ecu});
        u.fields.append({IdentField::Engine, engine});
        p_.flags.TabChangeAllowed.store(true);
        u.tabChangeAllowed = true;
    }
    emit announce().identUpdated(u);
}

void Interpreter::interpretParams(const Block &b)
{
    if (b[2] == title::M15Frame12Answer) {
        const Sweep s = p_.selection.takeM15Frame12(b, locale_);
        if (!s.entries.isEmpty() || s.advances)
            emit announce().sweepCompleted(s);
        if (p_.control.adParamsShowing()) {
            const auto &w = StateWords::forLang(p_.control.language());
            emit announce().switchTextsChanged(switchTextsM15Frame12(b, w, lzondText_));
        }
    } else {
        emit announce().sweepCompleted(p_.selection.takeM15Frame1C(b, locale_));
    }
}

void Interpreter::interpretValue(std::uint8_t code, const Block &b)
{
    if (auto s = p_.selection.takeML41Value(code, b, locale_))
        emit announce().sweepCompleted(*s);
    if (p_.control.adParamsShowing()) {
        const auto &w = StateWords::forLang(p_.control.language());
        const SwitchTexts t = switchTextsML41(code, b, w, lzondText_);
        if (!t.isEmpty())
            emit announce().switchTextsChanged(t);
    }
}

void Interpreter::interpretFuelPump(const Block &b)
{
    // Written whether or not the dialog shows, so it is current on opening.
    if (ecuType() != EcuM15)
        return;
    emit announce().switchTextsChanged(
        switchTextsFuelPumpM15(b, StateWords::forLang(p_.control.language())));
}

void Interpreter::interpretErrors(const Block &b)
{
    const Lang lang = p_.control.language();
    if (auto rows = faults_.take(b, p_.faultDescriptions, lang))
        emit announce().faultRowsReplaced(*rows);
}

void Interpreter::interpretEprom(const Block &b)
{
    const auto t = p_.eprom.take(b, ecuType());
    if (!t.taken)
        return;
    emit announce().epromProgress(t.length);
    if (t.completed)
        emit announce().epromCompleted();
}

} // namespace kalverin
