// Per-face and per-edge traits of shells and meshes.

#include "gi/simplifier/WzGiTraitsApplier.h"

#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"

namespace
{
// Bit of the context flags that makes every drawn face or edge with a selection marker count as a
// change, even when no other trait differs.
constexpr std::uint32_t kContextNotifyEach = 0x80;

bool contextWantsEachChange(const WzGiConveyorContext* pContext)
{
    return pContext && (pContext->contextFlags() & kContextNotifyEach) != 0;
}
}  // namespace

// Returns true when the traits were changed, which the appliers gather to decide on a notice. When
// two faces in a row have index 3, the second finds the colour current and the setter is not
// called again.
bool WzGiTraitsApplierState::applyColorIndex(std::uint16_t index)
{
    // An index no colour has (from a damaged file) leaves the colour as it is.
    if (index > 257) return false;
    WzCmEntityColor color;
    color.setColorIndex(index);
    if (color == currentColor) return false;
    currentColor = color;
    pTraits->setColor(index);
    return true;
}

// Shares currentColor with the index variant, so a true colour equal to the one an index has just
// set is not set again.
bool WzGiTraitsApplierState::applyTrueColor(const WzCmEntityColor& color)
{
    if (color == currentColor) return false;
    currentColor = color;
    pTraits->setTrueColor(color);
    return true;
}

// currentLayer mirrors what was last set, which spares a read of the traits for each face or edge.
bool WzGiTraitsApplierState::applyLayer(WzDbObjectId layer)
{
    if (layer == currentLayer) return false;
    currentLayer = layer;
    pTraits->setLayer(layer);
    return true;
}

// Without a context nothing can hide a face or edge here, so it counts as visible.
bool WzGiTraitsApplierState::visible() const
{
    return !pContext || pContext->effectivelyVisible();
}

void WzGiTraitsApplierState::notify() const
{
    if (pContext) pContext->onTraitsModified();
}

// Compares first, so traits that already hold the saved values are left alone. Updating the
// current values makes a second call do nothing. The colour was saved as a full colour value and
// goes back through setTrueColor, even if the faces set it by index.
void WzGiTraitsApplierState::restoreShared()
{
    if (renderMode == 0 || !pTraits) return;
    if (colorSaved && !(currentColor == savedColor))
    {
        pTraits->setTrueColor(savedColor);
        currentColor = savedColor;
    }
    if (layerSaved && !(currentLayer == savedLayer))
    {
        pTraits->setLayer(savedLayer);
        currentLayer = savedLayer;
    }
}

// --- faces ---------------------------------------------------------------------------------

WzGiFaceTraitsApplier::WzGiFaceTraitsApplier(const WzGiFaceData* pFaceData, WzGiSubEntityTraits* pTraits,
                                             WzGiConveyorContext* pContext, std::int32_t renderMode,
                                             bool skipMaterialsAndMappers)
{
    // Filled in before the early return, because an edge applier that shares this state relies on
    // these three also when the shell has no face data.
    m_state.pTraits = pTraits;
    m_state.pContext = pContext;
    m_state.renderMode = renderMode;
    // The flags stay 0, and applyFace then lets every face through untouched.
    if (!pFaceData || !pTraits) return;
    m_pFaceData = pFaceData;
    std::uint32_t& flags = m_state.flags;
    if (pFaceData->colors() || pFaceData->trueColors())
    {
        // Saved once for both kinds of colour array, as they change the same trait.
        m_state.savedColor = m_state.currentColor = pTraits->trueColor();
        m_state.colorSaved = true;
        if (pFaceData->colors()) flags |= WzGiTraitsApplierState::kFaceColors;
        if (pFaceData->trueColors()) flags |= WzGiTraitsApplierState::kFaceTrueColors;
    }
    if (pFaceData->layerIds())
    {
        m_state.savedLayer = m_state.currentLayer = pTraits->layer();
        m_state.layerSaved = true;
        flags |= WzGiTraitsApplierState::kFaceLayers;
    }
    if (pFaceData->selectionMarkers())
    {
        flags |= WzGiTraitsApplierState::kFaceMarkers;
        // A marker alone does not count as a change. This bit makes it one for contexts that ask
        // for it.
        if (contextWantsEachChange(pContext)) flags |= WzGiTraitsApplierState::kFaceNotifyEach;
    }
    if (!skipMaterialsAndMappers)
    {
        if (pFaceData->materials())
        {
            m_savedMaterial = m_currentMaterial = pTraits->material();
            flags |= WzGiTraitsApplierState::kFaceMaterials;
        }
        if (pFaceData->mappers())
        {
            m_pCurrentMapper = pTraits->mapper();
            // Copied, because the pointer belongs to the traits and applyFace replaces their
            // mapper. With no mapper set, the saved pointer stays null, and null is what goes back
            // at the end.
            if (m_pCurrentMapper) m_pSavedMapper = std::make_unique<WzGiMapper>(*m_pCurrentMapper);
            flags |= WzGiTraitsApplierState::kFaceMappers;
        }
    }
    if (pFaceData->transparency())
    {
        m_savedTransparency = m_currentTransparency = pTraits->transparency();
        flags |= WzGiTraitsApplierState::kFaceTransparency;
    }
    if (pFaceData->visibility()) flags |= WzGiTraitsApplierState::kFaceVisibility;
}

