// SPDX-License-Identifier: MIT
#pragma once
// How a POSIX file name is shown, and back. The program holds names as UTF-8 text in which
// every name opens and no two names look alike:
//
//   - characters of valid UTF-8 stand for themselves, except those below;
//   - "\" (the program's path separator) becomes U+F05C;
//   - ":" as a name's second character after an ASCII letter ("c:x.jpg", which would read as
//     a drive) becomes U+F03A;
//   - control characters 0x01-0x1F and 0x7F become U+F001-U+F01F and U+F07F;
//   - each byte that is not part of valid UTF-8 (a Latin-1 "é" is the lone byte 0xE9) becomes
//     U+F000 plus the byte (U+F0E9);
//   - a character that is itself in U+F000-U+F0FF is written as its UTF-8 bytes, each mapped
//     as a stray byte, so the mapping stays one-to-one.
//
// Going back, every character U+F001-U+F0FF becomes the byte it stands for and the rest is
// written as UTF-8; for every POSIX name, NativeName(ShownName(n)) == n. Native paths pass
// through NativeName unchanged, since they hold no character of that range.

#include <string>
#include <string_view>

// Whether a POSIX name shows as it is: printable ASCII with nothing to map (most names).
bool ShowsAsItIs(std::string_view native);
// The shown form of one POSIX name (no "/" in it).
std::string ShownName(std::string_view native);
// The POSIX bytes of a shown name, or of a whole path made of shown names.
std::string NativeName(std::string_view shown);
