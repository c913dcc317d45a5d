// Drawing a section: its outline in world draw, and beyond flat 2D display
// the translucent band along its line in viewport draw; the visual style
// that band is shown in.

#include <algorithm>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/sections/WzDbSection.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiVisualStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzDbSectionImpl& sectionDrawImpl(const WzDbSection* p) noexcept
{
    return *static_cast<const WzDbSectionImpl*>(WzDbObjectImpl::getImpl(p));
}

// Draws one segment under the next selection marker (or the current one).
class SectionSegments
{
public:
    SectionSegments(WzGiWorldDraw* pWd, const WzGeVector3d& normal) : m_pWd(pWd), m_normal(normal) {}
    void draw(const WzGePoint3d& a, const WzGePoint3d& b, bool nextMarker = true)
    {
        // Each marked segment gets its own number, which lets it be picked apart from the others;
        // without a new marker it shares the one before.
        if (nextMarker) m_pWd->subEntityTraits().setSelectionMarker(m_marker++);
        const WzGePoint3d pair[2] = {a, b};
        m_pWd->geometry().polyline(2, pair, &m_normal);
    }

private:
    WzGiWorldDraw* m_pWd;
    WzGeVector3d m_normal;
    // Marker 1 goes to the band in subViewportDraw, so the outline's segments start at 2.
    std::int64_t m_marker = 2;
};

// The alpha form of the indicator's transparency percentage.
std::uint32_t indicatorAlpha(std::int32_t transparency)
{
    // Transparency is turned into opacity: 70 percent gives 0.3, then 76.5, cut to 76 (0x4C), so
    // the result is 0x0200004C. The limits come before the cast, since converting a negative real
    // to an unsigned integer is undefined; 120 percent gives 0.
    const double t = (100.0 - double(transparency)) * 0.01;
    const std::uint32_t a = t < 0.0 ? 0u : t > 1.0 ? 255u : std::uint32_t(t * 255.0);
    return 0x02000000u + a;
}

void configureSectionStyle(WzGiVisualStyleDataContainer& style, std::int32_t indicatorTransparency)
{
    WzGiFaceStyle& face = style.faceStyle();
    face.setLightingModel(2);
    face.setLightingQuality(2);
    face.setFaceModifiers(0);
    // The level is taken once, when the style is made: a transparency of 70 is stored as 0.3.
    face.setOpacityLevel((100.0 - double(indicatorTransparency)) * 0.01, true);
    face.setSpecularLevel(30.0, false);
    face.setFaceColorMode(0);
    WzCmColor white;
    white.setRGB(255, 255, 255);
    face.setMonoColor(white, false);
    face.setFaceColorMode(0);

    WzCmColor index7;
    index7.setColorIndex(7);
    WzCmColor none;
    none.setColor(0xC8000000u);
    WzGiEdgeStyle& edge = style.edgeStyle();
    edge.setEdgeModel(1);
    edge.setEdgeStyles(2);
    edge.setIntersectionColor(index7);
    edge.setObscuredColor(none);
    edge.setObscuredLinetype(1);
    edge.setIntersectionLinetype(1);
    edge.setCreaseAngle(1.0);
    edge.setEdgeColor(index7, false);
    edge.setEdgeOpacityLevel(1.0, false);
    edge.setEdgeWidth(1, false);
    edge.setOverhang(6, false);
    edge.setJitter(2, false);
    edge.setSilhouetteColor(index7);
    edge.setSilhouetteWidth(5);
    edge.setHaloGap(0, false);
    edge.setIsolines(0);
    edge.setHidePrecision(false);
    edge.setEdgeStyleApply(0);
    edge.setEdgeModifiers(8);

    WzGiDisplayStyle& display = style.displayStyle();
    display.setDisplaySettings(1);
    display.setBrightness(0.0);
    display.setShadowType(0);
}
} // namespace

WzDbObjectId WzDbSection::sectionVisualStyle(bool create) const
{
    // The id is remembered in the record although the method is const.
    WzDbSectionImpl& r = const_cast<WzDbSectionImpl&>(sectionDrawImpl(this));
    WzDbDatabase* pDb = database();
    if (!pDb) return WzDbObjectId();
    // A remembered style that has been erased is not returned; the dictionary is searched again.
    if (!r.m_visualStyleId.isNull() && !r.m_visualStyleId.isErased()) return r.m_visualStyleId;
    // The handle is unique within the database, so each section finds its own style.
    const WzString name = WzString(u"AcSection") + handle().toHexString();
    const WzDbObjectId dictionaryId = pDb->visualStyleDictionaryId(create);
    if (dictionaryId.isNull()) return WzDbObjectId();
    WzDbObjectPtr pObject;
    // The failures up to here give a null id instead of an exception, so that drawing can go on
    // without a style.
    if (dictionaryId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    const auto* pDictionary = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pDictionary) return WzDbObjectId();
    WzDbObjectId found;
    if (pDictionary->getAt(name, found))
    {
        r.m_visualStyleId = found;
        return found;
    }
    if (!create) return WzDbObjectId();
    // Releases the dictionary held for reading; it is opened for writing below, and an object
    // still open for reading can't be. pDictionary must not be used after this.
    pObject = nullptr;
    const WzDbVisualStylePtr pStyle = WzDbVisualStyle::createObject();
    pStyle->setType(WzGiVisualStyle::kNoPresetType);
    pStyle->setInternalUseOnly(true);
    WzStaticRxObject<WzGiVisualStyleDataContainer> data;
    configureSectionStyle(data, r.m_indicatorTransparency);
    pStyle->setFaceStyle(data.faceStyle());
    pStyle->setEdgeStyle(data.edgeStyle());
    pStyle->setDisplayStyle(data.displayStyle());
    const WzDbDictionaryPtr pWritable = checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForWrite).get());
    r.m_visualStyleId = pWritable->setAt(name, pStyle.get());
    return r.m_visualStyleId;
}

