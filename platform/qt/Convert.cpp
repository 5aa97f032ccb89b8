#include "Convert.h"

#include <QApplication>
#include <QPalette>

QColor ToQColor(TColor color) {
    if (color == clBtnFace)
        return QApplication::palette().color(QPalette::Button);
    if (color == clWindowText)
        return QApplication::palette().color(QPalette::WindowText);
    return QColor(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff));
}

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    f.setPixelSize(font.Height);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    return f;
}

TMouseButton ToMouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    s.Shift = modifiers & Qt::ShiftModifier;
    s.Alt = modifiers & Qt::AltModifier;
    s.Ctrl = modifiers & Qt::ControlModifier;
    s.Left = buttons & Qt::LeftButton;
    s.Right = buttons & Qt::RightButton;
    s.Middle = buttons & Qt::MiddleButton;
    return s;
}
