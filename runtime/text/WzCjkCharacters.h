#pragma once
// Which characters text readers mark as double-byte: the ones East Asian
// code pages write in two bytes.

// An ideograph, kana, CJK punctuation or full-width letter or digit.
bool wzIsCjkCharacter(char16_t ch) noexcept;
