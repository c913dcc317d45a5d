// Class descriptors of the graphics interface. The runtime registers these
// classes at start-up by name, in its own order and with their parents; this
// library binds its descriptor slots and creation functions to those rows
// before start-up, so the runtime never depends on it.

#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/WzGiMetafile.h"
#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "gi/WzGiVariant.h"
#include "gi/WzGiVisualStyle.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiViewportTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/WzGiClasses.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/raster/WzGiRasterImageParam.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "gi/raster/WzRxRasterServices.h"
#include "gi/gsinterface/WzGsNode.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
enum GiClassSlot : int
{
#define WZ_GI_CLASS(C, P, N, F) kGiSlot_##C,
#include "gi/WzGiClasses.def"
#undef WZ_GI_CLASS
    kGiSlotCount
};

WzRxClass* g_giClassSlots[kGiSlotCount] = {};

const WzRxKernelClassBinding kGiBindings[] = {
#define WZ_GI_CLASS(C, P, N, F) {N, &g_giClassSlots[kGiSlot_##C], F},
#include "gi/WzGiClasses.def"
#undef WZ_GI_CLASS
};

// Bound while the program starts (this file is linked whenever a descriptor
// of these classes is used).
[[maybe_unused]] const bool g_giClassesBound = rxBindKernelClasses(kGiBindings, std::size(kGiBindings));
}  // namespace

#define WZ_GI_CLASS(C, P, N, F)                                                              \
    WzRxClass* C::desc() { return g_giClassSlots[kGiSlot_##C]; }                             \
    WzRxClass* C::dynamicClass() const { return g_giClassSlots[kGiSlot_##C]; }               \
    void C::rxInit()                                                                         \
    {                                                                                        \
        rxInitClass(g_giClassSlots[kGiSlot_##C], N, P::desc(), F, 0, 0, 0, u"", u"", 0);     \
    }                                                                                        \
    void C::rxUninit() { rxUninitClass(g_giClassSlots[kGiSlot_##C]); }                       \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                              \
    {                                                                                        \
        if (WzRxObject* p = rxQueryLevel(this, g_giClassSlots[kGiSlot_##C], pClass)) return p; \
        return P::queryProtocol(pClass);                                                     \
    }
#include "gi/WzGiClasses.def"
#undef WZ_GI_CLASS

// Not registered by any start-up: their descriptors stay empty unless
// someone registers them.
WZ_RX_DEFINE_MEMBERS(WzGiVariantColorContainer, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzGiVariantTableContainer, WzRxObject)
// Registered by the graphics system module, before its node classes.
WZ_RX_DEFINE_MEMBERS(WzGsNode, WzGsCache)

bool wzGiClassesBound() noexcept
{
    return g_giClassesBound;
}

WzGiContext* DummyContext::instance() noexcept
{
    static DummyContext s_context;
    return &s_context;
}

WzGiViewport* WzGiDummyViewport::instance() noexcept
{
    static WzStaticRxObject<WzGiDummyViewport> s_viewport;
    return &s_viewport;
}
