/*
 * Keeps a tree of ownership: a component joins its owner's list when constructed, leaves it when
 * destroyed, and is otherwise deleted along with the owner.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        auto& siblings = FOwner->FComponents;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        // Unlinked before the delete, so the child's destructor does not search the list being
        // emptied here.
        last->FOwner = nullptr;
        delete last;
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : FComponents)
        if (c->FName == name)
            return c;
    return nullptr;
}

int TStringList::Add(std::string s) {
    FItems.push_back(std::move(s));
    return Count() - 1;
}
