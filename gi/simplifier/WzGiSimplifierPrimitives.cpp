// Plain primitives of the simplifier: polylines and polygons with extrusion,
// fill and the secondary-colour outline, points and rows of dots, text and
// shapes drawn by the drawing context back into the simplifier.

#include <cmath>

#include "gi/WzGiContext.h"
#include "gi/WzGiFontObject.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiSimplifierScratch.h"
#include "runtime/errors/WzError.h"

namespace
{
// Puts the simplifier's base marker back on every exit.
class SimplifierMarkerRestorer
{
public:
    // The old value is read in the initializer list, before the body overwrites the marker.
    SimplifierMarkerRestorer(std::int64_t& marker, std::int64_t value) noexcept : m_marker(marker), m_saved(marker)
    {
        m_marker = value;
    }
    ~SimplifierMarkerRestorer() { m_marker = m_saved; }
    // A copy would write the saved value back a second time, possibly over a newer marker.
    SimplifierMarkerRestorer(const SimplifierMarkerRestorer&) = delete;
    SimplifierMarkerRestorer& operator=(const SimplifierMarkerRestorer&) = delete;

private:
    // A reference to the simplifier's own field, which therefore has to outlive this object.
    std::int64_t& m_marker;
    std::int64_t m_saved;
};

// Puts one bit of the simplifier's flag word back on every exit.
class SimplifierFlagRestorer
{
public:
    // Remembers whether the bit was already set, so that a nested use does not clear it for the
    // outer one.
    SimplifierFlagRestorer(std::uint32_t& flags, std::uint32_t bit) noexcept
        : m_flags(flags), m_bit(bit), m_wasSet((flags & bit) != 0)
    {
        m_flags |= bit;
    }
    // Touches only its own bit: changes made to other bits of the word in the meantime survive.
    ~SimplifierFlagRestorer()
    {
        if (m_wasSet)
            m_flags |= m_bit;
        else
            m_flags &= ~m_bit;
    }
    SimplifierFlagRestorer(const SimplifierFlagRestorer&) = delete;
    SimplifierFlagRestorer& operator=(const SimplifierFlagRestorer&) = delete;

private:
    std::uint32_t& m_flags;
    std::uint32_t m_bit;
    bool m_wasSet;
};

// A null, zero-length or non-finite vector counts as no extrusion, so callers fall back to drawing
// the flat primitive instead of spreading NaN into the points.
bool usableExtrusion(const WzGeVector3d* pExtrusion) noexcept
{
    return pExtrusion && std::isfinite(pExtrusion->x) && std::isfinite(pExtrusion->y) &&
           std::isfinite(pExtrusion->z) && !pExtrusion->isZeroLength();
}

// A shape font draws its glyphs as plain outlines unless its loaded font
// has this kind bit, which keeps the fill type of the traits.
constexpr std::uint32_t kFontKeepsFill = 0x200;

bool fontFillsShapes(const WzGiTextStyle& style) noexcept
{
    // The cast gives null for a style without a loaded font and for a font of another class; both
    // answer false.
    const auto* pFont = dynamic_cast<const WzGiFontObject*>(style.loadedFont().get());
    return pFont && (pFont->kindFlags() & kFontKeepsFill) != 0;
}

// Sides, top and bottom of a polygon of n base points extruded: base points
// 0..n-1, extruded n..2n-1.
void makePolygonExtrusionFaces(std::uint32_t n, WzArray<std::int32_t>& list)
{
    // Each face is its point count followed by its indices. For n = 3 the list is 3 0 1 2, 3 5 4
    // 3, 4 1 0 3 4, 4 2 1 4 5, 4 0 2 5 3, which is 23 entries or 7n + 2.
    const std::int32_t m = std::int32_t(n);
    list.setLogicalLength(0);
    list.append(m);
    for (std::int32_t i = 0; i < m; ++i)
        list.append(i);
    // The extruded cap is listed backwards so that the two caps face opposite ways.
    list.append(m);
    for (std::int32_t i = 2 * m - 1; i >= m; --i)
        list.append(i);
    // Each side runs along its base edge against the direction of the base cap, and along the
    // extruded edge against that of the other cap. This keeps the orientation of the whole shell
    // consistent.
    for (std::int32_t i = 0; i + 1 < m; ++i)
    {
        list.append(4);
        list.append(i + 1);
        list.append(i);
        list.append(m + i);
        list.append(m + i + 1);
    }
    // The last side joins point n-1 back to point 0, which the loop above cannot reach with i + 1.
    list.append(4);
    list.append(0);
    list.append(m - 1);
    list.append(2 * m - 1);
    list.append(m);
}
}  // namespace

