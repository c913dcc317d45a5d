/*
 * Starts and stops the graphics module, registers its runtime classes and keeps two geometry
 * helpers' worth of free functions beside it. One table, expanded several times from
 * WzGiModule.def, ties a class's row number, names, creation function and descriptor slot
 * together. initApp builds the allocators, caches and classes before it attaches the thread
 * reactor, which then gives worker threads their own heaps and text tables; uninitApp detaches the
 * reactor first. Other code takes the module through wzGiModuleEntry and gives it back through
 * wzGiModuleRelease.
 */
#include "gi/WzGiModule.h"

#include <cmath>
#include <string_view>

#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiContextualColors.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRasterImageLoader.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "gi/WzGiTextExtentsCache.h"
#include "gi/WzGiTransientManager.h"
#include "gi/clip/WzGiOrthoClipperImpl.h"
#include "gi/clip/WzGiOrthoPrismIntersector.h"
#include "gi/clip/WzGiSpatialFilter.h"
#include "gi/conveyor/WzGiConveyorEmbranchment.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "gi/conveyor/WzGiSectionGeometryClipConnector.h"
#include "gi/conveyor/WzGiXform.h"
#include "gi/hlr/WzGiHLRemover.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "gi/linetype/symbol/WzGiDgLinetypeTraits.h"
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"
#include "gi/perspective/WzGiPerspectivePreprocessor.h"
#include "gi/conveyor/WzGiModelSection.h"
#include "gi/conveyor/WzGiPlaneProjector.h"
#include "gi/conveyor/WzGiXYProjector.h"
#include "gi/plotgen/WzGiPlotGenerator.h"
#include "gi/plotgen/WzPsLinetypes.h"
#include "gi/recorder/WzGiGeometryRecorderPlayer.h"
#include "gi/select/WzGiRectIntersDetector.h"
#include "gi/select/WzGiSelectProc.h"
#include "gi/select/WzGiSelector.h"
#include "gi/texture/WzGiDefaultMaterialTextureDataImpl.h"
#include "gi/texture/WzGiMapperItem.h"
#include "gi/texture/WzGiMaterialRenderItem.h"
#include "gi/texture/WzGiMaterialTextureEntryImpl.h"
#include "gi/texture/WzGiMaterialTextureLoadPE.h"
#include "gi/texture/WzGiMaterialTextureManagerImpl.h"
#include "gi/texture/WzGiNoiseGenerator.h"
#include "gi/texture/WzGiProceduralGenerator.h"
#include "gi/texture/WzGiProceduralGeneratorPE.h"
#include "geometry/spatialindex/WzSiModuleObject.h"
#include "runtime/objects/WzAllocator.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

// Creation functions of the classes built so far (defined with them).
WzRxObjectPtr wzGiCreateXform();
WzRxObjectPtr wzGiCreateConveyorEmbranchment();
WzRxObjectPtr wzGiCreateExtAccum();
WzRxObjectPtr wzGiCreateTranslationXform();
WzRxObjectPtr wzGiCreateModelToViewProc();
WzRxObjectPtr wzGiCreateOrthoClipperEx();
WzRxObjectPtr wzGiCreateSectionGeometryClipConnector();
WzRxObjectPtr wzGiCreateGeometryRecorderPlayer();

namespace
{
// Both stay null until wzGiBindMetafileClasses is called, and the creation functions below then
// return an empty pointer.
WzPseudoConstructor g_createMetafiler = nullptr;
WzPseudoConstructor g_createMetafile = nullptr;
}  // namespace

// Sets both functions together and replaces earlier ones; passing null switches that creation off
// again.
void wzGiBindMetafileClasses(WzPseudoConstructor metafiler, WzPseudoConstructor metafile) noexcept
{
    g_createMetafiler = metafiler;
    g_createMetafile = metafile;
}

// Nothing is created until the library that builds them is linked.
WzRxObjectPtr wzGiCreateMetafiler()
{
    return g_createMetafiler ? g_createMetafiler() : WzRxObjectPtr();
}

WzRxObjectPtr wzGiCreateGeometryMetafile()
{
    return g_createMetafile ? g_createMetafile() : WzRxObjectPtr();
}