// Covers a walk that was left by an exception. A second exception leaving a destructor during
// unwinding would end the program, so errors stop here.
WzGiFaceTraitsApplier::~WzGiFaceTraitsApplier()
{
    try
    {
        end();
    }
    catch (...)
    {
        // Ended by an error already on its way; that one is reported.
    }
}

// Sets the traits of face f and tells the context when something changed. f is not checked against
// the arrays, so the caller has to count the faces as they were counted when the arrays were
// filled.
bool WzGiFaceTraitsApplier::applyFace(std::uint32_t f)
{
    const std::uint32_t flags = m_state.flags;
    if (!(flags & WzGiTraitsApplierState::kFaceBits)) return true;
    WzGiSubEntityTraits* pTraits = m_state.pTraits;
    if (flags & WzGiTraitsApplierState::kFaceMarkers) pTraits->setSelectionMarker(m_pFaceData->selectionMarkers()[f]);
    // Leaves before the traits below are touched, so the current values still match what the
    // traits hold.
    if ((flags & WzGiTraitsApplierState::kFaceVisibility) && m_pFaceData->visibility()[f] == 0) return false;
    // With visibility as the sole array there is nothing to set or announce, just the context to
    // ask.
    if ((flags & WzGiTraitsApplierState::kFaceBits) == WzGiTraitsApplierState::kFaceVisibility)
        return m_state.visible();
    bool changed = (flags & WzGiTraitsApplierState::kFaceNotifyEach) != 0;
    if (flags & WzGiTraitsApplierState::kFaceColors)
        changed |= m_state.applyColorIndex(std::uint16_t(m_pFaceData->colors()[f]));
    // Comes after the index, so with both arrays present the true colour wins.
    if (flags & WzGiTraitsApplierState::kFaceTrueColors) changed |= m_state.applyTrueColor(m_pFaceData->trueColors()[f]);
    if (flags & WzGiTraitsApplierState::kFaceLayers) changed |= m_state.applyLayer(m_pFaceData->layerIds()[f]);
    if (flags & WzGiTraitsApplierState::kFaceMaterials)
    {
        const WzDbObjectId material = m_pFaceData->materials()[f];
        if (!(material == m_currentMaterial))
        {
            m_currentMaterial = material;
            pTraits->setMaterial(material);
            changed = true;
        }
    }
    if (flags & WzGiTraitsApplierState::kFaceMappers)
    {
        // Mappers are set every time: comparing them costs more than setting.
        m_pCurrentMapper = &m_pFaceData->mappers()[f];
        // Since this always counts as a change, a shell with mappers announces each face it draws.
        pTraits->setMapper(m_pCurrentMapper);
        changed = true;
    }
    if (flags & WzGiTraitsApplierState::kFaceTransparency)
    {
        const std::uint32_t transparency = m_pFaceData->transparency()[f];
        if (transparency != m_currentTransparency)
        {
            m_currentTransparency = transparency;
            pTraits->setTransparency(transparency);
            changed = true;
        }
    }
    // Asked after the traits are set, so that the answer can take the new layer into account. A
    // face dropped here is not announced.
    if (!m_state.visible()) return false;
    if (changed) m_state.notify();
    return true;
}

