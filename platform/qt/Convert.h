// Conversions between the layer's plain types and Qt's. Platform-internal.
#pragma once

#include "../Classes.h"
#include "../Graphics.h"

#include <QColor>
#include <QFont>
#include <QString>

class QMouseEvent;

// Bytes to text for showing; bytes that are not UTF-8 show as the replacement character.
inline QString ToQString(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
TMouseButton ToMouseButton(Qt::MouseButton button);
TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
