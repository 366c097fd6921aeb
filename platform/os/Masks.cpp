// SPDX-License-Identifier: MIT
#include "platform/os/Masks.h"

#include <unicode/uchar.h>

namespace {

// The first value past the last code point, so a stray byte never equals a real character.
constexpr char32_t StrayByte = 0x110000;

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

// `pos` must be inside `text`. Each call moves it by at least one byte, which is what ends the
// callers' loops.
char32_t NextNameChar(std::string_view text, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    const size_t left = text.size() - pos;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF. They
    // and lone continuation bytes leave length at 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07, least = 0x10000;
    }
    bool valid = length != 0 && length <= left;
    // "é" is C3 A9: the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
    for (size_t k = 1; valid && k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        valid = IsContinuation(b);
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
        pos += length;
        return c;
    }
    // Only the first byte is given up, so a valid character right after it is still decoded.
    ++pos;
    return StrayByte + b0;
}

char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= StrayByte)
        return c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldCase(NextNameChar(a, i));
        const char32_t cb = FoldCase(NextNameChar(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter comes first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Lengths are not compared first, because equal folds can differ in bytes: the Kelvin sign takes
// three and folds to "k".
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCase(NextNameChar(a, i)) != FoldCase(NextNameChar(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

TNamePattern::TNamePattern(std::string_view pattern) {
    // Only the whole pattern "*.*" is special; "a*.*" still needs a dot in the name.
    if (pattern == "*.*")
        pattern = "*";
    for (size_t i = 0; i < pattern.size();) {
        const char32_t c = FoldCase(NextNameChar(pattern, i));
        FHasWildcards = FHasWildcards || c == '*' || c == '?';
        // A run of stars matches what one star does.
        if (c == '*' && !FChars.empty() && FChars.back() == '*')
            continue;
        FChars.push_back(c);
    }
    FMatchesAll = FChars.size() == 1 && FChars[0] == '*';
}

bool TNamePattern::Matches(std::string_view name) const {
    if (FMatchesAll)
        return true;
    // Greedy matching that falls back to the last star: linear unless stars must retry.
    size_t p = 0, n = 0;
    size_t starP = 0, starN = 0;
    bool haveStar = false;
    while (n < name.size()) {
        // The star is tested before literals; otherwise a "*" in the name would use it up as an
        // ordinary character.
        if (p < FChars.size() && FChars[p] == '*') {
            haveStar = true;
            starP = ++p;
            starN = n;
            continue;
        }
        size_t next = n;
        const char32_t c = FoldCase(NextNameChar(name, next));
        if (p < FChars.size() && (FChars[p] == '?' || FChars[p] == c)) {
            ++p;
            n = next;
            continue;
        }
        if (!haveStar)
            return false;
        // The last star takes one more character and matching restarts after it. With "*ab" on
        // "aab", the second "a" fails against "b", the star takes the first "a", and "ab" then
        // matches.
        NextNameChar(name, starN);
        n = starN;
        p = starP;
    }
    // Stars left over match nothing, so "a*" matches "a".
    while (p < FChars.size() && FChars[p] == '*')
        ++p;
    return p == FChars.size();
}
