// SPDX-License-Identifier: MIT
#include "platform/rtl/Classes.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

// Implements ownership between components, and a string list with checked indexes. A component
// enters its owner's list when constructed and leaves it when destroyed; an owner deletes whatever
// is still in its list, so an owned component must come from new or be gone before its owner.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->Insert(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner)
        FOwner->Remove(this);
}

void TComponent::DestroyComponents() {
    // The last element is read afresh on each turn, because BeforeDestruction may change the list.
    // The loop ends only because a deleted component takes itself out.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        c->BeforeDestruction();
        delete c; // removes itself from FComponents
    }
}

void TComponent::Remove(TComponent* c) {
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end())
        FComponents.erase(it);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Looks at directly owned components only, by exact spelling; of equal names the oldest wins.
    for (TComponent* c : FComponents)
        if (c->Name() == name)
            return c;
    return nullptr;
}

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    FItems[static_cast<size_t>(index)] = s;
}

int TStringList::Add(const std::string& s) {
    FItems.push_back(s);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s) {
    // Unlike the other index checks, this one lets index == Count() through, which appends.
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    FItems.insert(FItems.begin() + index, s);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(const std::string& s) const {
    // The comparison is exact, and of duplicates the lowest index is returned.
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)] == s)
            return i;
    return -1;
}

void TComponent::SetDesignProperty(const std::string& Name, const TDesignValue&) {
    // The base knows no property itself, so a name that gets this far is unknown.
    throw EInvalidOperation("Unknown property " + Name + " of " + FName);
}

void TComponent::SetDesignEvent(const std::string& Name, const TDesignHandler&) {
    throw EInvalidOperation("Unknown event " + Name + " of " + FName);
}
