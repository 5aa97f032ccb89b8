/*
 * Translates the layer's colours and fonts into Qt's, and Qt's mouse buttons and modifiers into
 * the layer's. ToQColor swaps a system colour for a fixed one before it splits the number into
 * channels, and FixedPalette takes its face and shadow from there, so both agree. No function
 * keeps state between calls.
 */
#include "Convert.h"

#include <QPalette>

namespace {

// The classic desktop's values of the system colours the layouts name.
constexpr TColor ClassicFace = RGB(212, 208, 200);
constexpr TColor ClassicShadow = RGB(128, 128, 128);

} // namespace

QColor ToQColor(TColor color) {
    // System colours are negative numbers and must be replaced before the split below: the low
    // bytes of clBtnFace, 0x8000000F, would otherwise paint as (15, 0, 0).
    switch (color) {
    case clBtnFace:
        color = ClassicFace;
        break;
    case clBtnShadow:
        color = ClassicShadow;
        break;
    case clWindowText:
    case clBtnText:
        color = clBlack;
        break;
    default:
        break;
    }
    // Red sits in the lowest byte: clNavy is 0x800000, which gives (0, 0, 128).
    return QColor(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff));
}

QPalette FixedPalette() {
    const QColor face = ToQColor(clBtnFace), shadow = ToQColor(clBtnShadow);
    const QColor black(Qt::black), white(Qt::white), gray(128, 128, 128);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, face},
        {QPalette::WindowText, black},
        {QPalette::Base, white},
        {QPalette::AlternateBase, face},
        {QPalette::ToolTipBase, QColor(255, 255, 225)},
        {QPalette::ToolTipText, black},
        {QPalette::PlaceholderText, gray},
        {QPalette::Text, black},
        {QPalette::Button, face},
        {QPalette::ButtonText, black},
        {QPalette::BrightText, white},
        {QPalette::Light, white},
        {QPalette::Midlight, face},
        {QPalette::Dark, shadow},
        {QPalette::Mid, QColor(160, 160, 160)},
        {QPalette::Shadow, QColor(64, 64, 64)},
        {QPalette::Highlight, QColor(10, 36, 106)},
        {QPalette::HighlightedText, white},
        {QPalette::Link, QColor(0, 0, 255)},
        {QPalette::LinkVisited, QColor(128, 0, 128)},
    };
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& [role, colour] : roles)
            p.setColor(group, role, colour);
    // Must follow the loop, which has just set these roles to black in the disabled group too; run
    // earlier, the gray would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, gray);
    return p;
}

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    // Height is in pixels, so a point size here would make the text vary with the screen's
    // resolution.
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
    // Every button but the right and the middle one counts as the left.
    default:
        return TMouseButton::mbLeft;
    }
}

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    s.Shift = modifiers & Qt::ShiftModifier;
    s.Alt = modifiers & Qt::AltModifier;
    s.Ctrl = modifiers & Qt::ControlModifier;
    // These tell which buttons are held after the event: Qt leaves a button out of the set on its
    // own release, so Left is false when the left button comes up.
    s.Left = buttons & Qt::LeftButton;
    s.Right = buttons & Qt::RightButton;
    s.Middle = buttons & Qt::MiddleButton;
    return s;
}
