#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace kalverin {

namespace {

QPixmap blank(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// A two-prong plug and socket: joined when connected, apart otherwise.
void drawPlug(QPainter &p, int s, bool joined)
{
    const double u = s / 24.0;
    const double gap = joined ? 0 : 4 * u;
    p.setPen(QPen(QColor(40, 40, 40), 1.2 * u));
    // cable left
    p.drawLine(QPointF(1 * u, 12 * u), QPointF(5 * u, 12 * u));
    p.setBrush(joined ? QColor(30, 140, 30) : QColor(200, 40, 40));
    p.drawRoundedRect(QRectF(5 * u, 7 * u, 6 * u, 10 * u), 1.5 * u, 1.5 * u);
    // prongs
    p.drawLine(QPointF(11 * u, 10 * u), QPointF(13 * u + gap / 2, 10 * u));
    p.drawLine(QPointF(11 * u, 14 * u), QPointF(13 * u + gap / 2, 14 * u));
    // socket
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(13 * u + gap, 7 * u, 6 * u, 10 * u), 1.5 * u, 1.5 * u);
    p.drawLine(QPointF(19 * u + gap, 12 * u), QPointF(23 * u, 12 * u));
}

} // namespace

QPixmap glyph(const QString &name, int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 24.0;
    const QColor ink(40, 40, 40);
    if (name == QLatin1String("BITMAP_CONN")) {
        drawPlug(p, size, false);
    } else if (name == QLatin1String("BITMAP_DISCONN")) {
        drawPlug(p, size, true);
    } else if (name == QLatin1String("CONFIG")) {
        // a cog
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 90, 110));
        p.translate(12 * u, 12 * u);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.8 * u, -10 * u, 3.6 * u, 5 * u));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 7 * u, 7 * u);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 3 * u, 3 * u);
    } else if (name == QLatin1String("HELP")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 190));
        p.drawEllipse(QRectF(2 * u, 2 * u, 20 * u, 20 * u));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(int(16 * u));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(2 * u, 2 * u, 20 * u, 20 * u), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("DB")) {
        // a stack of three discs
        p.setPen(QPen(ink, 1.2 * u));
        p.setBrush(QColor(220, 180, 60));
        for (int i = 2; i >= 0; --i) {
            const double y = 5 * u + i * 5 * u;
            p.drawRect(QRectF(4 * u, y + 2 * u, 16 * u, 4 * u));
            p.drawEllipse(QRectF(4 * u, y, 16 * u, 5 * u));
        }
    } else if (name == QLatin1String("SEND")) {
        // an arrow into a box
        p.setPen(QPen(ink, 1.2 * u));
        p.setBrush(QColor(220, 180, 60));
        p.drawRect(QRectF(10 * u, 6 * u, 12 * u, 14 * u));
        p.setBrush(QColor(30, 140, 30));
        QPolygonF a;
        a << QPointF(2 * u, 10 * u) << QPointF(10 * u, 10 * u) << QPointF(10 * u, 6 * u)
          << QPointF(17 * u, 13 * u) << QPointF(10 * u, 20 * u) << QPointF(10 * u, 16 * u)
          << QPointF(2 * u, 16 * u);
        p.drawPolygon(a);
    } else if (name == QLatin1String("PLAY")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 30));
        p.drawPolygon(QPolygonF() << QPointF(7 * u, 5 * u) << QPointF(19 * u, 12 * u) << QPointF(7 * u, 19 * u));
    } else if (name == QLatin1String("STOP")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 30, 30));
        p.drawRect(QRectF(6 * u, 6 * u, 12 * u, 12 * u));
    } else if (name == QLatin1String("REWIND") || name == QLatin1String("FF")) {
        const bool ff = name == QLatin1String("FF");
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 60, 160));
        for (int i = 0; i < 2; ++i) {
            const double x0 = (3 + 9 * i) * u;
            QPolygonF t;
            if (ff)
                t << QPointF(x0, 6 * u) << QPointF(x0 + 9 * u, 12 * u) << QPointF(x0, 18 * u);
            else
                t << QPointF(x0 + 9 * u, 6 * u) << QPointF(x0, 12 * u) << QPointF(x0 + 9 * u, 18 * u);
            p.drawPolygon(t);
        }
    } else if (name == QLatin1String("APP")) {
        p.setPen(QPen(ink, 1.2 * u));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(QRectF(1 * u, 3 * u, 22 * u, 18 * u), 3 * u, 3 * u);
        p.setPen(QPen(QColor(30, 140, 30), 2 * u));
        QPainterPath path;
        path.moveTo(3 * u, 15 * u);
        path.lineTo(8 * u, 15 * u);
        path.lineTo(10 * u, 7 * u);
        path.lineTo(13 * u, 18 * u);
        path.lineTo(15 * u, 11 * u);
        path.lineTo(21 * u, 11 * u);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.end();
    return pm;
}

QIcon glyphIcon(const QString &name, int size) { return QIcon(glyph(name, size)); }

QPixmap faultStatePicture(int kind)
{
    const int s = 16;
    QPixmap pm = blank(s);
    if (kind < 0)
        return pm;   // hidden: keeps the row's picture space
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (kind) {
    case 0: // present now: red disc with an exclamation mark
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 4), QPointF(8, 9));
        p.drawPoint(QPointF(8, 12));
        break;
    case 1: // orange triangle
        p.setBrush(QColor(245, 150, 20));
        p.drawPolygon(QPolygonF() << QPointF(8, 1) << QPointF(15, 14) << QPointF(1, 14));
        break;
    case 2: // yellow square
        p.setBrush(QColor(240, 210, 40));
        p.drawRect(QRectF(2, 2, 12, 12));
        break;
    case 3: // grey diamond
        p.setBrush(QColor(150, 150, 150));
        p.drawPolygon(QPolygonF() << QPointF(8, 1) << QPointF(15, 8) << QPointF(8, 15) << QPointF(1, 8));
        break;
    default: // 4: stored, not present: blue disc
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        break;
    }
    p.end();
    return pm;
}

} // namespace kalverin
