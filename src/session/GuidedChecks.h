// Guided checks: short measurements on the live data that walk the user
// from a fault code to a figure.  Each check tells the user what to do,
// waits until the data show the conditions it needs, measures over a
// window and ends with the figures and the reference they were held
// against, never more.  The procedure here is pure: the session feeds it
// the values of each sweep with their time; no widget, no link.
#pragma once

#include "InterpretTypes.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

namespace kalverin {

enum class CheckKind { Idle, Oxygen, Coolant, Supply, Throttle };

// Machine names, the same in every language ("idle", "o2", "coolant",
// "supply", "throttle").
QString checkName(CheckKind k);
std::optional<CheckKind> checkFromName(const QString &name);
QList<CheckKind> allChecks();
// The check's title in the language ("Idle speed").
QString checkTitle(CheckKind k, Lang lang);

struct CheckSettings {
    // Length of each measuring window in seconds; 0: the check's own
    // (30 s idle and oxygen sensor, 5 s the others).
    double windowS = 0;
    // How long each step waits for its conditions before it gives up.
    double waitS = 600;
};

struct CheckFigure {
    QString key;      // machine name: "rpm_mean", "o2_min_mV", ...
    double value = 0;
};

struct CheckResult {
    // Agrees / Differs: held against a reference; Figures: no reference
    // known, the figures alone; NotMeasured: the conditions never held or
    // the link went; Cancelled by the user.
    enum class Outcome { Agrees, Differs, Figures, NotMeasured, Cancelled };
    CheckKind kind = CheckKind::Idle;
    Outcome outcome = Outcome::NotMeasured;
    QList<CheckFigure> figures;
    QString title;       // in the language of the session
    QString measured;    // what was measured, with its figures
    QString reference;   // what it was held against
    QString verdict;     // what follows, in the reference's words
    bool isVirtual = false;
    QDateTime finished;  // UTC

    // The four texts above in each language the program speaks, so that a
    // result shown follows a change of language.
    struct Words {
        QString title, measured, reference, verdict;
    };
    QMap<Lang, Words> words;
    // This result with its texts in lang (unchanged when it has none there).
    CheckResult in(Lang lang) const;

    // The check held the part against its reference and found it
    // different: the one outcome that blames the part (a caller may give it
    // a status of its own).
    bool differs() const { return outcome == Outcome::Differs; }
    std::optional<double> figure(const QString &key) const;
    // "[AGREES]", "[DIFFERS]", "[FIGURES]", "[NOT MEASURED]", "[CANCELLED]":
    // the same in every language.
    QString tag() const;
    // One line for a report or a recording: title, tag, measured,
    // reference and verdict.
    QString summaryLine() const;
};

struct CheckProgress {
    CheckKind kind = CheckKind::Idle;
    int step = 0;         // from 0
    int steps = 1;
    QString instruction;  // what the user must do now
    QString status;       // what the data show: waiting for what, or measuring
    double fraction = 0;  // of the whole check, 0 .. 1; where it stopped for a check cut short
    // Set once the check has ended, with its outcome.
    std::optional<CheckResult::Outcome> outcome;
};

// One live sample: the values of one sweep by parameter code.
struct CheckSample {
    double t = 0;                 // seconds since the check started
    QMap<int, double> values;
    QMap<int, QString> texts;
};

class CheckProcedure {
public:
    CheckProcedure(CheckKind kind, const CheckSettings &settings, const IdentTexts &ident, int ecuType,
                   Lang lang, const QLocale &numbers);

