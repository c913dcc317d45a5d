#pragma once
// A text measurer with fixed glyph boxes: each character advances one text
// size (times the x scale); a shape font's glyph box starts 0.1 in and ends
// 0.1 short of the last advance, a TrueType glyph box starts 0.05 left of the
// origin; trailing spaces add advance but no box. Heights run from -0.25
// (descenders) to 1 text size; the descent ratio is 0.25 (big font 0.5). A
// style with a typeface counts as a TrueType font.

#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzString.h"

namespace text_test
{
class FixedBoxes : public WzDbTextMeasurer
{
public:
    void extents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo, WzGePoint3d& hi,
                 WzGePoint3d* pEnd) const override
    {
        const double size = style.textSize(), unit = size * style.xScale();
        int n = text.getLength(), inked = n;
        while (inked > 0 && text.chars()[inked - 1] == u' ') --inked;
        if (pEnd) *pEnd = WzGePoint3d(n * unit, 0.0, 0.0);
        if (inked == 0)
        {
            lo = hi = WzGePoint3d::kOrigin;
            return;
        }
        const bool shx = style.isShxFont();
        lo = WzGePoint3d(shx ? 0.1 * unit : -0.05 * unit, -0.25 * size, 0.0);
        hi = WzGePoint3d(shx ? (inked - 0.1) * unit : inked * unit, size, 0.0);
        ++calls;
    }
    double descentRatio(const WzGiTextStyle&, bool bigFont) const override { return bigFont ? 0.5 : 0.25; }
    // A style naming a typeface stands for a loaded TrueType font.
    bool isTrueTypeFont(const WzGiTextStyle& style) const override { return !style.isShxFont(); }
    mutable int calls = 0;
};

// Registers the boxes for the life of the object.
class FixedBoxesInUse
{
public:
    FixedBoxesInUse() : m_pPrevious(setTextMeasurer(&boxes)) {}
    ~FixedBoxesInUse() { setTextMeasurer(m_pPrevious); }
    FixedBoxesInUse(const FixedBoxesInUse&) = delete;
    FixedBoxesInUse& operator=(const FixedBoxesInUse&) = delete;
    FixedBoxes boxes;

private:
    const WzDbTextMeasurer* m_pPrevious;
};
} // namespace text_test
