// The live recording's CSV: one header and one row per sweep.  Kept to
// these few functions so that another writer can take their place.
#pragma once

#include "InterpretTypes.h"

#include <QString>
#include <QStringList>

namespace kalverin::cli {

// One CSV line (RFC 4180 quoting where a field needs it), ending in "\n".
QString csvLine(const QStringList &fields);
// "time_s" and the parameters' strip captions.
QStringList csvHeader(const QList<TParameter> &params);
// Seconds with three decimals and '.' as separator.
QString csvSeconds(double seconds);
// A value text with '.' for the decimal separator of locale.
QString csvValue(const QString &text, const QLocale &locale);

} // namespace kalverin::cli
