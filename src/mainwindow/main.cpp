#include "RecordingReview.h"
#include "SignalClose.h"
#include "TFormMain.h"

#include "LinkTrace.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before the application object exists: these need no display.
    // Qt's own options (-platform ...) are not ours: the parser only looks
    // for --help and --version and leaves the rest to QApplication.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(args);
    if (parser.isSet(version)) {
        std::printf("kalverin %s\n", qPrintable(kalverin::programVersion()));
        return 0;
    }
    if (parser.isSet(help)) {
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
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &w, [&w] { w.shutdown(); });
    w.show();
    // `kalverin FILE.csv` opens a recording for review.
    w.recordingReview()->openFromArguments(QCoreApplication::arguments());
    return app.exec();
}
