// The simplifier's state: attachment to a conveyor context, deviations, the
// fill rule and the cached geometry objects.

#include "gi/simplifier/WzGiGeometrySimplifier.h"

#include <cmath>

#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLine2d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/errors/WzError.h"

// Each slot stays null until its accessor first asks for it.
struct WzGiGeometrySimplifier::CachedGeometry
{
    std::unique_ptr<WzGeLineSeg2d> lineSeg;
    std::unique_ptr<WzGeLineSeg2d> lineSegs[2];
    std::unique_ptr<WzGeLine2d> lines[4];
    std::unique_ptr<WzGeCircArc2d> circArc2d;
    std::unique_ptr<WzGeCircArc3d> circArc3d;
    std::unique_ptr<WzGeEllipArc3d> ellipArc3d;
};

namespace
{
// Callers of one slot share one object, which still holds the geometry of its last use, so it must
// be set before it is read.
template <class T>
T& cachedObject(std::unique_ptr<T>& slot)
{
    if (!slot) slot = std::make_unique<T>();
    return *slot;
}
}  // namespace

WzGiGeometrySimplifier::WzGiGeometrySimplifier()
{
    // Kinds 0 to 4 thus have a value before setDeviation is first called.
    for (int i = 0; i < 5; ++i)
        m_deviations.append(0.0);
}

// Defaulted here, where CachedGeometry is a complete type, as unique_ptr needs in order to delete
// it.
WzGiGeometrySimplifier::~WzGiGeometrySimplifier() = default;

void WzGiGeometrySimplifier::setDrawContext(WzGiConveyorContext* pContext)
{
    m_pContext = pContext;
    // Any mode given to setRenderMode is lost here; a context without a view leaves mode 0.
    m_renderMode = 0;
    if (!pContext)
    {
        m_pTraits = nullptr;
        return;
    }
    if (const WzGsView* pView = pContext->gsView()) m_renderMode = pView->renderMode();
    m_pTraits = &pContext->subEntityTraits();
    // Only this one bit is touched, since the other flags belong to subclasses. Detaching returns
    // earlier and leaves the bit as it was.
    if (pContext->giContext().fillMode())
        m_flags &= ~std::uint32_t(kFillModeOff);
    else
        m_flags |= kFillModeOff;
}

void WzGiGeometrySimplifier::setDeviation(const WzArray<double>& deviations)
{
    m_deviations = deviations;
    // deviation() asks the provider first, so one left in place would hide the new values.
    m_pDeviationProvider = nullptr;
}

double WzGiGeometrySimplifier::deviation(std::int32_t kind, const WzGePoint3d& point) const
{
    double value;
    if (m_pDeviationProvider)
        value = m_pDeviationProvider->deviation(kind, point);
    else
    {
        // The array may have been replaced by a shorter one, so the bound is its present length
        // and not five.
        if (kind < 0 || std::uint32_t(kind) >= m_deviations.length()) throw WzError(eInvalidIndex);
        value = m_deviations[std::uint32_t(kind)];
    }
    // A tolerance that is not a number would make every sampler's count
    // meaningless; it asks for nothing finer than the default.
    return std::isfinite(value) ? value : 0.0;
}

void WzGiGeometrySimplifier::setVertexData(std::uint32_t count, const WzGePoint3d* pVertices,
                                           const WzGiVertexData* pAttributes) noexcept
{
    // A null list counts as empty, which makes vertexAt throw for any index. The pointers are kept
    // without copying, so the caller's arrays must outlive the outputs that read them.
    m_vertexCount = pVertices ? count : 0;
    m_pVertexList = pVertices;
    m_pVertexAttributes = pAttributes;
}

