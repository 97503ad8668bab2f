// Every text a user sees in Russian and in German is that language's own:
// the main window (each tab, connected to a virtual ECU), each dialog and
// the help window are walked, every visible text, tooltip and window title
// collected, and each compared with what the same place shows in English.
// A place that shows the same text in both languages is a forgotten
// translation, unless the text is on the named list below.
// Meanwhile every enabled button and tab met must say what it does when
// hovered, in every language.  Then the language is switched while the
// pages hold data (identification, faults, a check's result, a running
// check, a reviewed recording): no text may stay in the language before.

#include "WindowTestEnv.h"

#include "HelpWindow.h"
#include "LinkStatus.h"
#include "PlotStrip.h"
#include "RecordingReview.h"
#include "SessionKeeper.h"
#include "TFormMain.h"
#include "Translations.h"
#include "VirtualEcuHandle.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kalverin;

namespace {

// Texts that are the same in every language, on purpose: names, codes the
// program keeps in every language, unit symbols and the ECU types.
const QSet<QString> kSameInEveryLanguage{
    QStringLiteral("Kalverin"),
    QStringLiteral("KALVERIN v 1.21"),
    // Identification labels and the EPROM button keep their captions.
    QStringLiteral("ECU"), QStringLiteral("ENGINE"), QStringLiteral("ALPHA CODE"), QStringLiteral("BOSCH"),
    QStringLiteral("GM"), QStringLiteral("EPROM"),
    // ECU types, as the settings list them.
    QStringLiteral("Motronic ML 4.1"), QStringLiteral("Motronic M 1.5"), QStringLiteral("Auto"),
    QStringLiteral("Ok"),
    // A strip's caption, a code kept in every language.
    QStringLiteral("TVS pos."),
    QStringLiteral("/dev/…"),
    // German spells it as English does.
    QStringLiteral("Adapter…"),
};

// Places that show data, not words: the identification the ECU sent, its
// type and baud rate, figures.
const QSet<QString> kDataPlaces{
    QStringLiteral("edECU"), QStringLiteral("edEngine"), QStringLiteral("edACode"), QStringLiteral("edBosch"),
    QStringLiteral("edGM"), QStringLiteral("edEPROM"), QStringLiteral("edFName"),
};

// A word of three letters or more: figures with a unit symbol ("0 / 1 µs",
// "12 V") are not words to translate.
bool hasWords(const QString &t)
{
    int run = 0;
    for (const QChar c : t) {
        run = c.isLetter() ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

// The parameter strips' captions ("ES (rpm)", "O2S (V)") are codes kept in
// every language.
bool isStripCaption(const QString &t)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{2,5}( \\([^)]*\\))?$"));
    return code.match(t).hasMatch();
}

QString placeOf(const QWidget *w, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        if (p == root)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

using Texts = QMap<QString, QString>; // place -> text

// Enabled buttons and tabs met by the walk that say nothing when hovered:
// a control a new user cannot learn without pressing it.
QStringList untipped;

void add(Texts &out, const QString &place, const QString &text)
{
    // Paths (devices, the recordings folder) are data.
    if (text.trimmed().isEmpty() || !hasWords(text) || text.startsWith(QLatin1Char('/')))
        return;
    QString key = place;
    for (int n = 2; out.contains(key); ++n)
        key = place + QStringLiteral("#%1").arg(n);
    out.insert(key, text);
}

// Every visible text of root and its visible children.
void collect(QWidget *root, const QString &prefix, Texts &out)
{
    QList<QWidget *> all{root};
    all += root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (w != root && !w->isVisibleTo(root))
            continue;
        if (kDataPlaces.contains(w->objectName()))
            continue;
        const QString place = prefix + placeOf(w, root);
        if (w->isWindow())
            add(out, place + QStringLiteral(":title"), w->windowTitle());
        add(out, place + QStringLiteral(":tip"), w->toolTip());
        // A message box's buttons answer its text, which says what they do.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isEnabled() && b->toolTip().trimmed().isEmpty()
                                                          && !qobject_cast<QMessageBox *>(b->window()))
            untipped << place;
        if (auto *bar = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabEnabled(i) && bar->tabToolTip(i).trimmed().isEmpty())
                    untipped << place + QStringLiteral(":tab%1").arg(i);
                add(out, place + QStringLiteral(":tabtip%1").arg(i), bar->tabToolTip(i));
            }
        if (auto *l = qobject_cast<QLabel *>(w))
            add(out, place + QStringLiteral(":text"), l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(out, place + QStringLiteral(":text"), b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(out, place + QStringLiteral(":title"), g->title());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            add(out, place + QStringLiteral(":placeholder"), e->placeholderText());
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            add(out, place + QStringLiteral(":spin"), s->property("suffix").toString());
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(out, place + QStringLiteral(":tab%1").arg(i), t->tabText(i));
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(out, place + QStringLiteral(":choice%1").arg(i), combo->itemText(i));
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            add(out, place + QStringLiteral(":plain"), plain->toPlainText());
        if (auto *tree = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int c = 0; c < tree->columnCount(); ++c) {
                    add(out, place + QStringLiteral(":item%1.%2").arg(i).arg(c), tree->topLevelItem(i)->text(c));
                    add(out, place + QStringLiteral(":itemtip%1.%2").arg(i).arg(c), tree->topLevelItem(i)->toolTip(c));
                }
        if (auto *tree = qobject_cast<QTreeWidget *>(w); tree && !tree->isHeaderHidden())
            for (int c = 0; c < tree->columnCount(); ++c)
                add(out, place + QStringLiteral(":head%1").arg(c), tree->headerItem()->text(c));
    }
}

// A picture of each window walked, for a look at the layout in every
// language, when $KALVERIN_SCREENSHOT_DIR is set.
void picture(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KALVERIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QString lang = settingFromLang(langFromSetting(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                                   QStringLiteral("Kalverin"), QStringLiteral("Kalverin"))
                                                             .value(QStringLiteral("IFace"))
                                                             .toString()));
    w->grab().save(QDir(dir).filePath(QStringLiteral("dialog-%1-%2.png").arg(name, lang)));
}

