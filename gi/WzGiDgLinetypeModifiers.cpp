/*
 * Converts line style modifiers between six raw words and a typed struct, and compares them field
 * by field. Raw values are unpacked before comparing, so the doubles are compared as numbers and
 * not as bit patterns.
 */
#include "gi/WzGiDgLinetypeModifiers.h"

#include <cstring>

namespace
{
double modifiersWordAsDouble(std::uint64_t word) noexcept
{
    // Copying the bytes keeps the bit pattern, where a cast would convert the number: word
    // 0x3FF0000000000000 becomes 1.0.
    double d;
    std::memcpy(&d, &word, sizeof d);
    return d;
}

std::uint64_t modifiersDoubleAsWord(double d) noexcept
{
    std::uint64_t word;
    std::memcpy(&word, &d, sizeof word);
    return word;
}
}  // namespace

WzGiDgLinetypeModifiers WzGiDgLinetypeModifiers::fromWords(const WzGiLineStyleModifiers& words) noexcept
{
    WzGiDgLinetypeModifiers m;
    // The upper half is dropped and toWords writes it as zero: a first word of 0x100000004 comes
    // back as 0x4.
    m.m_flags = std::uint32_t(words.m_words[0]);
    m.m_dashScale = modifiersWordAsDouble(words.m_words[1]);
    m.m_gapScale = modifiersWordAsDouble(words.m_words[2]);
    m.m_startWidth = modifiersWordAsDouble(words.m_words[3]);
    m.m_endWidth = modifiersWordAsDouble(words.m_words[4]);
    m.m_shift = modifiersWordAsDouble(words.m_words[5]);
    return m;
}

WzGiLineStyleModifiers WzGiDgLinetypeModifiers::toWords() const noexcept
{
    WzGiLineStyleModifiers w;
    // The word order must mirror fromWords.
    w.m_words[0] = m_flags;
    w.m_words[1] = modifiersDoubleAsWord(m_dashScale);
    w.m_words[2] = modifiersDoubleAsWord(m_gapScale);
    w.m_words[3] = modifiersDoubleAsWord(m_startWidth);
    w.m_words[4] = modifiersDoubleAsWord(m_endWidth);
    w.m_words[5] = modifiersDoubleAsWord(m_shift);
    return w;
}

bool operator!=(const WzGiDgLinetypeModifiers& a, const WzGiDgLinetypeModifiers& b) noexcept
{
    // Written as "not equal" so that a NaN on either side differs.
    return a.m_flags != b.m_flags || !(a.m_dashScale == b.m_dashScale) || !(a.m_gapScale == b.m_gapScale) ||
           !(a.m_startWidth == b.m_startWidth) || !(a.m_endWidth == b.m_endWidth) || !(a.m_shift == b.m_shift);
}

bool wzGiSameLineStyleModifiers(const WzGiLineStyleModifiers* a, const WzGiLineStyleModifiers* b) noexcept
{
    // With one pointer null, this is true only if the other is null too.
    if (!a || !b) return a == b;
    // Zero and negative zero match although their words differ.
    return !(WzGiDgLinetypeModifiers::fromWords(*a) != WzGiDgLinetypeModifiers::fromWords(*b));
}
