// The flat-style controls: push buttons, the check box, the percentage gauge and the hint style.
#pragma once

#include "Classes.h"
#include "Controls.h"

class TFlatSpeedButton : public TControl {
public:
    explicit TFlatSpeedButton(TComponent* AOwner);
    TColor ColorFocused = RGB(235, 234, 225);
    TColor ColorDown = RGB(217, 214, 197);
    TColor ColorBorder = RGB(160, 150, 131);
    TColor ColorHighLight = clWhite;
    TColor ColorShadow = clBlack;
    // Return and Enter (a default button) or Escape (a cancel button) click it wherever the
    // focus is in its window, as they press a dialog's OK and Cancel.
    void SetDefault(bool value);
    void SetCancel(bool value);

protected:
    // A '&' marks the accelerator letter: Alt with it clicks the button.
    void CaptionChanged() override;
};

// Takes its new state before it fires OnClick, so a handler reads what the user just chose.
class TFlatCheckBox : public TControl {
public:
    explicit TFlatCheckBox(TComponent* AOwner);
    bool IsWindowed() const override { return true; }
    bool Checked() const;
    void SetChecked(bool value);
    TColor ColorFocused = RGB(235, 234, 225);
    TColor ColorDown = RGB(217, 214, 197);
    TColor ColorBorder = RGB(160, 150, 131);
    TColor ColorCheck = clBlack;

protected:
    void CaptionChanged() override;
};

// Holds a whole number from MinValue to MaxValue, painted as a bar with "N %" over it.
class TFlatGauge : public TControl {
public:
    explicit TFlatGauge(TComponent* AOwner);
    int MinValue = 0;
    int MaxValue = 100;
    bool ShowText = true;
    TColor BarColor = RGB(51, 102, 153);
    TColor BorderColor = RGB(102, 94, 85);
    int Progress() const { return FProgress; }
    // Clamps to the range. The gauge takes every value at once and tells OnChange of each
    // change; what it shows is painted with the window's next frame, at most once a frame.
    void SetProgress(int value);
    TNotifyEvent OnChange;

private:
    int FProgress = 0;
};

// Gives every hint window of the application the flat style and sets the hint timing.
class TFlatHint : public TComponent {
public:
    explicit TFlatHint(TComponent* AOwner);
    ~TFlatHint() override;
    TFont Font{"Verdana", 12, clBlack, false, false};
    TColor ColorBackground = clWhite;
    TColor ColorBorder = clBlack;
    TColor ColorArrowBackground = RGB(255, 210, 83);
    TColor ColorArrow = clBlack;
    int MaxHintWidth = 200;
};
