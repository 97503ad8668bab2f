// The window's top bar: the connection indicator and button, the ECU type
// in use, a lost link, the virtual-ECU badge, the program's title and the
// settings, help and database buttons.
#pragma once

#include "UiTexts.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kalverin {

// The connection indicator: a small filled circle.
class IndicatorShape : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorShape(QWidget *parent = nullptr);
    void setBrushColor(const QColor &c);
    QColor brushColor() const { return color_; }
    QSize sizeHint() const override { return {15, 15}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor color_;
};

class TopBar : public QFrame {
    Q_OBJECT
public:
    explicit TopBar(QWidget *parent = nullptr);

    // What the bar shows of the link.
    struct LinkView {
        bool connected = false;
        bool virtualEcu = false;
        // A reviewed recording made from a virtual ECU.
        bool virtualFile = false;
        bool lost = false;   // an established connection ended
        int ecuType = 2;
    };

    void applyTexts(const UiTexts &texts, bool connected);
    void showLink(const LinkView &v, const UiTexts &texts);
    // The connect button's picture: "disconnect" while a connection is
    // asked for or up.
    void setConnGlyph(bool disconn);
    void setConnEnabled(bool on);
    void setConnHint(const QString &hint);
    void pulse();         // an answer block was taken
    void indicatorIdle();  // the link ended

    IndicatorShape *indicator() const { return Shape1; }
    QToolButton *connButton() const { return btConn; }
    QToolButton *dbButton() const { return btDB; }

signals:
    void connectClicked();
    void configClicked();
    void helpClicked();
    void dbClicked();

private:
    IndicatorShape *Shape1 = nullptr;
    QToolButton *btConn = nullptr, *btConfig = nullptr, *btHelp = nullptr, *btDB = nullptr;
    QLabel *lTitle1 = nullptr, *lTitle2 = nullptr, *lVirtual = nullptr, *lEcuType = nullptr,
           *lLinkLost = nullptr;
};

// "ML4.1, 8861 baud" / "M1.5, 9600 baud" for the top bar.
QString ecuTypeCaption(int ecuType, const UiTexts &texts);

} // namespace kalverin
