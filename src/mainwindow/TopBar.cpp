#include "TopBar.h"

#include "Glyphs.h"
#include "QueryCatalogue.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalverin {

namespace {
QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

// The titles give way first where the bar is narrow: they end in "…"
// rather than push the marks (virtual ECU, recording) out of their room,
// which must always be read whole.
class TitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        QSize s = QLabel::minimumSizeHint();
        const QMargins m = contentsMargins();
        s.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMM…")) + m.left() + m.right());
        return s;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};
} // namespace

IndicatorShape::IndicatorShape(QWidget *parent) : QWidget(parent), color_(buttonFace())
{
    setFixedSize(15, 15);
}

void IndicatorShape::setBrushColor(const QColor &c)
{
    if (c == color_)
        return;
    color_ = c;
    update();
}

void IndicatorShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(color_);
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

QString ecuTypeCaption(int ecuType, const UiTexts &texts)
{
    if (ecuType == EcuML41)
        return QStringLiteral("ML4.1, 8861 ") + texts.baud;
    if (ecuType == EcuM15)
        return QStringLiteral("M1.5, 9600 ") + texts.baud;
    return {};
}

TopBar::TopBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(33);
    setFrameShape(QFrame::StyledPanel);
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(6, 1, 6, 1);
    top->setSpacing(6);
    Shape1 = new IndicatorShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    btConn = new QToolButton(this);
    btConn->setObjectName(QStringLiteral("btConn"));
    btConn->setIconSize(QSize(24, 24));
    btConn->setAutoRaise(true);
    setConnGlyph(false);
    // Two short lines: whole in any language, the bar's height allows it.
    lVirtual = new QLabel(this);
    lVirtual->setObjectName(QStringLiteral("lVirtual"));
    lVirtual->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background-color: #c02020; font-weight: bold; padding: 0px 4px; }"));
    lVirtual->setAlignment(Qt::AlignCenter);
    lVirtual->setVisible(false);
    // The ECU type in use, while connected.
    lEcuType = new QLabel(this);
    lEcuType->setObjectName(QStringLiteral("lEcuType"));
    lEcuType->setVisible(false);
    // A lost connection, on every tab until the next connection.
    lLinkLost = new QLabel(this);
    lLinkLost->setObjectName(QStringLiteral("lLinkLost"));
    lLinkLost->setStyleSheet(QStringLiteral("QLabel { color: #c02020; font-weight: bold; }"));
    lLinkLost->setVisible(false);
    top->addWidget(Shape1);
    top->addWidget(btConn);
    top->addWidget(lEcuType);
    top->addWidget(lLinkLost);
    top->addWidget(lVirtual);
    top->addStretch(1);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    lTitle1 = new TitleLabel(QStringLiteral("KALVERIN v 1.21"), this);
    lTitle1->setObjectName(QStringLiteral("lTitle1"));
    QFont tf = lTitle1->font();
    tf.setBold(true);
    tf.setPixelSize(13);
    lTitle1->setFont(tf);
    lTitle1->setAlignment(Qt::AlignCenter);
    lTitle2 = new TitleLabel(tr("diagnostic tester for Bosch Motronic ML4.1 / M1.5"), this);
    lTitle2->setObjectName(QStringLiteral("lTitle2"));
    QFont cf = lTitle2->font();
    cf.setPixelSize(9);
    lTitle2->setFont(cf);
    lTitle2->setAlignment(Qt::AlignCenter);
    titles->addWidget(lTitle1);
    titles->addWidget(lTitle2);
    top->addLayout(titles);
    top->addStretch(1);
    auto glyphButton = [this](const char *name, const char *glyphName) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyphIcon(QString::fromLatin1(glyphName)));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        return b;
    };
    btConfig = glyphButton("btConfig", "CONFIG");
    btHelp = glyphButton("btHelp", "HELP");
    btDB = glyphButton("btDB", "DB");
    top->addWidget(btConfig);
    top->addWidget(btHelp);
    top->addWidget(btDB);

    connect(btConn, &QToolButton::clicked, this, &TopBar::connectClicked);
    connect(btConfig, &QToolButton::clicked, this, &TopBar::configClicked);
    connect(btHelp, &QToolButton::clicked, this, &TopBar::helpClicked);
    connect(btDB, &QToolButton::clicked, this, &TopBar::dbClicked);
}

void TopBar::applyTexts(const UiTexts &texts, bool connected)
{
    lTitle2->setText(tr("diagnostic tester for Bosch Motronic ML4.1 / M1.5"));
    btConfig->setToolTip(texts.btConfigHint);
    btHelp->setToolTip(texts.btHelpHint);
    btDB->setToolTip(texts.btDBHint);
    btConn->setToolTip(connected ? texts.textDisconnect : texts.textConnect);
}

void TopBar::showLink(const LinkView &v, const UiTexts &texts)
{
    lEcuType->setText(v.connected ? ecuTypeCaption(v.ecuType, texts) : QString());
    lEcuType->setVisible(v.connected && !lEcuType->text().isEmpty());
    lLinkLost->setText(texts.textConnectionLost);
    lLinkLost->setVisible(v.lost && !v.connected);
    lVirtual->setText(texts.virtualBadge);
    lVirtual->setToolTip(texts.virtualMark);
    lVirtual->setVisible((v.virtualEcu && v.connected) || v.virtualFile);
}

void TopBar::setConnGlyph(bool disconn)
{
    const QString name = disconn ? QStringLiteral("BITMAP_DISCONN") : QStringLiteral("BITMAP_CONN");
    btConn->setIcon(glyphIcon(name));
    btConn->setProperty("glyph", name);
}

void TopBar::setConnEnabled(bool on) { btConn->setEnabled(on); }
void TopBar::setConnHint(const QString &hint) { btConn->setToolTip(hint); }
void TopBar::pulse() { Shape1->setBrushColor(QColor(0, 255, 0)); }
void TopBar::indicatorIdle() { Shape1->setBrushColor(buttonFace()); }

} // namespace kalverin
