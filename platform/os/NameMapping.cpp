// SPDX-License-Identifier: MIT
#include "platform/os/NameMapping.h"

#include "platform/os/Masks.h"

namespace {

// Converts file names between their native bytes and the UTF-8 text the program shows, one
// character at a time through NextNameChar. ShownName copies what can stand as it is and writes
// the rest as characters from U+F000 up; NativeName subtracts that base again. ShowsAsItIs is the
// quick test that lets plain names skip the decoding.
constexpr char32_t Escape = 0xF000; // U+F000 + byte
constexpr char32_t StrayByte = 0x110000;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool ShowsAsItIs(std::string_view native) {
    // A byte from 0x80 up fails one of the two bounds whether char is signed (negative, so below
    // 0x20) or unsigned (above 0x7E).
    for (const char c : native)
        if (c < 0x20 || c > 0x7E || c == '\\')
            return false;
    return !(native.size() >= 2 && native[1] == ':' && IsAsciiLetter(native[0]));
}

std::string ShownName(std::string_view native) {
    if (ShowsAsItIs(native))
        return std::string(native);
    std::string shown;
    shown.reserve(native.size());
    for (size_t pos = 0; pos < native.size();) {
        const size_t start = pos;
        const char32_t c = NextNameChar(native, pos);
        const bool driveColon = c == ':' && start == 1 && IsAsciiLetter(native[0]);
        if (c == '\\' || driveColon || c < 0x20 || c == 0x7F) {
            AppendUtf8(shown, Escape + c);
        } else if (c >= StrayByte || (c >= Escape && c <= Escape + 0xFF)) {
            for (size_t k = start; k < pos; ++k)
                AppendUtf8(shown, Escape + static_cast<unsigned char>(native[k]));
        } else {
            shown.append(native.substr(start, pos - start));
        }
    }
    return shown;
}

std::string NativeName(std::string_view shown) {
    std::string native;
    native.reserve(shown.size());
    for (size_t pos = 0; pos < shown.size();) {
        const size_t start = pos;
        const char32_t c = NextNameChar(shown, pos);
        // U+F000 itself is left alone: it would stand for byte 0, which no POSIX name holds.
        if (c > Escape && c <= Escape + 0xFF)
            native += static_cast<char>(c - Escape);
        else
            native.append(shown.substr(start, pos - start));
    }
    return native;
}
