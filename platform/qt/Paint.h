// Drawing shared by the flat controls. Platform-internal.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <string>

class QPainter;

enum class EdgeKind { Raised, Sunken };

// A one-pixel outline just inside `r`, as four filled strips: at any scale each side covers
// the device pixels of its own logical pixel, where a pen's line would straddle its edge.
void DrawFrame(QPainter& p, const QRect& r, QColor color);

// A 1-pixel edge: light at top and left and dark at bottom and right when raised, the other
// way round when sunken.
void DrawEdge(QPainter& p, const QRect& r, EdgeKind kind, QColor light = Qt::white,
              QColor dark = Qt::black);

// Draws the window glyph that the symbol font shows for `symbol` ("r" cross, "0" bar,
// "5" triangle up, "6" triangle down), centred in r; any other text is drawn as text.
void DrawWindowGlyph(QPainter& p, const QRect& r, const std::string& symbol, QColor color,
                     const QFont& font);
