#include "AppSettings.h"

namespace kalverin {

AppSettings::AppSettings()
#ifdef _WIN32
    // The key itself, HKEY_CURRENT_USER\SOFTWARE\Kalverin, not the
    // organisation/application pair QSettings would nest below it.
    : s_(std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Kalverin"), QSettings::NativeFormat))
#else
    : s_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("Kalverin"), QStringLiteral("Kalverin")))
#endif
{
}

AppSettings::~AppSettings() { s_->sync(); }

QString AppSettings::readString(const QString &name, const QString &def)
{
    const QVariant v = s_->value(name);
    // A list (a value with commas in the ini file) or a missing value is not
    // a usable string.
    if (!v.isValid() || v.metaType().id() == QMetaType::QStringList || !v.canConvert<QString>()) {
        writeString(name, def);
        return def;
    }
    return v.toString();
}

bool AppSettings::readBool(const QString &name, bool def)
{
    const QVariant v = s_->value(name);
    if (v.isValid()) {
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool();
        const QString t = v.toString().trimmed().toLower();
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok && (n == 0 || n == 1))
            return n == 1;
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
    }
    writeBool(name, def);
    return def;
}

bool AppSettings::tryReadInt(const QString &name, int def, int &out)
{
    const QVariant v = s_->value(name);
    if (v.isValid() && v.metaType().id() != QMetaType::QStringList) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) {
            out = n;
            return true;
        }
    }
    writeInt(name, def);
    out = def;
    return false;
}

int AppSettings::readInt(const QString &name, int def)
{
    int n = def;
    tryReadInt(name, def, n);
    return n;
}

void AppSettings::writeString(const QString &name, const QString &v) { s_->setValue(name, v); }
// Booleans are stored as the integers 0 and 1.
void AppSettings::writeBool(const QString &name, bool v) { s_->setValue(name, v ? 1 : 0); }
void AppSettings::writeInt(const QString &name, int v) { s_->setValue(name, v); }
void AppSettings::sync() { s_->sync(); }

} // namespace kalverin
