// Context menus.
#pragma once

#include "Classes.h"

#include <string>
#include <vector>

class TActionPeer;
class TMenuPeer;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    // "-" makes the item a separator line.
    void SetCaption(const std::string& value);
    bool Enabled() const;
    void SetEnabled(bool value);

    // The items of the submenu this item opens. An item that holds any opens its submenu when
    // it is pointed at, and is never clicked itself.
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }

    // The mark beside the caption: a tick, or a dot for a radio item.
    bool Checked() const { return FChecked; }
    // Checking a radio item takes the mark from the other radio items of its GroupIndex in the
    // same menu or submenu, so that one of them at most is checked.
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    // A click marks the item before OnClick runs: a radio item is checked, any other item's
    // mark turns over.
    bool AutoCheck = false;

    // Runs OnClick as a click on the item would (AutoCheck included).
    void Click();

    TNotifyEvent OnClick;

private:
    friend struct TQtHandles;
    friend class TPopupMenu;
    // The items beside this one, itself among them: its submenu's or its popup menu's; empty
    // while it is in neither.
    const std::vector<TMenuItem*>& Siblings() const;
    // Gives every item beside this one the mark it has here, in the menu as it is drawn.
    void ShowMarks() const;
    void ShowMark() const;

    TActionPeer* FAction;
    TMenuPeer* FSubmenu = nullptr;
    std::string FCaption;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TPopupMenu* FMenu = nullptr;
    bool FChecked = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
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
    friend class TMenuItem;
    TMenuPeer* FMenu;
    std::vector<TMenuItem*> FItems;
};