void WzGiGeometrySimplifier::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                          const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                          std::int64_t baseSubEntMarker)
{
    (void)pNormal;
    if (numPoints == 0 || !pPoints) return;
    if (usableExtrusion(pExtrusion))
    {
        // A single point, or two equal ones, sweeps out a line and not a surface, so one segment
        // is drawn. This is how extruded dots from polypointProc end up as lines.
        if (numPoints == 1 || (numPoints == 2 && pPoints[0].isEqualTo(pPoints[1])))
        {
            const WzGePoint3d segment[2] = {pPoints[0], pPoints[0] + *pExtrusion};
            polylineOut(2, segment);
            return;
        }
        // Keeps the doubled point count below 2^31.
        if (numPoints > 0x3FFFFFFFu) throw WzError(eInvalidInput);
        WzGiScratchLease<WzGePoint3d> points(m_extruded);
        points->setLogicalLength(2 * numPoints);
        WzGePoint3d* pOut = points->asArrayPtr();
        for (std::uint32_t i = 0; i < numPoints; ++i)
        {
            // Base and swept points alternate, which makes a grid of numPoints rows and 2 columns:
            // three points give p0, p0', p1, p1', p2, p2'. The meshProc call depends on this
            // order.
            pOut[2 * i] = pPoints[i];
            pOut[2 * i + 1] = pPoints[i] + *pExtrusion;
        }
        meshProc(numPoints, 2, pOut, nullptr, nullptr, nullptr);
        return;
    }
    // The caller's marker is in force only while polylineOut runs, and the old one returns even if
    // that throws.
    SimplifierMarkerRestorer marker(m_selectionMarker, baseSubEntMarker);
    polylineOut(numPoints, pPoints);
}

void WzGiGeometrySimplifier::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                         const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (numPoints == 0 || !pPoints) return;
    // Without a context the restorer gets no traits.
    WzGiTraitsRestorer restorer(m_pContext, m_pContext ? m_pTraits : nullptr, false);
    restorer.addDrawFlags(kDrawPolygon);
    if (usableExtrusion(pExtrusion))
    {
        // 7n + 2 list entries must fit the shell's signed size.
        if (numPoints > 0x7FFFFFF0u / 7u) throw WzError(eInvalidInput);
        WzGiScratchLease<WzGePoint3d> points(m_extruded);
        points->setLogicalLength(2 * numPoints);
        WzGePoint3d* pOut = points->asArrayPtr();
        for (std::uint32_t i = 0; i < numPoints; ++i)
        {
            // All base points come first and the extruded ones follow, unlike the alternating
            // order in polylineProc, because makePolygonExtrusionFaces numbers them that way.
            pOut[i] = pPoints[i];
            pOut[numPoints + i] = pPoints[i] + *pExtrusion;
        }
        WzGiScratchLease<std::int32_t> list(m_faceList);
        makePolygonExtrusionFaces(numPoints, *list);
        shellProc(2 * numPoints, pOut, std::int32_t(list->length()), list->asArrayPtr(), nullptr, nullptr, nullptr);
    }
    else if (m_pTraits && m_pContext && (m_pTraits->drawFlags() & kDrawSecondaryFill) && isFilled() &&
             m_renderMode != 2)
    {
        {
            // The secondary colour covers the fill alone: it is put back before the outline is
            // drawn, so the outline has the entity's own colour.
            WzGiTraitsRestorer color(m_pContext, m_pTraits);
            color.setTrueColor(m_pTraits->secondaryTrueColor());
            color.notify();
            polygonOut(numPoints, pPoints, pNormal);
            color.restore();
        }
        // With the highest count, numPoints + 1 would wrap to 0 and the copy would run past the
        // buffer.
        if (numPoints == 0xFFFFFFFFu) throw WzError(eInvalidInput);
        WzGiScratchLease<WzGePoint3d> outline(m_extruded);
        outline->setLogicalLength(numPoints + 1);
        WzGePoint3d* pOut = outline->asArrayPtr();
        for (std::uint32_t i = 0; i < numPoints; ++i)
            pOut[i] = pPoints[i];
        // A polyline does not close itself, so the first point is repeated at the end.
        pOut[numPoints] = pPoints[0];
        polylineOut(numPoints + 1, pOut);
    }
    else
        polygonOut(numPoints, pPoints, pNormal);
    restorer.restore();
}

void WzGiGeometrySimplifier::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                           const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                           const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                           const std::int64_t* pSubEntMarkers, std::int32_t)
{
    if (!pPoints) return;
    // The points' own colours last only for this call.
    WzGiTraitsRestorer restorer(m_pContext, m_pContext ? m_pTraits : nullptr);
    for (std::uint32_t i = 0; i < numPoints; ++i)
    {
        // Stays -1 when a context and traits exist, since the marker then travels through the
        // traits. Otherwise it is handed to polylineProc as the base marker.
        std::int64_t marker = -1;
        if (pColors || pTransparency || pSubEntMarkers)
        {
            if (m_pContext && m_pTraits)
            {
                if (pColors) restorer.setTrueColor(pColors[i]);
                if (pTransparency) m_pTraits->setTransparency(pTransparency[i]);
                if (pSubEntMarkers) m_pTraits->setSelectionMarker(pSubEntMarkers[i]);
                // The context has to hear of the new traits before the point is drawn, so this
                // runs for each point.
                m_pContext->onTraitsModified();
            }
            else if (pSubEntMarkers)
                marker = pSubEntMarkers[i];
        }
        // A dot is a polyline of two equal points; with a usable extrusion polylineProc turns it
        // into a segment from the point to its swept position.
        const WzGePoint3d twice[2] = {pPoints[i], pPoints[i]};
        polylineProc(2, twice, pNormals ? &pNormals[i] : nullptr, pExtrusions ? &pExtrusions[i] : nullptr, marker);
    }
    restorer.restore();
}

