// What to check for a fault code: when the control unit stores it and the
// checks in order, from a data file per language beside the fault lists
// (ChkE.lst, ChkR.lst, ChkD.lst), so a workshop can add its own entries.
#pragma once

#include "InterpretTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace kalverin {

struct FaultGuide {
    // How well the entry's facts are sourced; a workshop's own entry
    // carries no letter and is shown as written.
    enum class Confidence { Own, High, Medium, Low };
    int code = 0;
    Confidence confidence = Confidence::Own;
    QString when;          // when the control unit stores the code
    QStringList checks;    // what to check, in order
};

// "ChkR.lst" for Russian, "ChkD.lst" for German, "ChkE.lst" otherwise.
QString faultGuideFileName(Lang lang);

// The file's entries in file order.  Lines are trimmed, "*" lines and empty
// lines skipped; "[CC]" starts an entry (two digits, as in the fault
// descriptions), optionally followed by H, M or L; the first text line is
// `when`, each further one a check.
QList<FaultGuide> parseFaultGuides(const QString &text);

// The user's words for a guide in a language: "Stored when: …", the checks
// numbered, and for weakly sourced facts the advice to check them against
// the workshop manual.
QStringList faultGuideLines(const FaultGuide &g, Lang lang);

// The entries of the interface language; loaded on the window's thread,
// read from any.
class FaultGuides {
public:
    // Finds the language's file (findDataFile) and loads it; returns the
    // file when it was left unread for its size.
    QStringList load(Lang lang);
    QStringList loadFile(const QString &path);
    // The last entry with the code, so a workshop's own entry appended to
    // the file replaces the shipped one.
    std::optional<FaultGuide> find(int code) const;
    QList<FaultGuide> list() const;

private:
    mutable std::mutex mutex_;
    QList<FaultGuide> list_;
};

} // namespace kalverin
