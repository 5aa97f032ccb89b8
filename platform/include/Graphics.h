// Colours and fonts as the layouts give them.
#pragma once

#include <cstdint>
#include <string>

// 0x00BBGGRR, as the layouts write colours.
using TColor = std::int64_t;
constexpr TColor RGB(int r, int g, int b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clNavy = RGB(0, 0, 128);
// System colours. Each paints as one fixed colour, that of the classic desktop the layouts were
// drawn for, whatever palette the user's desktop gives: the layouts pair them with fixed
// colours (dark text on a light face), and a dark palette would leave text unreadable.
constexpr TColor clBtnFace = -2147483633;
constexpr TColor clWindowText = -2147483640;

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = 11; // character height in pixels
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;
};
