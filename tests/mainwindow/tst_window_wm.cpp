// The main window on a desktop with a window manager (openbox in a private
// Xvfb, started by run_under_wm.sh): where the frame lands, what activation
// does to the user's size, and help asked for inside a modal dialog.
#include "WindowTestEnv.h"

#include "HelpWindow.h"
#include "TFormMain.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kalverin;

namespace {

// Client windows from the bottom of the stack to the top, as the window
// manager keeps them.
QList<quint64> stackingOrder()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!p.waitForFinished(10000))
        return {};
    QList<quint64> ids;
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids.append(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What the X server and Qt say about activation, for a failure's message.
QString stateOf(const QWidget *help)
{
    auto ask = [](const QString &what) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {what});
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput()).simplified();
    };
    const QString x = QStringLiteral("X focus %1, pointer %2")
                          .arg(QString::number(ask(QStringLiteral("getwindowfocus")).toULongLong(), 16),
                               ask(QStringLiteral("getmouselocation")));
    const QWidget *a = QApplication::activeWindow();
    const QRect g = help->geometry();
    return QStringLiteral("%1, active %2, help %3 at %4,%5 %6x%7, modal %8")
        .arg(x,
             a ? a->objectName() + QLatin1Char('/') + QString::number(a->winId(), 16) : QStringLiteral("none"),
             QString::number(help->winId(), 16))
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : QStringLiteral("none"));
}

// Runs body while the settings dialog, opened by its button, is showing;
// the dialog is closed afterwards whatever body did.
bool withSettingsDialog(TFormMain &w, const std::function<void(QDialog *)> &body)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QDialog *d = nullptr;
        const bool active = QTest::qWaitFor([&] {
            d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return d && d->objectName() == QLatin1String("fmSettings") && d->isActiveWindow();
        }, 10000);
        if (!active) {
            // Shown but never given the focus: closed unexamined, so the
            // caller's check fails instead of the body running on it.
            if (d && d->isVisible())
                d->reject();
            return;
        }
        ran = true;
        body(d);
        if (d->isVisible())
            d->reject();
    });
    // A safety net: whatever happens, no dialog stays open.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    guard.start(60000);
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btConfig")), Qt::LeftButton);
    return ran;
}

} // namespace

class TstWindowWm : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    std::unique_ptr<TFormMain> make()
    {
        auto w = std::make_unique<TFormMain>();
        w->show();
        if (!QTest::qWaitForWindowActive(w.get(), 10000))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs the X server of run_under_wm.sh");
    }
    void init() { env.clear(); }

    void firstShowKeepsTheTitleBarOnScreen()
    {
        auto w = make();
        QVERIFY(w);
        const QRect area = w->screen()->availableGeometry();
        // The frame, title bar included, lies in the work area, and it
        // fills it.
        QTRY_VERIFY_WITH_TIMEOUT(w->frameGeometry().top() >= area.top() && w->geometry().top() > w->frameGeometry().top()
                                     && w->frameGeometry().height() > area.height() / 2,
                                 5000);
        const QRect frame = w->frameGeometry();
        QVERIFY2(area.contains(frame.topLeft()) && frame.bottom() <= area.bottom() + 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        QVERIFY(frame.width() >= area.width() - 2);
    }

    void okInSettingsKeepsTheUsersSize()
    {
        auto w = make();
        QVERIFY(w);
        QTest::qWait(300);
        w->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!(w->windowState() & Qt::WindowMaximized), 5000);
        w->setGeometry(120, 120, 700, 520);
        QTRY_VERIFY_WITH_TIMEOUT(w->size() == QSize(700, 520), 5000);
        QVERIFY(withSettingsDialog(*w, [](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        }));
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000);
        QTest::qWait(500);   // activation and any answer of the window manager
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        QCOMPARE(w->size(), QSize(700, 520));
        // Activating it again by hand changes nothing either.
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w->winId())}));
        QTest::qWait(300);
        QCOMPARE(w->size(), QSize(700, 520));
    }

    void helpFromAModalDialogIsOnTopAndUsable()
    {
        auto w = make();
        QVERIFY(w);
        quint64 dialogId = 0, helpId = 0;
        bool helpShown = false, helpActivated = false, helpOnTop = false;
        QString order, clicks;
        QVERIFY(withSettingsDialog(*w, [&](QDialog *d) {
            dialogId = d->winId();
            // F1 as a user presses it, through the X server.
            xdotool({QStringLiteral("key"), QStringLiteral("F1")});
            helpShown = QTest::qWaitFor([&] { return w->helpWindow() && w->helpWindow()->isVisible(); }, 10000);
            if (!helpShown)
                return;
            HelpWindow *help = w->helpWindow();
            helpId = help->winId();
            // On top of the dialog and of the main window.
            helpOnTop = QTest::qWaitFor([&] {
                const QList<quint64> s = stackingOrder();
                order.clear();
                for (quint64 id : s)
                    order += QString::number(id, 16) + QLatin1Char(' ');
                return s.contains(helpId) && s.indexOf(helpId) > s.indexOf(dialogId)
                    && s.indexOf(helpId) > s.indexOf(quint64(w->winId()));
            }, 5000);
            // Usable: a click into it makes it the active window, which a
            // window blocked by the dialog can never become.
            d->activateWindow();
            (void)QTest::qWaitFor([&] { return d->isActiveWindow(); }, 3000);
            // The click is placed by the X server's own idea of where the
            // help lies (xdotool --window), not by ours, which may lag the
            // window manager's placement under load; it is tried a few times
            // (a blocked window stays inactive however often it is clicked).
            const QString hid = QString::number(helpId);
            for (int attempt = 0; attempt < 4 && !helpActivated; ++attempt) {
                xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), hid,
                         QString::number(help->width() / 2), QString::number(help->height() / 2),
                         QStringLiteral("click"), QStringLiteral("1")});
                helpActivated = QTest::qWaitFor([&] { return QApplication::activeWindow() == help; }, 4000);
                if (!helpActivated)
                    clicks += QStringLiteral("click %1: %2; ").arg(attempt + 1).arg(stateOf(help));
            }
            // Last, activation asked of the window manager as a taskbar asks
            // it: a window blocked by the dialog still stays inactive, so
            // this still tells a usable help from a blocked one.
            if (!helpActivated) {
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), hid});
                helpActivated = QTest::qWaitFor([&] { return QApplication::activeWindow() == help; }, 4000);
                clicks += QStringLiteral("activate: %1").arg(stateOf(help));
                if (helpActivated)
                    qWarning("help not activated by a click, only by the window manager: %s", qPrintable(clicks));
            }
        }));
        QVERIFY(helpShown);
        QVERIFY2(helpOnTop, qPrintable(QStringLiteral("help %1 dialog %2 stack %3")
                                           .arg(helpId, 0, 16).arg(dialogId, 0, 16).arg(order)));
        QVERIFY2(helpActivated, qPrintable(clicks));
        // The dialog has gone; the help stays open for the main window.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QVERIFY(w->helpWindow());
        QTRY_VERIFY_WITH_TIMEOUT(w->helpWindow()->isVisible(), 5000);
        QCOMPARE(w->helpWindow()->parentWidget(), w.get());
        w->close();
    }
};

QTEST_MAIN(TstWindowWm)
#include "tst_window_wm.moc"
