// SPDX-License-Identifier: MIT
#include "platform/os/Collation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Sorted(const std::string& locale, std::vector<std::string> names) {
    SetNameCollationLocale(locale);
    SortNames(names);
    return names;
}

// The names an Italian user has, in the order every one of these locales gives them: accents
// after the plain letter and before the next one, case ignored, "città" before "cittadino".
// None of these needs the machine to have generated the locale.
TEST(Collation, ItalianNamesSortTheSameUnderItalianEnglishAndC) {
    const std::vector<std::string> expected = {
        "10.jpg",       "2.jpg",
        "9.jpg",        "Abete.jpg",
        "abete.jpg",    "\xc3\xa0ncora.jpg", // àncora
        "Citt\xc3\xa0", "citt\xc3\xa0",      // Città, città
        "cittadino",    "estate",
        "\xc3\x88state", // Èstate
        "\xc3\x88vento.jpg", "zoo", "zz.jpg",
    };
    for (const char* locale : {"it_IT.UTF-8", "en_US", "C", "POSIX", "C.UTF-8", ""}) {
        std::vector<std::string> names(expected.rbegin(), expected.rend());
        std::swap(names[3], names[9]);
        EXPECT_EQ(Sorted(locale, names), expected) << "locale '" << locale << "'";
    }
}

TEST(Collation, TheUsersLanguageDecides) {
    // Swedish puts "ä" after "z"; Italian and the root order put it with "a".
    const std::vector<std::string> names = {"zebra", "\xc3\xa4ngel", "apa"};
    EXPECT_EQ(Sorted("sv_SE.UTF-8", names),
              (std::vector<std::string>{"apa", "zebra", "\xc3\xa4ngel"}));
    EXPECT_EQ(Sorted("it_IT", names), (std::vector<std::string>{"\xc3\xa4ngel", "apa", "zebra"}));
    EXPECT_EQ(Sorted("C", names), (std::vector<std::string>{"\xc3\xa4ngel", "apa", "zebra"}));
}

TEST(Collation, LocaleNamesAndEnvironment) {
    struct Case {
        const char* given;
        const char* icu;
    };
    for (const Case& c : {Case{"it_IT.UTF-8@euro", "it_IT"}, Case{"en_US", "en_US"},
                          Case{"C", "root"}, Case{"C.UTF-8", "root"}, Case{"POSIX", "root"},
                          Case{"", "root"}})
        EXPECT_EQ(TNameCollator(c.given).Locale(), c.icu) << c.given;

    const auto restore = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const char* vars[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::vector<std::string> saved;
    std::vector<bool> had;
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        had.push_back(value != nullptr);
        saved.emplace_back(value ? value : "");
    }
    unsetenv("LC_ALL");
    setenv("LC_COLLATE", "it_IT.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(CollationLocaleFromEnvironment(), "it_IT.UTF-8");
    setenv("LC_ALL", "sv_SE", 1);
    EXPECT_EQ(CollationLocaleFromEnvironment(), "sv_SE");
    unsetenv("LC_ALL");
    unsetenv("LC_COLLATE");
    EXPECT_EQ(CollationLocaleFromEnvironment(), "en_US.UTF-8");
    unsetenv("LANG");
    EXPECT_EQ(CollationLocaleFromEnvironment(), "");
    for (size_t i = 0; i < 3; ++i)
        restore(vars[i], had[i] ? saved[i].c_str() : nullptr);
}

TEST(Collation, EqualNamesOrderByTheirBytesAndKeysAgreeWithCompare) {
    const TNameCollator collator("it_IT");
    EXPECT_LT(collator.Compare("FOTO", "foto"), 0);
    EXPECT_EQ(collator.Compare("foto", "foto"), 0);
    EXPECT_LT(collator.Compare("foto", "F\xc3\xb2to"), 0); // the accent counts, after case
    // A name that is not UTF-8 still gets a key and a place.
    EXPECT_NE(collator.SortKey("a\xff"), collator.SortKey("a\xfe"));
}

TEST(Collation, FirstLetterIgnoresCaseAndAccents) {
    struct Case {
        const char* text;
        char32_t letter;
        bool starts;
    };
    const Case cases[] = {
        {"\xc3\x88state", U'e', true},  // Èstate
        {"estate", U'\u00c8', true},    // typed È
        {"\xc3\xa0ncora", U'A', true},  // àncora
        {"e\xcc\x81vento", U'e', true}, // e + combining acute
        {"e\xcc\x81vento", U'\u00e9', true},
        {"Zoo", U'z', true},
        {"1 foto", U'1', true},
        {"bar", U'a', false},
        {"", U'a', false},
        {"C:\\", U'c', true},
    };
    for (const char* locale : {"it_IT", "C"}) {
        const TNameCollator collator(locale);
        for (const Case& c : cases)
            EXPECT_EQ(collator.StartsWithLetter(c.text, c.letter), c.starts)
                << locale << ": " << c.text << " / U+" << std::hex << uint32_t(c.letter);
    }
}

} // namespace
