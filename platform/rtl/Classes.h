// SPDX-License-Identifier: MIT
#pragma once
// Objects, components, events and string lists of the component layer.

#include "platform/rtl/DesignValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A callback bound to an object, one per slot. An empty function means "not set".
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A handler named in a stored design, in whichever shape the event has.
struct TDesignHandler {
    TNotifyEvent Notify;
    std::function<void(TObject*, int, unsigned, int, int)> Mouse; // button, shift, x, y
    std::function<void(TObject*, int&)> Close;                    // close action
};

// Base of objects a design can store.
class TPersistent : public TObject {};

// An owner frees what it owns, newest first, when it is destroyed.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int i) const { return FComponents.at(static_cast<size_t>(i)); }
    TComponent* FindComponent(const std::string& name) const;

    // Frees the components this one owns, newest first, each told first.
    void DestroyComponents();
    // Runs while the component is still whole, just before its owner deletes it: the place
    // for work that calls into a derived class (a form's destroy handler).
    virtual void BeforeDestruction() {}

    // Reading a stored design: one property, or one event bound to a named handler. Both
    // raise for a name the component does not know.
    virtual void SetDesignProperty(const std::string& Name, const TDesignValue& Value);
    virtual void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler);

private:
    void Insert(TComponent* c) { FComponents.push_back(c); }
    void Remove(TComponent* c);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
};

// A list of strings, unsorted by default. Index errors raise
// "List index out of bounds (%d)".
class TStringList : public TPersistent {
public:
    TStringList() = default;
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const;
    void SetStrings(int index, const std::string& s);
    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    int IndexOf(const std::string& s) const;
    // Replaces the whole content with another list's strings, in their order.
    void Assign(const std::vector<std::string>& items) { FItems = items; }
    const std::vector<std::string>& Items() const { return FItems; }

private:
    std::vector<std::string> FItems;
};
