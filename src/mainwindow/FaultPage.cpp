#include "FaultPage.h"

#include "FaultMemory.h"
#include "Glyphs.h"
#include "Translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kalverin {

namespace {
constexpr int kRoleImage = Qt::UserRole;       // the row's image number
constexpr int kRoleShown = Qt::UserRole + 1;   // state picture currently shown
constexpr int kRolePicture = Qt::UserRole + 2; // the status's picture, -1 for a status not in the table
} // namespace

QString FaultPage::stateText(int picture, Lang lang)
{
    // The status byte is named as well, so that it can be looked up in the
    // workshop manual.
    const TextsIn in(lang);
    switch (picture) {
    case 0:
        return in.translate("FaultPage", "Red disc, blinking: present now (status E0)");
    case 1:
        return in.translate("FaultPage", "Orange triangle, blinking: present now (status 60)");
    case 2:
        return in.translate("FaultPage", "Yellow square, steady: stored (status A0)");
    case 4:
        return in.translate("FaultPage", "Blue disc, steady: stored, not present now (status 40)");
    default:
        return in.translate("FaultPage", "Blinking, no picture at first: a status this program does not know");
    }
}

FaultPage::FaultPage(const FaultDescriptions &descriptions, QWidget *parent) : QWidget(parent), desc_(descriptions)
{
    setObjectName(QStringLiteral("tsErr"));
    auto *err = new QVBoxLayout(this);
    lvErr = new QTreeWidget(this);
    lvErr->setObjectName(QStringLiteral("lvErr"));
    lvErr->setColumnCount(3);
    lvErr->setRootIsDecorated(false);
    lvErr->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvErr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvErr->setColumnWidth(0, 80);
    lvErr->setColumnWidth(1, 719);
    lvErr->setColumnWidth(2, 60);
    lvErr->setIconSize(QSize(16, 16));
    QFont lf = lvErr->font();
    lf.setPixelSize(12);
    lf.setBold(true);
    lvErr->setFont(lf);
    lvErr->viewport()->installEventFilter(this);
    // Over the empty list once a read has said so.
    lNoFaults = new QLabel(lvErr->viewport());
    lNoFaults->setObjectName(QStringLiteral("lNoFaults"));
    lNoFaults->setFont(lf);
    lNoFaults->move(8, 6);
    lNoFaults->setVisible(false);
    err->addWidget(lvErr, 1);
    // What to check for the listed faults, read-only, under the list.
    mmFaultGuide = new QPlainTextEdit(this);
    mmFaultGuide->setObjectName(QStringLiteral("mmFaultGuide"));
    mmFaultGuide->setReadOnly(true);
    err->addWidget(mmFaultGuide, 1);
    auto *errBottom = new QHBoxLayout;
    btSendMalfs = new QToolButton(this);
    btSendMalfs->setObjectName(QStringLiteral("btSendMalfs"));
    btSendMalfs->setIcon(glyphIcon(QStringLiteral("SEND"), 16));
    btSendMalfs->setAutoRaise(true);
    btErrClear = new QPushButton(this);
    btErrClear->setObjectName(QStringLiteral("btErrClear"));
    errBottom->addWidget(btSendMalfs);
    errBottom->addStretch(1);
    errBottom->addWidget(btErrClear);
    err->addLayout(errBottom);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &FaultPage::blinkStep);
    connect(btErrClear, &QPushButton::clicked, this, &FaultPage::askErase);
    connect(btSendMalfs, &QToolButton::clicked, this, &FaultPage::sendClicked);
}

void FaultPage::applyTexts(const UiTexts &texts)
{
    btErrClear->setText(texts.btErrClear);
    btErrClear->setToolTip(texts.btErrClearHint);
    btSendMalfs->setToolTip(texts.btSendMalfsHint);
}

void FaultPage::setLanguage(Lang lang)
{
    lang_ = lang;
    // The same words the command-line tester prints for an empty memory.
    lNoFaults->setText(TextsIn(lang).translate("kalverin-cli", "No faults stored\n").trimmed());
    lNoFaults->adjustSize();
    const TextsIn in(lang);
    lvErr->setHeaderLabels({in.translate("FaultPage", "Code"), in.translate("FaultPage", "Description"),
                            in.translate("FaultPage", "Count")});
    lvErr->headerItem()->setToolTip(0, in.translate("FaultPage", "The picture shows the fault's status; rest the "
                                                                 "mouse on it to read the status"));
    lvErr->headerItem()->setToolTip(2, in.translate("FaultPage", "The counter the ECU keeps with the fault"));
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lvErr->topLevelItem(i);
        it->setToolTip(0, stateText(it->data(0, kRolePicture).toInt(), lang));
    }
}

void FaultPage::setReadDone(bool done)
{
    readDone_ = done;
    updateNoFaults();
}

bool FaultPage::noFaultsShown() const { return !lNoFaults->isHidden(); }

void FaultPage::updateNoFaults()
{
    lNoFaults->setVisible(readDone_ && lvErr->topLevelItemCount() == 0);
}

