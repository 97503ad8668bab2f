// Fault memory: descriptions, assembly of the 25 fault bytes from one or
// two 0xFC blocks, and the rows of the fault list view.
#pragma once

#include "InterpretTypes.h"

#include <Block.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace kalverin {

// "No description" / "Нет описания".
QString textNoDescription(Lang lang);
// "ErrR.lst" for Russian, "ErrD.lst" for German, "ErrE.lst" otherwise.
QString faultFileName(Lang lang);

// The description file format, from its text.
QList<TError> parseErrList(const QString &text);

// ErrList: the descriptions of the current language.  Reloaded by the
// window on every language switch, read by the interpreter and the info
// tip; a mutex keeps both sides consistent.
class FaultDescriptions {
public:
    // LoadErrList: empties the list and loads the language's file when it
    // exists (findDataFile).  Returns the file when it was left unread for
    // its size (kMaxListFileBytes).
    QStringList load(Lang lang);
    QStringList loadFile(const QString &path);   // "" or missing: stays empty
    void set(const QList<TError> &list);
    QList<TError> list() const;
    // First entry with the code, if any.
    std::optional<TError> find(int code) const;
    // Info tip of a row: the LongText for the row caption's code, or
    // nothing when no entry matches (the view's own tip then stays).
    std::optional<QString> infoTip(const QString &caption) const;

private:
    mutable std::mutex mutex_;
    QList<TError> list_;
};

// One row from a fault entry; nullopt for code 0 (empty slot).
std::optional<FaultRow> makeFaultRow(std::uint8_t code, std::uint8_t status, std::uint8_t counter,
                                     const FaultDescriptions &desc, Lang lang);

// ErrBytes / ErrBlockCount / ErrBytesShown.  Interpreter thread only.
class FaultAssembler {
public:
    using Bytes = std::array<std::uint8_t, 25>;

    // One 0xFC block.  A set is one block of any length but 16, or a
    // 13-byte block followed by a 12-byte one; a block whose first data
    // byte is 0 means "no faults", except as such a second half.  Returns
    // the rows the view must now hold (possibly none) when the view
    // changes, or nullopt when it is left alone (incomplete set, or the
    // same 25 bytes as last shown).
    std::optional<QList<FaultRow>> take(const Block &b, const FaultDescriptions &desc, Lang lang);
    // At every connection: the next complete set always rebuilds the view.
    void resetShown() { shown_.fill(0); }
    // The erase the window emptied the view for has been answered: the
    // next complete set lists its faults again even when its bytes equal
    // the last ones shown, so faults that survive an erase never stay
    // hidden.
    void viewCleared()
    {
        shown_.fill(0);
        viewHasRows_ = false;
    }

    const Bytes &errBytes() const { return bytes_; }
    const Bytes &errBytesShown() const { return shown_; }
    int errBlockCount() const { return blockCount_; }

private:
    Bytes bytes_{};
    Bytes shown_{};
    int blockCount_ = 0;
    bool viewHasRows_ = false;
};

} // namespace kalverin
