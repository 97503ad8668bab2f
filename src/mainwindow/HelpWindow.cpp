#include "HelpWindow.h"

#include "Translations.h"

#include <TextFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kalverin {

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setOpenExternalLinks(false);
    v->addWidget(browser_);
    resize(640, 520);
}

bool HelpWindow::showTopic(const QString &helpFolder, int topic, const QString &title)
{
    setWindowTitle(title);
    const QString page = topic > 0 ? QStringLiteral("topic%1.html").arg(topic) : QStringLiteral("index.html");
    QString f = findDataFile(QStringLiteral("help/") + helpFolder + QLatin1Char('/') + page);
    if (f.isEmpty() && topic > 0)
        f = findDataFile(QStringLiteral("help/") + helpFolder + QStringLiteral("/index.html"));
    file_ = f;
    if (f.isEmpty()) {
        const Lang lang = helpFolder == QLatin1String("ru") ? Lang::Russian
                          : helpFolder == QLatin1String("de") ? Lang::German : Lang::English;
        browser_->setHtml(TextsIn(lang).translate("HelpWindow", "<p>The help files were not found (help/%1).</p>").arg(helpFolder));
        return false;
    }
    browser_->setSearchPaths({QFileInfo(f).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(f));
    return true;
}

} // namespace kalverin
