/*
 * Prepares symbol-based linetypes and hands their patterns to the applier. setLinetype() picks a
 * record, either a cache entry or the single default one, and fillRecord() lets the linetype's
 * drawable write its components, pattern length and scale into it through the traits part. The
 * record is then checked against the threshold and given to the applier by address. m_pCurrent
 * therefore has to point at the right record before filling, and the applier's pattern has to be
 * replaced before a record goes away for good. The constructor also wires the transform and
 * clipper that placed symbols pass through.
 */
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "gi/WzGiContext.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/gsinterface/WzGsView.h"
#include "gi/linetype/symbol/WzGiDgSymRecorder.h"

namespace
{
constexpr double kDgNodeTol = 1e-10;
// These bits belong to the node, not to a linetype: setLinetype() carries them across a change and
// leaves them out of its result.
constexpr std::uint32_t kDgNodeBits = kWzGiLinetyperDisabled | kWzGiLinetyperCacheOn;
// componentScale of a component measured in device units.
constexpr std::uint32_t kDgDeviceUnits = 0x01;
constexpr std::uint32_t kDgReadBits = kWzGiLinetypeByBlock | kWzGiLinetypeByLayer | kWzGiLinetypeContinuous;
}  // namespace

WzRxObjectPtr wzGiCreateDgLinetyper()
{
    // The object starts with a count of 1, and the attaching pointer returned below takes over
    // that reference.
    auto* p = new WzGiDgLinetyperImpl();
    // The node is handed out through its own interface.
    return WzRxObjectPtr(static_cast<WzGiDgLinetyper*>(p), kWzAttach);
}

WzGiDgLinetyperImpl::WzGiDgLinetyperImpl()
{
    WzSmartPtr<WzGiDgLinetypeApplierImpl> pApplier(new WzRxObjectImpl<WzGiDgLinetypeApplierImpl>(), kWzAttach);
    // The applier gets the addresses of the traits pointer and the modifiers, so it sees later
    // changes to both.
    pApplier->setLinks(this, &m_pTraits, &m_modifiers);
    // A plain pointer without a reference of its own: it is good only while the base class keeps
    // the applier handed over in the next step.
    m_pDgApplier = pApplier.get();
    replaceApplier(WzGiLinetypeApplierPtr(pApplier.get()));
    m_pSymbolXform = wzGiCreateByClass<WzGiXform>();
    m_pSymbolClipper = wzGiCreateByClass<WzGiOrthoClipper>();
    // The transform has two sources: whole symbols enter it directly, cut ones arrive through the
    // clipper.
    m_pSymbolXform->input().addSource(m_symbolEntry);
    m_pSymbolXform->input().addSource(m_pSymbolClipper->output());
    m_pSymbolClipper->input().addSource(m_clippedSymbolEntry);
}

WzGiDgLinetyperImpl::~WzGiDgLinetyperImpl()
{
    // The links are undone in the reverse order of the constructor, while the entry points and
    // both nodes still exist.
    m_pSymbolClipper->input().removeSource(m_clippedSymbolEntry);
    m_pSymbolXform->input().removeSource(m_pSymbolClipper->output());
    m_pSymbolXform->input().removeSource(m_symbolEntry);
}

void WzGiDgLinetyperImpl::recordSymbols()
{
    if (!m_pContext) return;
    for (auto& [stub, pSymbol] : m_pCurrent->m_symbols)
    {
        // The map keys are stub addresses stored as const void*, so they are cast back to build an
        // id.
        const WzGiDrawablePtr pSource =
            m_pContext->giContext().openDrawable(WzDbObjectId(static_cast<WzDbStub*>(const_cast<void*>(stub))));
        if (!pSource) continue;
        WzSmartPtr<WzGiDgSymDrawable> pNew = WzGiDgSymDrawable::create();
        if (WzGiDgSymRecorder::recordSymbol(*pNew, *pSource, m_pContext)) pSymbol = pNew;
    }
}

void WzGiDgLinetyperImpl::clearCache()
{
    WzGiLinetyperImpl::clearCache();
    // m_pCurrent may point into this map and the applier may hold the address of an entry's
    // components, so both are redirected below before anything can read them.
    m_dgCache.clear();
    m_default = DgLinetypeData();
    m_pCurrent = &m_default;
    m_pDgApplier->setPattern(nullptr, 0.0, m_effectiveScale);
}

