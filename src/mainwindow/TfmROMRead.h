// The modal EPROM download dialog: file name, progress gauge, Download,
// Save and Exit.
#pragma once

#include <QByteArray>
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
    static constexpr int kImageSize = 32768;

    explicit TfmROMRead(TFormMain *main);

    // Before each showing: default file name, gauge 0, status empty, Save off.
    void prepare(const QString &fileBase);
    void setProgress(int bytes);
    void downloadComplete(const QByteArray &image);
    // The connection ended: a download under way (gauge above 0) failed.
    void connectionEnded();
    int progress() const;
    QString statusText() const;

    // Writes the image and the info file; false with a reason on failure.
    static bool saveImage(const QString &name, const QByteArray &image, const QString &infoText,
                          QString *error);
    static QString infoFileName(const QString &imageName);

    void btDownloadClick();
    void btSaveClick();
    void btExitClick();

public slots:
    void reject() override;   // Escape acts as Exit

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setCaptions();
    bool rus() const;
    QString infoText() const;

    TFormMain *main_;
    QLabel *lFName, *lInfo;
    QLineEdit *edFName;
    QProgressBar *Gauge1;
    QPushButton *btDownload, *btSave, *btExit;
    QByteArray image_;
};

} // namespace kalverin
