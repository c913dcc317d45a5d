/*
 * Caches the visual style, render environment and render settings a drawable supplies, and draws
 * the diagnostic background the settings can ask for. The three holders follow one pattern: update
 * lets beginRefresh decide and then collects a copy, and isChanged opens the drawable again,
 * collects afresh and compares. Update and comparison use the same collecting code, so a
 * difference comes from the drawable and not from the way it was read. The style and settings
 * holders draw from the copy in display, without refreshing it.
 */
#include "graphics/gs/properties/WzGsRenderProperties.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGiCombinedRenderSettingsTraits.h"
#include "graphics/gs/properties/WzGsBackground.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

namespace
{
// Shared by the three holders' propertiesForType: kind must equal the holder's single bit, so a
// mask of several bits gives null.
template <class H>
WzGsPropertiesPtr selfFor(const H* pThis, std::uint32_t kind)
{
    return kind == pThis->propertyType() ? WzGsPropertiesPtr(const_cast<H*>(pThis)) : WzGsPropertiesPtr();
}
}  // namespace

// ---------------------------------------------------------------- visual style

WzGsVisualStyleProperties::WzGsVisualStyleProperties() = default;
WzGsVisualStyleProperties::~WzGsVisualStyleProperties() = default;

WzGsPropertiesPtr WzGsVisualStyleProperties::propertiesForType(std::uint32_t kind) const
{
    return selfFor(this, kind);
}

const WzGiVisualStyle* WzGsVisualStyleProperties::visualStyle() const noexcept
{
    return m_pStyle.get();
}

// Both members go together: m_kept says that a copy was taken, m_pStyle what it held, and a
// drawable without a style leaves the first true and the second null.
void WzGsVisualStyleProperties::freeCopy()
{
    m_pStyle = nullptr;
    m_kept = false;
}

void WzGsVisualStyleProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!beginRefresh(pDrawable, pView, flags)) return;
    const WzGiDrawablePtr pHeld(pDrawable);
    const auto pTraits = wzGsCollectTraits<WzGiVisualStyleTraitsImpl>(*pDrawable);
    if (const WzGiVisualStyle* pStyle = pTraits->visualStyle())
    {
        // The values go into a container of the holder's own, giving isChanged an earlier state to
        // compare with.
        auto pCopy = WzRxObjectImpl<WzGiVisualStyleDataContainer>::createObject();
        WzGiVisualStyle::copyVisualStyle(*pCopy, *pStyle);
        m_pStyle = pCopy;
    }
    // Set last and also when no style was supplied, so that "no style" is remembered as a result;
    // an exception before this point leaves the holder without a copy.
    m_kept = true;
}

bool WzGsVisualStyleProperties::isChanged() const
{
    if (!m_kept || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pObject = underlyingDrawable();
    if (!pObject) return true;
    const auto pTraits = wzGsCollectTraits<WzGiVisualStyleTraitsImpl>(*pObject);
    const WzGiVisualStyle* pFresh = pTraits->visualStyle();
    // Reached with at least one side missing: true when the other side has a style, false when
    // neither has one.
    if (!pFresh || !m_pStyle) return pFresh || m_pStyle;
    return !WzGiVisualStyle::isEqualVisualStyle(*pFresh, *m_pStyle);
}

void WzGsVisualStyleProperties::display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput*, std::uint32_t flags)
{
    if ((flags & kVisualStyle) && m_pStyle) vectorizer.forwardToView(*m_pStyle);
}

// ---------------------------------------------------------------- render environment

bool WzGsRenderEnvironmentCopy::operator==(const WzGsRenderEnvironmentCopy& o) const
{
    const WzGiRenderEnvironmentTraitsData& a = values;
    const WzGiRenderEnvironmentTraitsData& b = o.values;
    // Two textures match by their own test (class and file name); none
    // matches only none.
    const auto* pTa = dynamic_cast<const WzGiMaterialTexture*>(a.m_environment.get());
    const auto* pTb = dynamic_cast<const WzGiMaterialTexture*>(b.m_environment.get());
    // With a texture on one side only, the pointers differ and the copies are unequal. With none
    // on either side both are null, and the comparison goes on to the fog values.
    if (!pTa || !pTb ? pTa != pTb : !pTa->isEqualTo(pTb)) return false;
    return a.m_fogEnabled == b.m_fogEnabled && a.m_fogBackgroundEnabled == b.m_fogBackgroundEnabled &&
           a.m_fogColor == b.m_fogColor && wzGiTraitsRealsEqual(a.m_nearDistance, b.m_nearDistance) &&
           wzGiTraitsRealsEqual(a.m_farDistance, b.m_farDistance) &&
           wzGiTraitsRealsEqual(a.m_fogDensityNear, b.m_fogDensityNear) &&
           wzGiTraitsRealsEqual(a.m_fogDensityFar, b.m_fogDensityFar);
}

namespace
{
WzGsRenderEnvironmentCopy environmentOf(WzGiDrawable& drawable)
{
    const auto pTraits = wzGsCollectTraits<WzGiRenderEnvironmentTraitsImpl>(drawable);
    return WzGsRenderEnvironmentCopy{pTraits->data()};
}
}  // namespace

WzGsRenderEnvironmentProperties::WzGsRenderEnvironmentProperties() = default;
WzGsRenderEnvironmentProperties::~WzGsRenderEnvironmentProperties() = default;

WzGsPropertiesPtr WzGsRenderEnvironmentProperties::propertiesForType(std::uint32_t kind) const
{
    return selfFor(this, kind);
}

void WzGsRenderEnvironmentProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!beginRefresh(pDrawable, pView, flags)) return;
    // Keeps the drawable referenced while it fills the traits.
    const WzGiDrawablePtr pHeld(pDrawable);
    // The old copy is replaced only after the new one has been collected completely.
    m_pData = std::make_unique<WzGsRenderEnvironmentCopy>(environmentOf(*pDrawable));
}

