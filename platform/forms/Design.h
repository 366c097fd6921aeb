// SPDX-License-Identifier: MIT
#pragma once
// Reads a window's stored design: a JSON document naming the form's own properties and its
// components, each with its class, name, properties, handlers and children.
//
//   { "class": "TFormApri", "name": "FormApri",
//     "properties": { "Caption": "ZRVImmagini", "OnCreate": "FormCreate" },
//     "components": [ { "class": "TButton", "name": "BtnApri", "properties": {...},
//                       "components": [...] } ] }
//
// A property whose name begins with "On" names a handler the form registered.

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>

class TForm;
class TComponent;

using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;

// Classes a design may name. The layer registers its own; a program registers its own
// controls before the form that uses them is created.
void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory);
template <class T> void RegisterComponentClass(const std::string& ClassName) {
    RegisterComponentClass(ClassName, [](TComponent* owner) { return new T(owner); });
}

class TDesignLoader {
public:
    explicit TDesignLoader(TForm* form) : FForm(form) {}
    // Raises EInvalidOperation naming what is wrong with the design.
    void Load(const std::string& ResourceName);
    void LoadText(const std::string& Json);

private:
    TForm* FForm;
};
