#pragma once
// The graphics interface module "HV_Gi.dll", linked into the program as a
// static module. Loading it registers every conveyor class (one table, in
// order), loads the spatial index module and, silently, the raster processing
// module; unloading undoes it. The database module loads it when it starts
// and releases it when it stops.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxModule.h"

class WzGiModule : public WzRxModule
{
public:
    void initApp() override;
    void uninitApp() override;
    // The raster processing module, when one was found.
    WzRxModule* rasterProcessor() const noexcept { return m_pRasterProcessor.get(); }

private:
    WzRxModulePtr m_pRasterProcessor;
    WzRxModule* m_pSpatialIndex = nullptr;
};

// Entry of the module in the static module map.
WzRxModule* wzCreateGiModule(const WzString& moduleName);
// Loads the module when it is not loaded (made through the module factory)
// and adds a reference.
WzRxModule* wzGiModuleEntry();
// Releases a reference; the module is unloaded when none is left.
void wzGiModuleRelease();
// The loaded module, or null.
WzGiModule* wzGiModule() noexcept;
// The creation functions of the metafiler and the geometry metafile, handed
// over by the library above the database that builds them.
void wzGiBindMetafileClasses(WzPseudoConstructor metafiler, WzPseudoConstructor metafile) noexcept;

// The module's rows of the classes that library builds: their descriptors,
// registration under a parent, and removal.
enum class WzGiUpperRow
{
    kMetafiler,
    kGeometryMetafile,
};
WzRxClass* wzGiUpperRowClass(WzGiUpperRow row) noexcept;
void wzGiUpperRowInit(WzGiUpperRow row, WzRxClass* pParent);
void wzGiUpperRowUninit(WzGiUpperRow row);

// The runtime members of a class C (parent P) of such a row.
#define WZ_GI_UPPER_ROW_MEMBERS(C, ROW, P)                                                       \
    WzRxClass* C::desc() { return wzGiUpperRowClass(ROW); }                                       \
    WzRxClass* C::dynamicClass() const { return wzGiUpperRowClass(ROW); }                         \
    void C::rxInit() { wzGiUpperRowInit(ROW, P::desc()); }                                        \
    void C::rxUninit() { wzGiUpperRowUninit(ROW); }                                               \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                                   \
    {                                                                                             \
        if (WzRxObject* p = rxQueryLevel(this, wzGiUpperRowClass(ROW), pClass)) return p;         \
        return P::queryProtocol(pClass);                                                          \
    }

// The module's thread-counter reactor (no threads are ever reported here).
class WzGiThreadCounterReactor : public ThreadsCounterReactor
{
public:
    void threadsAdded(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags) override;
    void threadsRemoved(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags) override;
};

// False when empty; a closing point equal to the first is not counted; true
// when more than two points remain and the outline does not cross itself.
bool isValidClipPolygon(const WzArray<WzGePoint2d>& points);

// Keys of the graphics cache's keyed records: the arrays element by element
// over their common length, then the shorter first, then the second values.
struct WzGiArrayKey
{
    WzArray<std::uint64_t> values;
    std::uint64_t second = 0;
};
bool lessArrayKey(const WzGiArrayKey& a, const WzGiArrayKey& b) noexcept;
