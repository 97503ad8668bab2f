#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalverin"));
    QApplication::setApplicationName(QStringLiteral("Kalverin"));
    QLabel w(QStringLiteral("KALVERIN v 1.21"));
    w.setWindowTitle(QStringLiteral("Kalverin"));
    w.resize(630, 477);
    w.show();
    return app.exec();
}
