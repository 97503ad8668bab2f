#include "GuidedChecks.h"

#include "QueryCatalogue.h"
#include "Translations.h"

#include <QRegularExpression>

#include <cmath>

namespace kalverin {

namespace {

// Parameter codes of the table.
constexpr int kRpm = 0, kBattery = 4, kAir = 5, kCoolant = 6, kO2 = 8, kSwitch = 9, kTps = 11;

// References.  Each one is a published figure for these engines and
// control units; none is made up here.
// Specified idle speed of the 20NE / C20NE / 20SEH: 800 ± 80 rpm.
constexpr double kIdleRpm = 800, kIdleTol = 80;
constexpr double kIdleWarmC = 80;         // the idle figure holds for a warm engine
// Fault 13: the ECU looks at the sensor only with the coolant above 70 °C,
// and a signal that stays between 0.38 and 0.63 V is "no signal".
constexpr double kO2WarmC = 70;
constexpr double kO2BandLow = 380, kO2BandHigh = 630;   // mV, around the 0.45 V switching point
// Faults 44 / 45: below 0.09 V or above 1.1 V for over 3 minutes.
constexpr double kO2Lean = 90, kO2Rich = 1100;
// Faults 14 / 15: the coolant sensor reads beyond about 140 °C / −35 °C.
constexpr double kCoolantHigh = 140, kCoolantLow = -35;
// Fault 49: supply above about 17 V.
constexpr double kSupplyHigh = 17;
// "About 2000 rpm" and "idle" as operating windows the user is asked to
// hold, not references a result is held against.
constexpr double kHoldLow = 1700, kHoldHigh = 2300;
constexpr double kIdleBandHigh = 1300;
// The pedal as a signal apart from the throttle switch shows it: pressed
// well past the point where the switch leaves IDLE, or back at rest.  Also
// operating windows: the potentiometer's volts and the engine speed above
// the lowest each held during the check.  Below kRpmRunning the engine
// cranks or stands and its speed says nothing about the pedal.
constexpr double kTpsPressedV = 1.0, kTpsRestV = 0.15;
constexpr double kRpmPressed = 600, kRpmRest = 150, kRpmRunning = 500;

// Readings of the throttle switch, and how many of them read IDLE.
struct ReadingCount {
    int n = 0, idle = 0;
};

double value(const CheckSample &s, int code)
{
    return s.values.value(code, std::nan(""));
}

} // namespace

QString checkName(CheckKind k)
{
    switch (k) {
    case CheckKind::Idle: return QStringLiteral("idle");
    case CheckKind::Oxygen: return QStringLiteral("o2");
    case CheckKind::Coolant: return QStringLiteral("coolant");
    case CheckKind::Supply: return QStringLiteral("supply");
    case CheckKind::Throttle: return QStringLiteral("throttle");
    }
    return QString();
}

std::optional<CheckKind> checkFromName(const QString &name)
{
    for (CheckKind k : allChecks())
        if (checkName(k) == name.toLower())
            return k;
    return std::nullopt;
}

QList<CheckKind> allChecks()
{
    return {CheckKind::Idle, CheckKind::Oxygen, CheckKind::Coolant, CheckKind::Supply, CheckKind::Throttle};
}

QString checkTitle(CheckKind k, Lang lang)
{
    const TextsIn t(lang);
    switch (k) {
    case CheckKind::Idle: return t.translate("GuidedChecks", "Idle speed");
    case CheckKind::Oxygen: return t.translate("GuidedChecks", "Oxygen sensor");
    case CheckKind::Coolant: return t.translate("GuidedChecks", "Coolant sensor");
    case CheckKind::Supply: return t.translate("GuidedChecks", "Supply voltage");
    case CheckKind::Throttle: return t.translate("GuidedChecks", "Throttle switch");
    }
    return QString();
}

std::optional<double> CheckResult::figure(const QString &key) const
{
    for (const CheckFigure &f : figures)
        if (f.key == key)
            return f.value;
    return std::nullopt;
}

QString CheckResult::tag() const
{
    switch (outcome) {
    case Outcome::Agrees: return QStringLiteral("[AGREES]");
    case Outcome::Differs: return QStringLiteral("[DIFFERS]");
    case Outcome::Figures: return QStringLiteral("[FIGURES]");
    case Outcome::NotMeasured: return QStringLiteral("[NOT MEASURED]");
    case Outcome::Cancelled: return QStringLiteral("[CANCELLED]");
    }
    return QString();
}

CheckResult CheckResult::in(Lang lang) const
{
    CheckResult r = *this;
    if (const auto w = words.constFind(lang); w != words.cend()) {
        r.title = w->title;
        r.measured = w->measured;
        r.reference = w->reference;
        r.verdict = w->verdict;
    }
    return r;
}

QString CheckResult::summaryLine() const
{
    QStringList parts{title + QLatin1Char(' ') + tag()};
    for (const QString &p : {measured, reference, verdict})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QStringLiteral("; "));
}