void WzGiDgLinetyperImpl::fillRecord(WzDbObjectId linetypeId)
{
    DgLinetypeData& r = *m_pCurrent;
    // Emptied first, because the drawable writes into this same record through m_dgTraits and
    // might not set every value.
    r = DgLinetypeData();
    WzGiDrawablePtr pDrawable;
    if (m_pContext && !linetypeId.isNull()) pDrawable = m_pContext->giContext().openDrawable(linetypeId);
    if (!pDrawable)
    {
        m_state = kWzGiLinetypeContinuous;
        return;
    }
    // Overwrites the whole state, node bits included; setLinetype() puts those back. The call may
    // also change m_effectiveScale.
    m_state = pDrawable->setAttributes(&m_dgTraits);
    // A length that is not a number gives no pattern length.
    if (!std::isfinite(r.m_patternLength)) r.m_patternLength = 0.0;
    const bool empty = r.m_components.isEmpty();
    r.m_flags = empty ? DgLinetypeData::kNoComponents : 0u;
    if (!(m_state & kWzGiLinetypeContinuous) && !empty)
    {
        if (r.m_components.length() >= 2) r.m_flags |= DgLinetypeData::kSeveralComponents;
        for (const WzGiDgLinetypeComponent& c : r.m_components)
            for (const WzGiDgLinetypeStroke& s : c.m_strokes)
                if (s.hasSymbol()) r.m_symbols[s.m_symbolId.stub()] = WzSmartPtr<WzGiDgSymDrawable>();
        // Keyed by stub, so a symbol shared by several strokes is recorded once.
        if (!r.m_symbols.empty())
        {
            r.m_flags |= DgLinetypeData::kHasSymbols;
            recordSymbols();
        }
    }
    // A linetype that yields no components and does not defer to block or layer has nothing to lay
    // and counts as continuous.
    if (!(m_state & (kWzGiLinetypeByBlock | kWzGiLinetypeByLayer | kWzGiLinetypeContinuous)) && empty)
        m_state |= kWzGiLinetypeContinuous;
}

void WzGiDgLinetyperImpl::applySmallPattern(double threshold)
{
    // A scale that is not a positive number lays nothing.
    if (!(m_state & kDgReadBits) && !(std::isfinite(m_effectiveScale) && m_effectiveScale > 0.0))
        m_state |= kWzGiLinetypeContinuous;
    // With a length of 0.5 and a scale of 2, a threshold of 1.5 exceeds 1.0 and the pattern is too
    // small. A length of practically 0 is not measured against the threshold.
    const double length = m_pCurrent->m_patternLength;
    bool tooSmall;
    if (std::fabs(length) <= kDgNodeTol)
        tooSmall = (m_state & kWzGiLinetypeContinuous) != 0;
    else
        tooSmall = (m_state & kWzGiLinetypeContinuous) || threshold > length * m_effectiveScale;
    if (tooSmall)
        m_state |= kWzGiLinetypeTooSmall;
    else
        m_state &= ~std::uint32_t(kWzGiLinetypeTooSmall);
}

void WzGiDgLinetyperImpl::givePattern()
{
    // The components go by address, so the record has to stay where it is; std::map keeps its
    // entries in place as others are added.
    m_pDgApplier->setPattern(&m_pCurrent->m_components, m_pCurrent->m_patternLength, m_effectiveScale);
}

