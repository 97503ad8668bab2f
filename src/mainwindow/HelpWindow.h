// The help window: the language's HTML help pages in a browser.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace kalverin {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    // helpFolder "en" or "ru"; topic 0 shows the contents page.
    bool showTopic(const QString &helpFolder, int topic, const QString &title);
    QString currentFile() const { return file_; }
    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
    QString file_;
};

} // namespace kalverin