QString CheckProcedure::engineWithPublishedIdle(const IdentTexts &ident)
{
    // The engine codes with a published idle speed; C20NEF and the like are
    // other engines and must not match.
    static const QRegularExpression re(QStringLiteral("(?<![A-Z0-9])(C?20NE|20SEH)(?![A-Z0-9])"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const QString &field : {ident.engine, ident.ecu}) {
        const auto m = re.match(field);
        if (m.hasMatch())
            return m.captured(1).toUpper();
    }
    return QString();
}

CheckProcedure::CheckProcedure(CheckKind kind, const CheckSettings &settings, const IdentTexts &ident, int ecuType,
                               Lang lang, const QLocale &numbers)
    : kind_(kind), settings_(settings), ident_(ident), ecuType_(ecuType), lang_(lang), numbers_(numbers)
{
    const auto window = [&](double own) { return settings_.windowS > 0 ? settings_.windowS : own; };
    switch (kind) {
    case CheckKind::Idle:
        steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Warm the engine up (coolant above 80 °C), then let it idle "
                                                   "with the pedal released."),
                       window(30)};
        break;
    case CheckKind::Oxygen:
        steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "With a warm engine (coolant above 70 °C) hold about 2000 rpm."),
                       window(30)};
        break;
    case CheckKind::Coolant:
        steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "With a cold engine that has stood for some hours (best after "
                                                   "a night): switch the ignition on, do not start the engine."),
                       window(5)};
        break;
    case CheckKind::Supply:
        steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Ignition on, engine stopped."), window(5)}
               << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Start the engine and let it idle."), window(5)}
               << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Hold about 2000 rpm."), window(5)};
        break;
    case CheckKind::Throttle:
        // The pedal step has no window: it ends once the pedal has been
        // seen pressed and let go, or after the wait.  An ML4.1 has no
        // throttle potentiometer: only a running engine's speed shows the
        // pedal there, so the user is asked to let it idle.
        if (ecuType_ == EcuM15)
            steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Ignition on; leave the pedal released."), window(5)}
                   << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Press the pedal slowly to the floor and let it go again."), 0};
        else
            steps_ << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Let the engine idle with the pedal released: on this "
                                                       "ECU the engine speed shows the pedal."),
                           window(5)}
                   << Step{QT_TRANSLATE_NOOP("GuidedChecks", "Raise the engine speed with the pedal to about 3000 rpm "
                                                       "and let it go again."),
                           0};
        break;
    }
    stats_.resize(steps_.size());
}

QList<int> CheckProcedure::paramCodes() const
{
    switch (kind_) {
    case CheckKind::Idle: return {kRpm, kCoolant, kSwitch};
    case CheckKind::Oxygen: return {kRpm, kCoolant, kO2};
    case CheckKind::Coolant: return {kRpm, kAir, kCoolant};
    case CheckKind::Supply: return {kRpm, kBattery};
    case CheckKind::Throttle:
        // The potentiometer's voltage comes from an M1.5 only; an ML4.1's
        // pedal shows in the engine speed.
        return ecuType_ == EcuM15 ? QList<int>{kSwitch, kTps} : QList<int>{kRpm, kSwitch};
    }
    return {};
}

QString CheckProcedure::num(double v, int decimals) const
{
    return numbers_.toString(v, 'f', decimals);
}

