// The settings dialog's "Check adapter": the adapter check run on the
// chosen port off the window thread (a busy cursor meanwhile), its report
// shown in the interface language.
#pragma once

#include "InterpretTypes.h"
#include "AdapterCheck.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace kalverin {

class TfmAdapterCheck : public QDialog {
    Q_OBJECT
public:
    TfmAdapterCheck(Lang language, QWidget *parent = nullptr);
    // Waits for a check still running (it is bounded: a second or so).
    ~TfmAdapterCheck() override;

    // Starts the check of a device path; a virtual ECU has no adapter and
    // gets a note at once, and so does a port the session holds (opening
    // it a second time would disturb the running link).  options.port is
    // set from port.
    void start(const QString &port, bool virtualEcu, AdapterCheckOptions options = {}, bool inUse = false);
    bool running() const { return thread_ != nullptr; }
    QString reportText() const;
    const std::vector<AdapterCheckItem> &items() const { return items_; }

signals:
    void finished();

private:
    void done();

    Lang language_;
    QLabel *lPort = nullptr;
    QPlainTextEdit *mAdapterReport = nullptr;
    QPushButton *btClose = nullptr;
    QThread *thread_ = nullptr;
    std::vector<AdapterCheckItem> items_;
    bool cursorSet_ = false;
};

} // namespace kalverin
