// The fragment enumeration of multiline text: each laid-out fragment handed
// to a caller's function as a self-contained record.

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextFragment.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextStyle.h"

namespace
{
// Same fonts: the same loaded font objects and, while none is loaded, the
// same font file names.
bool mtFragSameFont(const WzGiTextStyle& a, const WzGiTextStyle& b)
{
    return a.loadedFont().get() == b.loadedFont().get() && a.fileName().compareNoCase(b.fileName()) == 0;
}

// Two styles that both lack a big font match: both pointers are null and both names are empty.
bool mtFragSameBigFont(const WzGiTextStyle& a, const WzGiTextStyle& b)
{
    return a.loadedBigFont().get() == b.loadedBigFont().get() &&
           a.bigFontFileName().compareNoCase(b.bigFontFileName()) == 0;
}
} // namespace

// Fills all that follows from the fragment alone. The extents and fontChange stay untouched, since
// they need the measurer and the preceding fragment; explodeFragments sets them afterwards. Only
// one of the two font descriptions is written, file names or typeface, so the record must be a
// fresh one.
void WzMTextFragment::assign(const wzmtext::TextFragment& f)
{
    location = f.position;
    text = f.isTab ? WzString(u"\t") : WzString(f.text.data(), int(f.text.size()));
    const WzGiTextStyle& s = f.style;
    textHeight = s.textSize();
    widthFactor = s.xScale();
    obliqueAngle = s.obliquingAngle();
    trackingFactor = s.trackingPercent();
    color = f.color;
    isStackTop = f.isStackTop;
    isStackBottom = f.isStackBottom;
    underlined = f.underlined;
    overlined = f.overlined;
    strikethrough = f.strikethrough;
    // The points are copied whatever the three line flags say; a reader of the record has to check
    // the flags first.
    const wzmtext::TextFragmentLinePoints l = f.linePoints();
    underlinePoints[0] = l.underlineStart;
    underlinePoints[1] = l.underlineEnd;
    overlinePoints[0] = l.overlineStart;
    overlinePoints[1] = l.overlineEnd;
    strikePoints[0] = l.strikeStart;
    strikePoints[1] = l.strikeEnd;
    vertical = s.isVertical();
    WzString face;
    bool b = false, i = false;
    int set = 0, pitch = 0;
    s.font(face, b, i, set, pitch);
    charset = set;
    // A style without a typeface name counts as a file font too. The charset is kept for both
    // kinds, the pitch for neither.
    if (s.isShxFont() || face.isEmpty())
    {
        fontFile = s.fileName();
        bigFontFile = s.bigFontFileName();
        bold = italic = false;
    }
    else
    {
        typeface = face;
        bold = b;
        italic = i;
    }
    lineBreak = f.lineBreak;
    paragraphBreak = f.paragraphBreak;
}

void WzDbMText::explodeFragments(std::int32_t (*pFunction)(WzMTextFragment*, void*), void* pContext,
                                 WzGiCommonDraw* pDraw) const
{
    auto* p = const_cast<WzDbMTextImpl*>(static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this)));
    if (!pFunction) return;
    const WzDbObjectContextDataPtr pAny = p->currentScaleContextData(this);
    const WzDbMTextObjectContextDataPtr pData =
        pAny ? checkedCast<WzDbMTextObjectContextData>(pAny.get()) : WzDbMTextObjectContextDataPtr();
    std::vector<wzmtext::TextFragment> scaled;
    // The address of the vector is taken before ensureLayout fills it; that is enough, as only its
    // elements change.
    const std::vector<wzmtext::TextFragment>* pFragments = &p->m_layoutCache;
    if (!pData || pData->isDefault())
        p->ensureLayout(this, pDraw);
    else
    {
        // A private layout at the scale; the kept layout stays as it is.
        WzMTextRendererData copy = *p;
        // The copy takes the measures of this layout and is then dropped, while the fragments must
        // outlive the loop below.
        p->layoutForScaleInto(this, pData.get(), copy, scaled);
        pFragments = &scaled;
    }
    if (pFragments->empty()) return;
    WzGiTextStyle own;
    p->baseTextStyle(p->m_pDatabase, p->m_textHeight, own);
    // Fonts are compared by loaded object first, so an unloaded style here would never match a
    // fragment whose font is loaded.
    if (p->m_pDatabase) own.loadFonts(p->m_pDatabase);
    // The first fragment has no predecessor and is compared with the text's own style, so text
    // starting in that style reports 0 and not 1.
    const WzGiTextStyle* pPrevious = &own;
    const WzDbTextMeasurer& measurer = textMeasurer();
    for (const wzmtext::TextFragment& f : *pFragments)
    {
        WzMTextFragment record;
        record.assign(f);
        if (!f.text.empty())
        {
            WzGePoint3d lo, hi;
            measurer.extents(p->m_pDatabase, f.style, WzString(f.text.data(), int(f.text.size())), lo, hi, nullptr);
            record.extentsWidth = hi.x - lo.x;
            record.extentsHeight = hi.y - lo.y;
        }
        // 0 means the font of the fragment before, 1 a return to the text's own font, 2 another
        // font. With own font A, fragments in A, B, B, A report 0, 2, 0, 1.
        if (mtFragSameFont(f.style, *pPrevious) && mtFragSameBigFont(f.style, *pPrevious))
            record.fontChange = 0;
        else if (mtFragSameFont(f.style, own) && mtFragSameBigFont(f.style, own))
            record.fontChange = 1;
        else
            record.fontChange = 2;
        // The record lives for this call only, so a function that keeps data must copy it.
        // Returning 0 ends the enumeration.
        if (pFunction(&record, pContext) == 0) return;
        pPrevious = &f.style.get();
    }
}
