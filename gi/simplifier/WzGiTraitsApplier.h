#pragma once
// Scope objects that set the sub-entity traits of each face or edge of one
// shell or mesh from its per-face and per-edge arrays just before it is
// drawn, skip hidden faces and edges, announce changes to the context and
// put the traits back when the walk ends (only outside render mode 0, where
// the vectorizer sets the traits of every entity anew). A face and an edge
// applier may share one state, so that a shell's edges take both their
// face's and their own attributes and the colour and layer are put back once.

#include <cstdint>
#include <memory>

#include "runtime/values/WzDbObjectId.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/values/WzCmEntityColor.h"

class WzGiConveyorContext;
class WzGiEdgeData;
class WzGiFaceData;
class WzGiSubEntityTraits;

struct WzGiTraitsApplierState
{
    // What the appliers handle.
    enum Flags : std::uint32_t
    {
        kFaceColors = 0x1,
        kFaceTrueColors = 0x2,
        kFaceLayers = 0x4,
        kFaceMarkers = 0x8,
        kFaceMaterials = 0x10,
        kFaceMappers = 0x20,
        kFaceTransparency = 0x40,
        kFaceVisibility = 0x80,
        kFaceNotifyEach = 0x200,
        kFaceBits = 0xFFFF,
        kEdgeColors = 0x10000,
        kEdgeTrueColors = 0x20000,
        kEdgeLayers = 0x40000,
        kEdgeLinetypes = 0x80000,
        kEdgeMarkers = 0x100000,
        kEdgeVisibility = 0x200000,
        kEdgeNotifyEach = 0x800000,
        kEdgeBits = 0xFFFF0000u,
    };

    WzGiSubEntityTraits* pTraits = nullptr;
    WzGiConveyorContext* pContext = nullptr;
    std::int32_t renderMode = 0;
    std::uint32_t flags = 0;
    WzCmEntityColor savedColor, currentColor;
    WzDbObjectId savedLayer, currentLayer;
    bool colorSaved = false;
    bool layerSaved = false;

    // Sets a colour index when its colour differs from the current one.
    bool applyColorIndex(std::uint16_t index);
    bool applyTrueColor(const WzCmEntityColor& color);
    bool applyLayer(WzDbObjectId layer);
    bool visible() const;
    void notify() const;
    // Colour and layer back to what was saved (outside render mode 0).
    void restoreShared();
};

class WzGiFaceTraitsApplier
{
public:
    WzGiFaceTraitsApplier(const WzGiFaceData* pFaceData, WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext,
                          std::int32_t renderMode, bool skipMaterialsAndMappers);
    ~WzGiFaceTraitsApplier();
    WzGiFaceTraitsApplier(const WzGiFaceTraitsApplier&) = delete;
    WzGiFaceTraitsApplier& operator=(const WzGiFaceTraitsApplier&) = delete;

    // False when face f is not to be drawn.
    bool applyFace(std::uint32_t f);
    // Puts the traits back (also the shared colour and layer); once.
    void end();

    std::uint32_t flags() const noexcept { return m_state.flags; }
    WzGiTraitsApplierState& state() noexcept { return m_state; }

private:
    friend class WzGiShellTraitsApplier;
    // The face part's own traits back, without the shared colour and layer.
    void restoreOwn();

    WzGiTraitsApplierState m_state;
    const WzGiFaceData* m_pFaceData = nullptr;
    WzDbObjectId m_currentMaterial, m_savedMaterial;
    std::unique_ptr<WzGiMapper> m_pSavedMapper;
    const WzGiMapper* m_pCurrentMapper = nullptr;
    std::uint32_t m_savedTransparency = 0, m_currentTransparency = 0;
    bool m_ended = false;
};

class WzGiEdgeTraitsApplier
{
public:
    // pShared: the face applier of the same shell, whose state is used.
    WzGiEdgeTraitsApplier(const WzGiEdgeData* pEdgeData, WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext,
                          std::int32_t renderMode, WzGiFaceTraitsApplier* pShared = nullptr);
    ~WzGiEdgeTraitsApplier();
    WzGiEdgeTraitsApplier(const WzGiEdgeTraitsApplier&) = delete;
    WzGiEdgeTraitsApplier& operator=(const WzGiEdgeTraitsApplier&) = delete;

    // False when edge e is not to be drawn.
    bool applyEdge(std::uint32_t e);
    // Puts the linetype back, and colour and layer when not shared; once.
    void end();

    std::uint32_t flags() const noexcept { return m_pState->flags; }

private:
    friend class WzGiShellTraitsApplier;
    void restoreOwn();

    WzGiTraitsApplierState m_ownState;
    WzGiTraitsApplierState* m_pState;
    const WzGiEdgeData* m_pEdgeData = nullptr;
    WzDbObjectId m_currentLinetype, m_savedLinetype;
    bool m_shared = false;
    bool m_ended = false;
};

// The appliers of shell edges: faces without materials and mappers, edges
// over the same state.
class WzGiShellTraitsApplier
{
public:
    WzGiShellTraitsApplier(const WzGiFaceData* pFaceData, const WzGiEdgeData* pEdgeData, WzGiSubEntityTraits* pTraits,
                           WzGiConveyorContext* pContext, std::int32_t renderMode);
    ~WzGiShellTraitsApplier();
    WzGiShellTraitsApplier(const WzGiShellTraitsApplier&) = delete;
    WzGiShellTraitsApplier& operator=(const WzGiShellTraitsApplier&) = delete;

    bool applyFace(std::uint32_t f) { return m_face.applyFace(f); }
    bool applyEdge(std::uint32_t e) { return m_edge.applyEdge(e); }
    // Both parts back in one pass; once.
    void end();

private:
    WzGiFaceTraitsApplier m_face;
    WzGiEdgeTraitsApplier m_edge;
    bool m_ended = false;
};
