// EPROM download buffer, and the download / save / exit logic of the EPROM
// dialog as functions the dialog calls (no widgets here).
//
// How the dialog uses this:
//  * open (btROMReadClick): edFName := defaultEpromFileName(epromFileBase);
//    progress 0; lInfo empty; Save disabled; captions EpromCaptions.
//  * Download: ClearPending := false; lInfo := epromMessage(Started);
//    QListClear; QListAdd every record of epromReadPlan(DetectedEcuType);
//    QListAdd qAck; EpromDownload::start(); hand the list over.
//  * progress and completion arrive as InterpretEvents::epromProgress /
//    epromCompleted.
//  * Save: r = saveEprom(name, download.image(), identTexts, lang, false);
//    when r.step is AskOverwrite, ask r.message with Yes/No (warning box)
//    and on Yes call saveEprom(..., true); show r.message in lInfo for
//    Saved and Failed.
//  * Exit: ClearPending := true; close.
//  * connection lost while the dialog shows and progress > 0:
//    lInfo := epromMessage(Failure); progress 0.
#pragma once

#include "InterpretTypes.h"

#include <Block.h>
#include <QueryCatalogue.h>

#include <QByteArray>

#include <array>
#include <mutex>

namespace kalverin {

constexpr int kEpromBufferSize = 32776;
constexpr int kEpromImageSize = 32768;

// Bytes taken from each 0xFD answer (13 ML4.1, 32 M1.5, 0 none).
int epromBytesPerAnswer(EcuType ecu);
// EpromLength at completion (32773 ML4.1, 32768 M1.5, 0 none).
int epromCompletionCount(EcuType ecu);

// EpromBuffer and EpromLength.  The window starts a download, the
// interpreter appends, Save reads: a mutex orders them.
class EpromDownload {
public:
    struct Taken {
        bool taken = false;      // bytes were appended
        int length = 0;          // EpromLength afterwards
        bool completed = false;  // the completion count was reached now
    };

    // EpromLength := 0 (the buffer is not cleared).
    void start();
    // InterpretEprom: appends the plan's bytes of one 0xFD block.  A block
    // with no plan (ECU type none) or arriving once the count is reached is
    // ignored, so nothing is ever written past the buffer.
    Taken take(const Block &b, EcuType ecu);
    int length() const;
    // The first 32768 bytes of the buffer.
    QByteArray image() const;

private:
    mutable std::mutex mutex_;
    std::array<std::uint8_t, kEpromBufferSize> buffer_{};
    int length_ = 0;
};

enum class EpromMessage { Started, Done, Failure, Saved };
// lInfo texts; Saved is followed by the file name.
QString epromMessage(EpromMessage m, Lang lang, const QString &fileName = QString());

struct EpromCaptions {
    QString caption, lFName, btDownload, btSave, btExit;
    static EpromCaptions forLang(Lang lang);
};

// A file-name-safe form of the EPROM text: spaces become "_"; "/", "\",
// control characters and characters not allowed in file names become "_";
// leading dots are dropped.  Then ".bin" is appended.
QString defaultEpromFileName(const QString &epromFileBase);
// The default name of an image downloaded from a virtual ECU: the same with
// "_VIRTUAL" before ".bin", so that the file cannot pass for a car's.
QString emulatedEpromFileName(const QString &epromFileBase);
// Where a write to path lands: links followed (also to a file not there
// yet), "." and ".." resolved.
QString resolvedFilePath(const QString &path);
// The image name with its last three characters replaced by "txt"; where
// that would name the image itself or leave nothing before "txt" in the
// file's own name, the image name followed by ".txt".
QString epromInfoFileName(const QString &imageName);
// The six lines of the info file, CR LF between them, none after the last.
QByteArray epromInfoText(const IdentTexts &t);
// The same, with a seventh line marking emulated data when emulated.
QByteArray epromInfoText(const IdentTexts &t, bool emulated);
// What follows the saved message: the description file's name.
QString savedInfoNote(const QString &infoName, Lang lang);
// "Cannot write file <name>: <reason>" in the language.
QString saveFailure(const QString &file, const QString &reason, Lang lang);
// "File <name> exists. Overwrite?" in the language.
QString overwriteQuestion(const QString &name, Lang lang);

enum class SaveStep {
    NothingToDo,   // the name is empty after trimming
    AskOverwrite,  // the image file exists; message holds the question
    Saved,         // both files written; message holds the saved text
    Failed         // message says which file failed and why
};
struct SaveResult {
    SaveStep step = SaveStep::NothingToDo;
    QString message;
    QString infoFile;   // the description file written (Saved only)
};

// Save: writes the image (exactly 32768 bytes) and the info file, each
// through a temporary file in the target folder renamed over the target,
// so an existing file survives any failure.
SaveResult saveEprom(const QString &name, const QByteArray &image, const IdentTexts &ident,
                     Lang lang, bool overwriteConfirmed, bool emulated = false);

// Writes the image and the description text (to epromInfoFileName(name))
// with no question: the caller has planned its outputs.
SaveResult saveEpromFiles(const QString &name, const QByteArray &image, const QByteArray &infoText, Lang lang);

// Writes a whole file through a temporary file in the same folder; on
// failure returns false with the OS reason in error.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error);

} // namespace kalverin
