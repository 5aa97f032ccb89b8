/*
 * Draws with the caller's painter in whole logical coordinates. DrawFrame leaves the painter's
 * state alone, since fillRect takes its colour directly, and DrawWindowGlyph saves and restores
 * it; DrawEdge leaves its last pen set, so a caller that draws on must choose its own.
 */
#include "Paint.h"

#include "Convert.h"

#include <QPainter>
#include <QPolygon>

void DrawFrame(QPainter& p, const QRect& r, QColor color) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    // bottom() is top + height - 1, so in a rectangle 10 high from row 0 this strip is row 9,
    // still inside r.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

void DrawEdge(QPainter& p, const QRect& r, EdgeKind kind, QColor light, QColor dark) {
    const QColor topLeft = kind == EdgeKind::Raised ? light : dark;
    const QColor bottomRight = kind == EdgeKind::Raised ? dark : light;
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    // Drawn second, these lines take the corners shared with the first pair, top right and bottom
    // left.
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void DrawWindowGlyph(QPainter& p, const QRect& r, const std::string& symbol, QColor color,
                     const QFont& font) {
    const QPoint c = r.center();
    p.save();
    p.setPen(QPen(color, 1));
    p.setBrush(color);
    if (symbol == "r") {
        for (int d = 0; d < 2; ++d) { // two pixels thick, as the font draws it
            p.drawLine(c.x() - 4 + d, c.y() - 4, c.x() + 3 + d, c.y() + 3);
            p.drawLine(c.x() + 3 + d, c.y() - 4, c.x() - 4 + d, c.y() + 3);
        }
    } else if (symbol == "0") {
        // Seven columns, from c.x - 4 to c.x + 2, and two rows.
        p.fillRect(QRect(c.x() - 4, c.y() + 2, 7, 2), color);
    } else if (symbol == "5") {
        p.drawPolygon(QPolygon({QPoint(c.x() - 4, c.y() + 2), QPoint(c.x() + 4, c.y() + 2),
                                QPoint(c.x(), c.y() - 2)}));
    } else if (symbol == "6") {
        p.drawPolygon(QPolygon({QPoint(c.x() - 4, c.y() - 2), QPoint(c.x() + 4, c.y() - 2),
                                QPoint(c.x(), c.y() + 2)}));
    } else {
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, ToQString(symbol));
    }
    p.restore();
}