QString CheckProcedure::seconds(double s) const
{
    // A window given in tenths keeps them.
    return num(s, std::abs(s - std::round(s)) < 1e-9 ? 0 : 1);
}

QString CheckProcedure::waitingFor(Lang lang) const
{
    QString why;
    if (waiting_)
        conditionsHold(*waiting_, &why, lang);
    return why;
}

bool CheckProcedure::conditionsHold(const CheckSample &s, QString *why, Lang lang) const
{
    const TextsIn t(lang);
    const double rpm = value(s, kRpm);
    const double coolant = value(s, kCoolant);
    switch (kind_) {
    case CheckKind::Idle:
        if (!(rpm > 0)) {
            *why = t.translate("GuidedChecks", "the engine is not running");
            return false;
        }
        if (!(coolant > kIdleWarmC)) {
            *why = t.translate("GuidedChecks", "coolant %1 °C, the check needs above %2 °C")
                       .arg(num(coolant, 0), num(kIdleWarmC, 0));
            return false;
        }
        if (s.texts.value(kSwitch) != QLatin1String("IDLE")) {
            *why = t.translate("GuidedChecks", "the throttle switch reads %1, not IDLE").arg(s.texts.value(kSwitch));
            return false;
        }
        return true;
    case CheckKind::Oxygen:
        if (!(coolant > kO2WarmC)) {
            *why = t.translate("GuidedChecks", "coolant %1 °C, the check needs above %2 °C")
                       .arg(num(coolant, 0), num(kO2WarmC, 0));
            return false;
        }
        if (!(rpm >= kHoldLow && rpm <= kHoldHigh)) {
            *why = t.translate("GuidedChecks", "engine speed %1 rpm, hold %2 to %3 rpm")
                       .arg(num(rpm, 0), num(kHoldLow, 0), num(kHoldHigh, 0));
            return false;
        }
        return true;
    case CheckKind::Coolant:
        if (rpm != 0) {
            *why = t.translate("GuidedChecks", "the engine runs (%1 rpm): the sensors must be read before the start")
                       .arg(num(rpm, 0));
            return false;
        }
        return true;
    case CheckKind::Supply:
        if (step_ == 0 && rpm != 0) {
            *why = t.translate("GuidedChecks", "the engine runs (%1 rpm)").arg(num(rpm, 0));
            return false;
        }
        if (step_ == 1 && !(rpm > 0 && rpm < kIdleBandHigh)) {
            *why = t.translate("GuidedChecks", "engine speed %1 rpm, not idling").arg(num(rpm, 0));
            return false;
        }
        if (step_ == 2 && !(rpm >= kHoldLow && rpm <= kHoldHigh)) {
            *why = t.translate("GuidedChecks", "engine speed %1 rpm, hold %2 to %3 rpm")
                       .arg(num(rpm, 0), num(kHoldLow, 0), num(kHoldHigh, 0));
            return false;
        }
        return true;
    case CheckKind::Throttle:
        // The pedal itself is not in the data: the user's word stands.
        return true;
    }
    return true;
}

