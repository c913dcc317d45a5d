#pragma once
// Reading the text of a formula field: a scanner that always takes the
// longest match and an operator-precedence parser on explicit stacks (no
// recursion, at most kMaxFormulaStack entries, texts of at most
// kMaxFormulaLength bytes), calling the calculator once
// per rule. A token the grammar does not accept, a number beyond 32 bits or
// a failed operation abandons the formula.

#include <cstddef>
#include <string_view>

struct WzFormulaContext;

inline constexpr int kMaxFormulaStack = 10000;
// Longer texts fail at once: every token keeps a value until the formula
// ends, so the length bounds the memory one formula takes.
inline constexpr std::size_t kMaxFormulaLength = 65536;

// Scans and parses lower-cased 8-bit text into the context: afterwards the
// formula succeeded when the context's ok flag is 1 and it has a result.
void parseFormula(WzFormulaContext& context, std::string_view text);
