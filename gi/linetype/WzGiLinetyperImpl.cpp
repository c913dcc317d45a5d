/*
 * Decides which linetype the node lays and whether geometry goes through the node or straight to
 * its destination. setLinetype drives the work: on a new id or scale it reads the record through
 * the traits part or takes a cache entry, then updateTooSmall judges the pattern against the
 * threshold and relink applies the routing. m_state carries both the linetype's bits and the
 * node's own disabled and cache bits, so code that replaces the word must put the node's bits
 * back. optionalGeometry returns null while the pattern is bypassed.
 */
#include "gi/linetype/WzGiLinetyperImpl.h"

#include <cmath>

#include "geometry/curves/WzGeLineSeg3d.h"

#include "gi/WzGiContext.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"

namespace
{
constexpr double kLinetyperTol = 1e-10;
constexpr std::uint32_t kReadBits = kWzGiLinetypeByBlock | kWzGiLinetypeByLayer | kWzGiLinetypeContinuous;
// These bits belong to the node, not to a linetype: they survive a change of linetype and are
// masked out of what setLinetype returns.
constexpr std::uint32_t kNodeBits = kWzGiLinetyperDisabled | kWzGiLinetyperCacheOn;

// A pattern the walk can use: every number finite.
bool isUsablePattern(WzGiLinetype& linetype)
{
    // A NaN length would make the comparison in updateTooSmall false, and the pattern would count
    // as large enough to lay.
    if (!std::isfinite(linetype.patternLength())) return false;
    for (const WzGiLinetypeDash& dash : linetype.m_dashes)
        if (!std::isfinite(dash.m_length)) return false;
    return true;
}
}  // namespace

WzRxObjectPtr wzGiCreateLinetyper()
{
    return rxCreateCounted<WzGiLinetyperImpl>();
}

WzGiLinetyperImpl::WzGiLinetyperImpl() : m_pApplier(wzGiCreateByClass<WzGiLinetypeApplier>()) {}

WzGiLinetyperImpl::~WzGiLinetyperImpl() = default;

void WzGiLinetyperImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiConveyorNodeImpl::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

bool WzGiLinetyperImpl::passesThrough() const noexcept
{
    return (m_state & (kWzGiLinetypePassThrough | kWzGiLinetyperDisabled)) != 0;
}

WzGiConveyorGeometry* WzGiLinetyperImpl::optionalGeometry()
{
    if (passesThrough()) return nullptr;
    return static_cast<WzGiGeometrySimplifier*>(this);
}

WzGiConveyorGeometry& WzGiLinetyperImpl::conveyorTarget()
{
    WzGiConveyorGeometry* pGeometry = optionalGeometry();
    return pGeometry ? *pGeometry : destinationGeometry();
}

void WzGiLinetyperImpl::enable()
{
    if (!(m_state & kWzGiLinetyperDisabled)) return;
    m_state &= ~std::uint32_t(kWzGiLinetyperDisabled);
    relink();
}

void WzGiLinetyperImpl::disable()
{
    if (m_state & kWzGiLinetyperDisabled) return;
    m_state |= kWzGiLinetyperDisabled;
    relink();
}

void WzGiLinetyperImpl::enableCache()
{
    if (m_state & kWzGiLinetyperCacheOn) return;
    m_state |= kWzGiLinetyperCacheOn;
    // Clearing also forgets the current id, so the next setLinetype with a non-null id reads its
    // record and fills an entry even if nothing else changed.
    clearCache();
}

void WzGiLinetyperImpl::disableCache()
{
    if (!(m_state & kWzGiLinetyperCacheOn)) return;
    m_state &= ~std::uint32_t(kWzGiLinetyperCacheOn);
    clearCache();
}

void WzGiLinetyperImpl::clearCache()
{
    m_cache.clear();
    m_linetypeId = WzDbObjectId();
    m_lastScale = 1.0;
}

void WzGiLinetyperImpl::LinetypeTraitsPart::setDashes(const WzLinetypeDash* pDashes, std::uint32_t count)
{
    WzGiLinetypeDashes dashes;
    for (std::uint32_t i = 0; i < count; ++i) dashes.append(pDashes[i]);
    m_owner.m_linetype.m_dashes = dashes;
    // This drops a length given earlier, so a caller with its own pattern length has to set it
    // after the dashes.
    m_owner.m_linetype.m_flags &= ~std::uint32_t(WzGiLinetype::kPatternLengthValid);
    // With the id forgotten, setLinetype does not mistake dashes set from outside for those of the
    // last record read.
    m_owner.m_linetypeId = WzDbObjectId();
}

void WzGiLinetyperImpl::LinetypeTraitsPart::setPatternLength(double length)
{
    m_owner.m_linetype.m_patternLength = length;
    if (std::fabs(length) > kLinetyperTol)
        m_owner.m_linetype.m_flags |= WzGiLinetype::kPatternLengthValid;
    else
        m_owner.m_linetype.m_flags &= ~std::uint32_t(WzGiLinetype::kPatternLengthValid);
}