void CheckProcedure::measure(const CheckSample &s)
{
    QMap<QString, Stats> &st = stats_[step_];
    switch (kind_) {
    case CheckKind::Idle:
        st[QStringLiteral("rpm")].add(value(s, kRpm));
        st[QStringLiteral("coolant")].add(value(s, kCoolant));
        break;
    case CheckKind::Oxygen: {
        const double mv = value(s, kO2);
        st[QStringLiteral("o2")].add(mv);
        // A crossing of 0.45 V counts when the signal goes from one side of
        // fault 13's band to the other: noise around 0.45 V is no switching.
        const int side = mv > kO2BandHigh ? 1 : mv < kO2BandLow ? -1 : 0;
        if (side != 0) {
            if (lastSide_ != 0 && side != lastSide_)
                ++crossings_;
            lastSide_ = side;
        }
        break;
    }
    case CheckKind::Coolant:
        st[QStringLiteral("coolant")].add(value(s, kCoolant));
        st[QStringLiteral("air")].add(value(s, kAir));
        break;
    case CheckKind::Supply:
        st[QStringLiteral("battery")].add(value(s, kBattery));
        break;
    case CheckKind::Throttle: {
        const bool idle = s.texts.value(kSwitch) == QLatin1String("IDLE");
        ++readings_[step_];
        if (idle)
            ++idleReadings_[step_];
        // Where the switch first went from IDLE to open.
        if (!idle && !leftIdleAtV_ && !pedalReadings_.isEmpty() && pedalReadings_.last().idle)
            leftIdleAtV_ = s.values.contains(kTps) ? value(s, kTps) : std::nan("");
        const double v = pedalSignal(s);
        if (std::isnan(v)) {
            lastPedal_.clear();
        } else {
            lastPedal_ << v;
            if (lastPedal_.size() > 3)
                lastPedal_.removeFirst();
            if (lastPedal_.size() == 3)
                pedalRest_ = std::min(pedalRest_, *std::max_element(lastPedal_.cbegin(), lastPedal_.cend()));
        }
        pedalReadings_ << PedalReading{idle, v};
        lastSwitch_ = s.texts.value(kSwitch);
        if (step_ == 1) {
            // A cycle counts when one source shows it whole: the switch
            // leaving IDLE and coming back, or the signal pressed and back
            // at rest.  A switch that never reads IDLE must not end the
            // step by the signal's rest alone.
            if (!idle)
                switchLeft_ = true;
            if (pedalPressed(v))
                pedalDown_ = true;
            if ((switchLeft_ && idle) || (pedalDown_ && pedalAtRest(v)))
                pedalCycleDone_ = true;
        }
        break;
    }
    }
}

double CheckProcedure::pedalSignal(const CheckSample &s) const
{
    if (ecuType_ == EcuM15)
        return value(s, kTps);
    const double rpm = value(s, kRpm);
    return rpm >= kRpmRunning ? rpm : std::nan("");
}

bool CheckProcedure::pedalPressed(double v) const
{
    return std::isfinite(v) && std::isfinite(pedalRest_)
        && v >= pedalRest_ + (ecuType_ == EcuM15 ? kTpsPressedV : kRpmPressed);
}

bool CheckProcedure::pedalAtRest(double v) const
{
    return std::isfinite(v) && std::isfinite(pedalRest_)
        && v <= pedalRest_ + (ecuType_ == EcuM15 ? kTpsRestV : kRpmRest);
}

int CheckProcedure::pedalKind(double v) const
{
    return pedalPressed(v) ? 1 : pedalAtRest(v) ? -1 : 0;
}

void CheckProcedure::feed(const CheckSample &s)
{
    if (finished())
        return;
    lastT_ = s.t;
    if (lastProgressT_ < 0)
        lastProgressT_ = s.t;
    QString why;
    if (!conditionsHold(s, &why, lang_)) {
        // Only time under the conditions counts: a break (a blip of the
        // pedal, the engine cooling) pauses the window, it does not add to
        // it, and the oxygen sensor's swing is not followed across it.
        waiting_ = s;
        measuring_ = false;
        lastSide_ = 0;
        tick(s.t);
        return;
    }
    waiting_.reset();
    if (measuring_)
        measuredS_ += s.t - prevT_;
    measuring_ = true;
    prevT_ = s.t;
    lastProgressT_ = s.t;
    measure(s);
    // The throttle's pedal step ends once the pedal has been pressed and
    // let go (or when its wait is over, see tick()).
    if (kind_ == CheckKind::Throttle && step_ == 1) {
        if (pedalCycleDone_)
            stepDone();
        return;
    }
    if (measuredS_ >= steps_[step_].windowS)
        stepDone();
}

void CheckProcedure::tick(double t)
{
    if (finished())
        return;
    lastT_ = std::max(lastT_, t);
    // The pedal step waits for the pedal; what it saw by then decides.
    if (kind_ == CheckKind::Throttle && step_ == 1) {
        if (t - stepStartT_ > settings_.waitS)
            stepDone();
        return;
    }
    // A step also gives up when no data come at all.
    if (lastProgressT_ < 0)
        lastProgressT_ = t;
    if (!measuring_ && t - lastProgressT_ > settings_.waitS) {
        finishNotMeasured([this](Lang lang) {
            const TextsIn tx(lang);
            const QString waiting = waitingFor(lang);
            return waiting.isEmpty() ? tx.translate("GuidedChecks", "no live data arrived")
                                     : tx.translate("GuidedChecks", "the conditions were not met within %1 s: %2")
                                           .arg(num(settings_.waitS, 0), waiting);
        });
    }
}

