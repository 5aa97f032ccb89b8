#include "Menus.h"

#include "Controls.h"
#include "qt/Convert.h"
#include "qt/Guard.h"
#include "qt/Handles.h"
#include "qt/Peers.h"

#include <QActionGroup>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

const char* const GroupIndexProperty = "korvaneGroupIndex";

// Styles draw a dot, not a tick, only for an action of an exclusive group: radio items of one
// GroupIndex share one group, a child of the menu that shows them. The group agrees with
// TMenuItem::SetChecked, which keeps one radio item of a group checked at most.
QActionGroup* RadioGroup(QMenu& menu, int index) {
    for (auto* group : menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        if (group->property(GroupIndexProperty).toInt() == index)
            return group;
    auto* group = new QActionGroup(&menu);
    group->setProperty(GroupIndexProperty, index);
    return group;
}

const std::vector<TMenuItem*> NoItems;

} // namespace

// Qt turns a checkable action's mark over before it says the action was triggered; the marks
// are put back as the items hold them, and the click decides.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAction(new TActionPeer()) {
    QObject::connect(FAction, &QAction::triggered, [this] {
        ShowMarks();
        Click();
    });
}

TMenuItem::~TMenuItem() {
    delete FAction;
    delete FSubmenu;
}

void TMenuItem::SetCaption(const std::string& value) {
    FCaption = value;
    const bool separator = value == "-";
    FAction->setSeparator(separator);
    // A separator is a bare line: styles draw a separator's text beside its line as a heading.
    // Captions are shown as they stand: no accelerator letters are made from them.
    FAction->setText(separator ? QString() : ToQString(value).replace('&', "&&"));
}

bool TMenuItem::Enabled() const {
    return FAction->isEnabled();
}
void TMenuItem::SetEnabled(bool value) {
    FAction->setEnabled(value);
}

void TMenuItem::Add(TMenuItem* item) {
    if (!FSubmenu) {
        FSubmenu = new TMenuPeer();
        FAction->setMenu(FSubmenu);
    }
    FItems.push_back(item);
    item->FParent = this;
    FSubmenu->addAction(item->FAction);
    item->ShowMark();
}

void TMenuItem::SetChecked(bool value) {
    FChecked = value;
    if (value && FRadioItem)
        for (TMenuItem* other : Siblings())
            if (other != this && other->FRadioItem && other->FGroupIndex == FGroupIndex)
                other->FChecked = false;
    ShowMarks();
}

void TMenuItem::SetRadioItem(bool value) {
    FRadioItem = value;
    ShowMark();
}

void TMenuItem::SetGroupIndex(int value) {
    FGroupIndex = value;
    ShowMark();
}

void TMenuItem::Click() {
    if (AutoCheck)
        SetChecked(FRadioItem || !FChecked);
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

const std::vector<TMenuItem*>& TMenuItem::Siblings() const {
    if (FParent)
        return FParent->FItems;
    return FMenu ? FMenu->FItems : NoItems;
}

// The unmarked first: in an exclusive group, marking one item unmarks the group's other.
void TMenuItem::ShowMarks() const {
    const std::vector<TMenuItem*>& siblings = Siblings();
    if (siblings.empty())
        ShowMark();
    for (const bool checked : {false, true})
        for (const TMenuItem* item : siblings)
            if (item->FChecked == checked)
                item->ShowMark();
}

void TMenuItem::ShowMark() const {
    QMenu* menu = FParent ? FParent->FSubmenu : FMenu ? FMenu->FMenu : nullptr;
    QActionGroup* group = FRadioItem && menu ? RadioGroup(*menu, FGroupIndex) : nullptr;
    if (FAction->actionGroup() != group) {
        // A group gives its actions its own enabled state as they join it.
        const bool enabled = FAction->isEnabled();
        FAction->setActionGroup(group);
        FAction->setEnabled(enabled);
    }
    FAction->setCheckable(FChecked || FRadioItem || AutoCheck);
    FAction->setChecked(FChecked);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FMenu(new TMenuPeer()) {}

TPopupMenu::~TPopupMenu() {
    delete FMenu;
}

void TPopupMenu::Add(TMenuItem* item) {
    FItems.push_back(item);
    item->FMenu = this;
    FMenu->addAction(QtAction(item));
    item->ShowMark();
}

int TPopupMenu::Count() const {
    return static_cast<int>(FItems.size());
}
TMenuItem* TPopupMenu::Items(int index) const {
    return FItems.at(static_cast<size_t>(index));
}

// Where the window system places windows itself (Wayland), a menu opens at the point asked for
// only as a popup of a window of the program; without one it comes up as a window of its own,
// wherever the window system puts it.
void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup)
        Guarded([&] { OnPopup(this); });
    if (auto* control = dynamic_cast<TControl*>(PopupComponent)) {
        FMenu->winId();
        FMenu->windowHandle()->setTransientParent(QtWidget(control)->window()->windowHandle());
    }
    FMenu->exec(QPoint(X, Y));
}
