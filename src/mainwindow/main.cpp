#include "RecordingReview.h"
#include "SignalClose.h"
#include "TFormMain.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalverin"));
    QApplication::setApplicationName(QStringLiteral("Kalverin"));
    // Installed before the window is made: a termination signal that comes
    // while it starts up is held until the event loop runs, and then ends
    // the program the way closing its window does.
    kalverin::TFormMain *window = nullptr;
    kalverin::SignalClose onSignal([&window](int) {
        if (window)
            window->closeOnSignal();
        QCoreApplication::quit();
    });
    kalverin::TFormMain w;
    window = &w;
    // A desktop that logs out asks for the data first and may end the
    // program without a close: the session ends (actuator off) either way.
    // The logout may still be cancelled, so the window stays usable.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &w, [&w](QSessionManager &) { w.session().shutdown(); },
        Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &w, [&w] { w.shutdown(); });
    w.show();
    // `kalverin FILE.csv` opens a recording for review.
    w.recordingReview()->openFromArguments(QCoreApplication::arguments());
    return app.exec();
}
