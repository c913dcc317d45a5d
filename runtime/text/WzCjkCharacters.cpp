/*
 * Tests one UTF-16 unit against fixed inclusive ranges; surrogate halves match none and give
 * false.
 */
#include "runtime/text/WzCjkCharacters.h"

bool wzIsCjkCharacter(char16_t c) noexcept
{
    return (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3000 || (c >= 0x3003 && c <= 0x30FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF20 && c <= 0xFF3A) ||
           (c >= 0xFF40 && c <= 0xFF5A);
}
