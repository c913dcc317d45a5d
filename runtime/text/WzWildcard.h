#pragma once
// Wildcard matching of names (layer filters, hatch pattern look-ups).
//
// Pattern language, always without regard to case:
//   #  one decimal digit          @  one letter A-Z or a-z
//   .  one character that is neither such a letter nor such a digit
//   ?  any one character          *  any run of characters, also none
//   `  the next character is taken literally
//   [..] one character of a class: leading ~ negates, ranges like a-z
//   ,  separates alternatives; an alternative beginning with ~ is negated
//
// Matching takes time proportional to the name's length times the pattern's,
// whatever the pattern: stars never lead to exponential backtracking.

class WzString;

bool matchWildcard(const WzString& name, const WzString& pattern);
