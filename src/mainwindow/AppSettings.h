// The tester's stored settings (QSettings, organisation and application
// "Kalverin").  Every read is guarded: a missing value, or one that cannot be
// read as its type, is replaced by the default, which is written back.
#pragma once

#include <QSettings>
#include <QString>

#include <array>
#include <memory>

namespace kalverin {

// Registry flag names of the thirteen parameters, by parameter code.
inline const std::array<const char *, 13> kParamFlagNames = {
    "ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT", "CO", "O2", "TPS", "EngPwr", "TPSens", "ADS"};

class AppSettings {
public:
    // Opens the settings store (creates it when missing).
    AppSettings();
    ~AppSettings();

    QString readString(const QString &name, const QString &def);
    bool readBool(const QString &name, bool def);
    int readInt(const QString &name, int def);
    // Integer read that reports whether the stored value was present and
    // readable; a missing or unreadable one writes def.
    bool tryReadInt(const QString &name, int def, int &out);

    void writeString(const QString &name, const QString &v);
    void writeBool(const QString &name, bool v);
    void writeInt(const QString &name, int v);

    void sync();
    QSettings &raw() { return *s_; }

private:
    std::unique_ptr<QSettings> s_;
};

} // namespace kalverin
