// What a failed connect or a lost link means to the user, in words: the
// link reports the stage and its data (LinkReasons.h); the words, in the
// language asked for, are chosen here for the window and the command line.
#pragma once

#include "InterpretTypes.h"
#include "LinkReasons.h"

#include <QString>

namespace kalverin {

// The stage in a few words and what to check, in lang.  Shown after the
// existing status message, which keeps its text.
QString whatToCheck(const ConnectFailure &f, Lang lang);
QString whatToCheck(const LossReason &r, Lang lang);
// A short stage name for a top bar ("no sync byte at 8861 baud").
QString stageSummary(const ConnectFailure &f, Lang lang);
QString stageSummary(const LossReason &r, Lang lang);

} // namespace kalverin
