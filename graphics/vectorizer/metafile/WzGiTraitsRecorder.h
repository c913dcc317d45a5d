#pragma once
// Traits recorders of the metafiler: each remembers the traits it recorded
// last and, before the next primitive, appends only what changed (one small
// record per changed trait while few changed, one complete record when many
// did). The sub-entity recorder's records set the player's traits and end
// each group with a change notification; the by-block recorder's records
// rebuild the traits of enclosing block references in a store the player's
// vectorizer resolves against.

#include <cstdint>
#include <memory>

#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiShellData.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"

class WzGiMetafilerImpl;
class WzGiConveyorContext;

// The by-block recorder's state: records that restore by-block traits hold
// it by counted reference, so a metafile outlives its metafiler.
using WzGiByBlockStore = WzRxObjectImpl<WzGiSubEntityTraitsForData>;
using WzGiByBlockStorePtr = WzSmartPtr<WzGiByBlockStore>;

// Change bits of the recorders (they also select the records).
enum WzGiRecordedTraits : std::uint32_t
{
    kWzGiRecColor = 0x1,
    kWzGiRecFillType = 0x2,
    kWzGiRecLayer = 0x4,
    kWzGiRecLineType = 0x8,
    kWzGiRecLineWeight = 0x10,
    kWzGiRecPlotStyle = 0x20,
    kWzGiRecMaterial = 0x40,
    kWzGiRecMapper = 0x80,
    kWzGiRecVisualStyle = 0x100,
    kWzGiRecTransparency = 0x200,
    kWzGiRecDrawFlags = 0x400,
    kWzGiRecSelectionGeom = 0x800,
    kWzGiRecShadowFlags = 0x1000,
    kWzGiRecSectionable = 0x2000,
    kWzGiRecSelectionFlags = 0x4000,
    kWzGiRecFillPlane = 0x8000,
    kWzGiRecSecondaryColor = 0x10000,
    kWzGiRecLineStyleModifiers = 0x20000,
    kWzGiRecFill = 0x40000,
};

class WzGiTraitsRecorder
{
public:
    // byBlock: the by-block recorder (starts disabled by the metafiler).
    explicit WzGiTraitsRecorder(bool byBlock);
    WzGiTraitsRecorder(const WzGiTraitsRecorder&) = delete;
    WzGiTraitsRecorder& operator=(const WzGiTraitsRecorder&) = delete;

    bool isEnabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled) noexcept { m_enabled = enabled; }
    bool hasRecorded() const noexcept { return m_recorded; }
    // A new metafile: the next recording is complete.
    void restart() noexcept;
    std::uint32_t pendingChanges() const noexcept { return m_pending; }
    void setPendingChanges(std::uint32_t mask) noexcept { m_pending = mask; }
    const WzGiSubEntityTraitsData& state() const noexcept { return m_pState->data(); }

    // Appends the records for T through the metafiler; true when some were made.
    bool recordTraits(WzGiMetafilerImpl& metafiler, const WzGiSubEntityTraitsData& traits,
                      WzGiSubEntityTraits* pLive);
    std::uint32_t changedTraits(const WzGiSubEntityTraitsData& traits, WzGiSubEntityTraits* pLive, bool liveScale);
    bool fillPlaneChanged(WzGiSubEntityTraits& live);
    // The traits per-element arrays of a shell or mesh override.
    static std::uint32_t elementDataTraits(const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
                                           const WzGiVertexData* pVertices) noexcept;

private:
    bool m_byBlock;
    bool m_enabled = true;
    bool m_recorded = false;
    std::uint32_t m_pending = 0;
    WzGiByBlockStorePtr m_pState;
    // The fill the state's clone was taken from (fills compare by identity).
    const WzGiFill* m_fillSource = nullptr;
    WzGeVector3d m_fillPlane;
    bool m_hasFillPlane = false;
};