void FaultPage::askErase()
{
    // The ECU forgets every stored fault for good: asked first, with the
    // number the list shows.
    const TextsIn in(lang_);
    const int n = lvErr->topLevelItemCount();
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Kalverin"),
                                in.translate("FaultPage", "Erase the fault memory?"),
                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("eraseConfirm"));
    box->setInformativeText(n > 0 ? in.translate("FaultPage", "The ECU will forget the faults listed: %1. " "This cannot be undone.").arg(n)
                                  : in.translate("FaultPage", "No fault is listed; the ECU will forget any " "fault it stores. This cannot be undone."));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes) && btErrClear->isEnabled())
            emit eraseClicked();
    });
    box->open();
}

void FaultPage::markStale(bool stale)
{
    stale_ = stale;
    QPalette p = lvErr->palette();
    p.setColor(QPalette::Text, stale ? QColor(128, 128, 128) : palette().color(QPalette::Text));
    lvErr->setPalette(p);
}

void FaultPage::setEraseEnabled(bool on) { btErrClear->setEnabled(on); }

void FaultPage::startBlinking()
{
    blinkWanted_ = true;
    updateBlinkTimer();
}

void FaultPage::stopBlinking()
{
    blinkWanted_ = false;
    updateBlinkTimer();
}

bool FaultPage::hasBlinkingRows() const
{
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        const int img = lvErr->topLevelItem(i)->data(0, kRoleImage).toInt();
        if (img == 0 || img == 1)
            return true;
    }
    return false;
}

void FaultPage::updateBlinkTimer()
{
    // The timer runs only while a picture on the shown page blinks.
    if (blinkWanted_ && hasBlinkingRows()) {
        if (!Timer2->isActive())
            Timer2->start();
    } else {
        Timer2->stop();
    }
}

bool FaultPage::eventFilter(QObject *o, QEvent *e)
{
    if (lvErr && o == lvErr->viewport() && e->type() == QEvent::ToolTip) {
        // Over the picture and code the tip is the fault's status; elsewhere
        // on the row the long text of its code.
        auto *he = static_cast<QHelpEvent *>(e);
        if (QTreeWidgetItem *it = lvErr->itemAt(he->pos())) {
            if (lvErr->columnAt(he->pos().x()) == 0) {
                QToolTip::showText(he->globalPos(), it->toolTip(0), lvErr->viewport());
                return true;
            }
            if (const auto tip = desc_.infoTip(it->text(0)); tip && !tip->isEmpty()) {
                QToolTip::showText(he->globalPos(), *tip, lvErr->viewport());
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void FaultPage::setFaultRows(const QList<FaultRow> &rows)
{
    lvErr->clear();
    for (const FaultRow &r : rows) {
        auto *it = new QTreeWidgetItem(lvErr);
        it->setText(0, r.caption);
        it->setText(1, r.description);
        it->setText(2, r.counter);
        it->setData(0, kRoleImage, r.imageIndex);
        // A status outside the table keeps image number 0, hidden at first.
        const bool shown = r.picture >= 0;
        it->setData(0, kRoleShown, shown);
        it->setData(0, kRolePicture, r.picture);
        it->setToolTip(0, stateText(r.picture, lang_));
        it->setIcon(0, shown ? QIcon(faultStatePicture(r.picture)) : QIcon(faultStatePicture(-1)));
    }
    refreshGuide();
    updateBlinkTimer();
    updateNoFaults();
}

void FaultPage::clearRows()
{
    lvErr->clear();
    // Emptied before the ECU has answered: nothing is known until a read.
    readDone_ = false;
    refreshGuide();
    updateBlinkTimer();
    updateNoFaults();
}

void FaultPage::setGuideSource(std::function<QStringList(int)> source)
{
    guideSource_ = std::move(source);
    refreshGuide();
}

void FaultPage::refreshGuide()
{
    QStringList blocks;
    for (int i = 0; guideSource_ && i < lvErr->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lvErr->topLevelItem(i);
        const QStringList lines = guideSource_(it->text(0).toInt());
        if (lines.isEmpty())
            continue;
        blocks << it->text(0) + QLatin1Char(' ') + it->text(1) + QLatin1Char('\n') + QStringLiteral("    ")
                      + lines.join(QStringLiteral("\n    "));
    }
    mmFaultGuide->setPlainText(blocks.join(QStringLiteral("\n\n")));
}

QString FaultPage::guideText() const { return mmFaultGuide->toPlainText(); }

QString FaultPage::faultListText() const
{
    QString t;
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lvErr->topLevelItem(i);
        t += it->text(0) + QLatin1Char(' ') + it->text(1) + QStringLiteral("\n\r");
    }
    t.chop(2);
    return t;
}

QList<QPair<QString, QString>> FaultPage::rowTexts() const
{
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i)
        rows.append({lvErr->topLevelItem(i)->text(0), lvErr->topLevelItem(i)->text(1)});
    return rows;
}

void FaultPage::blinkStep()
{
    QList<QTreeWidgetItem *> blinking;
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lvErr->topLevelItem(i);
        const int img = it->data(0, kRoleImage).toInt();
        if (img == 0 || img == 1)
            blinking.append(it);
    }
    if (blinking.isEmpty())
        return;
    const bool hide = blinking.first()->data(0, kRoleShown).toBool();
    for (QTreeWidgetItem *it : blinking) {
        it->setData(0, kRoleShown, !hide);
        it->setIcon(0, QIcon(faultStatePicture(hide ? -1 : it->data(0, kRoleImage).toInt())));
    }
}

} // namespace kalverin
