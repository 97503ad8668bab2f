// The interface language's translators: the program's own texts (English
// in the source, the others from translations/*.ts, built into the program)
// and Qt's own for its standard dialogs (file dialog, message-box buttons,
// print preview), from the system's Qt translations.
#pragma once

#include "InterpretTypes.h"

#include <QLocale>
#include <QTranslator>
#include <QString>

namespace kalverin {

// Installs the translators of lang in place of those of the previous
// language; English needs none.  Every widget then gets a LanguageChange
// event.  False when a translation of the language was not found (its
// texts stay English).
bool installTranslations(Lang lang);

// The locale dates are written in: the system's own where it speaks the
// interface language (a British workshop keeps its day before the month),
// else the language's usual one.
QLocale interfaceLocale(Lang lang, const QLocale &system = QLocale::system());

// The program's texts in one given language, whatever the interface's:
// the command-line tester's --lang, a page told its language.  They come
// from the same built-in translations the installed translator uses; a
// text without a translation (or English) stays as written in the code.
// Called as in.translate("Context", "Text") so that lupdate finds the text.
class TextsIn {
public:
    explicit TextsIn(Lang lang);
    QString translate(const char *context, const char *source, const char *disambiguation = nullptr) const;
    Lang lang() const { return lang_; }

private:
    Lang lang_;
    const QTranslator *translator_ = nullptr; // none for English
};

} // namespace kalverin
