// The parameter-set dialog: which of the thirteen live parameters are
// plotted, at most seven, one per strip.  A fresh instance serves one
// showing; it reads the selection and the ECU type when it is created.
#pragma once

#include "InterpretTypes.h"
#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kalverin {

class DialogHost;

class TfmParSet : public QDialog {
    Q_OBJECT
public:
    // The caller sets the window title (parSetCaption) and shows it modally.
    TfmParSet(DialogHost &host, QWidget *parent = nullptr);

    static constexpr int kBoxes = 13;
    // Box n (1..13) stands for parameter code n - 1.
    QCheckBox *box(int n) const { return boxes_[static_cast<std::size_t>(n - 1)]; }

    // Parameter codes of the checked boxes, in box order.
    QList<int> checkedCodes() const;

private slots:
    void Button1Click();

private:
    void FormCreate();
    void CheckBox1Click(int n);

    DialogHost &host_;
    QGroupBox *group_ = nullptr;
    std::array<QCheckBox *, kBoxes> boxes_{};
    QPushButton *Button1 = nullptr;
    bool centred_ = false;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void setCaptions();
};

// Title the window gives the dialog: "Набор параметров" / "Parameters Set".
QString parSetCaption(Lang lang);

// The window's btSets action: stops the live display if it runs, shows a
// fresh dialog modally, releases it, and starts the live display again if it
// was running, whatever the dialog's result.  Returns the dialog's result.
int runParSetDialog(DialogHost &host, QWidget *parent);

} // namespace kalverin
