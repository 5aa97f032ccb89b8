// The visual control: one Qt widget behind a VCL-shaped face.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <memory>
#include <string>

class TForm;
class TPopupMenu;
struct TWidgetPeer;

enum class TCursor { crDefault, crHandPoint };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);
    bool Visible() const;
    void SetVisible(bool value);
    bool Enabled() const;
    void SetEnabled(bool value);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    const std::string& Hint() const { return FHint; }
    // Also what a screen reader tells of the control besides its name.
    void SetHint(const std::string& value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    // The name a screen reader gives the control; while empty, the text the control shows.
    void SetAccessibleName(const std::string& value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value);
    void SetFontColor(TColor value);
    // Follows the parent's client area (alClient).
    bool AlignClient = false;

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu);
    void SetCursor(TCursor cursor);

    // Asks for a repaint at the next paint; Repaint() paints at once, also with no event loop
    // running.
    void Invalidate();
    void Repaint();

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Controls with a window of their own lie above the painted ones, whatever their order.
    virtual bool IsWindowed() const { return false; }

    // Entry points for the widget's events; each runs the handler under the exception guard.
    void DoClick();
    bool DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    bool DoMouseMove(TShiftState shift, int x, int y);
    bool DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void DoMouseEnter();
    void DoMouseLeave();

protected:
    // For controls whose widget must go before the rest of the control.
    void DestroyWidget();
    virtual void CaptionChanged() {}
    virtual void HintChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() {}

private:
    // The widget is reached through qt/Handles.h.
    friend struct TQtHandles;
    std::unique_ptr<TWidgetPeer> FPeer;
    std::string FCaption;
    std::string FHint;
    bool FShowHint = false;
    TColor FColor = clBtnFace;
    TFont FFont;
    TPopupMenu* FPopupMenu = nullptr;
};
