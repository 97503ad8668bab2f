// The interface language's translators: the program's own texts (English
// in the source, the others from translations/*.ts, built into the program)
// and Qt's own for its standard dialogs (file dialog, message-box buttons,
// print preview), from the system's Qt translations.
#pragma once

#include "InterpretTypes.h"

#include <QLocale>
#include <QString>

namespace kalverin {

// Installs the translators of lang in place of those of the previous
// language; English needs none.  Every widget then gets a LanguageChange
// event.  False when a translation of the language was not found (its
// texts stay English); what was missing is in *missing.
bool installTranslations(Lang lang, QString *missing = nullptr);

// The locale dates and the standard dialogs follow: the system's own where
// it speaks the interface language (a British workshop keeps its day
// before the month), else the language's usual one.
QLocale interfaceLocale(Lang lang, const QLocale &system = QLocale::system());

// Where Qt's own translations are looked for: the system's Qt translations
// folder, or KALVERIN_QT_TRANSLATIONS when set (tests).
QString qtTranslationsFolder();

} // namespace kalverin