// Runs open (which may block in a dialog's own loop) and collects the texts
// of every modal dialog that comes up meanwhile, closing each; then those of
// any new window left open, which are closed too.
void collectDialogs(const QString &name, const std::function<void()> &open, Texts &out,
                    const std::function<void(QWidget *, Texts &)> &inside = {})
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        poll.stop();
        collect(m, name + QLatin1Char(':'), out);
        picture(m, name);
        if (inside)
            inside(m, out);
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
        poll.start();
    });
    poll.start();
    open();
    QTest::qWait(300);
    poll.stop();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (before.contains(w) || !w->isVisible())
            continue;
        collect(w, name + QLatin1Char(':'), out);
        picture(w, name);
        w->close();
    }
}

// Empty when label shows text whole: no part left out, every line inside
// the label's own room, the label inside the bar and clear of every other
// control of the bar; else what is wrong.
QString shownWhole(const QLabel *label, const QString &text, const QWidget *bar)
{
    if (!label || !label->isVisible())
        return QStringLiteral("not shown");
    if (label->text() != text)
        return QStringLiteral("shows \"%1\" for \"%2\"").arg(label->text(), text);
    if (text.contains(QChar(0x2026)))
        return QStringLiteral("an ellipsis in \"%1\"").arg(text);
    const QSize need =
        label->fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, label->text()).size();
    const QRect room = label->contentsRect();
    if (need.width() > room.width() || need.height() > room.height())
        return QStringLiteral("needs %1 x %2 px, has %3 x %4")
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    const QRect inBar(label->mapTo(bar, QPoint(0, 0)), label->size());
    if (!bar->rect().contains(inBar))
        return QStringLiteral("outside the bar");
    for (const QWidget *other : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == label || !other->isVisible())
            continue;
        if (QRect(other->mapTo(bar, QPoint(0, 0)), other->size()).intersects(inBar))
            return QStringLiteral("overlaps %1").arg(other->objectName());
    }
    return {};
}

} // namespace

