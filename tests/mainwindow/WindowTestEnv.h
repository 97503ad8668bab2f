// Settings and the kept sessions (the user's data folder) of the window
// tests live in a temporary folder.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

struct WindowTestEnv {
    QTemporaryDir dir;

    WindowTestEnv()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        // Every live session is kept under the user's data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        // Data files (lists, help) come from the source tree.
        QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
        // The window's own virtual ports run at a car's pace unless asked
        // for speed; the tests want speed.
        qputenv("KALVERIN_VIRTUAL_ECU", "fast");
    }
    QString dataHome() const { return dir.path() + QStringLiteral("/data-home"); }
    QString confFile() const { return dir.path() + QStringLiteral("/Kalverin/Kalverin.conf"); }
    void clear()
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"),
                    QStringLiteral("Kalverin"));
        s.clear();
        s.sync();
    }
    void set(const QString &name, const QVariant &v)
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"),
                    QStringLiteral("Kalverin"));
        s.setValue(name, v);
        s.sync();
    }
    // What the file holds now, as text.
    QString stored(const QString &name) const
    {
        QSettings s(confFile(), QSettings::IniFormat);
        return s.value(name).toString();
    }
    bool has(const QString &name) const
    {
        QSettings s(confFile(), QSettings::IniFormat);
        return s.contains(name);
    }
};
