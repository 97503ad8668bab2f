#include "EcuPage.h"

#include "Glyphs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalverin {

EcuPage::EcuPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsECU"));
    auto *ecu = new QVBoxLayout(this);
    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setAlignment(Qt::AlignCenter);
    lInfo->setWordWrap(true);
    lInfo->setMinimumHeight(36);
    QFont inf = lInfo->font();
    inf.setPixelSize(13);
    inf.setBold(true);
    lInfo->setFont(inf);
    ecu->addWidget(lInfo);
    lFirstStart = new QLabel(this);
    lFirstStart->setObjectName(QStringLiteral("lFirstStart"));
    lFirstStart->setAlignment(Qt::AlignCenter);
    lFirstStart->setWordWrap(true);
    ecu->addWidget(lFirstStart);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    btSendEPROM = new QToolButton(GroupBox1);
    btSendEPROM->setObjectName(QStringLiteral("btSendEPROM"));
    btSendEPROM->setIcon(glyphIcon(QStringLiteral("SEND"), 16));
    btSendEPROM->setAutoRaise(true);
    struct FieldDef {
        const char *label, *edit, *caption;
        QLineEdit **target;
    };
    const FieldDef fields[] = {
        {"lECU", "edECU", "ECU", &edECU},         {"lEngine", "edEngine", "ENGINE", &edEngine},
        {"lACode", "edACode", "ALPHA CODE", &edACode}, {"lBoschN", "edBoschN", "BOSCH", &edBoschN},
        {"lGMN", "edGMN", "GM", &edGMN},           {"lEPROM", "edEPROM", "EPROM", &edEPROM},
    };
    int r = 0;
    // The page is made before it joins the window: the window's design
    // font is the base here.
    QFont ef = parent ? parent->font() : font();
    ef.setPixelSize(13);
    ef.setBold(true);
    for (const FieldDef &f : fields) {
        auto *l = new QLabel(QString::fromLatin1(f.caption), GroupBox1);
        l->setObjectName(QString::fromLatin1(f.label));
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(f.edit));
        e->setFont(ef);
        // Button-face background; the user may edit the texts.
        e->setStyleSheet(QStringLiteral("QLineEdit { background-color: palette(button); }"));
        *f.target = e;
        if (r == 0)
            grid->addWidget(btSendEPROM, r, 0);
        grid->addWidget(l, r, 1);
        grid->addWidget(e, r, 2);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    ecu->addWidget(GroupBox1);
    ecu->addStretch(1);
    auto *ecuBottom = new QHBoxLayout;
    btROMRead = new QPushButton(QStringLiteral("EPROM"), this);
    btROMRead->setObjectName(QStringLiteral("btROMRead"));
    ecuBottom->addWidget(btROMRead);
    ecuBottom->addStretch(1);
    ecu->addLayout(ecuBottom);

    connect(btSendEPROM, &QToolButton::clicked, this, &EcuPage::sendClicked);
    connect(btROMRead, &QPushButton::clicked, this, &EcuPage::romReadClicked);
}

void EcuPage::applyTexts(const UiTexts &texts)
{
    // The info line follows the language when it was made from the texts.
    if (makeInfo_)
        lInfo->setText(makeInfo_());
    lFirstStart->setText(texts.firstStartHint);
    btSendEPROM->setToolTip(texts.btSendEPROMHint);
    btROMRead->setToolTip(texts.btROMReadHint);
}

void EcuPage::hideFirstStartHint() { lFirstStart->hide(); }
bool EcuPage::firstStartHintShown() const { return !lFirstStart->isHidden(); }

void EcuPage::setInfo(const QString &text)
{
    makeInfo_ = nullptr;
    lInfo->setText(text);
}

void EcuPage::setInfo(std::function<QString()> make)
{
    makeInfo_ = std::move(make);
    lInfo->setText(makeInfo_());
}

void EcuPage::clearInfo()
{
    makeInfo_ = nullptr;
    lInfo->clear();
}
QString EcuPage::info() const { return lInfo->text(); }

void EcuPage::applyIdent(const IdentUpdate &u)
{
    for (const auto &f : u.fields) {
        if (auto *e = findChild<QLineEdit *>(identFieldObjectName(f.first)))
            e->setText(f.second);
    }
}

void EcuPage::clearIdent()
{
    for (QLineEdit *e : {edECU, edEngine, edACode, edBoschN, edGMN, edEPROM})
        e->clear();
}

IdentTexts EcuPage::identTexts() const
{
    return {edECU->text(), edEngine->text(), edACode->text(), edBoschN->text(), edGMN->text(), edEPROM->text()};
}

} // namespace kalverin
