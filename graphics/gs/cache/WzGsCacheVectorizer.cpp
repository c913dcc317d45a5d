/*
 * Forwards drawing, selection markers and abort checks to the underlying vectorizer, and keeps two
 * kinds of state while the cache is being filled. One is a log of transform and clip pushes and
 * pops, written only while recording is on. The other is a stack of placements that takes recorded
 * extents to the space of the culling volume, where cullRecorded decides whether the shared
 * reference chain must be marked.
 */
#include "graphics/gs/cache/WzGsCacheVectorizer.h"

#include "gi/WzGiDrawable.h"
#include "gi/WzGiRenderTraits.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/culling/WzGsCullingVolume.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/vectorizer/WzGiLocalDrawableDesc.h"
#include "runtime/errors/WzError.h"

WzGsCacheVectorizer::~WzGsCacheVectorizer() = default;

// Must be called from inside a catch block: the bare throw re-raises the exception being handled
// to sort it by type, and with none active it ends the program.
void WzGsCacheVectorizer::reportHandledFailure(WzDbObjectId id)
{
    try
    {
        throw;
    }
    catch (const WzError& error)
    {
        reportDrawableError(id, error);
    }
    catch (...)
    {
        reportDrawableError(id, WzError(WzString(u"Unknown error")));
    }
}

void WzGsCacheVectorizer::addWebLight(const WzGiWebLightTraitsData& light)
{
    addPointLight(light);
}

WzGiWorldGeometry& WzGsCacheVectorizer::logTarget() { return giVectorizer(); }

bool WzGsCacheVectorizer::currentMarkerObject(std::int64_t&) const { return false; }

bool WzGsCacheVectorizer::passAborted() const
{
    return m_unitGivenUp || const_cast<WzGsCacheVectorizer*>(this)->giVectorizer().regenAbort();
}

void WzGsCacheVectorizer::setChildSelectionMarker(std::int64_t marker) { giVectorizer().setSelectionMarkerValue(marker); }

void WzGsCacheVectorizer::drawNodeDrawable(WzGiDrawable* pDrawable) { giVectorizer().draw(pDrawable); }

bool WzGsCacheVectorizer::selectAsDrawable(WzGiDrawable* pDrawable, WzDbObjectId id, bool, std::uint32_t addFlags,
                                           void (*select)(void*), void* pData)
{
    // The descriptor is a local, so it exists only while select runs.
    WzGiLocalDrawableDesc desc(drawableDescHead(), id, pDrawable, addFlags);
    select(pData);
    return true;
}

bool WzGsCacheVectorizer::partOutsideSelection()
{
    if (WzGiDrawableDesc* pTop = drawableDescHead()) pTop->m_flags |= WzGiDrawable::kDrawableUsesNesting;
    return false;
}

// Switching off also discards the log, so a later recording starts empty.
void WzGsCacheVectorizer::setRecording(bool on)
{
    setGsFlags(kRecordTransformClip, on);
    if (!on) m_log.reset();
}

void WzGsCacheVectorizer::logPushTransform(const WzGeMatrix3d& xfm)
{
    if (!isRecording()) return;
    // Created on the first entry; a recording without transforms or clips therefore leaves m_log
    // null.
    if (!m_log) m_log = std::make_unique<WzGsTransformClipLog>();
    m_log->pushTransform(xfm);
}

void WzGsCacheVectorizer::logPopTransform()
{
    if (!isRecording()) return;
    if (!m_log) m_log = std::make_unique<WzGsTransformClipLog>();
    m_log->popTransform();
}

void WzGsCacheVectorizer::logPushClip(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract)
{
    if (!isRecording()) return;
    if (!m_log) m_log = std::make_unique<WzGsTransformClipLog>();
    m_log->pushClip(boundary, pAbstract);
}

void WzGsCacheVectorizer::logPopClip()
{
    if (!isRecording()) return;
    if (!m_log) m_log = std::make_unique<WzGsTransformClipLog>();
    m_log->popClip();
}

// Each entry is already the full product: pushing A, then B, stores A and A * B, so users need
// only the last entry.
void WzGsCacheVectorizer::pushRecordingPlacement(const WzGeMatrix3d& placement)
{
    m_recordingPlacements.push_back(m_recordingPlacements.empty() ? placement
                                                                  : m_recordingPlacements.back() * placement);
}

void WzGsCacheVectorizer::popRecordingPlacement() noexcept
{
    if (!m_recordingPlacements.empty()) m_recordingPlacements.pop_back();
}

// Without a chain, valid extents or a culling volume nothing is marked.
void WzGsCacheVectorizer::cullRecorded(const WzGeExtents3d& extents)
{
    WzGsSharedRefChain* pChain = m_pCurrentState ? m_pCurrentState->sharedChain() : nullptr;
    if (!pChain || !extents.isValidExtents()) return;
    const WzGsCullingVolume* pCulling = cullingObject();
    if (!pCulling) return;
    WzGeExtents3d world = extents;
    if (!m_recordingPlacements.empty()) world.transformBy(m_recordingPlacements.back());
    // The claim is attempted only when the cull test gives -1. Any other result, or a refused
    // claim, marks the chain's root.
    if (pCulling->cullTest(world) == -1 && pChain->claim(WzGsSharedReferenceImpl::kOwnedVisible)) return;
    pChain->root()->setMark(true);
}
