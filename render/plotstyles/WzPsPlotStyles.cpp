/*
 * Ties the three plot style interfaces to the class descriptors the runtime registers by name. The
 * binding table hands over the address of each descriptor pointer, and the members made by the
 * macro read those pointers, so desc answers null until its pointer is filled.
 */
#include "render/plotstyles/WzPsPlotStyles.h"

#include "runtime/objects/WzRxInit.h"

namespace
{
// The runtime registers these classes by name at start-up; their C++
// descriptors are bound to those rows before it starts.
WzRxClass* g_pPlotStyleDesc = nullptr;
WzRxClass* g_pPlotStyleTableDesc = nullptr;
WzRxClass* g_pPlotStyleServicesDesc = nullptr;

const WzRxKernelClassBinding kServiceBindings[] = {
    {u"WzPsPlotStyle", &g_pPlotStyleDesc, nullptr},
    {u"WzPsPlotStyleTable", &g_pPlotStyleTableDesc, nullptr},
    {u"WzPsPlotStyleServices", &g_pPlotStyleServicesDesc, nullptr},
};
// The constant exists for its initialiser, which makes the binding call during static
// initialisation.
[[maybe_unused]] const bool g_serviceClassesBound =
    rxBindKernelClasses(kServiceBindings, std::size(kServiceBindings));

} // namespace

// queryProtocol asks this class's level first and the parent's only when that gives null. The name
// passed to rxInitClass is the stringized C, the same text as in the binding row.
#define WZ_PS_BOUND_MEMBERS(C, P, SLOT)                                            \
    WzRxClass* C::desc() { return SLOT; }                                          \
    WzRxClass* C::dynamicClass() const { return SLOT; }                            \
    void C::rxInit() { rxInitClass(SLOT, u"" #C, P::desc(), nullptr, 0, 0, 0, u"", u"", 0); } \
    void C::rxUninit() { rxUninitClass(SLOT); }                                    \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                    \
    {                                                                              \
        if (WzRxObject* p = rxQueryLevel(this, SLOT, pClass)) return p;            \
        return P::queryProtocol(pClass);                                           \
    }

WZ_PS_BOUND_MEMBERS(WzPsPlotStyle, WzRxObject, g_pPlotStyleDesc)
WZ_PS_BOUND_MEMBERS(WzPsPlotStyleTable, WzRxObject, g_pPlotStyleTableDesc)
WZ_PS_BOUND_MEMBERS(WzPsPlotStyleServices, WzRxModule, g_pPlotStyleServicesDesc)