class TstWindowTexts : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    // All texts of the window and its dialogs in the language iface.
    Texts walk(const QString &iface)
    {
        Texts out;
        untipped.clear();
        env.clear();
        env.set(QStringLiteral("IFace"), iface);
        for (const char *f : {"ES", "IGN", "CT", "O2"})
            env.set(QString::fromLatin1(f), 1);
        TFormMain w;
        w.resize(1000, 700);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return out;
        if (!connectAndIdentify(w))
            return out;
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        collect(&w, QStringLiteral("ecu:"), out);
        tabs->setCurrentIndex(1);
        if (!QTest::qWaitFor([&] { return w.plotStrip(0)->pointCount() >= 2; }, 20000))
            return out;
        collect(&w, QStringLiteral("params:"), out);
        tabs->setCurrentIndex(2);
        if (!QTest::qWaitFor(
                [&] { return w.findChild<QTreeWidget *>(QStringLiteral("lvErr"))->topLevelItemCount() > 0; }, 20000))
            return out;
        collect(&w, QStringLiteral("errors:"), out);
        tabs->setCurrentIndex(3);
        collect(&w, QStringLiteral("checks:"), out);
        picture(&w, QStringLiteral("checks-tab"));

        const auto click = [&](const char *name) {
            return [&w, name] {
                auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
                QVERIFY2(b, name);
                b->click();
            };
        };
        tabs->setCurrentIndex(1);
        collectDialogs(QStringLiteral("sets"), click("btSets"), out);
        collectDialogs(QStringLiteral("adparams"), click("btAdParams"), out);
        collectDialogs(QStringLiteral("print"), click("btPrint"), out);
        collectDialogs(QStringLiteral("link"), click("btLink"), out);
        collectDialogs(QStringLiteral("help"), click("btHelp"), out);
        collectDialogs(QStringLiteral("db"), click("btDB"), out);
        collectDialogs(QStringLiteral("settings"), click("btConfig"), out, [](QWidget *settings, Texts &o) {
            // The adapter check opens from the settings.
            auto *b = settings->findChild<QPushButton *>(QStringLiteral("btCheckAdapter"));
            if (!b)
                return;
            b->click();
            QTest::qWait(500);
            for (QWidget *c : settings->findChildren<QDialog *>())
                if (c->isVisible()) {
                    collect(c, QStringLiteral("adapter:"), o);
                    c->close();
                }
        });
        tabs->setCurrentIndex(0);
        collectDialogs(QStringLiteral("eprom"), click("btROMRead"), out);
        // The actuators last: the dialog stops the live display.
        tabs->setCurrentIndex(1);
        collectDialogs(QStringLiteral("devices"), click("btDevices"), out);
        w.close();
        return out;
    }

