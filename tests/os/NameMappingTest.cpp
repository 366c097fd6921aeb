// SPDX-License-Identifier: MIT
#include "platform/os/NameMapping.h"

#include "TempDrives.h"
#include "platform/os/OsUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct MapCase {
    std::string native;
    std::string shown;
};

// U+F000 plus a byte, in UTF-8.
std::string Esc(unsigned char b) {
    const char32_t c = 0xF000 + b;
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

const std::vector<MapCase>& Cases() {
    static const std::vector<MapCase> cases = {
        {"caf\xc3\xa9.jpg", "caf\xc3\xa9.jpg"},           // UTF-8 stands for itself
        {"caf\xe9.jpg", "caf" + Esc(0xE9) + ".jpg"},      // the same name in Latin-1
        {"a\\b", "a" + Esc('\\') + "b"},                  // the path separator
        {"c:x.jpg", "c" + Esc(':') + "x.jpg"},            // would read as a drive
        {"12:30.jpg", "12:30.jpg"},                       // a colon elsewhere is plain
        {"tab\tname", "tab" + Esc('\t') + "name"},        // invisible characters
        {"del\x7f", "del" + Esc(0x7F)},
        {"\xef\x81\x9c", Esc(0xEF) + Esc(0x81) + Esc(0x9C)}, // U+F05C itself
        {"\xc0\x80", Esc(0xC0) + Esc(0x80)},              // overlong, not UTF-8
        {"\xe2\x82", Esc(0xE2) + Esc(0x82)},              // cut short
        {"\xf0\x9f\x93\xb7.jpg", "\xf0\x9f\x93\xb7.jpg"}, // outside the BMP
    };
    return cases;
}

TEST(NameMapping, NamesShowAsMappedAndComeBackByteForByte) {
    std::set<std::string> shownForms;
    for (const MapCase& c : Cases()) {
        EXPECT_EQ(ShownName(c.native), c.shown) << c.native;
        EXPECT_EQ(NativeName(ShownName(c.native)), c.native) << c.native;
        shownForms.insert(c.shown);
    }
    EXPECT_EQ(shownForms.size(), Cases().size()) << "two names show alike";
    // Native paths hold no mapped character and pass through whole.
    EXPECT_EQ(NativeName("/tmp/x/caf\xc3\xa9.jpg"), "/tmp/x/caf\xc3\xa9.jpg");
}

TEST(NameMapping, EveryByteValueRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        if (b == '/')
            continue;
        const std::string native = "x" + std::string(1, static_cast<char>(b)) + "y";
        EXPECT_EQ(NativeName(ShownName(native)), native) << b;
    }
}

class MappedNames : public TempDrivesTest {};

TEST_F(MappedNames, ListedNamesEnterAndMatchAsShown) {
    InstallStandardDrives();
    MakeDir("c/a\\b");
    MakeFile("c/a\\b/caf\xe9.jpg");
    MakeFile("c/a\\b/caf\xc3\xa9.jpg");
    MakeFile("c/a\\b/c:x.jpg");

    ChDir("C:\\a" + Esc('\\') + "b");
    EXPECT_EQ(ProcessCwd(), RealPath(Native("c/a\\b")));
    EXPECT_EQ(GetCurrentDir(), "C:\\a" + Esc('\\') + "b");

    std::set<std::string> names;
    TSearchRec rec;
    for (int error = FindFirst("*.jpg", 0, rec); error == 0; error = FindNext(rec))
        names.insert(rec.Name);
    FindClose(rec);
    EXPECT_EQ(names, (std::set<std::string>{"caf" + Esc(0xE9) + ".jpg", "caf\xc3\xa9.jpg",
                                            "c" + Esc(':') + "x.jpg"}));
    // Each shown name names its own file again.
    for (const std::string& name : names) {
        uint32_t attributes = 0;
        EXPECT_EQ(FileSystem().FileAttributes(name, attributes), oeSuccess) << name;
        std::string native;
        ASSERT_EQ(FileSystem().NativePath(name, native), oeSuccess);
        EXPECT_EQ(native, Native("c/a\\b/") + NativeName(name));
    }
}

} // namespace
