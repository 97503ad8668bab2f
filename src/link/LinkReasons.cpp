#include "LinkReasons.h"

#include "Wiring.h"

#include "QueryCatalogue.h"

namespace kalverin {

namespace {

bool ru(const QString &language) { return language == QLatin1String("RUS"); }

QString hex(int b) { return QStringLiteral("0x") + QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString ecuAt(int baud)
{
    if (baud == kBaudML41)
        return QStringLiteral("ML4.1");
    if (baud == kBaudM15)
        return QStringLiteral("M1.5");
    return QStringLiteral("?");
}

QString attemptText(const ConnectAttempt &a, bool r)
{
    QString what;
    switch (a.stage) {
    case ConnectStage::None:
        what = r ? QStringLiteral("ответ 0x55") : QStringLiteral("answered 0x55");
        break;
    case ConnectStage::Open:
        what = r ? QStringLiteral("порт не открылся") : QStringLiteral("port not opened");
        break;
    case ConnectStage::Break:
        what = r ? QStringLiteral("break не установлен") : QStringLiteral("break not set");
        break;
    case ConnectStage::NoSync:
        what = r ? QStringLiteral("нет ответа") : QStringLiteral("no answer");
        break;
    case ConnectStage::WrongSync:
        what = (r ? QStringLiteral("байт %1") : QStringLiteral("byte %1")).arg(hex(a.byteSeen));
        break;
    case ConnectStage::Stopped:
        what = r ? QStringLiteral("прервано") : QStringLiteral("stopped");
        break;
    default:
        what = QString::fromLatin1(stageId(a.stage));
        break;
    }
    return (r ? QStringLiteral("%1 бод (%2): %3") : QStringLiteral("%1 baud (%2): %3"))
        .arg(a.baud)
        .arg(ecuAt(a.baud), what);
}

const QString kDialoutEn = QStringLiteral(
    "you are a member of the \"dialout\" group (sudo usermod -aG dialout $USER, then log in again)");
const QString kDialoutRu = QStringLiteral(
    "пользователь входит в группу \"dialout\" (sudo usermod -aG dialout $USER, затем войти в систему заново)");

} // namespace

const char *stageId(ConnectStage s)
{
    switch (s) {
    case ConnectStage::None: return "none";
    case ConnectStage::Port: return "port";
    case ConnectStage::Open: return "open";
    case ConnectStage::Break: return "break";
    case ConnectStage::NoSync: return "no-sync";
    case ConnectStage::WrongSync: return "wrong-sync";
    case ConnectStage::KeyBytes: return "key-bytes";
    case ConnectStage::NoEcho: return "no-echo";
    case ConnectStage::Stopped: return "stopped";
    }
    return "unknown";
}

const char *lossId(LossKind k)
{
    switch (k) {
    case LossKind::None: return "none";
    case LossKind::NoAnswer: return "no-answer";
    case LossKind::WrongComplement: return "wrong-complement";
    case LossKind::NoEcho: return "no-echo";
    case LossKind::LengthOutOfRange: return "length-out-of-range";
    case LossKind::PortGone: return "port-gone";
    case LossKind::Stopped: return "stopped";
    }
    return "unknown";
}

QString stageSummary(const ConnectFailure &f, const QString &language)
{
    const bool r = ru(language);
    switch (f.stage) {
    case ConnectStage::None: return {};
    case ConnectStage::Port: return r ? QStringLiteral("порт не выбран") : QStringLiteral("no port");
    case ConnectStage::Open:
        return (r ? QStringLiteral("порт не открывается на %1 бод") : QStringLiteral("port cannot be opened at %1 baud"))
            .arg(f.baud);
    case ConnectStage::Break: return r ? QStringLiteral("адаптер не даёт break") : QStringLiteral("adapter cannot make the break");
    case ConnectStage::NoSync:
        return (r ? QStringLiteral("нет байта синхронизации на %1 бод") : QStringLiteral("no sync byte at %1 baud")).arg(f.baud);
    case ConnectStage::WrongSync:
        return (r ? QStringLiteral("байт %1 вместо 0x55 на %2 бод") : QStringLiteral("byte %1 instead of 0x55 at %2 baud"))
            .arg(hex(f.byteSeen))
            .arg(f.baud);
    case ConnectStage::KeyBytes:
        return (r ? QStringLiteral("нет ключевого байта %1") : QStringLiteral("no key byte %1")).arg(f.keyByte);
    case ConnectStage::NoEcho: return r ? QStringLiteral("нет эха наших байтов") : QStringLiteral("our bytes not echoed");
    case ConnectStage::Stopped: return r ? QStringLiteral("прервано") : QStringLiteral("stopped");
    }
    return {};
}

QString whatToCheck(const ConnectFailure &f, const QString &language)
{
    const bool r = ru(language);
    QString t;
    switch (f.stage) {
    case ConnectStage::None:
        return {};
    case ConnectStage::Port:
        t = r ? QStringLiteral("Порт недоступен: %1. Выберите порт адаптера в настройках.")
              : QStringLiteral("No usable port: %1. Choose the adapter's port in the settings.");
        t = t.arg(f.osReason.isEmpty() ? (r ? QStringLiteral("порт не выбран") : QStringLiteral("none chosen")) : f.osReason);
        break;
    case ConnectStage::Open:
        t = r ? QStringLiteral("Порт не открывается на %1 бод: %2. Проверьте, что адаптер подключён, что порт не занят "
                               "другой программой и что %3.")
              : QStringLiteral("The port cannot be opened at %1 baud: %2. Check that the adapter is plugged in, that no "
                               "other program uses the port, and that %3.");
        t = t.arg(f.baud).arg(f.osReason, r ? kDialoutRu : kDialoutEn);
        break;
    case ConnectStage::Break:
        t = r ? QStringLiteral("Адаптер не может установить состояние break для сигнала пробуждения (%1). Нужен адаптер, "
                               "поддерживающий break (FTDI, PL2303); некоторые адаптеры на CH340 его не поддерживают.")
              : QStringLiteral("The adapter cannot set the break condition for the wake-up (%1). Use an adapter that "
                               "makes a real break (FTDI, PL2303); some CH340 adapters cannot.");
        t = t.arg(f.osReason);
        break;
    case ConnectStage::NoSync:
        t = r ? QStringLiteral("После сигнала пробуждения на %1 бод блок управления не ответил байтом синхронизации. "
                               "Проверьте: зажигание включено; %2 "
                               "диагностического разъёма; тип блока в настройках (ML4.1 отвечает на 8861 бод, M1.5 на 9600).")
              : QStringLiteral("No sync byte came after the wake-up at %1 baud. Check: ignition on; %2 "
                               "of the diagnostic socket; the ECU type in the settings (ML4.1 "
                               "answers at 8861 baud, M1.5 at 9600).");
        t = t.arg(f.baud).arg(wiring::groundAndKLine(r));
        break;
    case ConnectStage::WrongSync:
        t = r ? QStringLiteral("После сигнала пробуждения на %1 бод пришёл байт %2 вместо 0x55: скорость адаптера или тип "
                               "блока не совпадает. Выберите другой тип блока или \"Авто\"; адаптер USB должен "
                               "поддерживать %1 бод.")
              : QStringLiteral("The wake-up at %1 baud was answered with %2 instead of 0x55: the adapter's speed or the "
                               "ECU type does not match. Choose the other ECU type or Auto; a USB adapter must accept "
                               "%1 baud.");
        t = t.arg(f.baud).arg(hex(f.byteSeen));
        break;
    case ConnectStage::KeyBytes:
        t = r ? QStringLiteral("Блок управления ответил байтом синхронизации на %1 бод, но ключевой байт %2 не пришёл. "
                               "Проверьте контакты A и G и повторите после нового включения зажигания; возможно, "
                               "выбран не тот тип блока.")
              : QStringLiteral("The ECU sent the sync byte at %1 baud but key byte %2 did not come. Check the contacts on "
                               "pins A and G and try again after switching the ignition off and on; the ECU type may "
                               "be wrong.");
        t = t.arg(f.baud).arg(f.keyByte);
        break;
    case ConnectStage::NoEcho: {
        const QString seen = f.byteSeen < 0 ? (r ? QStringLiteral("ничего") : QStringLiteral("nothing")) : hex(f.byteSeen);
        t = r ? QStringLiteral("Наши байты не возвращаются эхом (отправлен %1, прочитано: %2). Адаптер не однопроводный "
                               "адаптер K-линии, или на него не подаётся питание с контакта F диагностического разъёма.")
              : QStringLiteral("Our bytes are not echoed (sent %1, read: %2). The adapter is not a single-wire K-line "
                               "adapter, or it gets no power from pin F of the diagnostic socket.");
        t = t.arg(hex(f.expected), seen);
        break;
    }
    case ConnectStage::Stopped:
        return r ? QStringLiteral("Подключение прервано.") : QStringLiteral("The connection attempt was stopped.");
    }
    if (f.attempts.size() > 1) {
        QStringList parts;
        for (const ConnectAttempt &a : f.attempts)
            parts << attemptText(a, r);
        t += (r ? QStringLiteral(" Авто: %1.") : QStringLiteral(" Auto tried %1.")).arg(parts.join(QStringLiteral("; ")));
    }
    return t;
}

QString stageSummary(const LossReason &l, const QString &language)
{
    const bool r = ru(language);
    switch (l.kind) {
    case LossKind::None: return {};
    case LossKind::NoAnswer: return r ? QStringLiteral("нет ответа вовремя") : QStringLiteral("no answer in time");
    case LossKind::WrongComplement: return r ? QStringLiteral("неверное дополнение") : QStringLiteral("wrong complement");
    case LossKind::NoEcho: return r ? QStringLiteral("нет эха") : QStringLiteral("no echo");
    case LossKind::LengthOutOfRange: return r ? QStringLiteral("недопустимая длина блока") : QStringLiteral("block length out of range");
    case LossKind::PortGone: return r ? QStringLiteral("порт пропал") : QStringLiteral("port went away");
    case LossKind::Stopped: return r ? QStringLiteral("отключено пользователем") : QStringLiteral("disconnected by the user");
    }
    return {};
}

QString whatToCheck(const LossReason &l, const QString &language)
{
    const bool r = ru(language);
    switch (l.kind) {
    case LossKind::None:
        return {};
    case LossKind::NoAnswer:
        if (l.position <= 0)
            return (r ? QStringLiteral("Связь потеряна: после %1 блоков блок управления не прислал следующий блок вовремя. "
                                       "Проверьте зажигание и контакты A и G; если адаптер USB на FTDI, уменьшите его "
                                       "таймер задержки (latency timer) до 1 мс.")
                      : QStringLiteral("Connection lost: after %1 blocks the ECU sent no next block in time. Check the "
                                       "ignition and the contacts on pins A and G; with an FTDI USB adapter, set its "
                                       "latency timer to 1 ms."))
                .arg(l.ecuBlocks);
        return (r ? QStringLiteral("Связь потеряна: байт %1 блока %2 от блока управления не пришёл вовремя. Проверьте "
                                   "контакты A и G.")
                  : QStringLiteral("Connection lost: byte %1 of the ECU's block %2 did not come in time. Check the "
                                   "contacts on pins A and G."))
            .arg(l.position)
            .arg(l.ecuBlocks + 1);
    case LossKind::WrongComplement: {
        const QString seen = l.seen < 0 ? (r ? QStringLiteral("ничего") : QStringLiteral("nothing")) : hex(l.seen);
        return (r ? QStringLiteral("Связь потеряна после неверного дополнения: на байт %1 нашего блока %2 блок управления "
                                   "ответил %3 вместо %4, то есть принял байт с ошибкой. Проверьте контакты и помехи на "
                                   "линии, скорость адаптера и тип блока.")
                  : QStringLiteral("Connection lost after a wrong complement: the ECU answered byte %1 of our block %2 "
                                   "with %3 instead of %4, so it did not read our byte correctly. Check the contacts, "
                                   "noise on the line, the adapter's speed and the ECU type."))
            .arg(l.position)
            .arg(l.testerBlocks + 1)
            .arg(seen, hex(l.expected));
    }
    case LossKind::NoEcho: {
        const QString seen = l.seen < 0 ? (r ? QStringLiteral("ничего") : QStringLiteral("nothing")) : hex(l.seen);
        if (l.ourComplement)
            return (r ? QStringLiteral("Связь потеряна: наше дополнение к байту %1 блока %2 от блока управления не "
                                       "вернулось эхом (прочитано: %3). Адаптер потерял питание (контакт F) или на "
                                       "линии помехи.")
                      : QStringLiteral("Connection lost: our complement of byte %1 of the ECU's block %2 did not come "
                                       "back as its echo (read: %3). The adapter lost its power (pin F) or the line "
                                       "is disturbed."))
                .arg(l.position)
                .arg(l.ecuBlocks + 1)
                .arg(seen);
        return (r ? QStringLiteral("Связь потеряна: байт %1 нашего блока %2 не вернулся эхом (прочитано: %3). Адаптер "
                                   "потерял питание (контакт F) или на линии помехи.")
                  : QStringLiteral("Connection lost: byte %1 of our block %2 did not come back as its echo (read: %3). "
                                   "The adapter lost its power (pin F) or the line is disturbed."))
            .arg(l.position)
            .arg(l.testerBlocks + 1)
            .arg(seen);
    }
    case LossKind::LengthOutOfRange:
        return (r ? QStringLiteral("Связь потеряна: блок %1 от блока управления имеет длину %2, больше допустимой: "
                                   "тестер и блок управления рассинхронизированы (помехи на линии или не тот тип блока).")
                  : QStringLiteral("Connection lost: the ECU's block %1 has the length %2, more than a block can hold: "
                                   "tester and ECU are out of step (noise on the line, or the wrong ECU type)."))
            .arg(l.ecuBlocks + 1)
            .arg(l.seen);
    case LossKind::PortGone:
        return (r ? QStringLiteral("Связь потеряна: порт сообщил об ошибке (%1). Адаптер отключён или потерял питание.")
                  : QStringLiteral("Connection lost: the port reported an error (%1). The adapter was unplugged or lost "
                                   "its power."))
            .arg(l.osReason);
    case LossKind::Stopped:
        return r ? QStringLiteral("Связь завершена пользователем.") : QStringLiteral("The connection was ended by the user.");
    }
    return {};
}

} // namespace kalverin