bool WzGsRenderEnvironmentProperties::isChanged() const
{
    if (!m_pData || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pObject = underlyingDrawable();
    if (!pObject) return true;
    return !(environmentOf(*pObject) == *m_pData);
}

// ---------------------------------------------------------------- render settings

namespace
{
std::unique_ptr<WzGiCombinedRenderSettingsTraitsData> renderSettingsOf(WzGiDrawable& drawable)
{
    // The traits object lives on the stack for this call, so its record is copied to the heap
    // before it goes away.
    WzStaticRxObject<WzGiCombinedRenderSettingsTraitsImpl> traits;
    // The drawable fills the object through its mentalRayInterface, while the result is read from
    // the combined record.
    drawable.setAttributes(&traits.mentalRayInterface());
    return std::make_unique<WzGiCombinedRenderSettingsTraitsData>(traits.record());
}

// Rejects NaN as well as both infinities.
bool finitePoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

WzGsRenderSettingsProperties::WzGsRenderSettingsProperties() = default;
WzGsRenderSettingsProperties::~WzGsRenderSettingsProperties() = default;

WzGsPropertiesPtr WzGsRenderSettingsProperties::propertiesForType(std::uint32_t kind) const
{
    return selfFor(this, kind);
}

void WzGsRenderSettingsProperties::freeCopy()
{
    m_pData.reset();
}

void WzGsRenderSettingsProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!beginRefresh(pDrawable, pView, flags)) return;
    const WzGiDrawablePtr pHeld(pDrawable);
    m_pData = renderSettingsOf(*pDrawable);
}

bool WzGsRenderSettingsProperties::isChanged() const
{
    if (!m_pData || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pObject = underlyingDrawable();
    if (!pObject) return true;
    // Each check collects a whole new record, which is freed again at the end of the expression.
    return !(*renderSettingsOf(*pObject) == *m_pData);
}

void WzGsRenderSettingsProperties::display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput,
                                           std::uint32_t flags)
{
    // The flag and the cached record are tested before the record is read, so an empty holder
    // draws nothing.
    if ((flags & kRenderSettings) && m_pData && m_pData->mentalRay().m_diagnosticBackgroundEnabled)
        drawDiagnosticBackground(vectorizer, pOutput);
}

// Fills the view with 8 by 8 coloured cells, sent either to the background output, when it accepts
// solid polygons, or straight to the vectorizer.
void WzGsRenderSettingsProperties::drawDiagnosticBackground(WzGsBaseVectorizer& vectorizer,
                                                            WzGsBackgroundOutput* pOutput)
{
    WzGePoint2d ll, ur;
    vectorizer.viewport().viewCorners(ll, ur);
    // The corners run lower left, lower right, upper right, upper left. The edge vectors below
    // rely on p[1] and p[3] being the neighbours of p[0].
    WzGePoint3d p[4] = {{ll.x, ll.y, 0.0}, {ur.x, ll.y, 0.0}, {ur.x, ur.y, 0.0}, {ll.x, ur.y, 0.0}};
    const bool toOutput = pOutput && pOutput->has(WzGsBackgroundOutput::kSolidPolygons);
    if (toOutput)
    {
        // Only the output receives transformed corners; polygonDc gets them as viewCorners gave
        // them.
        const WzGeMatrix3d m = vectorizer.getModelToWorldTransform();
        for (WzGePoint3d& q : p) q.transformBy(m);
    }
    // Corners a device could not place give no cells.
    for (const WzGePoint3d& q : p)
        if (!finitePoint(q)) return;
    WzGeVector3d x = p[1] - p[0], y = p[3] - p[0];
    // Cell sizes must be taken before the vectors are scaled to unit length. Edges of 800 and 400
    // give f = 100 and g = 50.
    const double f = x.length() / 8.0, g = y.length() / 8.0;
    // A collapsed edge is left unscaled, which avoids dividing by zero; its cells then have
    // practically no extent in that direction.
    if (x.length() > 1e-300) x /= x.length();
    if (y.length() > 1e-300) y /= y.length();
    static const WzCmEntityColor kColors[5] = {
        WzCmEntityColor(0xC2008000u),  // green
        WzCmEntityColor(0xC2000080u),  // navy
        WzCmEntityColor(0xC2000000u),  // black
        WzCmEntityColor(0xC2808080u),  // grey
        WzCmEntityColor(0xC2800000u),  // maroon
    };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            WzGePoint3d c[4];
            // Each cell is computed from p[0] and not from its neighbour, so rounding does not add
            // up. With f = 100 and g = 50, row i = 1 and column j = 2 start 200 along x and 50
            // along y.
            c[0] = p[0] + x * (j * f) + y * (i * g);
            c[1] = c[0] + x * f;
            c[2] = c[1] + y * g;
            c[3] = c[0] + y * g;
            // Cells with the same i + j share a colour, giving diagonal stripes. The first cell
            // takes (0 + 0 + 3) % 5 = 3, grey; where i + j is 2 the index wraps to 0, green.
            const WzCmEntityColor& color = kColors[(i + j + 3) % 5];
            if (toOutput)
            {
                // The colour travels with the polygon, so the vectorizer's current colour is not
                // touched on this path.
                pOutput->solidPolygon(4, c, &color);
                continue;
            }
            // Must precede polygonDc, which takes no colour itself. After the loops the last
            // colour set is that of cell 7, 7: index 17 % 5 = 2, black.
            vectorizer.setTrueColor(color);
            static_cast<WzGiViewportGeometry&>(vectorizer).polygonDc(4, c);
        }
}
