// What a failed connect or a lost link means to the user, in words: the
// link reports the stage and its data (LinkReasons.h); the words, in the
// language asked for, are chosen here for the window and the command line.
#pragma once

#include "LinkReasons.h"

#include <QString>

namespace kalverin {

// The stage in a few words and what to check.  language is the interface
// language ("RUS" is Russian, anything else English).  Shown after the
// existing status message, which keeps its text.
QString whatToCheck(const ConnectFailure &f, const QString &language);
QString whatToCheck(const LossReason &r, const QString &language);
// A short stage name for a top bar ("no sync byte at 8861 baud").
QString stageSummary(const ConnectFailure &f, const QString &language);
QString stageSummary(const LossReason &r, const QString &language);

} // namespace kalverin