namespace
{
// One enumerator per table row. The same include order fills kGiModuleRows, so a kGiRow_ value
// indexes the rows and the descriptor slots alike.
enum GiModuleRow : int
{
#define WZ_GI_MODULE_CLASS(K, N, P, F) kGiRow_##K,
#include "gi/WzGiModule.def"
#undef WZ_GI_MODULE_CLASS
    kGiRowCount
};

// What registration needs for one class: its registered name, the name of its parent and the
// function that creates an instance.
struct GiModuleRowDef
{
    const char16_t* name;
    const char16_t* parent;
    WzPseudoConstructor create;
};

const GiModuleRowDef kGiModuleRows[kGiRowCount] = {
#define WZ_GI_MODULE_CLASS(K, N, P, F) {N, P, F},
#include "gi/WzGiModule.def"
#undef WZ_GI_MODULE_CLASS
};

// The live class descriptors, null while a row is not registered. The desc() and dynamicClass()
// members generated below read these slots directly.
WzRxClass* g_giModuleSlots[kGiRowCount] = {};

// The running module, or null. It is a plain pointer that holds no reference.
WzGiModule* g_pGiModule = nullptr;
WzGiThreadCounterReactor g_giThreadReactor;

// A parent named by an earlier row, else by the runtime's class dictionary.
WzRxClass* giModuleParent(const char16_t* name)
{
    // Compared as code units, as the rows' names are written.
    const std::u16string_view parent(name ? name : u"");
    // Empty slots are passed over, so during table registration a parent from this table is found
    // only if its row stands before the child's.
    for (int i = 0; i < kGiRowCount; ++i)
        if (g_giModuleSlots[i] && parent == kGiModuleRows[i].name) return g_giModuleSlots[i];
    // The root class is answered directly, without needing the class dictionary.
    if (parent == u"WzRxObject") return WzRxObject::desc();
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return nullptr;
    const WzRxObjectPtr pEntry = pDict->getAt(WzString(name));
    // Gives null when the dictionary has no such entry or the entry is not a class descriptor.
    return dynamic_cast<WzRxClass*>(pEntry.get());
}

// Registers the table in order; on failure the rows this call registered
// are taken out again.
void registerGiModuleClasses()
{
    // Declared outside the try block because the handler needs to know how far the loop got. If
    // row 5 throws, i is 5 and the handler takes out rows 4 down to 0, leaving the failed row
    // alone.
    int i = 0;
    try
    {
        for (; i < kGiRowCount; ++i)
        {
            const GiModuleRowDef& row = kGiModuleRows[i];
            rxInitClass(g_giModuleSlots[i], row.name, giModuleParent(row.parent), row.create, 0, 0, 0, u"", u"",
                        0);
        }
    }
    catch (...)
    {
        while (i-- > 0) rxUninitClass(g_giModuleSlots[i]);
        // The caller has to see the failure, since the module cannot start without its classes.
        throw;
    }
}

void unregisterGiModuleClasses()
{
    // Children go before their parents.
    for (int i = kGiRowCount - 1; i >= 0; --i) rxUninitClass(g_giModuleSlots[i]);
}
}  // namespace

