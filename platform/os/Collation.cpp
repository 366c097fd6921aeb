// SPDX-License-Identifier: MIT
#include "platform/os/Collation.h"

#include "platform/os/Masks.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>

namespace {

// "it_IT.UTF-8@euro" -> "it_IT"; C, POSIX and their variants -> the root collation.
std::string IcuLocale(const std::string& locale) {
    // With neither mark in the string, find_first_of gives npos and substr keeps all of it.
    // "C.UTF-8" is cut to "C" before the test below.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX")
        return "root";
    return base;
}

// The caller owns the collator and must close it with ucol_close; nullptr means that both attempts
// to open one failed.
UCollator* OpenCollator(const std::string& locale, UCollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when the status they are given already holds a failure, so it
        // must be reset before the second attempt.
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || !collator)
        return nullptr;
    ucol_setStrength(collator, strength);
    return collator;
}

// The buffer has one unit for each byte, which is enough: sequences of one to three bytes become
// one unit, four bytes become two, and malformed input becomes U+FFFD, one unit. "é" is two bytes,
// so its result is cut back to one unit.
std::u16string ToUtf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                         &status);
    // ASCII text fills the buffer exactly and leaves no room for a terminator. ICU reports that as
    // a warning, which U_SUCCESS accepts.
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

std::unique_ptr<TNameCollator>& Installed() {
    static std::unique_ptr<TNameCollator> collator;
    return collator;
}

} // namespace

// Owns both collators. Either may be null when ICU could not open it, so the methods test the
// pointer before use.
struct TNameCollator::TImpl {
    UCollator* Order = nullptr;   // accents count, case does not
    UCollator* Letters = nullptr; // neither accents nor case count
    ~TImpl() {
        if (Order)
            ucol_close(Order);
        if (Letters)
            ucol_close(Letters);
    }
};

TNameCollator::TNameCollator(const std::string& locale)
    : FImpl(std::make_unique<TImpl>()), FLocale(IcuLocale(locale)) {
    FImpl->Order = OpenCollator(FLocale, UCOL_SECONDARY);
    FImpl->Letters = OpenCollator(FLocale, UCOL_PRIMARY);
}

// Defaulted here, where TImpl is complete; the unique_ptr could not delete it from the header,
// which only declares it.
TNameCollator::~TNameCollator() = default;

// The result is the collation key with its zero terminator, then the name's own bytes. Zero is
// lower than the other key bytes, so a key that is the beginning of another sorts first.
std::string TNameCollator::SortKey(std::string_view name) const {
    std::string key;
    if (FImpl->Order) {
        const std::u16string text = ToUtf16(name);
        const auto* src = reinterpret_cast<const UChar*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        // A key usually takes a little more than two bytes a character.
        key.resize(text.size() * 3 + 16);
        // The return value is the full size needed, terminator included, even when the buffer is
        // too small. Ten units get a buffer of 46 bytes; a longer key is made again at its exact
        // size.
        int32_t need = ucol_getSortKey(FImpl->Order, src, length,
                                       reinterpret_cast<uint8_t*>(key.data()),
                                       static_cast<int32_t>(key.size()));
        if (need > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<size_t>(need));
            need = ucol_getSortKey(FImpl->Order, src, length,
                                   reinterpret_cast<uint8_t*>(key.data()), need);
        }
        // The key ends in its one zero byte, so the name's bytes after it only break ties.
        key.resize(static_cast<size_t>(need));
    }
    // "Rome" and "rome" have the same collation key, so here 'R' (0x52) puts the first before 'r'
    // (0x72).
    key.append(name);
    return key;
}

// Goes through SortKey so that it agrees with SortNames, at the price of two new keys a call.
int TNameCollator::Compare(std::string_view a, std::string_view b) const {
    const int c = SortKey(a).compare(SortKey(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool TNameCollator::StartsWithLetter(std::string_view text, char32_t letter) const {
    if (text.empty())
        return false;
    // Without a collator only case is ignored: folding keeps accents, so "é" does not match 'e' on
    // this path.
    if (!FImpl->Letters) {
        size_t at = 0;
        return FoldCase(NextNameChar(text, at)) == FoldCase(letter);
    }
    // The first character with the marks that combine with it.
    size_t pos = 0;
    // For "e", a two-byte combining acute and "a", pos goes from 1 to 3, and the loop then stops
    // at "a" without moving pos past it.
    NextNameChar(text, pos);
    for (size_t next = pos; next < text.size(); pos = next) {
        const char32_t c = NextNameChar(text, next);
        // Stray bytes come back as 0x110000 or more, outside the code points ICU takes, so they
        // are tested first.
        if (c >= 0x110000 || u_getCombiningClass(static_cast<UChar32>(c)) == 0)
            break;
    }
    const std::u16string first = ToUtf16(text.substr(0, pos));
    // Two units hold any code point. The macro checks nothing, so `letter` must be a valid one.
    UChar typed[2];
    int32_t typedLength = 0;
    U16_APPEND_UNSAFE(typed, typedLength, static_cast<UChar32>(letter));
    // At primary strength "É" equals 'e', but the locale decides what a letter is: in Swedish "å"
    // does not match 'a'.
    return ucol_strcoll(FImpl->Letters, reinterpret_cast<const UChar*>(first.data()),
                        static_cast<int32_t>(first.size()), typed,
                        typedLength) == UCOL_EQUAL;
}

const TNameCollator& NameCollator() {
    std::unique_ptr<TNameCollator>& collator = Installed();
    if (!collator)
        collator = std::make_unique<TNameCollator>(CollationLocaleFromEnvironment());
    return *collator;
}

// Destroys the collator installed before, so a reference obtained from NameCollator must not be
// kept across this call.
void SetNameCollationLocale(const std::string& locale) {
    Installed() = std::make_unique<TNameCollator>(locale);
}

std::string CollationLocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string counts as unset, and the next one is tried.
        if (value && *value)
            return value;
    }
    return {};
}

void SortNames(std::vector<std::string>& names) {
    const TNameCollator& collator = NameCollator();
    std::vector<TKeyedName> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        // The key must be made before the name is moved from on the next line.
        std::string key = collator.SortKey(name);
        keyed.push_back({std::move(key), std::move(name)});
    }
    // Keys end in the name's bytes, so only identical names tie and an unstable sort does no harm.
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].Name);
}
