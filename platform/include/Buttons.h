// The small title-bar buttons.
#pragma once

#include "Controls.h"

// A flat button with no edge until the pointer is over it. A caption of one of the symbol
// font's window glyphs ("r" close, "0" minimize, "5" up, "6" down) is drawn as that glyph,
// so it looks right without the font. A screen reader names the button by its hint, as the
// glyph means nothing read out.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    bool Flat = true;

protected:
    void CaptionChanged() override;
    void HintChanged() override;
};