private slots:
    // The red mark of the virtual ECU and the recording's label are read
    // whole at the smallest window size the program is made for, in every
    // language, live and reviewing a recording of a virtual ECU.
    void marksWholeAt1024_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<bool>("review");
        for (const char *lang : {"ENG", "RUS", "DEU"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 live").arg(QLatin1String(lang)))) << lang << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 review").arg(QLatin1String(lang)))) << lang << true;
        }
    }
    void marksWholeAt1024()
    {
        QFETCH(QString, iface);
        QFETCH(bool, review);
        env.clear();
        env.set(QStringLiteral("IFace"), iface);
        for (const char *f : {"ES", "IGN", "CT", "O2"})
            env.set(QString::fromLatin1(f), 1);
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window starts maximised; here it has the size in question,
        // whatever the screen the tests run on.
        w.showNormal();
        w.resize(1024, 768);
        QTRY_COMPARE(w.width(), 1024);
        QVERIFY(connectAndIdentify(w));
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        tabs->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([&] { return w.plotStrip(0)->pointCount() >= 3; }, 20000));
        auto *bar = w.findChild<QWidget *>(QStringLiteral("Panel1"));
        auto *mark = w.findChild<QLabel *>(QStringLiteral("lVirtual"));
        auto *recording = w.findChild<QLabel *>(QStringLiteral("lRecording"));
        QVERIFY(bar && mark && recording);
        QVERIFY(!w.texts().virtualBadge.isEmpty());
        if (review) {
            QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btConn")), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor(
                [&] { return !w.isConnected() && w.findChild<QToolButton *>(QStringLiteral("btConn"))->isEnabled(); },
                20000));
            const QString kept = w.recordingReview()->keeper().sessionFiles().value(0);
            QVERIFY(!kept.isEmpty());
            QVERIFY(w.recordingReview()->openFile(kept));
            QVERIFY(w.recordingReview()->reviewing());
            QApplication::processEvents();
            // What the recording is, and the whole name of a kept file.
            const QString recText = recording->text();
            QVERIFY2(recText.contains(QFileInfo(kept).fileName()), qPrintable(recText));
            QVERIFY2(!recText.contains(QChar(0x2026)), qPrintable(recText));
            const QString why = shownWhole(recording, recText, bar);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("lRecording: ") + why));
        } else {
            QVERIFY(!recording->isVisible());
        }
        QApplication::processEvents();
        const QString why = shownWhole(mark, w.texts().virtualBadge, bar);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("lVirtual: ") + why));
        // The mark says what it means, not only its first word.
        QVERIFY2(mark->text().count(QLatin1Char('\n')) == 1, qPrintable(mark->text()));
        QVERIFY(!mark->toolTip().isEmpty());
        if (const QString dir = qEnvironmentVariable("KALVERIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            bar->grab().save(QDir(dir).filePath(
                QStringLiteral("topbar-1024-%1-%2.png").arg(iface.toLower(), review ? "review" : "live")));
        }
        w.close();
    }

    // The language switched at run time, from the settings dialog, while
    // every page holds data: everything shown follows at once.
    void switchWithData()
    {
        env.clear();
        env.set(QStringLiteral("IFace"), QStringLiteral("ENG"));
        for (const char *f : {"ES", "IGN", "CT", "O2"})
            env.set(QString::fromLatin1(f), 1);
        TFormMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(connectAndIdentify(w));
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        auto *faults = w.findChild<QTreeWidget *>(QStringLiteral("lvErr"));
        tabs->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([&] { return w.plotStrip(0)->pointCount() >= 2; }, 20000));
        tabs->setCurrentIndex(2);
        QVERIFY(QTest::qWaitFor([&] { return faults->topLevelItemCount() > 0; }, 20000));
        QVERIFY(!w.faultPage()->guideText().isEmpty());
        auto *start = w.findChild<QPushButton *>(QStringLiteral("btCheckStart"));
        auto *cancel = w.findChild<QPushButton *>(QStringLiteral("btCheckCancel"));
        auto *results = w.findChild<QPlainTextEdit *>(QStringLiteral("mmCheckResults"));
        // A check's result on the Checks page, and a check running there.
        const auto runCheck = [&] {
            tabs->setCurrentIndex(3);
            QVERIFY(QTest::qWaitFor([&] { return start->isEnabled(); }, 20000));
            start->click();
            QVERIFY(w.session().isCheckRunning());
        };
        runCheck();
        cancel->click();
        QVERIFY(!results->toPlainText().isEmpty());
        runCheck();

        // Every page in turn, the running check's page first (leaving it
        // ends the check), the fault list before anything reads it again.
        const auto pages = [&] {
            Texts out;
            collect(&w, QStringLiteral("checks:"), out);
            tabs->setCurrentIndex(2);
            collect(&w, QStringLiteral("errors:"), out);
            tabs->setCurrentIndex(1);
            collect(&w, QStringLiteral("params:"), out);
            tabs->setCurrentIndex(0);
            collect(&w, QStringLiteral("ecu:"), out);
            return out;
        };
        // The switch from the settings dialog, whose own texts (its title
        // too) are taken before and after.
        const auto switchTo = [&](int item, Texts &dialogBefore, Texts &dialogAfter) {
            collectDialogs(QStringLiteral("settings"), [&] {
                w.findChild<QAbstractButton *>(QStringLiteral("btConfig"))->click();
            }, dialogBefore, [&](QWidget *dlg, Texts &) {
                auto *b = dlg->findChild<QAbstractButton *>(QStringLiteral("RadioGroup1_item%1").arg(item));
                QVERIFY(b);
                b->click();
                collect(dlg, QStringLiteral("settings:"), dialogAfter);
            });
        };
        // What stayed as it was: a line of a place that shows the same
        // words as before (line by line, so that a list that has grown by
        // a line in the new language still shows its older lines).
        static const QRegularExpression fileName(QStringLiteral("^\\S+\\.(csv|trace|pdf)$"));
        const auto stayed = [](const Texts &before, const Texts &after) {
            QStringList same;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const QStringList was = before.value(it.key()).split(QLatin1Char('\n'));
                for (const QString &line : it.value().split(QLatin1Char('\n'))) {
                    const QString t = line.trimmed();
                    if (!hasWords(t) || !was.contains(line) || kSameInEveryLanguage.contains(t) || isStripCaption(t))
                        continue;
                    // A file's name is data.
                    if (fileName.match(t).hasMatch())
                        continue;
                    same << QStringLiteral("%1 = \"%2\"").arg(it.key(), t.left(80));
                }
            }
            return same;
        };
        struct Step {
            int item;   // of the language group: Russian, English, German
            Lang lang;
        };
        const Step steps[] = {{0, Lang::Russian}, {2, Lang::German}, {1, Lang::English}};
        Texts before = pages();
        QStringList same;
        for (const Step &step : steps) {
            runCheck();
            Texts dialogBefore, dialogAfter;
            switchTo(step.item, dialogBefore, dialogAfter);
            QCOMPARE(w.interfaceLanguage(), step.lang);
            // The dialog's title follows at once, not at its next opening.
            QCOMPARE(dialogAfter.value(QStringLiteral("settings:fmSettings:title")),
                     TextsIn(step.lang).translate("TfmSettings", "Settings"));
            // The check that ran meanwhile speaks the new language.
            QVERIFY(w.session().isCheckRunning());
            same += stayed(dialogBefore, dialogAfter);
            const Texts after = pages();
            QVERIFY2(after.size() > 40, qPrintable(QString::number(after.size())));
            // The data are there still: the fault rows, the results.
            QVERIFY(faults->topLevelItemCount() > 0);
            QVERIFY(!results->toPlainText().isEmpty());
            for (const QString &s : stayed(before, after))
                same << QStringLiteral("%1: %2").arg(settingFromLang(step.lang), s);
            before = after;
        }

        // A reviewed recording, switched too.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btConn")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return !w.isConnected() && w.findChild<QToolButton *>(QStringLiteral("btConn"))->isEnabled(); },
            20000));
        const QString kept = w.recordingReview()->keeper().sessionFiles().value(0);
        QVERIFY(!kept.isEmpty());
        QVERIFY(w.recordingReview()->openFile(kept));
        tabs->setCurrentIndex(1);
        Texts reviewBefore;
        collect(&w, QStringLiteral("review:"), reviewBefore);
        Texts dialogBefore, dialogAfter;
        switchTo(0, dialogBefore, dialogAfter);
        Texts reviewAfter;
        collect(&w, QStringLiteral("review:"), reviewAfter);
        for (const QString &s : stayed(reviewBefore, reviewAfter))
            same << QStringLiteral("review: ") + s;
        for (const QString &s : same)
            qWarning("not switched: %s", qPrintable(s));
        QVERIFY2(same.isEmpty(), qPrintable(QStringLiteral("%1 texts stayed in the old language (listed above)")
                                                .arg(same.size())));
        w.close();
    }

    void everyTextTranslated_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::newRow("Russian") << "RUS";
        QTest::newRow("German") << "DEU";
    }
    void everyTextTranslated()
    {
        QFETCH(QString, iface);
        static Texts english;
        static QStringList englishUntipped;
        if (english.isEmpty()) {
            english = walk(QStringLiteral("ENG"));
            englishUntipped = untipped;
        }
        QVERIFY(english.size() > 100);
        QVERIFY2(englishUntipped.isEmpty(),
                 qPrintable(QStringLiteral("no tooltip in English: ") + englishUntipped.join(QStringLiteral(", "))));
        // The walk reached every page and dialog.
        for (const char *page : {"ecu:", "params:", "errors:", "checks:", "sets:", "adparams:", "print:", "link:", "help:", "db:",
                                 "settings:", "adapter:", "eprom:", "devices:"}) {
            const QString p = QString::fromLatin1(page);
            QVERIFY2(std::any_of(english.keyBegin(), english.keyEnd(), [&](const QString &k) { return k.startsWith(p); }),
                     page);
        }
        const Texts other = walk(iface);
        QVERIFY2(untipped.isEmpty(), qPrintable(QStringLiteral("no tooltip: ") + untipped.join(QStringLiteral(", "))));
        // Both walks reached the same places.
        QVERIFY2(other.size() > english.size() * 9 / 10,
                 qPrintable(QStringLiteral("%1 texts in English, %2 here").arg(english.size()).arg(other.size())));
        QStringList same;
        for (auto it = other.cbegin(); it != other.cend(); ++it) {
            const QString en = english.value(it.key());
            if (en.isEmpty() || en != it.value())
                continue;
            if (kSameInEveryLanguage.contains(it.value().trimmed()) || isStripCaption(it.value().trimmed()))
                continue;
            same << QStringLiteral("%1 = \"%2\"").arg(it.key(), it.value().left(80));
        }
        for (const QString &s : same)
            qWarning("as in English: %s", qPrintable(s));
        QVERIFY2(same.isEmpty(), qPrintable(QStringLiteral("%1 texts as in English (listed above)").arg(same.size())));
    }
};

QTEST_MAIN(TstWindowTexts)
#include "tst_window_texts.moc"
