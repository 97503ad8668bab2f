#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace kalverin {

namespace {

// One translator each for the program and for Qt, replaced on a change.
std::unique_ptr<QTranslator> &ownTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

std::unique_ptr<QTranslator> &qtTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

QString languageCode(Lang lang)
{
    switch (lang) {
    case Lang::Russian: return QStringLiteral("ru");
    case Lang::English: break;
    }
    return QStringLiteral("en");
}

void drop(std::unique_ptr<QTranslator> &t)
{
    if (t) {
        QCoreApplication::removeTranslator(t.get());
        t.reset();
    }
}

QString ownFile(const QString &code) { return QStringLiteral(":/i18n/kalverin_%1.qm").arg(code); }

// Loaded once per language and kept: only read after that, from any thread.
const QTranslator *sharedTranslator(Lang lang)
{
    static const auto load = [](Lang l) -> const QTranslator * {
        auto *t = new QTranslator;
        if (t->load(ownFile(languageCode(l))))
            return t;
        delete t;
        return nullptr;
    };
    switch (lang) {
    case Lang::Russian: {
        static const QTranslator *const ru = load(Lang::Russian);
        return ru;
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

QString qtTranslationsFolder()
{
    const QString over = qEnvironmentVariable("KALVERIN_QT_TRANSLATIONS");
    return over.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : over;
}

bool installTranslations(Lang lang, QString *missing)
{
    drop(ownTranslator());
    drop(qtTranslator());
    if (missing)
        missing->clear();
    if (lang == Lang::English)
        return true;

    const QString code = languageCode(lang);
    bool complete = true;
    auto own = std::make_unique<QTranslator>();
    if (own->load(ownFile(code))) {
        QCoreApplication::installTranslator(own.get());
        ownTranslator() = std::move(own);
    } else {
        complete = false;
        if (missing)
            *missing = QStringLiteral("kalverin_%1.qm").arg(code);
    }
    // Qt's own texts: qtbase holds the dialogs' words.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_%1").arg(code), qtTranslationsFolder())) {
        QCoreApplication::installTranslator(qt.get());
        qtTranslator() = std::move(qt);
    } else {
        complete = false;
        if (missing) {
            if (!missing->isEmpty())
                *missing += QStringLiteral(", ");
            *missing += QStringLiteral("%1/qtbase_%2.qm").arg(qtTranslationsFolder(), code);
        }
    }
    return complete;
}

QLocale interfaceLocale(Lang lang, const QLocale &system)
{
    switch (lang) {
    case Lang::Russian:
        return system.language() == QLocale::Russian ? system : QLocale(QLocale::Russian, QLocale::Russia);
    case Lang::English:
        break;
    }
    // The C locale reads as English too ("7 Mar 2026").
    if (system.language() == QLocale::English || system.language() == QLocale::C)
        return system;
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace kalverin