void WzGiGeometrySimplifier::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    for (std::uint32_t i = 0; i < numDots; ++i)
    {
        // Each dot is computed from the start, not from the dot before, so rounding errors do not
        // add up along a long row.
        const WzGePoint3d p = start + step * double(i);
        const WzGePoint3d twice[2] = {p, p};
        polylineProc(2, twice, nullptr, nullptr, -1);
    }
}

void WzGiGeometrySimplifier::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                      const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                      bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    // Text is drawn by the drawing context: nothing without one.
    if (!m_pContext) return;
    // Comes before the choice of path, so the context is also told when only a box is drawn.
    m_pContext->onTextProcessing(position, direction, upVector);
    const WzGiContext& giContext = m_pContext->giContext();
    // textProc2 tests the same condition and calls back here when it is false. The two tests must
    // stay exact opposites, or the methods would call each other without end.
    if (m_renderMode == 0 && giContext.quickTextMode())
    {
        textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion, nullptr);
        return;
    }
    if (pStyle && pStyle->isShxFont())
    {
        WzGiTraitsSaver saver(m_pContext, m_pTraits, 0, 2);
        // The fill type stays as it is for extruded text and for fonts that carry kFontKeepsFill.
        if (m_pTraits && !pExtrusion && !fontFillsShapes(*pStyle)) saver.setFillType(2);
        giContext.drawText(this, position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        saver.restore();
        return;
    }
    // The bit is set while the glyphs come back into this simplifier through drawText, and is put
    // back on return or throw.
    SimplifierFlagRestorer drawing(m_flags, kDrawingText);
    WzGiTraitsRestorer restorer(m_pContext, m_pTraits);
    // The text draw flag and the notification follow only when setFillType returns true.
    if (restorer.setFillType(giContext.textFillMode() ? 1 : 2))
    {
        restorer.addDrawFlags(kDrawText);
        restorer.notify();
    }
    giContext.drawText(this, position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    restorer.restore();
}

void WzGiGeometrySimplifier::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                       const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                       bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                       const WzGePoint3d* pExtentsBox)
{
    if (!m_pContext) return;
    const WzGiContext& giContext = m_pContext->giContext();
    if (!(m_renderMode == 0 && giContext.quickTextMode()))
    {
        textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        return;
    }
    WzGePoint3d lo, hi;
    // A box supplied by the caller saves measuring the text and makes the style optional.
    if (pExtentsBox)
    {
        lo = pExtentsBox[0];
        hi = pExtentsBox[1];
    }
    else
    {
        // The box of the characters needs the style they are drawn in.
        if (!pStyle) return;
        giContext.textExtentsBox(*pStyle, pMsg, length, raw ? 4u : 0u, lo, hi, nullptr);
    }
    const double w = hi.x - lo.x, h = hi.y - lo.y;
    WzGePoint3d corners[4];
    // The box is measured in the text's own axes. With lo (0, -1) and hi (10, 3), w is 10 and h is
    // 4, and the first corner lies one upVector below the position. The corners run round the box,
    // so the outline does not cross itself. Neither vector is normalized here: their lengths scale
    // the box.
    corners[0] = position + direction * lo.x + upVector * lo.y;
    corners[1] = corners[0] + upVector * h;
    corners[2] = corners[0] + direction * w + upVector * h;
    corners[3] = corners[0] + direction * w;
    // Only shape fonts pass their extrusion on; the box of other text stays flat.
    const WzGeVector3d* pBoxExtrusion = pStyle && pStyle->isShxFont() ? pExtrusion : nullptr;
    WzGiTraitsRestorer restorer(m_pContext, m_pTraits);
    // The box is meant as an outline, so fill type 2 is set before polygonProc looks at the fill.
    if (m_pTraits && m_pTraits->fillType() != 2)
    {
        restorer.setFillType(2);
        restorer.notify();
    }
    polygonProc(4, corners, nullptr, pBoxExtrusion);
    restorer.restore();
}

void WzGiGeometrySimplifier::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                       const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                       const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    if (!m_pContext) return;
    m_pContext->onTextProcessing(position, direction, upVector);
    WzGiTraitsSaver saver(m_pContext, m_pTraits, 0, 2);
    // Follows the shape font path of textProc, except that the font is not asked whether it keeps
    // its fill.
    if (m_pTraits && !pExtrusion) saver.setFillType(2);
    m_pContext->giContext().drawShape(this, position, direction, upVector, shapeNumber, pStyle, pExtrusion);
    saver.restore();
}
