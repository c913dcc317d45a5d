/*
 * Wraps another text measurer and adds to one running count in each method that measures extents,
 * before passing the request on. The font and glyph queries go straight through uncounted, and
 * arguments and results are handed over unchanged.
 */
#pragma once
// A text measurer that forwards to the one in use and counts the text-extents
// requests (whole strings, glyph cells and oblique drawing alike).

#include <cstdint>

#include "database/text/WzDbTextMeasure.h"

class BenchCountingMeasurer : public WzDbTextMeasurer
{
public:
    // Keeps a reference rather than a copy, so the inner measurer has to outlive this object; a
    // temporary passed here would be gone after the constructing statement.
    explicit BenchCountingMeasurer(const WzDbTextMeasurer& inner) : m_inner(inner) {}
    void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                 WzGePoint3d& hi, WzGePoint3d* pEnd) const override
    {
        ++calls;
        m_inner.extents(pDb, style, text, lo, hi, pEnd);
    }
    double descentRatio(const WzGiTextStyle& style, bool big) const override { return m_inner.descentRatio(style, big); }
    bool isTrueTypeFont(const WzGiTextStyle& style) const override { return m_inner.isTrueTypeFont(style); }
    int holdsCharacter(const WzGiTextStyle& style, char16_t c) const override
    {
        return m_inner.holdsCharacter(style, c);
    }
    std::uint32_t fontKind(const WzGiTextStyle& style) const override { return m_inner.fontKind(style); }
    int hasGlyph(WzDbDatabase* pDb, const WzGiTextStyle& style, char16_t c) const override
    {
        return m_inner.hasGlyph(pDb, style, c);
    }
    void cellExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                     WzGePoint3d& hi, WzGePoint3d* pEnd) const override
    {
        ++calls;
        m_inner.cellExtents(pDb, style, text, lo, hi, pEnd);
    }
    void cellAndInkExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const char16_t* pText, std::int32_t length,
                           WzGePoint3d& cellLo, WzGePoint3d& cellHi, WzGePoint3d& cellEnd, WzGePoint3d& inkLo,
                           WzGePoint3d& inkHi, WzGePoint3d& inkEnd) const override
    {
        // One call yields two boxes, cell and ink, and so weighs as two requests: a single extents
        // call followed by this one leaves the count at 3.
        calls += 2;
        m_inner.cellAndInkExtents(pDb, style, pText, length, cellLo, cellHi, cellEnd, inkLo, inkHi, inkEnd);
    }
    bool obliqueExtents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                        WzGePoint3d& hi) const override
    {
        ++calls;
        return m_inner.obliqueExtents(pDb, style, text, lo, hi);
    }
    // Mutable because the overrides that raise it are const. It is a plain integer, so calls from
    // several threads on one object would race. Nothing here resets it; to count one stretch of
    // work, subtract the value read before it.
    mutable std::int64_t calls = 0;

private:
    const WzDbTextMeasurer& m_inner;
};
