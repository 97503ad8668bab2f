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
    kalverin::TFormMain w;
    // A termination signal closes the window as the user would, then ends
    // the event loop whatever else is still open.
    kalverin::SignalClose onSignal([&w](int) {
        w.closeOnSignal();
        QCoreApplication::quit();
    });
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
