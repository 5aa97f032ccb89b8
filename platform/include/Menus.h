// Context menus.
#pragma once

#include "Classes.h"

#include <string>

class TActionPeer;
class TMenuPeer;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    // "-" makes the item a separator line.
    void SetCaption(const std::string& value);
    bool Enabled() const;
    void SetEnabled(bool value);
    // Runs OnClick as a click on the item would.
    void Click();

    TNotifyEvent OnClick;

private:
    friend struct TQtHandles;
    TActionPeer* FAction;
    std::string FCaption;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    void Add(TMenuItem* item);
    int Count() const;
    TMenuItem* Items(int index) const;
    // Runs OnPopup, then shows the menu at the given screen point as a popup of the window of
    // PopupComponent (where there is one); returns when it closes.
    void Popup(int X, int Y);

    // The control whose context menu is opening; a control sets it before it calls Popup.
    TComponent* PopupComponent = nullptr;

    TNotifyEvent OnPopup;

private:
    friend struct TQtHandles;
    TMenuPeer* FMenu;
    std::vector<TMenuItem*> FItems;
};