bool WzDbSection::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    const WzDbSectionImpl& r = sectionDrawImpl(this);
    const WzArray<WzGePoint3d>& v = r.m_vertices;
    const std::uint32_t n = v.length();
    // Keeps the line count within the list, so that the loops can't index past its end.
    const std::uint32_t s = std::min(std::uint32_t(std::max(r.m_sectionLineCount, 0)), n);
    SectionSegments segments(pWd, r.normal());
    // Fewer than two line vertices draw nothing.
    for (std::uint32_t i = 1; i < s; ++i) segments.draw(v[i - 1], v[i]);
    if (r.m_state >= kBoundary && n >= 2)
    {
        if (WzGiContext* pContext = pWd->context(); pContext && pContext->database())
        {
            WzDbDatabase* pDb = pContext->database();
            WzDbObjectPtr pTable;
            if (pDb->layerTableId().openObject(pTable, WzDb::kForRead, false) == eOk)
            {
                const auto* pLayers = dynamic_cast<const WzDbSymbolTable*>(pTable.get());
                const WzDbObjectId defpoints = pLayers ? pLayers->getAt(WzString(u"Defpoints")) : WzDbObjectId();
                // Layer "Defpoints" is not plotted. The section line is already drawn on the
                // entity's own layer; the rest of the outline and the volume edges follow on this
                // one, if it exists.
                if (!defpoints.isNull()) pWd->subEntityTraits().setLayer(defpoints);
            }
        }
        // Starts at the last line vertex, so the join to the back line is drawn too; at least 1
        // keeps v[i - 1] valid when the line count is 0.
        for (std::uint32_t i = std::max(s, 1u); i < n; ++i) segments.draw(v[i - 1], v[i]);
        // The closing segment shares the marker before it. With two line and two back vertices the
        // line has marker 2, the next two segments 3 and 4, and the closing one 4 again.
        segments.draw(v[n - 1], v[0], false);
    }
    if (r.m_state >= kVolume && n >= 2)
    {
        const WzGeVector3d above = r.m_verticalDir * r.m_heightAbove;
        const WzGeVector3d below = -(r.m_verticalDir * r.m_heightBelow);
        for (const WzGeVector3d& offset : {above, below})
        {
            // Both offset outlines are closed, and here the closing segment gets its own marker:
            // in the example 5 to 8 above and 9 to 12 below.
            for (std::uint32_t j = 1; j < n; ++j) segments.draw(v[j - 1] + offset, v[j] + offset);
            segments.draw(v[n - 1] + offset, v[0] + offset);
        }
        // Upright edges stand at the last two vertices, the back line's ends, not at every corner.
        segments.draw(v[n - 1] + above, v[n - 1] + below);
        segments.draw(v[n - 2] + above, v[n - 2] + below);
    }
    const std::int32_t regen = pWd->regenType();
    // False asks for the viewport draw, which adds the band; for other regeneration types the
    // drawing ends with the outline.
    return !(regen == 2 || regen == 3 || regen == 4);
}

void WzDbSection::subViewportDraw(WzGiViewportDraw* pVd)
{
    requireReadOpen();
    WzDbObjectPtr pViewport;
    if (pVd->viewportObjectId().openObject(pViewport, WzDb::kForRead, false) != eOk || !pViewport) return;
    // Flat 2D display shows the outline alone.
    if (checkedAbstractViewOf(pViewport.get())->renderMode(pViewport.get()) <= 0) return;
    const WzDbSectionImpl& r = sectionDrawImpl(this);
    const WzArray<WzGePoint3d>& v = r.m_vertices;
    const std::uint32_t s = std::min(std::uint32_t(std::max(r.m_sectionLineCount, 0)), v.length());
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    traits.setSelectionMarker(1);
    // Put back at the end, so that the indicator colour does not reach what is drawn next.
    const WzCmEntityColor remembered = traits.trueColor();
    traits.setTrueColor(r.m_indicatorColor.entityColor());
    traits.setTransparency(indicatorAlpha(r.m_indicatorTransparency));
    // Drawing adds nothing to the database: a style not made yet leaves the
    // band to the traits alone.
    traits.setVisualStyle(sectionVisualStyle(false));
    const WzGeVector3d above = r.m_verticalDir * r.m_heightAbove;
    const WzGeVector3d below = -(r.m_verticalDir * r.m_heightBelow);
    // The leading 4 is the number of corners and the rest are their indexes, hence the list length
    // of 5 passed to shell.
    static const std::int32_t kFace[] = {4, 0, 1, 2, 3};
    // One face for each segment of the section line, in every state; the back line gets none.
    for (std::uint32_t i = 1; i < s; ++i)
    {
        // The corners run around the rectangle, two above and then two below in reverse; in
        // another order the face would cross itself.
        const WzGePoint3d band[4] = {v[i - 1] + above, v[i] + above, v[i] + below, v[i - 1] + below};
        pVd->geometry().shell(4, band, 5, kFace);
    }
    traits.setVisualStyle(WzDbObjectId());
    traits.setTrueColor(remembered);
}
