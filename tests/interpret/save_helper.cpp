// Runs one EPROM save and prints its outcome, so that the save suite can
// run it as an unprivileged user (a read-only folder means nothing to root).
// Arguments: file name, "RUS" or "ENG", "1" when overwriting is confirmed.
#include <Eprom.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    QByteArray image(kalverin::kEpromImageSize, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7 + 1);
    const auto r = kalverin::saveEprom(a[1], image, kalverin::IdentTexts{"E", "N", "AC", "B", "G", "P"},
                                       kalverin::langFromSetting(a[2]), a[3] == QLatin1String("1"));
    std::printf("%d\n%s\n", static_cast<int>(r.step), r.message.toUtf8().constData());
    return 0;
}
