#include "Menus.h"

#include "Controls.h"
#include "qt/Convert.h"
#include "qt/Guard.h"
#include "qt/Handles.h"
#include "qt/Peers.h"

#include <QWidget>
#include <QWindow>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAction(new TActionPeer()) {
    QObject::connect(FAction, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
    delete FAction;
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

void TMenuItem::Click() {
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FMenu(new TMenuPeer()) {}

TPopupMenu::~TPopupMenu() {
    delete FMenu;
}

void TPopupMenu::Add(TMenuItem* item) {
    FItems.push_back(item);
    FMenu->addAction(QtAction(item));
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
