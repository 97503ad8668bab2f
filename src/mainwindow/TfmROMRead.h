// The modal EPROM download dialog: file name, progress gauge, Download,
// Save and Exit.
#pragma once

#include "Provenance.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kalverin {

class TFormMain;

class TfmROMRead : public QDialog {
    Q_OBJECT
public:
    explicit TfmROMRead(TFormMain *main);

    // Before each showing: default file name (marked when the identification
    // shown is emulated), gauge 0, status empty, Save off.
    void prepare(const QString &epromFileBase, bool emulated = false);
    void setProgress(int bytes);
    void downloadComplete();
    // The connection ended: a download under way (gauge above 0) failed.
    void connectionEnded();
    int progress() const;
    bool isDownloading() const { return downloading_; }
    QString statusText() const;

    void btDownloadClick();
    void btSaveClick();
    void btExitClick();

public slots:
    void reject() override;   // Escape acts as Exit, except during a download

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void setCaptions();

    TFormMain *main_;
    bool downloading_ = false;
    Provenance downloadProvenance_;   // what the description file says of them
    QLabel *lFName, *lInfo;
    QLineEdit *edFName;
    QProgressBar *Gauge1;
    QPushButton *btDownload, *btSave, *btExit;
};

} // namespace kalverin