void WzGiLinetyperImpl::readLinetype(WzDbObjectId linetypeId)
{
    WzGiDrawablePtr pDrawable;
    if (m_pContext && !linetypeId.isNull()) pDrawable = m_pContext->giContext().openDrawable(linetypeId);
    if (!pDrawable)
    {
        // Overwrites the node's bits too; setLinetype restores them from the word it saved on
        // entry.
        m_state = kWzGiLinetypeContinuous;
        m_linetype = WzGiLinetype();
        return;
    }
    m_state = pDrawable->setAttributes(&m_linetypeTraits);
    if (!(m_state & (kReadBits | kWzGiLinetypeSymbolBased)) &&
        (m_linetype.m_dashes.isEmpty() || !isUsablePattern(m_linetype)))
        m_state |= kWzGiLinetypeContinuous;
}

void WzGiLinetyperImpl::updateTooSmall(double threshold)
{
    // A scale that is not a positive number lays no pattern either.
    if (!(m_state & (kReadBits | kWzGiLinetypeSymbolBased)) &&
        !(std::isfinite(m_effectiveScale) && m_effectiveScale > 0.0))
        m_state |= kWzGiLinetypeContinuous;
    // With a pattern length of 0.5 and a scale of 2 the laid length is 1.0: a threshold of 1.5
    // makes it too small, a threshold of exactly 1.0 does not.
    if ((m_state & kWzGiLinetypeContinuous) || threshold > m_linetype.patternLength() * m_effectiveScale)
        m_state |= kWzGiLinetypeTooSmall;
    else
        m_state &= ~std::uint32_t(kWzGiLinetypeTooSmall);
}

std::uint32_t WzGiLinetyperImpl::setLinetype(WzDbObjectId linetypeId, double scale, double threshold)
{
    const std::uint32_t w0 = m_state;
    const bool changed = linetypeId.stub() != m_linetypeId.stub() || scale != m_lastScale;
    if (!(w0 & kWzGiLinetyperCacheOn))
    {
        if (changed)
        {
            // Set before the read, because the record's attribute step may replace the effective
            // scale through setScale.
            m_effectiveScale = m_lastScale = scale;
            readLinetype(linetypeId);
            // Assigned after the read, since setDashes nulls the id during it.
            m_linetypeId = linetypeId;
            m_state = (m_state & ~kNodeBits) | (w0 & kNodeBits);
        }
        if (m_state & kWzGiLinetypeSymbolBased) return m_state & ~kNodeBits;
        updateTooSmall(threshold);
        // Done even when nothing changed: an earlier call may have skipped the applier because the
        // pattern was too small for its threshold.
        if (!(m_state & kWzGiLinetypePassThrough)) m_pApplier->setLinetype(m_linetype, m_effectiveScale);
        relink();
        return m_state & ~kNodeBits;
    }

    if (changed)
    {
        m_effectiveScale = m_lastScale = scale;
        auto it = m_cache.find(linetypeId.stub());
        if (it == m_cache.end())
        {
            readLinetype(linetypeId);
            CacheEntry entry;
            // Stored before updateTooSmall runs, so its verdict is not cached and a hit is judged
            // against its own threshold.
            entry.state = m_state & ~kNodeBits;
            // The record's own factor on the scale, compared as a ratio: a
            // difference below the tolerance at a tiny scale is still a
            // factor. At a scale of 0 (or not a number) no factor shows, and
            // the entry is not kept.
            const bool ratioShows = std::isfinite(scale) && scale != 0.0 && std::isfinite(m_effectiveScale);
            // If a record turns scale 2 into 3, the ratio is 1.5, and a later hit at scale 4 gives
            // 6 without opening the record.
            entry.scaleRatio = ratioShows ? m_effectiveScale / scale : 1.0;
            if (std::fabs(entry.scaleRatio - 1.0) <= kLinetyperTol) entry.scaleRatio = 1.0;
            if (!(m_state & kWzGiLinetypeSymbolBased))
            {
                if (!(m_state & kWzGiLinetypeContinuous)) entry.read = m_linetype;
                m_pApplier->setLinetype(m_linetype, m_effectiveScale);
                entry.normalised = m_pApplier->linetype();
            }
            if (ratioShows) m_cache.emplace(linetypeId.stub(), entry);
        }
        else
        {
            const CacheEntry& entry = it->second;
            m_state = entry.state;
            if (std::fabs(entry.scaleRatio - 1.0) > kLinetyperTol) m_effectiveScale = entry.scaleRatio * scale;
            if (!(m_state & kWzGiLinetypeSymbolBased))
            {
                if (!(m_state & kWzGiLinetypeContinuous)) m_linetype = entry.read;
                // The entry holds the pattern as the applier returned it on the miss, so only the
                // scale is new here.
                m_pApplier->setLinetypeUnchecked(entry.normalised, m_effectiveScale);
            }
        }
        m_linetypeId = linetypeId;
        m_state = (m_state & ~kNodeBits) | (w0 & kNodeBits);
    }
    if (m_state & kWzGiLinetypeSymbolBased) return m_state & ~kNodeBits;
    updateTooSmall(threshold);
    // Relinking is skipped only when the linetype passed through both before and after, as the
    // route is then the same.
    if (!((w0 & kWzGiLinetypePassThrough) && (m_state & kWzGiLinetypePassThrough))) relink();
    return m_state & ~kNodeBits;
}

bool WzGiLinetyperImpl::isAborted()
{
    return m_pContext && m_pContext->regenAbort();
}