// Puts back material, mapper and transparency. Colour and layer are left to restoreShared, since
// edges may have changed them as well.
void WzGiFaceTraitsApplier::restoreOwn()
{
    const std::uint32_t flags = m_state.flags;
    // Moved into a local, so the copy is released on return, also in render mode 0 where nothing
    // is put back.
    std::unique_ptr<WzGiMapper> pSavedMapper = std::move(m_pSavedMapper);
    if (m_state.renderMode == 0 || !m_state.pTraits) return;
    WzGiSubEntityTraits* pTraits = m_state.pTraits;
    if ((flags & WzGiTraitsApplierState::kFaceMaterials) && !(m_currentMaterial == m_savedMaterial))
    {
        pTraits->setMaterial(m_savedMaterial);
        m_currentMaterial = m_savedMaterial;
    }
    // Set without a comparison, as in applyFace.
    if (flags & WzGiTraitsApplierState::kFaceMappers) pTraits->setMapper(pSavedMapper.get());
    if ((flags & WzGiTraitsApplierState::kFaceTransparency) && m_currentTransparency != m_savedTransparency)
    {
        pTraits->setTransparency(m_savedTransparency);
        m_currentTransparency = m_savedTransparency;
    }
}

void WzGiFaceTraitsApplier::end()
{
    if (m_ended) return;
    // Marked before the work, so that if a setter throws, the destructor does not start the
    // restore again.
    m_ended = true;
    restoreOwn();
    m_state.restoreShared();
}

// --- edges ---------------------------------------------------------------------------------

WzGiEdgeTraitsApplier::WzGiEdgeTraitsApplier(const WzGiEdgeData* pEdgeData, WzGiSubEntityTraits* pTraits,
                                             WzGiConveyorContext* pContext, std::int32_t renderMode,
                                             WzGiFaceTraitsApplier* pShared)
    : m_pState(pShared ? &pShared->state() : &m_ownState), m_shared(pShared != nullptr)
{
    // Either the own state or that of the face applier. In the shared case the edge bits join the
    // face bits in one flags word, and both sides compare against the same current colour and
    // layer.
    WzGiTraitsApplierState& state = *m_pState;
    // A shared state already has these from its face applier.
    if (!pShared)
    {
        state.pTraits = pTraits;
        state.pContext = pContext;
        state.renderMode = renderMode;
    }
    if (!pEdgeData || !pTraits) return;
    m_pEdgeData = pEdgeData;
    std::uint32_t& flags = state.flags;
    if (pEdgeData->colors() || pEdgeData->trueColors())
    {
        // A face part that handles colour saved it already.
        if (!state.colorSaved)
        {
            state.savedColor = state.currentColor = pTraits->trueColor();
            state.colorSaved = true;
        }
        if (pEdgeData->colors()) flags |= WzGiTraitsApplierState::kEdgeColors;
        if (pEdgeData->trueColors()) flags |= WzGiTraitsApplierState::kEdgeTrueColors;
    }
    if (pEdgeData->layerIds())
    {
        // As with colour, a layer saved by the face part is kept, since faces may already have
        // changed the current one.
        if (!state.layerSaved)
        {
            state.savedLayer = state.currentLayer = pTraits->layer();
            state.layerSaved = true;
        }
        flags |= WzGiTraitsApplierState::kEdgeLayers;
    }
    if (pEdgeData->linetypeIds())
    {
        // Kept in the applier and not in the state, because no face array sets a linetype.
        m_savedLinetype = m_currentLinetype = pTraits->lineType();
        flags |= WzGiTraitsApplierState::kEdgeLinetypes;
    }
    if (pEdgeData->selectionMarkers())
    {
        flags |= WzGiTraitsApplierState::kEdgeMarkers;
        // When the faces have markers too, their answer from the context is taken over. Otherwise
        // the context is asked here.
        const bool each = pShared && (flags & WzGiTraitsApplierState::kFaceMarkers)
                              ? (flags & WzGiTraitsApplierState::kFaceNotifyEach) != 0
                              : contextWantsEachChange(state.pContext);
        if (each) flags |= WzGiTraitsApplierState::kEdgeNotifyEach;
    }
    if (pEdgeData->visibility()) flags |= WzGiTraitsApplierState::kEdgeVisibility;
}

WzGiEdgeTraitsApplier::~WzGiEdgeTraitsApplier()
{
    try
    {
        end();
    }
    catch (...)
    {
        // Ended by an error already on its way; that one is reported.
    }
}

