#include "RecordingReview.h"
#include "SignalClose.h"
#include "TFormMain.h"

#include "LinkTrace.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the application object exists: these need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kalverin %s\n", qPrintable(kalverin::programVersion()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("Usage: kalverin [FILE.csv]\n"
                       "The Kalverin diagnostic tester for Bosch Motronic ML4.1 / M1.5, with its window.\n"
                       "\n"
                       "  FILE.csv      open a recording for review\n"
                       "  -h, --help    show this text\n"
                       "  --version     print the program's version\n"
                       "\n"
                       "Qt's own options (-platform, -style, -reverse) are accepted as well.\n",
                       stdout);
            return 0;
        }
    }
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
