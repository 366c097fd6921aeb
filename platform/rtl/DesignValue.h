// SPDX-License-Identifier: MIT
#pragma once
// A value read from a window's stored design: a number, a text, a truth value, a name
// (identifier such as alClient), a list or a set of named values.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TDesignValue {
public:
    enum class TKind { Null, Int, Bool, String, List, Object };

    TDesignValue() = default;
    static TDesignValue FromInt(int64_t v);
    static TDesignValue FromBool(bool v);
    static TDesignValue FromString(std::string v);
    static TDesignValue FromList(std::vector<TDesignValue> v);
    static TDesignValue FromObject(std::map<std::string, TDesignValue> v);

    TKind Kind() const { return FKind; }
    // Each accessor raises an error naming the property when the value is of another kind.
    int AsInt() const;
    bool AsBool() const;
    const std::string& AsString() const;
    const std::vector<TDesignValue>& AsList() const;
    const std::map<std::string, TDesignValue>& AsObject() const;
    bool Has(const std::string& key) const;
    const TDesignValue& operator[](const std::string& key) const;

private:
    TKind FKind = TKind::Null;
    int64_t FInt = 0;
    bool FBool = false;
    std::string FString;
    std::vector<TDesignValue> FList;
    std::map<std::string, TDesignValue> FObject;
};
