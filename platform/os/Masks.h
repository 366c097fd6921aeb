// SPDX-License-Identifier: MIT
#pragma once
// File-name patterns (* and ?) and comparisons that ignore case, on names as byte strings.
// A name that is not valid UTF-8 still compares and matches: each stray byte counts as one
// character of its own that has no case.

#include <string>
#include <string_view>
#include <vector>

// The character at `pos`, which moves past it: a code point, or 0x110000 plus a byte that
// does not start a valid UTF-8 sequence.
char32_t NextNameChar(std::string_view text, size_t& pos);

// Unicode's simple case folding (one character to one); stray bytes are unchanged.
char32_t FoldCase(char32_t c);

// Negative, zero or positive, comparing folded characters; equal folds are ordered by their
// bytes so that a sort is stable across runs.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A pattern of one name: * matches any run of characters, ? exactly one, the rest matches
// ignoring case. "*.*" matches every name, as "*" does, also names without a dot.
class TNamePattern {
  public:
    explicit TNamePattern(std::string_view pattern);
    bool Matches(std::string_view name) const;
    bool HasWildcards() const { return FHasWildcards; }

  private:
    std::vector<char32_t> FChars; // folded
    bool FHasWildcards = false;
    bool FMatchesAll = false; // the pattern is a lone star
};
