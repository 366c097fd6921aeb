// SPDX-License-Identifier: MIT
#include "platform/rtl/DesignValue.h"

#include "platform/rtl/SysUtils.h"

#include <limits>

// Builds and reads back a tagged value. Each factory starts from a default Null object, sets the
// tag and fills only the field that goes with it, leaving the others at their defaults. The As
// accessors test the tag before they touch a field, so a mismatch raises EInvalidOperation instead
// of passing off a default such as 0 or an empty list. Strings, lists and objects come back as
// references into the value, which must outlive them.
TDesignValue TDesignValue::FromInt(int64_t v) {
    TDesignValue d;
    d.FKind = TKind::Int;
    d.FInt = v;
    return d;
}
TDesignValue TDesignValue::FromBool(bool v) {
    TDesignValue d;
    d.FKind = TKind::Bool;
    d.FBool = v;
    return d;
}
TDesignValue TDesignValue::FromString(std::string v) {
    TDesignValue d;
    d.FKind = TKind::String;
    d.FString = std::move(v);
    return d;
}
TDesignValue TDesignValue::FromList(std::vector<TDesignValue> v) {
    TDesignValue d;
    d.FKind = TKind::List;
    d.FList = std::move(v);
    return d;
}
TDesignValue TDesignValue::FromObject(std::map<std::string, TDesignValue> v) {
    TDesignValue d;
    d.FKind = TKind::Object;
    d.FObject = std::move(v);
    return d;
}

int TDesignValue::AsInt() const {
    // The stored integer has 64 bits: 3000000000 is refused here, where int has 32 bits, instead
    // of being cut by the cast.
    if (FKind != TKind::Int || FInt < std::numeric_limits<int>::min() ||
        FInt > std::numeric_limits<int>::max())
        throw EInvalidOperation("Invalid property value");
    return static_cast<int>(FInt);
}
bool TDesignValue::AsBool() const {
    if (FKind != TKind::Bool)
        throw EInvalidOperation("Invalid property value");
    return FBool;
}
const std::string& TDesignValue::AsString() const {
    if (FKind != TKind::String)
        throw EInvalidOperation("Invalid property value");
    return FString;
}
const std::vector<TDesignValue>& TDesignValue::AsList() const {
    if (FKind != TKind::List)
        throw EInvalidOperation("Invalid property value");
    return FList;
}
const std::map<std::string, TDesignValue>& TDesignValue::AsObject() const {
    if (FKind != TKind::Object)
        throw EInvalidOperation("Invalid property value");
    return FObject;
}
bool TDesignValue::Has(const std::string& key) const {
    // Asking a value of another kind gives false, where operator[] would raise.
    return FKind == TKind::Object && FObject.count(key) != 0;
}
const TDesignValue& TDesignValue::operator[](const std::string& key) const {
    auto it = AsObject().find(key);
    if (it == FObject.end())
        throw EInvalidOperation("Property " + key + " does not exist");
    return it->second;
}
