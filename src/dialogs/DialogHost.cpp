/*
 * Shared dialog helpers: settings readers that check QSettings values and write the default back
 * over a missing or bad value, plus the F1 help shortcut, the design font and centring on screen.
 * Each reader reports through the optional present pointer whether the stored value was used.
 * readSettingIntInRange builds on readSettingInt, and the port-path and language readers build on
 * readSettingString with an added plain-text check.
 */
#include "DialogHost.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

namespace kalverin {

namespace {
// A list (an ini value with commas) is never a usable scalar.
bool isScalar(const QVariant &v)
{
    // An ini value such as "a,b" comes back as a QStringList, which is rejected here.
    return v.isValid() && v.metaType().id() != QMetaType::QStringList
        && v.metaType().id() != QMetaType::QVariantList;
}
} // namespace

void writeSettingBool(QSettings &s, const QString &name, bool value)
{
    // Booleans are stored as 1 or 0, not as true or false.
    s.setValue(name, value ? 1 : 0);
}

bool readSettingBool(QSettings &s, const QString &name, bool def, bool *present)
{
    const QVariant v = s.value(name);
    if (isScalar(v)) {
        // A native bool, as some backends store it, is taken as it is.
        if (v.metaType().id() == QMetaType::Bool) {
            if (present)
                *present = true;
            return v.toBool();
        }
        const QString t = v.toString().trimmed().toLower();
        bool ok = false;
        const int n = t.toInt(&ok);
        // Accepts " 1 ", "0", "TRUE" or "false"; a value such as "2" or "yes" falls through, and
        // the default is written back.
        if ((ok && (n == 0 || n == 1)) || t == QLatin1String("true") || t == QLatin1String("false")) {
            if (present)
                *present = true;
            return ok ? n == 1 : t == QLatin1String("true");
        }
    }
    if (present)
        *present = false;
    // After a miss, the store holds def, so the next read finds a valid value.
    writeSettingBool(s, name, def);
    return def;
}

int readSettingInt(QSettings &s, const QString &name, int def, bool *present)
{
    const QVariant v = s.value(name);
    if (isScalar(v)) {
        bool ok = false;
        // Parsing through the string accepts both an int and text such as " 7 "; "7x" fails.
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) {
            if (present)
                *present = true;
            return n;
        }
    }
    if (present)
        *present = false;
    s.setValue(name, def);
    return def;
}

QString readSettingString(QSettings &s, const QString &name, const QString &def, bool *present)
{
    const QVariant v = s.value(name);
    if (isScalar(v) && v.canConvert<QString>()) {
        if (present)
            *present = true;
        return v.toString();
    }
    if (present)
        *present = false;
    s.setValue(name, def);
    return def;
}

int readSettingIntInRange(QSettings &s, const QString &name, int def, int lo, int hi, bool *present)
{
    bool ok = false;
    // An unreadable value has already been replaced by def; an out-of-range value, for example 12
    // with lo 0 and hi 10, is replaced here as well.
    const int n = readSettingInt(s, name, def, &ok);
    if (ok && n >= lo && n <= hi) {
        if (present)
            *present = true;
        return n;
    }
    if (present)
        *present = false;
    s.setValue(name, def);
    return def;
}

namespace {
bool plainText(const QString &t, int maxLength)
{
    // Length is counted in UTF-16 units; characters below 32, DEL, and any other control category
    // such as C1 codes are rejected.
    if (t.size() > maxLength)
        return false;
    for (const QChar c : t)
        if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
            return false;
    return true;
}
} // namespace

QString readSettingPortPath(QSettings &s, bool *present)
{
    const QString name = QLatin1String(settingname::PortPath);
    bool ok = false;
    const QString v = readSettingString(s, name, QString(), &ok);
    if (ok && plainText(v, settingrange::PortPathMaxLength)) {
        // The stored text stays as it is, but callers get it trimmed; a value of only blanks
        // returns empty with present false.
        if (present)
            *present = !v.trimmed().isEmpty();
        return v.trimmed();
    }
    if (present)
        *present = false;
    s.setValue(name, QString());
    return {};
}

QString readSettingLanguage(QSettings &s)
{
    const QString name = QLatin1String(settingname::IFace);
    bool ok = false;
    // Only the form is checked, not whether the code names a known language.
    const QString v = readSettingString(s, name, QStringLiteral("RUS"), &ok);
    if (ok && plainText(v, settingrange::IFaceMaxLength))
        return v;
    s.setValue(name, QStringLiteral("RUS"));
    return QStringLiteral("RUS");
}

void installHelpKey(QWidget *w, DialogHost *host, int topic)
{
    w->setProperty("helpTopic", topic);
    auto *sc = new QShortcut(QKeySequence(Qt::Key_F1), w);
    sc->setObjectName(QStringLiteral("helpShortcut"));
    // WindowShortcut limits F1 to the window that contains w.
    sc->setContext(Qt::WindowShortcut);
    // host is captured as a raw pointer, so it must outlive w; a null host makes F1 do nothing.
    QObject::connect(sc, &QShortcut::activated, w, [host, topic] {
        if (host)
            host->showHelpTopic(topic);
    });
}

void applyDesignFont(QWidget *w)
{
    // Arial's metrics come closest to the narrow system font the places
    // were chosen for; without it the font matcher picks the nearest sans.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    // A pixel size, not a point size, keeps the text in step with the fixed pixel geometries
    // whatever the screen's DPI setting.
    f.setPixelSize(11);
    w->setFont(f);
}

void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame size includes the window decorations once known. Example: an area of 1920x1040 has
    // centre (959,519), so a 330x186 window moves to (794,426).
    const QSize size = w->frameGeometry().size().isValid() ? w->frameGeometry().size() : w->size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace kalverin
