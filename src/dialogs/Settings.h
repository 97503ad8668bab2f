// The settings dialog: serial port, interface language, ECU type, the
// value-axis labels of the plots, and the recordings folder (where every
// session is kept, whether it is, and the folder's limits).  A fresh instance serves one showing.
// The language and the ECU type take effect at once; OK stores all of them.
#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace kalverin {

class DialogHost;

class TfmSettings : public QDialog {
    Q_OBJECT
public:
    TfmSettings(DialogHost &host, QWidget *parent = nullptr);

    // Selected list position of the port group, -1 when none.
    int selectedPort() const;
    // Number of positions in the port group (the typed-path row counts
    // when it holds a path).
    int portCount() const;
    // The chosen port's device path and whether it is a virtual ECU.
    QString selectedPortPath(bool *virtualEcu) const;
    // The adapter check window last opened by btCheckAdapter (or null).
    class TfmAdapterCheck *adapterCheck() const { return adapterCheck_; }

private slots:
    void RadioGroup1Click(int item);
    void RadioGroup2Click(int item);
    void Button1Click();
    void edPortPathEdited(const QString &text);
    void btCheckAdapterClick();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void FormCreate();
    void FormShow();
    void setGroupCaptions();
    void setPathTip();
    // Widens the dialog for the typed path, within the screen.
    void fitToPath();

    DialogHost &host_;
    QGroupBox *ComRadioGroup1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QGroupBox *RadioGroup2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btCheckAdapter = nullptr;
    QGroupBox *gbRecordings = nullptr;
    QLabel *lRecFolder = nullptr;
    QCheckBox *cbKeepSessions = nullptr;
    QLabel *lKeepLimit = nullptr;
    QSpinBox *seKeepMB = nullptr;
    QLabel *lKeepOr = nullptr;
    QSpinBox *seKeepSessions = nullptr;
    class TfmAdapterCheck *adapterCheck_ = nullptr;
    QLineEdit *edPortPath = nullptr;
    QRadioButton *typedPort_ = nullptr;
    QButtonGroup *ports_ = nullptr;
    QButtonGroup *langs_ = nullptr;
    QButtonGroup *ecuTypes_ = nullptr;
    QStringList captions_;   // the listed ports as stored: a path, or a virtual ECU's name
    QList<int> virtualItems_;   // per listed port: the virtual ECU it is, -1 a device
    int fixedPorts_ = 0;
    int storedPort_ = 0;
    bool shown_ = false;
};

// The window's btConfig action: a fresh dialog shown modally, then released.
int runSettingsDialog(DialogHost &host, QWidget *parent);

} // namespace kalverin
