// Prints where a data file given by bare name is found (an empty line when
// nowhere), so that a copy of this program outside the build tree shows
// what an installed program finds.
#include <TextFiles.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2)
        return 2;
    std::printf("%s\n", kalverin::findDataFile(a[1]).toUtf8().constData());
    return 0;
}