std::uint32_t WzGiDgLinetyperImpl::setLinetype(WzDbObjectId linetypeId, double scale, double threshold)
{
    // The pattern grows with the transform of the block being drawn.
    if (m_pContext) scale *= m_pContext->modelToWorldForNode().scale();
    const std::uint32_t keep = m_state & kDgNodeBits;
    const bool wasBypassed = (m_state & kWzGiLinetypePassThrough) != 0;
    // The scale compared here already includes the block transform, so the same linetype in a
    // block of another scale is prepared anew. A NaN scale differs from itself and counts as
    // changed each time.
    const bool changed = linetypeId.stub() != m_linetypeId.stub() || scale != m_lastScale;
    if (m_state & kWzGiLinetyperCacheOn)
    {
        if (changed)
        {
            m_effectiveScale = m_lastScale = scale;
            auto it = m_dgCache.find(linetypeId.stub());
            if (it == m_dgCache.end())
            {
                DgLinetypeData& entry = m_dgCache[linetypeId.stub()];
                m_pCurrent = &entry;
                fillRecord(linetypeId);
                // At a scale of 0 (or not a number) the record's factor does
                // not show: such an entry is not kept.
                const bool ratioShows = std::isfinite(scale) && scale != 0.0 && std::isfinite(m_effectiveScale);
                // Keeps the record's own factor apart from the caller's scale. If scale 2 becomes
                // 3 while filling, the ratio is 1.5, and a later hit at scale 4 gives 6.
                entry.m_scaleRatio =
                    ratioShows && std::fabs(m_effectiveScale - m_lastScale) > kDgNodeTol ? m_effectiveScale / scale
                                                                                          : 1.0;
                entry.m_state = m_state;
                if (!ratioShows)
                {
                    // Copied out before the erase destroys the entry, and m_pCurrent moves to the
                    // copy before givePattern() uses it.
                    m_default = entry;
                    m_dgCache.erase(linetypeId.stub());
                    m_pCurrent = &m_default;
                }
                if (!(m_state & kWzGiLinetypePassThrough)) givePattern();
            }
            else
            {
                DgLinetypeData& entry = it->second;
                m_state = entry.m_state;
                if (std::fabs(entry.m_scaleRatio - 1.0) > kDgNodeTol) m_effectiveScale = entry.m_scaleRatio * scale;
                m_pCurrent = &entry;
                if (!(m_state & kWzGiLinetypePassThrough)) givePattern();
            }
            m_linetypeId = linetypeId;
            m_state = (m_state & ~kDgNodeBits) | keep;
        }
        // Done even when nothing changed, since the threshold can differ between calls for the
        // same linetype and scale.
        applySmallPattern(threshold);
        // Bypassed before and after: the links already fit, so relink() is skipped.
        if (wasBypassed && (m_state & kWzGiLinetypePassThrough)) return m_state & ~kDgNodeBits;
    }
    else
    {
        if (changed)
        {
            m_effectiveScale = m_lastScale = scale;
            m_pCurrent = &m_default;
            fillRecord(linetypeId);
            m_linetypeId = linetypeId;
            m_state = (m_state & ~kDgNodeBits) | keep;
        }
        applySmallPattern(threshold);
        if (!(m_state & kWzGiLinetypePassThrough)) givePattern();
    }
    relink();
    return m_state & ~kDgNodeBits;
}

void WzGiDgLinetyperImpl::fixCurveNormal()
{
    if (m_bNoNormal) m_normal = WzGeVector3d(0.0, 0.0, 1.0);
    // Turns a normal that points down, so (0, 0, -1) becomes (0, 0, 1); one lying in the XY plane
    // stays as it is.
    if (m_normal.z < -kDgNodeTol) m_normal = -m_normal;
}

double WzGiDgLinetyperImpl::componentScale(std::uint32_t flags)
{
    double r = m_effectiveScale;
    const WzGsView* pView = nullptr;
    if (m_pContext)
    {
        const double s = m_pContext->modelToWorldForNode().scale();
        // An effective scale of 6 in a block of scale 2 gives 3. A block scale that is not above 0
        // is not divided by.
        if (s > 0.0) r /= s;
        pView = m_pContext->gsView();
    }
    // A view's answer that is empty, zero or not a number would collapse or
    // blow up every stroke of the component: it keeps the linetype scale.
    double v = 0.0;
    if (pView && (flags & kDgDeviceUnits))
    {
        WzGePoint2d lowerLeft, upperRight;
        pView->viewport(lowerLeft, upperRight);
        // A field of 20 by 10 in a viewport from x = 0 to 0.5 gives 20 / 0.5 = 40. A viewport
        // without width gives infinity or NaN, which the last test turns away.
        v = std::max(pView->fieldWidth(), pView->fieldHeight()) / (upperRight.x - lowerLeft.x);
    }
    else if (pView)
        v = pView->secondaryScale();
    v = std::fabs(v);
    return (std::isfinite(v) && v > 0.0) ? v : std::fabs(r);
}
