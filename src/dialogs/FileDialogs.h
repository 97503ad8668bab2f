// Every file dialog of the program opens through here, at a size where a
// recording's whole name and its date show: Qt's own dialog at a good part
// of the screen, its columns fitted to what they hold.
#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QFileDialog;
class QScreen;
class QWidget;

namespace kalverin {

struct FileDialogRequest {
    QString title;
    QString start;       // folder or suggested file
    QString filter;      // "CSV (*.csv);;All files (*)"
    QString objectName;  // for tests and the help
    bool save = false;
    // Qt's own dialog even where the system has one (its list can then be
    // sorted; the system's dialog sizes itself).
    bool qtOwn = false;
    // Called before the dialog opens, for what one dialog needs beyond.
    std::function<void(QFileDialog &)> prepare;
};

// The size a file dialog opens at on a screen of that available size: at
// least 900 x 560 or three quarters of the screen, never more than the
// screen.
QSize fileDialogSize(const QSize &available);

// The chosen file, empty when the user cancelled.  A save dialog asks
// before it names an existing file.
QString runFileDialog(QWidget *parent, const FileDialogRequest &request);

} // namespace kalverin
