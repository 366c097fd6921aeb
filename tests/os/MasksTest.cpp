// SPDX-License-Identifier: MIT
#include "platform/os/Masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the rules for names that need no files: matching against wildcards, ordering, equality
// and splitting into characters. Most tests run a table of inputs through one function. The same
// view of text shows in all of them: a valid UTF-8 sequence is one character and ignores case,
// while a byte that fits no sequence is a character of its own and has no case.
struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(NamePattern, MatchesWildcardsIgnoringCase) {
    // Sixty letters against eight "*a" and a final "b" can never match, and a matcher that tried
    // every way to share out the letters would take far too long. The string must outlive the
    // table, which keeps only a pointer to it.
    const std::string manyA(60, 'a');
    // A star may have to give up a first guess: in "mississippi", "*sip*" meets "sis" before it
    // reaches "sip". A pattern cannot split a character either, so a lone \xc3 does not match the
    // first half of é. Some literals are cut before a "d" or "D", which would otherwise be read as
    // part of the hex escape.
    const MatchCase cases[] = {
        {"photo.jpg", "*.jpg", true},
        {"PHOTO.JPG", "*.jpg", true},
        {"photo.Jpg", "*.JPG", true},
        {".jpg", "*.jpg", true},
        {"photo.jpeg", "*.jpg", false},
        {"photo.jpg.txt", "*.jpg", false},
        {"jpg", "*.jpg", false},
        {"a.jpg", "?.jpg", true},
        {"ab.jpg", "?.jpg", false},
        {".jpg", "?.jpg", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*x*i", false},
        {"abc", "a**c", true},
        {"abc", "abc", true},
        {"abd", "abc", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"\xc3\x88T\xc3\x89.JPG", "\xc3\xa8t\xc3\xa9.*", true},                 // ÈTÉ / èté
        {"\xd0\x9c\xd0\x98\xd0\xa0.jpg", "\xd0\xbc\xd0\xb8\xd1\x80.jpg", true}, // МИР / мир
        {"\xc7\x84.jpg", "\xc7\x86.jpg", true},     // Ǆ / ǆ: Unicode folding, beyond Latin-1
        {"\xe1\xba\x9e.jpg", "\xc3\x9f.jpg", true}, // ẞ / ß
        {"e.jpg", "\xc3\xa9.jpg", false},          // accents count, as in the collation
        {"\xce\x86.jpg", "\xce\xac.jpg", true},                                 // Ά / ά
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba.jpg",
         "\xc5\x82\xc3\x93"
         "D\xc5\xb9.JPG",
         true},                          // Łódź
        {"\xc3\xa9.jpg", "?.jpg", true}, // one character, two bytes
        {"\xff.jpg", "?.jpg", true},     // a stray byte is one character
        {"\xff\xfe.jpg", "?.jpg", false},
        {"\xe9.jpg", "\xc9.jpg", false}, // Latin-1 bytes have no case here
        {"\xc3\xa9.jpg", "\xc3*.jpg", false},
        {manyA.c_str(), "*a*a*a*a*a*a*a*a*b", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(TNamePattern(c.pattern).Matches(c.name), c.matches)
            << '"' << c.name << "\" with \"" << c.pattern << '"';
}

TEST(NamePattern, KnowsWhetherItHasWildcards) {
    EXPECT_FALSE(TNamePattern("uno.jpg").HasWildcards());
    EXPECT_TRUE(TNamePattern("uno.jp?").HasWildcards());
    EXPECT_TRUE(TNamePattern("*").HasWildcards());
}

TEST(NameCompare, SortsIgnoringCaseWithAStableTieBreak) {
    std::vector<std::string> names = {"b.jpg",    "a.jpg",        "C.jpg",        "A.jpg", "ab.jpg",
                                      "\xff.jpg", "\xc3\xa9.jpg", "\xc3\x89.jpg", "a"};
    // std::sort may swap equal elements, so the order is fixed only because the comparison tells
    // A.jpg from a.jpg.
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return CompareNamesIgnoringCase(x, y) < 0;
    });
    // "." sorts before "b", so a.jpg precedes ab.jpg. Names that differ only in case go by their
    // bytes: A before a, and \xc3\x89 before \xc3\xa9.
    const std::vector<std::string> expected = {"a",       "A.jpg", "a.jpg",        "ab.jpg",
                                               "b.jpg",   "C.jpg", "\xc3\x89.jpg", "\xc3\xa9.jpg",
                                               "\xff.jpg"};
    EXPECT_EQ(names, expected);
    // Zero means identical bytes, so names that differ only in case need SameNameIgnoringCase to
    // count as equal.
    EXPECT_EQ(CompareNamesIgnoringCase("ABC", "abc") < 0, true);
    EXPECT_EQ(CompareNamesIgnoringCase("abc", "abc"), 0);
    EXPECT_TRUE(SameNameIgnoringCase("Foto\xc3\x88", "FOTO\xc3\xa8"));
    EXPECT_FALSE(SameNameIgnoringCase("foto", "foto2"));
    EXPECT_FALSE(SameNameIgnoringCase("\xe9", "\xc9"));
}

TEST(NameChars, MalformedUtf8IsTakenByteByByte) {
    const std::pair<std::string, size_t> cases[] = {
        {"\xc0\xaf", 2},         // overlong "/"
        {"\xed\xa0\x80", 3},     // a surrogate
        {"\xf4\x90\x80\x80", 4}, // past U+10FFFF
        {"\xe2\x82", 2},         // cut short
        {"\xe2\x82\xac", 1},     // "€", whole
        {"\xf0\x9f\x93\xb7", 1}, // a camera, whole
    };
    for (const auto& [text, count] : cases) {
        size_t pos = 0, chars = 0;
        while (pos < text.size()) {
            // Moves pos on by the bytes it took; the loop ends only because that is at least one,
            // even for a malformed byte.
            NextNameChar(text, pos);
            ++chars;
        }
        EXPECT_EQ(chars, count) << text.size() << " bytes";
    }
}

} // namespace
