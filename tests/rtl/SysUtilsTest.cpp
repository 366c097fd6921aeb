// SPDX-License-Identifier: MIT
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Checks integer parsing, error texts, list bounds and component ownership. The parsing cases are
// a table of these records run through one parameterised test, where value counts only when ok is
// true. The remaining tests loop over local tables or watch small tracking objects being
// destroyed.
struct ConvCase {
    const char* text;
    bool ok;
    int32_t value;
};

class StrToIntCases : public ::testing::TestWithParam<ConvCase> {};

TEST_P(StrToIntCases, ConvertsOrRaisesWithTheTextAsTyped) {
    const ConvCase& c = GetParam();
    if (c.ok) {
        EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
        // Caught by hand because the message has to quote the text exactly as given, blanks
        // included; EXPECT_THROW would check the type alone.
        try {
            StrToInt(c.text);
            FAIL() << "no error for '" << c.text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
        }
    }
}

// Leading blanks and a sign are accepted, while a trailing blank, a leading tab or a lone sign is
// an error. Both int32_t limits appear along with the first value beyond each.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntCases,
    ::testing::Values(ConvCase{"1", true, 1}, ConvCase{"  07", true, 7}, ConvCase{"-5", true, -5},
                      ConvCase{"+12", true, 12}, ConvCase{"2147483647", true, 2147483647},
                      ConvCase{"-2147483648", true, INT32_MIN}, ConvCase{"2147483648", false, 0},
                      ConvCase{"-2147483649", false, 0}, ConvCase{"99999999999999999999", false, 0},
                      ConvCase{"", false, 0}, ConvCase{"abc", false, 0}, ConvCase{"1.5", false, 0},
                      ConvCase{"5 ", false, 0}, ConvCase{"-", false, 0}, ConvCase{"  ", false, 0},
                      ConvCase{"1x", false, 0}, ConvCase{"\t5", false, 0}),
    [](const ::testing::TestParamInfo<ConvCase>& Case) {
        // Test names may not hold blanks or signs, so the index is used instead of the text.
        return "Case" + std::to_string(Case.index);
    });

TEST(InOutError, MessagesFollowTheRunTimeTable) {
    // Codes 21, 0 and -7 have no text of their own and fall back to the number.
    const std::pair<int, const char*> table[] = {
        {2, "File not found"},       {3, "Invalid filename"},    {4, "Too many open files"},
        {5, "File access denied"},   {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {21, "I/O error 21"},   {0, "I/O error 0"},
        {-7, "I/O error -7"}};
    for (const auto& [code, text] : table) {
        EInOutError e(code);
        EXPECT_EQ(e.Message(), text) << code;
        EXPECT_EQ(e.ErrorCode(), code);
    }
}

TEST(ErrorReportText, FullStopAddedOnlyAboveDotCode) {
    // The last character's code decides: '/' is 47, just above '.' at 46, and gets a full stop,
    // while ',' (44), ')' (41), '!' (33) and the blank (32) do not. Empty text stays empty.
    const std::pair<const char*, const char*> table[] = {
        {"Cannot open file a.jpg", "Cannot open file a.jpg."},
        {"I/O error 21", "I/O error 21."},
        {"Already done.", "Already done."},
        {"comma,", "comma,"},
        {"bang!", "bang!"},
        {"paren)", "paren)"},
        {"blank ", "blank "},
        {"slash/", "slash/."},
        {"", ""}};
    for (const auto& [in, out] : table)
        EXPECT_EQ(WithFullStop(in), out) << in;
}

TEST(StringList, IndexErrorsNameTheIndex) {
    TStringList list;
    list.Add("a.jpg");
    list.Add("b.jpg");
    EXPECT_EQ(list.Strings(1), "b.jpg");
    // With two entries, 2 is the first index past the end.
    for (int bad : {2, -1, 5}) {
        try {
            list.Strings(bad);
            FAIL();
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
}

TEST(Ownership, OwnerFreesWhatItOwnsNewestFirst) {
    std::vector<std::string> order;
    struct Tracked : TComponent {
        Tracked(TComponent* o, std::string n, std::vector<std::string>& into)
            : TComponent(o), name(std::move(n)), log(into) {}
        ~Tracked() override { log.push_back(name); }
        std::string name;
        std::vector<std::string>& log;
    };
    auto* owner = new TComponent(nullptr);
    auto* a = new Tracked(owner, "a", order);
    new Tracked(a, "a.child", order);
    new Tracked(owner, "b", order);
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete owner;
    // The child comes after its owner a because the body of ~Tracked logs the name before the base
    // destructor runs.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a.child"}));
}

} // namespace
