// SPDX-License-Identifier: MIT
#pragma once
// The order and the letter matching of names as the user's language has them. Names sort
// alphabetically with accents secondary and case ignored, by the collation of the locale in
// LC_ALL, LC_COLLATE or LANG (first one set); a C or POSIX locale, or none, takes the
// language-neutral root collation, never byte order. Collation is ICU's: it knows every
// locale's order without the machine having generated that locale.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TNameCollator {
  public:
    // `locale` as in the environment ("it_IT.UTF-8", "en_US", "C"); empty or C/POSIX: root.
    explicit TNameCollator(const std::string& locale);
    ~TNameCollator();
    TNameCollator(const TNameCollator&) = delete;
    TNameCollator& operator=(const TNameCollator&) = delete;

    // The ICU locale in use ("it_IT", "root").
    const std::string& Locale() const { return FLocale; }
    // A byte string whose plain comparison orders names as the collation does; names the
    // collation holds equal order by their bytes, so a sort is the same on every run.
    std::string SortKey(std::string_view name) const;
    int Compare(std::string_view a, std::string_view b) const;
    // Whether `text` begins with the letter `letter`, ignoring case and accents.
    bool StartsWithLetter(std::string_view text, char32_t letter) const;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::string FLocale;
};

// The collator of the user's locale, made on first use from the environment.
const TNameCollator& NameCollator();
// Puts the collation of `locale` in place of the user's (tests, and a locale change).
void SetNameCollationLocale(const std::string& locale);
// LC_ALL, else LC_COLLATE, else LANG; empty when none is set.
std::string CollationLocaleFromEnvironment();

// A name with its sort key, made once per reading so that a sort never collates twice.
struct TKeyedName {
    std::string Key;
    std::string Name;
    bool operator<(const TKeyedName& other) const { return Key < other.Key; }
};
// Sorts `names` by the user's collation.
void SortNames(std::vector<std::string>& names);