void CheckProcedure::stepDone()
{
    ++step_;
    measuring_ = false;
    measuredS_ = 0;
    lastSide_ = 0;
    lastProgressT_ = lastT_;
    stepStartT_ = lastT_;
    if (step_ >= steps_.size())
        finish();
}

void CheckProcedure::cancel()
{
    if (finished())
        return;
    finishWith(CheckResult::Outcome::Cancelled,
               [](Lang lang) { return TextsIn(lang).translate("GuidedChecks", "cancelled before the end"); });
}

void CheckProcedure::abandon(const char *why)
{
    if (finished())
        return;
    finishNotMeasured([why](Lang lang) { return TextsIn(lang).translate("GuidedChecks", why); });
}

void CheckProcedure::finishWith(CheckResult::Outcome outcome, const Why &words)
{
    CheckResult r;
    r.kind = kind_;
    r.outcome = outcome;
    r.finished = QDateTime::currentDateTimeUtc();
    for (const Lang lang : {Lang::English, Lang::Russian, Lang::German})
        r.words.insert(lang, {checkTitle(kind_, lang), words(lang), QString(), QString()});
    result_ = r.in(lang_);
}

CheckProgress CheckProcedure::progress() const
{
    const TextsIn t(lang_);
    CheckProgress p;
    p.kind = kind_;
    p.steps = int(steps_.size());
    p.step = std::min(step_, p.steps - 1);
    p.instruction = t.translate("GuidedChecks", steps_.value(p.step).instruction);
    const bool pedalStep = kind_ == CheckKind::Throttle && step_ == 1;
    double within = 0;
    if (step_ < steps_.size())
        within = pedalStep ? (pedalCycleDone_ ? 1.0 : switchLeft_ || pedalDown_ ? 0.5 : 0.0)
                           : std::clamp(measuredS_ / steps_[step_].windowS, 0.0, 1.0);
    p.fraction = std::min(1.0, (step_ + within) / p.steps);
    if (finished()) {
        // A check cut short stays where it stopped; one with a verdict is
        // whole.
        p.outcome = result_->outcome;
        p.status = result_->tag();
        if (p.outcome != CheckResult::Outcome::Cancelled && p.outcome != CheckResult::Outcome::NotMeasured)
            p.fraction = 1;
        return p;
    }
    if (pedalStep) {
        p.status = t.translate("GuidedChecks", "waiting for the pedal to be pressed and let go (the switch reads %1)")
                       .arg(lastSwitch_.isEmpty() ? QStringLiteral("-") : lastSwitch_);
    } else if (measuring_) {
        p.status = t.translate("GuidedChecks", "measuring: %1 of %2 s")
                       .arg(num(measuredS_, 0), seconds(steps_[step_].windowS));
    } else {
        const QString waiting = waitingFor(lang_);
        p.status = waiting.isEmpty() ? t.translate("GuidedChecks", "waiting for live data")
                                     : t.translate("GuidedChecks", "waiting: %1").arg(waiting);
    }
    return p;
}

void CheckProcedure::finish()
{
    // Composed once per language, so that a result shown follows a change
    // of language; outcome and figures are the same in each.
    CheckResult r = compose(lang_);
    for (const Lang lang : {Lang::English, Lang::Russian, Lang::German}) {
        const CheckResult c = compose(lang);
        r.words.insert(lang, {c.title, c.measured, c.reference, c.verdict});
    }
    r.finished = QDateTime::currentDateTimeUtc();
    result_ = r;
}

