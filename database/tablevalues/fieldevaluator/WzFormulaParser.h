#pragma once
// Reading the text of a formula field: a scanner that always takes the
// longest match and an operator-precedence parser on explicit stacks (no
// recursion, at most kMaxFormulaStack entries), calling the calculator once
// per rule. A token the grammar does not accept, a number beyond 32 bits or
// a failed operation abandons the formula.

#include <string_view>

struct WzFormulaContext;

inline constexpr int kMaxFormulaStack = 10000;

// Scans and parses lower-cased 8-bit text into the context: afterwards the
// formula succeeded when the context's ok flag is 1 and it has a result.
void parseFormula(WzFormulaContext& context, std::string_view text);