    CheckKind kind() const { return kind_; }
    // The parameters the check reads, by code, ascending.
    QList<int> paramCodes() const;
    void feed(const CheckSample &s);
    // Time passing without data still ends a step that waits too long.
    void tick(double t);
    // Ended by the user (Cancelled), or by the link going (NotMeasured).
    void cancel();
    // why: a source text of the "GuidedChecks" context, translated into
    // each language.
    void abandon(const char *why);
    // The texts of what follows (progress, result) in lang.
    void setLanguage(Lang lang) { lang_ = lang; }
    bool finished() const { return result_.has_value(); }
    CheckProgress progress() const;
    // Valid once finished().
    CheckResult result() const { return result_.value_or(CheckResult{}); }
    // The engine of the identification whose idle speed is known, if any.
    static QString engineWithPublishedIdle(const IdentTexts &ident);

private:
    struct Stats {
        int n = 0;
        double sum = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        void add(double v)
        {
            ++n;
            sum += v;
            min = std::min(min, v);
            max = std::max(max, v);
        }
        double mean() const { return n ? sum / n : 0.0; }
    };
    struct Step {
        const char *instruction;   // source text, translated where shown
        double windowS = 5;
    };
    using Why = std::function<QString(Lang)>;

    // Whether the sample meets the step's conditions; why not, if not.
    bool conditionsHold(const CheckSample &s, QString *why, Lang lang) const;
    // Why the last sample did not meet them; empty when it did.
    QString waitingFor(Lang lang) const;
    void measure(const CheckSample &s);
    void stepDone();
    void finish();
    // The result in one language.
    CheckResult compose(Lang lang) const;
    // A result with the same texts in every language the program speaks,
    // made by words.
    void finishWith(CheckResult::Outcome outcome, const Why &words);
    void finishNotMeasured(const Why &why) { finishWith(CheckResult::Outcome::NotMeasured, why); }
    QString num(double v, int decimals) const;
    QString seconds(double s) const;

    CheckKind kind_;
    CheckSettings settings_;
    IdentTexts ident_;
    int ecuType_;
    Lang lang_;
    QLocale numbers_;
    QList<Step> steps_;
    int step_ = 0;
    // The step's time under its conditions, and whether the last sample
    // met them (prevT_ its time).
    double measuredS_ = 0;
    bool measuring_ = false;
    double prevT_ = 0;
    // The step's start or its last sample under the conditions: how long
    // it has waited runs from here.
    double lastProgressT_ = -1;
    double lastT_ = 0;
    // The last sample that did not meet the conditions, none when the last
    // one did.
    std::optional<CheckSample> waiting_;
    // Per step: the measured quantities.
    QList<QMap<QString, Stats>> stats_;
    // Oxygen sensor: crossings of 0.45 V and the last side.
    int crossings_ = 0;
    int lastSide_ = 0;
    // Throttle switch: readings per step, IDLE among them, the TPS voltage
    // when IDLE was first left.
    int readings_[2] = {0, 0};
    int idleReadings_[2] = {0, 0};
    std::optional<double> leftIdleAtV_;
    // The pedal as a signal apart from the switch shows it: the throttle
    // potentiometer (M1.5) or the running engine's speed; NaN where it
    // shows nothing.  Every reading of the check, in order.
    struct PedalReading {
        bool idle = false;
        double pedal = 0;
    };
    QList<PedalReading> pedalReadings_;
    // The lowest pedal signal held over three readings in a row (a single
    // odd reading does not set the rest position), and the last three.
    double pedalRest_ = std::numeric_limits<double>::infinity();
    QList<double> lastPedal_;
    // Step two: the pedal seen pressed (switch or signal), then back.
    bool switchLeft_ = false;
    bool pedalDown_ = false;
    QString lastSwitch_;
    bool pedalCycleDone_ = false;
    double stepStartT_ = 0;
    double pedalSignal(const CheckSample &s) const;
    bool pedalPressed(double v) const;
    bool pedalAtRest(double v) const;
    // 1 pressed, -1 at rest, 0 neither or not shown.
    int pedalKind(double v) const;
    std::optional<CheckResult> result_;
};

} // namespace kalverin

Q_DECLARE_METATYPE(kalverin::CheckProgress)
Q_DECLARE_METATYPE(kalverin::CheckResult)