// Returns whether to fill. The secondary-fill and text flags are decided first and bypass the
// fill-mode flag; everything else goes by render mode. The fill type must be 1 for any fill.
bool WzGiGeometrySimplifier::fillDecision(bool& drawOutline, bool& secondaryFill) const
{
    secondaryFill = false;
    drawOutline = true;
    // Without a context there are no traits to decide by: outlines only.
    if (!m_pContext) return false;
    const WzGiSubEntityTraitsData& effective = m_pContext->effectiveTraits();
    // Mode -1 ignores the draw flags and so reaches the default case below: outline, no fill.
    const std::uint32_t drawFlags = m_renderMode == -1 ? 0u : effective.drawFlags();
    const bool fillTypeOn = effective.fillType() == 1;
    if (drawFlags & (kDrawSecondaryFill | kDrawText))
    {
        const bool fill = fillTypeOn;
        // Secondary fill wins when both flags are set.
        if (drawFlags & kDrawSecondaryFill)
        {
            drawOutline = !fill;
            secondaryFill = fill;
            return fill;
        }
        // In mode 0 text is either filled or outlined; in other modes the outline stays even when
        // filled, so filled text in mode 2 gets both.
        drawOutline = m_renderMode != 0 || !fill;
        return fill;
    }
    bool fill = false;
    switch (m_renderMode)
    {
    case 0:
        // The context's fill mode matters in this case alone, and the override flag lets a fill
        // through when it is off.
        fill = fillTypeOn && (!(m_flags & kFillModeOff) || (drawFlags & kDrawFillModeOverride));
        drawOutline = !fill;
        break;
    case 1:
        fill = (drawFlags & kDrawFilledWithOutline) && fillTypeOn;
        drawOutline = !fill;
        break;
    case 2:
        // Modes 1 and 2 read the same flag in opposite ways. With fill type 1 and the flag set,
        // mode 1 fills without an outline and mode 2 only outlines; with it clear, mode 1 only
        // outlines and mode 2 does both.
        fill = !(drawFlags & kDrawFilledWithOutline) && fillTypeOn;
        drawOutline = true;
        break;
    case 3:
    case 4:
        fill = fillTypeOn;
        drawOutline = !fill;
        break;
    case 5:
    case 6:
        fill = fillTypeOn;
        drawOutline = true;
        break;
    default:
        fill = false;
        drawOutline = true;
        break;
    }
    return fill;
}

bool WzGiGeometrySimplifier::isFilled() const
{
    bool outline = false, secondary = false;
    return fillDecision(outline, secondary);
}

bool WzGiGeometrySimplifier::isFilled(bool& drawOutline) const
{
    bool secondary = false;
    return fillDecision(drawOutline, secondary);
}

bool WzGiGeometrySimplifier::needsVertexNormals(const WzGiVertexData* pAttributes) const
{
    // Normals supplied by the caller are kept; only modes 4 and 6 ask for computed ones.
    return (m_renderMode == 4 || m_renderMode == 6) && (!pAttributes || !pAttributes->normals());
}

WzGeLineSeg2d& WzGiGeometrySimplifier::lineSeg2d()
{
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->lineSeg);
}

// These two slots are separate from the one behind lineSeg2d(), so three segments can be in use at
// once.
WzGeLineSeg2d& WzGiGeometrySimplifier::lineSeg2d(int index)
{
    if (index < 0 || index > 1) throw WzError(eInvalidIndex);
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->lineSegs[index]);
}

WzGeLine2d& WzGiGeometrySimplifier::line2d(int index)
{
    if (index < 0 || index > 3) throw WzError(eInvalidIndex);
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->lines[index]);
}

WzGeCircArc2d& WzGiGeometrySimplifier::circArc2d()
{
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->circArc2d);
}

WzGeCircArc3d& WzGiGeometrySimplifier::circArc3d()
{
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->circArc3d);
}

WzGeEllipArc3d& WzGiGeometrySimplifier::ellipArc3d()
{
    if (!m_pCached) m_pCached = std::make_unique<CachedGeometry>();
    return cachedObject(m_pCached->ellipArc3d);
}

const WzGePoint3d& WzGiGeometrySimplifier::vertexAt(std::int32_t index) const
{
    // The sign is tested first because a negative index would turn into a large unsigned one. The
    // reference returned points into the caller's array and is good only as long as that array is.
    if (index < 0 || std::uint32_t(index) >= m_vertexCount) throw WzError(eInvalidIndex);
    return m_pVertexList[index];
}