CheckResult CheckProcedure::compose(Lang lang) const
{
    const TextsIn t(lang);
    CheckResult r;
    r.kind = kind_;
    r.title = checkTitle(kind_, lang);
    const auto fig = [&r](const char *key, double v) { r.figures << CheckFigure{QString::fromLatin1(key), v}; };
    switch (kind_) {
    case CheckKind::Idle: {
        // [DIFFERS] only when the identification names an engine with a
        // published idle speed and the average over the whole window,
        // taken with the engine warm, running and the switch at IDLE, lies
        // outside that speed's tolerance.
        const Stats &rpm = stats_[0][QStringLiteral("rpm")];
        const Stats &cool = stats_[0][QStringLiteral("coolant")];
        fig("rpm_mean", rpm.mean());
        fig("rpm_min", rpm.min);
        fig("rpm_max", rpm.max);
        fig("coolant_C", cool.mean());
        fig("seconds", steps_[0].windowS);
        r.measured = t.translate("GuidedChecks", "idle speed %1 rpm on average (%2 to %3) over %4 s, coolant %5 °C")
                         .arg(num(rpm.mean(), 0), num(rpm.min, 0), num(rpm.max, 0), seconds(steps_[0].windowS),
                              num(cool.mean(), 0));
        const QString engine = engineWithPublishedIdle(ident_);
        if (engine.isEmpty()) {
            r.outcome = CheckResult::Outcome::Figures;
            r.reference = t.translate("GuidedChecks",
                                      "no idle speed is known for this engine (the identification names none "
                                      "of 20NE, C20NE, 20SEH)");
        } else {
            const bool within = std::abs(rpm.mean() - kIdleRpm) <= kIdleTol;
            r.outcome = within ? CheckResult::Outcome::Agrees : CheckResult::Outcome::Differs;
            r.reference = t.translate("GuidedChecks", "specified idle speed of the %1: %2 ± %3 rpm")
                              .arg(engine, num(kIdleRpm, 0), num(kIdleTol, 0));
            r.verdict = within ? t.translate("GuidedChecks", "the average is within the specified range")
                               : t.translate("GuidedChecks", "the average is outside the specified range");
        }
        break;
    }
    case CheckKind::Oxygen: {
        // [DIFFERS] only when, over the whole window with a warm engine at
        // about 2000 rpm, the signal never left the band the ECU reads as
        // fault 13, or stayed below 0.09 V (fault 44) or above 1.1 V
        // (fault 45) throughout.
        const Stats &o2 = stats_[0][QStringLiteral("o2")];
        fig("o2_min_mV", o2.min);
        fig("o2_max_mV", o2.max);
        fig("crossings", crossings_);
        fig("seconds", steps_[0].windowS);
        r.measured = t.translate("GuidedChecks", "signal %1 to %2 V, crossed 0.45 V %3 times in %4 s "
                                                 "(from below 0.38 to above 0.63 V or back)")
                         .arg(num(o2.min / 1000.0, 2), num(o2.max / 1000.0, 2))
                         .arg(crossings_)
                         .arg(seconds(steps_[0].windowS));
        if (o2.max < kO2Lean) {
            r.outcome = CheckResult::Outcome::Differs;
            r.reference = t.translate("GuidedChecks", "the ECU stores fault 44 (lean) when the signal stays "
                                                      "below 0.09 V for over 3 minutes");
            r.verdict = t.translate("GuidedChecks", "the signal stayed below 0.09 V throughout");
        } else if (o2.min > kO2Rich) {
            r.outcome = CheckResult::Outcome::Differs;
            r.reference = t.translate("GuidedChecks", "the ECU stores fault 45 (rich) when the signal stays "
                                                      "above 1.1 V for over 3 minutes");
            r.verdict = t.translate("GuidedChecks", "the signal stayed above 1.1 V throughout");
        } else {
            const bool stuck = o2.min >= kO2BandLow && o2.max <= kO2BandHigh;
            r.outcome = stuck ? CheckResult::Outcome::Differs : CheckResult::Outcome::Agrees;
            r.reference = t.translate("GuidedChecks", "a signal that stays between 0.38 and 0.63 V is what the ECU "
                                                      "reads as fault 13 (no signal)");
            r.verdict = stuck ? t.translate("GuidedChecks", "the signal stayed within that band")
                              : t.translate("GuidedChecks", "the signal left that band");
        }
        break;
    }
    case CheckKind::Coolant: {
        // [DIFFERS] only when a reading with the engine stopped lies beyond
        // the ECU's own limits for the sensor, the ranges of faults 14 and
        // 15.  How far coolant and air may differ is published nowhere, so
        // a difference alone gives figures, not a verdict.
        const Stats &cool = stats_[0][QStringLiteral("coolant")];
        const Stats &air = stats_[0][QStringLiteral("air")];
        const double diff = cool.mean() - air.mean();
        fig("coolant_C", cool.mean());
        fig("air_C", air.mean());
        fig("difference_C", diff);
        r.measured = t.translate("GuidedChecks", "coolant %1 °C, intake air %2 °C: a difference of %3 °C")
                         .arg(num(cool.mean(), 0), num(air.mean(), 0), num(diff, 0));
        if (cool.max > kCoolantHigh || cool.min < kCoolantLow) {
            const bool high = cool.max > kCoolantHigh;
            r.outcome = CheckResult::Outcome::Differs;
            r.reference = t.translate("GuidedChecks", "the ECU reads the sensor as faulty above about 140 °C "
                                                      "(fault 14) and below about -35 °C (fault 15)");
            r.verdict = high ? t.translate("GuidedChecks", "the coolant reading is in fault 14's range")
                             : t.translate("GuidedChecks", "the coolant reading is in fault 15's range");
        } else {
            r.outcome = CheckResult::Outcome::Figures;
            r.reference = t.translate("GuidedChecks", "the ECU's limits for the coolant sensor, -35 to 140 °C: "
                                                      "the reading lies within them");
            r.verdict = t.translate("GuidedChecks", "no verdict on the difference: no published figure says how "
                                                    "close coolant and intake air must read. After a night both "
                                                    "sensors read the air around the car, so sound sensors "
                                                    "differ by a few degrees; a large difference after a night "
                                                    "is worth a look at both sensors, after a drive it is "
                                                    "only the engine's warmth");
        }
        break;
    }
    case CheckKind::Supply: {
        // [DIFFERS] only when all three steps were measured and the
        // voltage went above 17 V (fault 49), or the running engine (idle
        // and 2000 rpm) did not raise it above the stopped engine's.
        const Stats &off = stats_[0][QStringLiteral("battery")];
        const Stats &idle = stats_[1][QStringLiteral("battery")];
        const Stats &hold = stats_[2][QStringLiteral("battery")];
        const double highest = std::max({off.max, idle.max, hold.max});
        fig("off_V", off.mean());
        fig("idle_V", idle.mean());
        fig("rpm2000_V", hold.mean());
        fig("max_V", highest);
        r.measured = t.translate("GuidedChecks", "engine stopped %1 V, idling %2 V, at 2000 rpm %3 V (highest %4 V)")
                         .arg(num(off.mean(), 1), num(idle.mean(), 1), num(hold.mean(), 1), num(highest, 1));
        r.reference = t.translate("GuidedChecks", "a charging alternator raises the voltage above that of the "
                                                  "stopped engine; above about 17 V the ECU stores fault 49");
        const bool charging = idle.mean() > off.mean() && hold.mean() > off.mean();
        if (highest > kSupplyHigh) {
            r.outcome = CheckResult::Outcome::Differs;
            r.verdict = t.translate("GuidedChecks", "the voltage went above 17 V (fault 49's range)");
        } else if (!charging) {
            r.outcome = CheckResult::Outcome::Differs;
            r.verdict = t.translate("GuidedChecks", "the running engine did not raise the voltage: not charging");
        } else {
            r.outcome = CheckResult::Outcome::Agrees;
            r.verdict = t.translate("GuidedChecks", "charging, and below 17 V");
        }
        break;
    }
    case CheckKind::Throttle: {
        // [DIFFERS] only when a signal that follows the pedal apart from
        // the switch (the throttle potentiometer, or the running engine's
        // speed) shows the pedal pressed while the switch read IDLE at
        // every such reading, or shows it pressed and back at rest while
        // the switch read IDLE at none of the readings at rest.  What the
        // switch alone shows cannot blame it: the pedal is not in the data.
        const bool tps = ecuType_ == EcuM15;
        // Readings at rest and pressed, each counted only between two
        // readings of the same kind: a switch and a signal read a moment
        // apart disagree while the pedal moves.
        ReadingCount rest, pressed;
        int idleAll = 0;
        for (int i = 0; i < pedalReadings_.size(); ++i) {
            const PedalReading &pr = pedalReadings_[i];
            if (pr.idle)
                ++idleAll;
            if (i == 0 || i + 1 == pedalReadings_.size())
                continue;
            const int k = pedalKind(pr.pedal);
            if (k == 0 || pedalKind(pedalReadings_[i - 1].pedal) != k || pedalKind(pedalReadings_[i + 1].pedal) != k)
                continue;
            ReadingCount &c = k > 0 ? pressed : rest;
            ++c.n;
            if (pr.idle)
                ++c.idle;
        }
        const int all = int(pedalReadings_.size());
        fig("released_readings", readings_[0]);
        fig("released_idle", idleReadings_[0]);
        fig("moved_readings", readings_[1]);
        fig("moved_idle", idleReadings_[1]);
        fig("rest_readings", rest.n);
        fig("rest_idle", rest.idle);
        fig("pressed_readings", pressed.n);
        fig("pressed_idle", pressed.idle);
        const QString signal = tps ? t.translate("GuidedChecks", "the throttle potentiometer")
                                   : t.translate("GuidedChecks", "the engine speed");
        QString measured = t.translate("GuidedChecks", "the switch read IDLE in %1 of %2 readings; as %3 showed "
                                                       "the pedal: at rest IDLE in %4 of %5, pressed IDLE in %6 "
                                                       "of %7")
                               .arg(idleAll)
                               .arg(all)
                               .arg(signal)
                               .arg(rest.idle)
                               .arg(rest.n)
                               .arg(pressed.idle)
                               .arg(pressed.n);
        if (leftIdleAtV_ && !std::isnan(*leftIdleAtV_)) {
            fig("left_idle_V", *leftIdleAtV_);
            measured += QStringLiteral("; ")
                + t.translate("GuidedChecks", "it left IDLE at %1 V on the potentiometer").arg(num(*leftIdleAtV_, 2));
        }
        r.reference = t.translate("GuidedChecks", "the switch reads IDLE with the pedal released and leaves it as "
                                                  "the pedal moves");
        const bool seenPressed = pressed.n >= 2, seenAtRest = rest.n >= 2;
        if (seenPressed && pressed.idle == pressed.n) {
            r.outcome = CheckResult::Outcome::Differs;
            r.measured = measured;
            r.verdict = t.translate("GuidedChecks", "the pedal was pressed and the switch stayed at IDLE: it does "
                                                    "not leave IDLE");
        } else if (seenPressed && seenAtRest && rest.idle == 0) {
            r.outcome = CheckResult::Outcome::Differs;
            r.measured = measured;
            r.verdict = t.translate("GuidedChecks", "the pedal was back at rest and the switch never read IDLE: it "
                                                    "does not close at IDLE");
        } else if (idleAll > 0 && idleAll < all) {
            r.outcome = CheckResult::Outcome::Agrees;
            r.measured = measured;
            r.verdict = t.translate("GuidedChecks", "it does both");
        } else {
            // One state only, and nothing showed the pedal do otherwise:
            // the user's part is missing, not the switch's.
            const QString hint = tps ? QString()
                                     : QStringLiteral(" ")
                    + t.translate("GuidedChecks", "(an ML4.1 shows the pedal only through the engine speed: run the "
                                                  "check with the engine idling)");
            r.reference.clear();
            r.outcome = CheckResult::Outcome::NotMeasured;
            if (all == 0)
                r.measured = t.translate("GuidedChecks", "no live data arrived");
            else if (idleAll == all)
                r.measured = t.translate("GuidedChecks", "the pedal was never seen moving: the switch read IDLE "
                                                         "in all %1 readings and nothing showed the pedal pressed")
                                 .arg(all)
                    + hint;
            else if (seenPressed)
                r.measured = t.translate("GuidedChecks", "the pedal was never seen released: the switch read IDLE "
                                                         "in none of %1 readings and nothing showed the pedal back "
                                                         "at rest")
                                 .arg(all)
                    + hint;
            else
                r.measured = t.translate("GuidedChecks", "the pedal was never seen released: the switch read IDLE "
                                                         "in none of %1 readings, and with no movement nothing "
                                                         "shows where the pedal rests")
                                 .arg(all)
                    + hint;
        }
        break;
    }
    }
    return r;
}

} // namespace kalverin