// Defines the runtime class members of class C with parent P. C must be a key in WzGiModule.def,
// or its kGiRow_ name does not exist. rxInit takes the parent from P::desc() rather than from the
// row's parent name, so P has to be registered first and should agree with the row. queryProtocol
// tries its own level and then P's: for WzGiTranslationXform that means WzGiXformOptimizer,
// WzGiConveyorNode and at last WzRxObject.
#define WZ_GI_MODULE_MEMBERS(C, P)                                                                \
    WzRxClass* C::desc() { return g_giModuleSlots[kGiRow_##C]; }                                  \
    WzRxClass* C::dynamicClass() const { return g_giModuleSlots[kGiRow_##C]; }                    \
    void C::rxInit()                                                                              \
    {                                                                                             \
        const GiModuleRowDef& row = kGiModuleRows[kGiRow_##C];                                    \
        rxInitClass(g_giModuleSlots[kGiRow_##C], row.name, P::desc(), row.create, 0, 0, 0, u"", u"", 0); \
    }                                                                                             \
    void C::rxUninit() { rxUninitClass(g_giModuleSlots[kGiRow_##C]); }                           \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                                   \
    {                                                                                             \
        if (WzRxObject* p = rxQueryLevel(this, g_giModuleSlots[kGiRow_##C], pClass)) return p;    \
        return P::queryProtocol(pClass);                                                          \
    }

// The second argument must be a real base class of the first, because the generated queryProtocol
// calls it on the same object.
WZ_GI_MODULE_MEMBERS(WzGiConveyorNode, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiXform, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiConveyorEmbranchment, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiExtAccum, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiXformOptimizer, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiTranslationXform, WzGiXformOptimizer)
WZ_GI_MODULE_MEMBERS(WzGiModelToViewProc, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiPolyline, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiOrthoClipper, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiOrthoClipperEx, WzGiOrthoClipper)
WZ_GI_MODULE_MEMBERS(WzGiOrthoPrismIntersector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiSpatialFilter, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiHLRemover, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiPerspectivePreprocessor, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiXYProjector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiModelSection, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiPlaneProjector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiSectionGeometryClipConnector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiSelector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiRectIntersDetector, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiSelectProc, WzGiConveyorNode)
// The metafile classes are built by the library above the database, which
// reaches their rows through these.
namespace
{
// Any value other than kMetafiler selects the geometry metafile row.
int giUpperRowIndex(WzGiUpperRow row) noexcept
{
    return row == WzGiUpperRow::kMetafiler ? kGiRow_WzGiMetafiler : kGiRow_WzGiGeometryMetafile;
}
}  // namespace

// Null while the row is not registered.
WzRxClass* wzGiUpperRowClass(WzGiUpperRow row) noexcept
{
    return g_giModuleSlots[giUpperRowIndex(row)];
}

// The caller supplies the parent descriptor, and the parent name in the row is not looked up here;
// the name and creation function still come from the table.
void wzGiUpperRowInit(WzGiUpperRow row, WzRxClass* pParent)
{
    const int i = giUpperRowIndex(row);
    const GiModuleRowDef& def = kGiModuleRows[i];
    rxInitClass(g_giModuleSlots[i], def.name, pParent, def.create, 0, 0, 0, u"", u"", 0);
}

void wzGiUpperRowUninit(WzGiUpperRow row)
{
    rxUninitClass(g_giModuleSlots[giUpperRowIndex(row)]);
}
WZ_GI_MODULE_MEMBERS(WzGiGeometryRecorderPlayer, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiLinetypeApplier, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiLinetyper, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiDgLinetyper, WzGiLinetyper)
WZ_GI_MODULE_MEMBERS(WzGiDgLinetypeTraits, WzGiDrawableTraits)
WZ_GI_MODULE_MEMBERS(WzGiRasterImageLoaderPE, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiRasterImageLoader, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiProceduralGeneratorPE, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiProceduralGenerator, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiNoiseGenerator, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialTextureData, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiDefaultMaterialTextureDataImpl, WzGiMaterialTextureData)
WZ_GI_MODULE_MEMBERS(WzGiMaterialTextureLoadPE, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialTextureLoaderExt, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialTextureManager, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialTextureEntry, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialItem, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMaterialRenderItem, WzGiMaterialItem)
WZ_GI_MODULE_MEMBERS(WzGiMapperItemEntry, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMapperItem, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiMapperRenderItem, WzGiMapperItem)
WZ_GI_MODULE_MEMBERS(WzGiLinetypeRedir, WzGiDgLinetyper)
WZ_GI_MODULE_MEMBERS(WzGiTransientManager, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiPlotGenerator, WzGiConveyorNode)
WZ_GI_MODULE_MEMBERS(WzGiContextualColors, WzRxObject)
WZ_GI_MODULE_MEMBERS(WzGiContextualColorsImpl, WzGiContextualColors)
// Registered under the table interface, whose operations it forwards.
WZ_GI_MODULE_MEMBERS(WzGiContextualColorsRedir, WzGiContextualColors)

// --- module --------------------------------------------------------------------------

void WzGiModule::initApp()
{
    // Remembered so that a failed start can put back the module that was current before, instead
    // of leaving the pointer on this one.
    WzGiModule* pPrevious = g_pGiModule;
    g_pGiModule = this;
    m_pSpatialIndex = wzSpatialIndexModuleEntry();
    // The pools of recorded display lists live while the module runs.
    createRecordAllocators();
    // The graphics cache's pools are made now, before any worker starts: a
    // pool made later would miss the start notice and give those workers
    // its one shared heap, under one lock.
    (void)graphicsCacheAllocators();
    (void)referenceAllocators();
    try
    {
        // These steps can throw; the handler undoes the dashes, the text cache and the spatial
        // index, then passes the exception on. A failure inside the class registration has already
        // removed the rows it added.
        wzGiCreateDefaultDashes();
        WzGiTextExtentsCache::create();
        registerGiModuleClasses();
        WzPsLinetypes::instance(0).ensure(0);
    }
    catch (...)
    {
        wzGiDestroyDefaultDashes();
        WzGiTextExtentsCache::destroy();
        wzSpatialIndexModuleRelease(m_pSpatialIndex);
        m_pSpatialIndex = nullptr;
        g_pGiModule = pPrevious;
        throw;
    }
    // Attached only after the try block, because its callbacks use the text extents cache created
    // there; a start that throws above leaves no reactor behind.
    addThreadReactor(&g_giThreadReactor);
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
        m_pRasterProcessor = pLinker->loadModule(WzString(u"RasterProcessor"), true);
}

void WzGiModule::uninitApp()
{
    // Goes first: a thread notice arriving later would reach the text cache and allocators that
    // the following lines tear down.
    removeThreadReactor(&g_giThreadReactor);
    unregisterGiModuleClasses();
    WzPsLinetypes::instance(0).release(WzPsLinetypes::kAllParts);
    wzGiDestroyDefaultDashes();
    WzGiTextExtentsCache::destroy();
    destroyRecordAllocators();
    wzSpatialIndexModuleRelease(m_pSpatialIndex);
    m_pSpatialIndex = nullptr;
    g_pGiModule = nullptr;
    m_pRasterProcessor = nullptr;
}

// The factory that wzGiModuleEntry passes on for the case where the module has to be made.
WzRxModule* wzCreateGiModule(const WzString& moduleName)
{
    return new WzRxStaticModule<WzGiModule>(moduleName);
}

// Returns the running module, or gets one by name, with a reference added for the caller; pair a
// non-null result with one wzGiModuleRelease. The result can be null.
WzRxModule* wzGiModuleEntry()
{
    WzRxModule* pModule = g_pGiModule;
    if (!pModule) pModule = getOrCreateModule(WzString(u"HV_Gi.dll"), &wzCreateGiModule);
    if (pModule) pModule->addReference();
    return pModule;
}

// Gives back one reference and does nothing when no module is running. When the count reaches zero
// the dynamic linker, if there is one, is asked to unload the module by name.
void wzGiModuleRelease()
{
    WzGiModule* pModule = g_pGiModule;
    if (!pModule) return;
    const WzString name = pModule->moduleName();
    pModule->releaseReference();
    if (pModule->referenceCount() == 0)
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(name);
}

// Adds no reference, unlike wzGiModuleEntry. Null before the module starts and after uninitApp.
WzGiModule* wzGiModule() noexcept
{
    return g_pGiModule;
}

// The flag bits choose what the new threads receive: 0x2 brings both a heap and a text table, 0x4
// a text table only, and with neither bit nothing happens. Without thread ids there is nobody to
// register, so the call ends at once.
void WzGiThreadCounterReactor::threadsAdded(std::uint32_t nThreads, const std::uint32_t* pThreadIds,
                                            std::uint32_t flags)
{
    if (!pThreadIds) return;
    // Regeneration workers allocate recordings from heaps of their own: on
    // the shared heap every allocation of every worker takes one lock.
    if (flags & 0x2u) allocatorsThreadsStarted(nThreads, pThreadIds);
    // Worker threads get text extents tables of their own.
    if (flags & 0x6u) WzGiTextExtentsCache::instance().addThreads(nThreads, pThreadIds);
}

void WzGiThreadCounterReactor::threadsRemoved(std::uint32_t nThreads, const std::uint32_t* pThreadIds,
                                              std::uint32_t flags)
{
    if (!pThreadIds) return;
    // Runs whatever the flags are, so the ids may include threads that were given no table when
    // they were added.
    WzGiTextExtentsCache::instance().removeThreads(nThreads, pThreadIds);
    // The heaps stay for the next run; what they hold is freed through them.
    if (flags & 0x2u) allocatorsThreadsEnded(nThreads, pThreadIds);
}

// --- functions kept with the module ----------------------------------------------------

namespace
{
// Twice the signed area of triangle o, a, b: positive when b lies to the left of the direction
// from o to a, zero when the three are in line. With o (0,0), a (2,0) and b (1,3) it is 2*3 - 0*1
// = 6; divided by the length 2 of oa, that is b's distance 3 from the line.
double giCross(const WzGePoint2d& o, const WzGePoint2d& a, const WzGePoint2d& b) noexcept
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Tests only the bounding box of ab, widened by tol. For a (0,0) and b (4,4) the point (4,0)
// passes although it is far from the segment, so callers must first establish that p is close to
// the line.
bool giOnSegment(const WzGePoint2d& p, const WzGePoint2d& a, const WzGePoint2d& b, double tol) noexcept
{
    return std::fmin(a.x, b.x) - tol <= p.x && p.x <= std::fmax(a.x, b.x) + tol && std::fmin(a.y, b.y) - tol <= p.y &&
           p.y <= std::fmax(a.y, b.y) + tol;
}

// Whether segments ab and cd meet (touching within the tolerance counts).
bool giSegmentsMeet(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, const WzGePoint2d& d,
                    double tol) noexcept
{
    // The cross products are distances multiplied by a segment's length, so the tolerance is
    // multiplied by the same length. With tol 0.01 and lcd 10, t1 is 0.1; a d1 of 0.05 means a is
    // 0.005 from line cd and counts as on it.
    const double lab = std::hypot(b.x - a.x, b.y - a.y);
    const double lcd = std::hypot(d.x - c.x, d.y - c.y);
    const double d1 = giCross(c, d, a), d2 = giCross(c, d, b);
    const double d3 = giCross(a, b, c), d4 = giCross(a, b, d);
    const double t1 = tol * lcd, t2 = tol * lab;
    // A true crossing: the ends of each segment lie on opposite sides of the other, all of them
    // further off than the tolerance.
    if (((d1 > t1 && d2 < -t1) || (d1 < -t1 && d2 > t1)) && ((d3 > t2 && d4 < -t2) || (d3 < -t2 && d4 > t2)))
        return true;
    // What remains is contact: an end of one segment resting on the other, which also catches
    // overlapping segments on one line. A segment of zero length works too: its cross products and
    // scaled tolerance are both 0, so the box test decides.
    if (std::fabs(d1) <= t1 && giOnSegment(a, c, d, tol)) return true;
    if (std::fabs(d2) <= t1 && giOnSegment(b, c, d, tol)) return true;
    if (std::fabs(d3) <= t2 && giOnSegment(c, a, b, tol)) return true;
    if (std::fabs(d4) <= t2 && giOnSegment(d, a, b, tol)) return true;
    return false;
}
}  // namespace

// Accepts a polygon of at least three points, with or without a repeated closing point, whose
// non-neighbouring edges stay apart by more than the tolerance. Every such pair is tested, so the
// cost grows with the square of the point count.
bool isValidClipPolygon(const WzArray<WzGePoint2d>& points)
{
    std::uint32_t n = points.length();
    if (n == 0) return false;
    // Read from the global settings on each call, so changing the default tolerance changes which
    // polygons pass.
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    // Must come before the geometry: comparisons with NaN are false, so the segment test would
    // report no contact and let such a polygon through.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    // A closing point equal to the first would add an edge of no length that touches edges which
    // are not its neighbours. A square given as five points continues with n = 4.
    if (n > 1 && points[n - 1].isEqualTo(points[0])) --n;
    if (n <= 2) return false;
    // Edge i runs from point i to the next, and the modulo joins the last point to the first. For
    // four points only the pairs 0-2 and 1-3 are tested. The bow tie (0,0), (2,2), (2,0), (0,2)
    // fails on pair 0-2, whose edges cross at (1,1).
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = points[i];
        const WzGePoint2d& b = points[(i + 1) % n];
        for (std::uint32_t j = i + 1; j < n; ++j)
        {
            // Neighbouring edges share a vertex.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (giSegmentsMeet(a, b, points[j], points[(j + 1) % n], tol)) return false;
        }
    }
    return true;
}

// A strict ordering usable for sorted lookup: the values decide from the front, then the length,
// then second. {1,2,9} comes before {1,3}, and {1,2} before {1,2,0}; for two equal keys the result
// is false in both directions.
bool lessArrayKey(const WzGiArrayKey& a, const WzGiArrayKey& b) noexcept
{
    const std::uint32_t na = a.values.length(), nb = b.values.length();
    // Only the common length is compared, which keeps both reads in range; if either array is
    // empty the loop does not run.
    const std::uint32_t n = na < nb ? na : nb;
    const std::uint64_t* pa = a.values.asArrayPtr();
    const std::uint64_t* pb = b.values.asArrayPtr();
    for (std::uint32_t i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i];
    // Reached when one array begins with the whole of the other, so the shorter one sorts first.
    if (na != nb) return na < nb;
    return a.second < b.second;
}
