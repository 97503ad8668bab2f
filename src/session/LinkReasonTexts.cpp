/*
 * Turns a failed connect (ConnectFailure) or a lost link (LossReason) into words in the language
 * asked for. stageSummary gives a few words per stage or loss kind, and whatToCheck gives a full
 * sentence with its figures filled in and what to check. Each public function builds a TextsIn for
 * lang and takes every text from the "LinkReasons" context. A connect failure with more than one
 * attempt also gets a list of the attempts, each built by attemptText. A None stage or kind gives
 * an empty string from every function.
 */
#include "LinkReasonTexts.h"

#include "QueryCatalogue.h"
#include "Translations.h"
#include "Wiring.h"

namespace kalverin {

namespace {

// Masks to the low byte, then pads it to two upper-case hex digits after a lower-case "0x": 5
// gives "0x05", -1 gives "0xFF", 0x1AB gives "0xAB".
QString hex(int b) { return QStringLiteral("0x") + QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Names the ECU type by the exact baud it answers at; any other rate shows "?".
QString ecuAt(int baud)
{
    if (baud == kBaudML41)
        return QStringLiteral("ML4.1");
    if (baud == kBaudM15)
        return QStringLiteral("M1.5");
    return QStringLiteral("?");
}

// One attempt of an automatic connect, as "<baud> baud (<ECU>): <what>". A None stage means the
// attempt got the sync byte, so it reads "answered 0x55". Stages with no text here fall back to
// stageId's text, untranslated.
QString attemptText(const ConnectAttempt &a, const TextsIn &in)
{
    QString what;
    switch (a.stage) {
    case ConnectStage::None:
        what = in.translate("LinkReasons", "answered 0x55");
        break;
    case ConnectStage::Open:
        what = in.translate("LinkReasons", "port not opened");
        break;
    case ConnectStage::Break:
        what = in.translate("LinkReasons", "break not set");
        break;
    case ConnectStage::NoSync:
        what = in.translate("LinkReasons", "no answer");
        break;
    case ConnectStage::WrongSync:
        what = in.translate("LinkReasons", "byte %1").arg(hex(a.byteSeen));
        break;
    case ConnectStage::Stopped:
        what = in.translate("LinkReasons", "stopped");
        break;
    default:
        what = QString::fromLatin1(stageId(a.stage));
        break;
    }
    // The baud fills %1 first, then %2 and %3 in one pass, so a % inside the stage text is not
    // read as a placeholder.
    return in.translate("LinkReasons", "%1 baud (%2): %3")
        .arg(a.baud)
        .arg(ecuAt(a.baud), what);
}

// The group hint is inserted as the last item (%3) of the advice for a port that cannot be opened.
QString dialout(const TextsIn &in)
{
    return in.translate("LinkReasons",
                        "you are a member of the \"dialout\" group (sudo usermod -aG dialout $USER, then log in again)");
}

// "the adapter's ground on pin A and its K-line on pin G", from the
// wiring table, for the lists of what to check.
QString groundAndKLine(const TextsIn &in)
{
    // The pin letters come from the wiring table as single Latin-1 characters, not fixed in the
    // sentence.
    return in.translate("LinkReasons", "the adapter's ground on pin %1 and its K-line on pin %2")
        .arg(QChar::fromLatin1(wiring::kGroundPin))
        .arg(QChar::fromLatin1(wiring::kKLinePin));
}

} // namespace

// A few words per stage, with the baud or byte where the stage has one: byte 0x7F seen at 9600
// baud gives "byte 0x7F instead of 0x55 at 9600 baud". A stage not named in the switch reaches the
// empty return after it.
QString stageSummary(const ConnectFailure &f, Lang lang)
{
    const TextsIn in(lang);
    switch (f.stage) {
    case ConnectStage::None: return {};
    case ConnectStage::Port: return in.translate("LinkReasons", "no port");
    case ConnectStage::Open:
        return in.translate("LinkReasons", "port cannot be opened at %1 baud")
            .arg(f.baud);
    case ConnectStage::Break: return in.translate("LinkReasons", "adapter cannot make the break");
    case ConnectStage::NoSync:
        return in.translate("LinkReasons", "no sync byte at %1 baud").arg(f.baud);
    case ConnectStage::WrongSync:
        return in.translate("LinkReasons", "byte %1 instead of 0x55 at %2 baud")
            .arg(hex(f.byteSeen))
            .arg(f.baud);
    case ConnectStage::KeyBytes:
        return in.translate("LinkReasons", "no key byte %1").arg(f.keyByte);
    case ConnectStage::NoEcho: return in.translate("LinkReasons", "our bytes not echoed");
    case ConnectStage::Stopped: return in.translate("LinkReasons", "stopped");
    }
    return {};
}

// Fills the stage's sentence, then may append the attempt list. None and Stopped return early, so
// they never get that list.
QString whatToCheck(const ConnectFailure &f, Lang lang)
{
    const TextsIn in(lang);
    QString t;
    switch (f.stage) {
    case ConnectStage::None:
        return {};
    case ConnectStage::Port:
        t = in.translate("LinkReasons", "No usable port: %1. Choose the adapter's port in the settings.");
        // An empty system reason means no port was set at all, shown as "none chosen".
        t = t.arg(f.osReason.isEmpty() ? (in.translate("LinkReasons", "none chosen")) : f.osReason);
        break;
    case ConnectStage::Open:
        t = in.translate("LinkReasons", "The port cannot be opened at %1 baud: %2. Check that the adapter is plugged in, that no "
                               "other program uses the port, and that %3.");
        // The system's reason and the group hint go in one pass, so a % in the system text stays
        // literal.
        t = t.arg(f.baud).arg(f.osReason, dialout(in));
        break;
    case ConnectStage::Break:
        t = in.translate("LinkReasons", "The adapter cannot set the break condition for the wake-up (%1). Use an adapter that "
                               "makes a real break (FTDI, PL2303); some CH340 adapters cannot.");
        t = t.arg(f.osReason);
        break;
    case ConnectStage::NoSync:
        t = in.translate("LinkReasons", "No sync byte came after the wake-up at %1 baud. Check: ignition on; %2 "
                               "of the diagnostic socket; the ECU type in the settings (ML4.1 "
                               "answers at 8861 baud, M1.5 at 9600).");
        t = t.arg(f.baud).arg(groundAndKLine(in));
        break;
    case ConnectStage::WrongSync:
        t = in.translate("LinkReasons", "The wake-up at %1 baud was answered with %2 instead of 0x55: the adapter's speed or the "
                               "ECU type does not match. Choose the other ECU type or Auto; a USB adapter must accept "
                               "%1 baud.");
        t = t.arg(f.baud).arg(hex(f.byteSeen));
        break;
    case ConnectStage::KeyBytes:
        t = in.translate("LinkReasons", "The ECU sent the sync byte at %1 baud but key byte %2 did not come. Check the contacts on "
                               "pins A and G and try again after switching the ignition off and on; the ECU type may "
                               "be wrong.");
        t = t.arg(f.baud).arg(f.keyByte);
        break;
    case ConnectStage::NoEcho: {
        // A negative byteSeen means nothing came back, so the text shows "nothing" rather than a
        // hex byte.
        const QString seen = f.byteSeen < 0 ? (in.translate("LinkReasons", "nothing")) : hex(f.byteSeen);
        t = in.translate("LinkReasons", "Our bytes are not echoed (sent %1, read: %2). The adapter is not a single-wire K-line "
                               "adapter, or it gets no power from pin F of the diagnostic socket.");
        t = t.arg(hex(f.expected), seen);
        break;
    }
    case ConnectStage::Stopped:
        return in.translate("LinkReasons", "The connection attempt was stopped.");
    }
    // A single attempt is already described by the sentence. With two attempts the text gains, for
    // example, " Auto tried 8861 baud (ML4.1): no answer; 9600 baud (M1.5): …".
    if (f.attempts.size() > 1) {
        QStringList parts;
        for (const ConnectAttempt &a : f.attempts)
            parts << attemptText(a, in);
        t += in.translate("LinkReasons", " Auto tried %1.").arg(parts.join(QStringLiteral("; ")));
    }
    return t;
}

// Only a few words per loss kind, with no figures, for a top bar.
QString stageSummary(const LossReason &l, Lang lang)
{
    const TextsIn in(lang);
    switch (l.kind) {
    case LossKind::None: return {};
    case LossKind::NoAnswer: return in.translate("LinkReasons", "no answer in time");
    case LossKind::WrongComplement: return in.translate("LinkReasons", "wrong complement");
    case LossKind::NoEcho: return in.translate("LinkReasons", "no echo");
    case LossKind::LengthOutOfRange: return in.translate("LinkReasons", "block length out of range");
    case LossKind::PortGone: return in.translate("LinkReasons", "port went away");
    case LossKind::Stopped: return in.translate("LinkReasons", "disconnected by the user");
    }
    return {};
}

// Block counts are of blocks already completed, so the block in progress is the count plus one.
// The ECU's count is used for its bytes and the tester's count for ours.
QString whatToCheck(const LossReason &l, Lang lang)
{
    const TextsIn in(lang);
    switch (l.kind) {
    case LossKind::None:
        return {};
    case LossKind::NoAnswer:
        // With a position of zero or less, the text speaks of a next block that never came,
        // counted by ecuBlocks, rather than of a byte within a block.
        if (l.position <= 0)
            return in.translate("LinkReasons", "Connection lost: after %1 blocks the ECU sent no next block in time. Check the "
                                       "ignition and the contacts on pins A and G; with an FTDI USB adapter, set its "
                                       "latency timer to 1 ms.")
                .arg(l.ecuBlocks);
        // With ecuBlocks 12 and position 3, this reads "byte 3 of the ECU's block 13".
        return in.translate("LinkReasons", "Connection lost: byte %1 of the ECU's block %2 did not come in time. Check the "
                                   "contacts on pins A and G.")
            .arg(l.position)
            .arg(l.ecuBlocks + 1);
    case LossKind::WrongComplement: {
        // A negative seen means no complement was read, shown as "nothing".
        const QString seen = l.seen < 0 ? (in.translate("LinkReasons", "nothing")) : hex(l.seen);
        return in.translate("LinkReasons", "Connection lost after a wrong complement: the ECU answered byte %1 of our block %2 "
                                   "with %3 instead of %4, so it did not read our byte correctly. Check the contacts, "
                                   "noise on the line, the adapter's speed and the ECU type.")
            .arg(l.position)
            .arg(l.testerBlocks + 1)
            .arg(seen, hex(l.expected));
    }
    case LossKind::NoEcho: {
        const QString seen = l.seen < 0 ? (in.translate("LinkReasons", "nothing")) : hex(l.seen);
        // ourComplement picks whose byte failed to echo: our complement of an ECU byte is numbered
        // by the ECU's block, and a byte of our own block by the tester's block.
        if (l.ourComplement)
            return in.translate("LinkReasons", "Connection lost: our complement of byte %1 of the ECU's block %2 did not come "
                                       "back as its echo (read: %3). The adapter lost its power (pin F) or the line "
                                       "is disturbed.")
                .arg(l.position)
                .arg(l.ecuBlocks + 1)
                .arg(seen);
        return in.translate("LinkReasons", "Connection lost: byte %1 of our block %2 did not come back as its echo (read: %3). "
                                   "The adapter lost its power (pin F) or the line is disturbed.")
            .arg(l.position)
            .arg(l.testerBlocks + 1)
            .arg(seen);
    }
    case LossKind::LengthOutOfRange:
        // The out-of-range length is l.seen, printed as a decimal number.
        return in.translate("LinkReasons", "Connection lost: the ECU's block %1 has the length %2, more than a block can hold: "
                                   "tester and ECU are out of step (noise on the line, or the wrong ECU type).")
            .arg(l.ecuBlocks + 1)
            .arg(l.seen);
    case LossKind::PortGone:
        return in.translate("LinkReasons", "Connection lost: the port reported an error (%1). The adapter was unplugged or lost "
                                   "its power.")
            .arg(l.osReason);
    case LossKind::Stopped:
        return in.translate("LinkReasons", "The connection was ended by the user.");
    }
    return {};
}

} // namespace kalverin
