// The adapter check's findings in words: the link reports each finding's
// English source text and its figures; the language is chosen here, for the
// settings' dialog and the command line alike.
#pragma once

#include "AdapterCheck.h"
#include "InterpretTypes.h"

#include <QString>

#include <vector>

namespace kalverin {

// The verdict's tag without brackets: "OK", "NOTE", "WARNING", "PROBLEM",
// the same in every language, for scripts.
QString adapterVerdictTag(CheckVerdict v);
// One finding's text in lang; empty for none.
QString adapterText(const AdapterText &text, Lang lang);

// The findings as text, one per paragraph, each after its verdict tag
// ([OK], [NOTE], [WARNING], [PROBLEM]: the same in every language, for
// scripts), what to do indented below it.
QString formatAdapterReport(const std::vector<AdapterCheckItem> &items, Lang lang);

} // namespace kalverin
