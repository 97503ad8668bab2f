#include "RecordingReview.h"
#include "SignalClose.h"
#include "TFormMain.h"

#include <QApplication>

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
    w.show();
    // `kalverin FILE.csv` opens a recording for review.
    w.recordingReview()->openFromArguments(QCoreApplication::arguments());
    return app.exec();
}
