#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace kalverin {

namespace {

QString languageCode(Lang lang)
{
    switch (lang) {
    case Lang::Russian: return QStringLiteral("ru");
    case Lang::German: return QStringLiteral("de");
    case Lang::English: break;
    }
    return QStringLiteral("en");
}

// The program's translator of a language: loaded once and kept, only read
// after that (from any thread), and the one installed for the interface.
QTranslator *sharedTranslator(Lang lang)
{
    static const auto load = [](Lang l) -> QTranslator * {
        auto *t = new QTranslator;
        if (t->load(QStringLiteral(":/i18n/kalverin_%1.qm").arg(languageCode(l))))
            return t;
        delete t;
        return nullptr;
    };
    switch (lang) {
    case Lang::Russian: {
        static QTranslator *const ru = load(Lang::Russian);
        return ru;
    }
    case Lang::German: {
        static QTranslator *const de = load(Lang::German);
        return de;
    }
    case Lang::English: break;
    }
    return nullptr;
}

} // namespace

TextsIn::TextsIn(Lang lang) : lang_(lang), translator_(sharedTranslator(lang)) {}

QString TextsIn::translate(const char *context, const char *source, const char *disambiguation) const
{
    if (translator_) {
        const QString t = translator_->translate(context, source, disambiguation);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromUtf8(source);
}

bool installTranslations(Lang lang)
{
    // What is installed now, replaced on a change.
    static QTranslator *own = nullptr;
    static std::unique_ptr<QTranslator> qt;
    if (own)
        QCoreApplication::removeTranslator(own);
    own = nullptr;
    if (qt)
        QCoreApplication::removeTranslator(qt.get());
    qt.reset();
    if (lang == Lang::English)
        return true;

    bool complete = true;
    own = sharedTranslator(lang);
    if (own)
        QCoreApplication::installTranslator(own);
    else
        complete = false;
    // Qt's own texts: qtbase holds the dialogs' words.
    auto loaded = std::make_unique<QTranslator>();
    if (loaded->load(QStringLiteral("qtbase_%1").arg(languageCode(lang)),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded.get());
        qt = std::move(loaded);
    } else {
        complete = false;
    }
    return complete;
}

QLocale interfaceLocale(Lang lang, const QLocale &system)
{
    switch (lang) {
    case Lang::Russian:
        return system.language() == QLocale::Russian ? system : QLocale(QLocale::Russian, QLocale::Russia);
    case Lang::German:
        return system.language() == QLocale::German ? system : QLocale(QLocale::German, QLocale::Germany);
    case Lang::English:
        break;
    }
    // The C locale reads as English too ("7 Mar 2026").
    if (system.language() == QLocale::English || system.language() == QLocale::C)
        return system;
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace kalverin