// The counterpart of applyFace. In a shared state it runs after applyFace for the face the edge
// belongs to, so an edge without a colour or layer array keeps what the face has set.
bool WzGiEdgeTraitsApplier::applyEdge(std::uint32_t e)
{
    WzGiTraitsApplierState& state = *m_pState;
    const std::uint32_t flags = state.flags;
    // Masked, so that face bits in a shared state neither force the work below nor defeat the test
    // for visibility alone.
    const std::uint32_t edgeFlags = flags & WzGiTraitsApplierState::kEdgeBits;
    if (!edgeFlags) return true;
    WzGiSubEntityTraits* pTraits = state.pTraits;
    if (flags & WzGiTraitsApplierState::kEdgeMarkers) pTraits->setSelectionMarker(m_pEdgeData->selectionMarkers()[e]);
    // A hidden edge has already set its marker, but none of its other traits.
    if ((flags & WzGiTraitsApplierState::kEdgeVisibility) && m_pEdgeData->visibility()[e] == 0) return false;
    if (edgeFlags == WzGiTraitsApplierState::kEdgeVisibility) return state.visible();
    bool changed = (flags & WzGiTraitsApplierState::kEdgeNotifyEach) != 0;
    if (flags & WzGiTraitsApplierState::kEdgeColors)
        changed |= state.applyColorIndex(std::uint16_t(m_pEdgeData->colors()[e]));
    // Again after the index, so the true colour decides when both arrays exist.
    if (flags & WzGiTraitsApplierState::kEdgeTrueColors) changed |= state.applyTrueColor(m_pEdgeData->trueColors()[e]);
    if (flags & WzGiTraitsApplierState::kEdgeLayers) changed |= state.applyLayer(m_pEdgeData->layerIds()[e]);
    if (flags & WzGiTraitsApplierState::kEdgeLinetypes)
    {
        const WzDbObjectId linetype = m_pEdgeData->linetypeIds()[e];
        if (!(linetype == m_currentLinetype))
        {
            m_currentLinetype = linetype;
            pTraits->setLineType(linetype);
            changed = true;
        }
    }
    if (!state.visible()) return false;
    if (changed) state.notify();
    return true;
}

// Linetype only. end() deals with colour and layer, depending on who owns the state.
void WzGiEdgeTraitsApplier::restoreOwn()
{
    const WzGiTraitsApplierState& state = *m_pState;
    if (state.renderMode == 0 || !state.pTraits) return;
    if ((state.flags & WzGiTraitsApplierState::kEdgeLinetypes) && !(m_currentLinetype == m_savedLinetype))
    {
        state.pTraits->setLineType(m_savedLinetype);
        m_currentLinetype = m_savedLinetype;
    }
}

// Safe to repeat: the destructor calls it again after a walk that ended normally, and the flag
// turns that into nothing.
void WzGiEdgeTraitsApplier::end()
{
    if (m_ended) return;
    m_ended = true;
    restoreOwn();
    // A shared state's colour and layer go back with its face part.
    if (!m_shared) m_pState->restoreShared();
}

// --- shells --------------------------------------------------------------------------------

WzGiShellTraitsApplier::WzGiShellTraitsApplier(const WzGiFaceData* pFaceData, const WzGiEdgeData* pEdgeData,
                                               WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext,
                                               std::int32_t renderMode)
    : m_face(pFaceData, pTraits, pContext, renderMode, true), m_edge(pEdgeData, pTraits, pContext, renderMode, &m_face)
{
}

// Runs before the destructors of the two members, so the restore takes place in the order end()
// gives it.
WzGiShellTraitsApplier::~WzGiShellTraitsApplier()
{
    try
    {
        end();
    }
    catch (...)
    {
        // Ended by an error already on its way; that one is reported.
    }
}

// The edge part gives back its linetype first, then the face part its transparency and the shared
// colour and layer, including changes made by edges.
void WzGiShellTraitsApplier::end()
{
    if (m_ended) return;
    m_ended = true;
    // Keeps the edge destructor from restoring a second time. If the next line throws, the face
    // part is not yet marked, so its own destructor still puts colour and layer back.
    m_edge.m_ended = true;
    m_edge.restoreOwn();
    m_face.end();
}
