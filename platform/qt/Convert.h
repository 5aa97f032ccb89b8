// Conversions between the layer's plain types and Qt's. Platform-internal.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QMouseEvent;

// Bytes to text for showing; bytes that are not UTF-8 show as the replacement character.
inline QString ToQString(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string ToBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// System colours the platform layer paints with besides those the layouts name.
constexpr TColor clBtnShadow = -2147483632;
constexpr TColor clBtnText = -2147483630;

QColor ToQColor(TColor color);
// Every role of every colour group set to the classic desktop's colours, so that a window
// given it keeps them under any desktop palette; what the window leaves to the desktop (its
// dialogs and menus, separate windows) still follows the desktop.
QPalette FixedPalette();
QFont ToQFont(const TFont& font);
TMouseButton ToMouseButton(Qt::MouseButton button);
TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
