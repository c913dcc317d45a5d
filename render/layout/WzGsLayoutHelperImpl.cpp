/*
 * Keeps the state the layout helpers share: device, database, layout and graphics model.
 * WzGsLayoutHelperInt::attach takes the database from the device's drawing context, joins or
 * creates the model cached in the database's graphics slot, and becomes a database reactor; detach
 * undoes this and must run while the database pointer is still set. Database events then flow
 * through the optional callback to the model, or to a device redraw when there is no usable model.
 * WzGsLinkReactorList separately ties views to viewport objects, so an edited viewport refreshes
 * its view. The remaining functions turn view matrices and plot settings into lineweight scales.
 */
#include "render/layout/WzGsLayoutHelperImpl.h"

#include <algorithm>
#include <cmath>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzGsLayoutHelper, WzGsDevice)
WZ_RX_DEFINE_MEMBERS(WzGsModelLayoutHelper, WzGsLayoutHelper)
WZ_RX_DEFINE_MEMBERS(WzGsPaperLayoutHelper, WzGsLayoutHelper)

void registerLayoutHelperClasses()
{
    // The base goes first because the two classes below are defined with it as their parent;
    // unregistering runs in the opposite order.
    WzGsLayoutHelper::rxInit();
    WzGsModelLayoutHelper::rxInit();
    WzGsPaperLayoutHelper::rxInit();
}

void unregisterLayoutHelperClasses()
{
    WzGsPaperLayoutHelper::rxUninit();
    WzGsModelLayoutHelper::rxUninit();
    WzGsLayoutHelper::rxUninit();
}

namespace
{
constexpr double kLayoutTol = 1e-10;

// What the shared model's open function answers: the object opened for read.
WzGiDrawablePtr openDrawableForModel(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}

WzGsLayoutHelperIntCache* cacheOf(WzDbDatabase* pDb)
{
    // Null covers three cases: no database, an empty slot, and a slot holding some other kind of
    // node. attach tells the last two apart through gsNode().
    return pDb ? dynamic_cast<WzGsLayoutHelperIntCache*>(pDb->gsNode()) : nullptr;
}
}  // namespace

// --- link reactors ---------------------------------------------------------------------------

void WzDbGsLinkReactorMS::onModify(const WzDbObject* pObject)
{
    // An erased viewport has no settings worth copying, and m_pView can be null while a paper
    // viewport is erased.
    if (!pObject || pObject->isErased() || !m_pView) return;
    checkedAbstractViewOf(m_pView)->setView(m_pView, pObject);
}

void WzDbGsLinkReactorMS::onLeaveMemory(const WzDbObject*)
{
    // With the id cleared, a later detach no longer reaches for the viewport through this link.
    m_viewportId = WzDbObjectId();
}

void setViewportGsView(const WzDbObject* pViewport, WzGsView* pView)
{
    // Links open their viewports for read only, while setGsView takes a non-const object, so the
    // const is cast away here. Passing a null view clears the record.
    if (const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport))
        pData->setGsView(const_cast<WzDbObject*>(pViewport), pView);
}

WzGsView* viewportGsView(const WzDbObject* pViewport)
{
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport);
    return pData ? pData->gsView(pViewport) : nullptr;
}

void WzGsLinkReactorList::add(WzGsView* pView, Maker maker, void* owner)
{
    if (!pView) throw WzError(eInvalidInput);
    // One link per view: adding the same view again changes nothing, so enabling links over views
    // that already have some is harmless.
    if (has(pView)) return;
    const WzDbObjectId viewportId = WzGsLayoutHelperInt::viewportIdOf(pView);
    const WzDbObjectPtr pViewport = viewportId.open(WzDb::kForRead);
    if (!pViewport) return;
    WzDbGsLinkReactorMSPtr pReactor = maker(owner, pView, viewportId);
    // The list holds the counted pointer; the viewport is handed the raw one. detach must
    // therefore unhook the reactor before the last reference goes.
    m_reactors.push_back(pReactor);
    pViewport->addReactor(pReactor.get());
    setViewportGsView(pViewport.get(), pView);
}

WzDbGsLinkReactorMS* WzGsLinkReactorList::find(const WzGsView* pView) const
{
    // Compares the view held now, so a paper link whose viewport is erased is not found by its
    // saved view.
    for (const WzDbGsLinkReactorMSPtr& p : m_reactors)
        if (p->currentView() == pView) return p.get();
    return nullptr;
}

bool WzGsLinkReactorList::has(const WzGsView* pView) const
{
    return find(pView) != nullptr;
}

void WzGsLinkReactorList::detach(std::size_t index)
{
    // The copy keeps the reactor alive after its list entry goes. Erasing the entry before opening
    // the viewport means the list shrinks even when the viewport does not open, which removeAll's
    // loop depends on.
    const WzDbGsLinkReactorMSPtr pReactor = m_reactors[index];
    m_reactors.erase(m_reactors.begin() + static_cast<std::ptrdiff_t>(index));
    const WzDbObjectPtr pViewport = pReactor->linkedViewportId().open(WzDb::kForRead, true);
    if (!pViewport) return;
    pViewport->removeReactor(pReactor.get());
    // If the viewport already shows another view, that view belongs to another link and stays.
    if (viewportGsView(pViewport.get()) != pReactor->linkedView()) return;
    setViewportGsView(pViewport.get(), nullptr);
    // The first link reactor still attached (in list order) presents it now.
    const WzDbObjectReactorArray remaining = pViewport->reactors();
    // Walks backwards and lets each link overwrite the one before, so the lowest index wins: with
    // links at 0 and 2, the view of 2 is set first and then replaced by that of 0. Counting i from
    // length down to 1 keeps the unsigned index from wrapping.
    for (std::uint32_t i = remaining.length(); i > 0; --i)
        if (const auto* pLink = dynamic_cast<const WzDbGsLinkReactorMS*>(remaining[i - 1].get()))
            setViewportGsView(pViewport.get(), pLink->linkedView());
}

void WzGsLinkReactorList::remove(const WzGsView* pView)
{
    for (std::size_t i = 0; i < m_reactors.size(); ++i)
        if (m_reactors[i]->currentView() == pView)
        {
            // detach shifts the vector, so the loop must stop here; add keeps at most one link per
            // view.
            detach(i);
            return;
        }
}

void WzGsLinkReactorList::removeAll()
{
    while (!m_reactors.empty()) detach(m_reactors.size() - 1);
}

// --- shared state ----------------------------------------------------------------------------

WzGsLayoutHelperInt::~WzGsLayoutHelperInt()
{
    // The database holds a raw pointer to this embedded object, and reference counting is a no-op
    // for it, so it must leave the reactor list before its memory goes.
    detach();
}

WzGiContextForDbDatabase* WzGsLayoutHelperInt::context() const
{
    WzGiContext* pContext = device ? device->userGiContext() : nullptr;
    if (!pContext) rxThrowNotThatKindOfClass(nullptr, WzGiContextForDbDatabase::desc());
    auto* p = dynamic_cast<WzGiContextForDbDatabase*>(pContext);
    if (!p) rxThrowNotThatKindOfClass(pContext, WzGiContextForDbDatabase::desc());
    return p;
}

bool WzGsLayoutHelperInt::linksEnabled() const
{
    const WzGiContext* pContext = device ? device->userGiContext() : nullptr;
    const auto* p = dynamic_cast<const WzGiContextForDbDatabase*>(pContext);
    // True also when there is no device or the context is not a database context: only a database
    // context can switch links off.
    return !p || !p->isLinkReactorsDisabled();
}

void WzGsLayoutHelperInt::attach(WzGsDevice* pDevice, const WzDbObjectId& layout)
{
    // Checked before anything is kept: a wrong context makes nothing.
    WzGiContext* pContext = pDevice ? pDevice->userGiContext() : nullptr;
    auto* pDbContext = dynamic_cast<WzGiContextForDbDatabase*>(pContext);
    if (!pDbContext) rxThrowNotThatKindOfClass(pContext, WzGiContextForDbDatabase::desc());
    WzDbDatabase* pDb = pDbContext->database();
    if (!pDb) throw WzError(eNoDatabase);

    device = pDevice;
    layoutId = layout;
    database = pDb;
    if (pDbContext->isGsModelEnabled())
    {
        if (WzGsLayoutHelperIntCache* pCache = cacheOf(pDb))
        {
            // This test refuses sharing only when the context that made the cache has since
            // changed its plot generation mode. The model must also suit this device. If either
            // check fails, the helper runs without a model and leaves the cache alone.
            const bool shared = pCache->plotGeneration == pDbContext->isPlotGeneration() ||
                                pCache->context != pDbContext;
            if (shared && pCache->gsModel && pDevice->isModelCompatible(pCache->gsModel.get()))
            {
                ++pCache->referenceCount;
                gsModel = pCache->gsModel;
            }
        }
        else if (!pDb->gsNode())
        {
            // Reached only with an empty slot; a foreign node in it is never replaced, and gsModel
            // then stays null.
            WzGsModelPtr pModel = pDevice->createModel();
            if (pModel)
            {
                auto* pNew = new WzGsLayoutHelperIntCache();
                pNew->gsModel = pModel;
                pNew->plotGeneration = pDbContext->isPlotGeneration();
                pNew->context = pDbContext;
                // The creating helper counts as the first user. A second helper raises this to 2,
                // and the cache goes when both have left.
                pNew->referenceCount = 1;
                if (auto* pBase = dynamic_cast<WzGsBaseModel*>(pModel.get()))
                    pBase->setOpenDrawableFn(&openDrawableForModel);
                pDb->setGsNode(pNew);
                gsModel = pModel;
            }
        }
    }
    pDb->addReactor(this);
    m_reactorAdded = true;
}

void WzGsLayoutHelperInt::leaveCache()
{
    // A helper that never got a model never raised the count, so it must not lower it.
    if (!gsModel || !database) return;
    WzGsLayoutHelperIntCache* pCache = cacheOf(database);
    // Guards the count of a cache that holds some other model.
    if (!pCache || pCache->gsModel != gsModel) return;
    if (--pCache->referenceCount <= 0)
    {
        // The slot is emptied before the delete so that the database does not point at freed
        // memory.
        database->setGsNode(nullptr);
        delete pCache;
    }
}

void WzGsLayoutHelperInt::detach()
{
    if (database && m_reactorAdded) database->removeReactor(this);
    m_reactorAdded = false;
    // Needs both database and gsModel, so it runs before they are cleared below. A second detach
    // finds them null and does nothing more.
    leaveCache();
    device = nullptr;
    layoutId = WzDbObjectId();
    activeViewIndex = 0;
    database = nullptr;
    gsModel = nullptr;
    callback = nullptr;
}

std::uint32_t WzGsLayoutHelperInt::viewCount() const
{
    return device ? device->numViews() : 0;
}

WzGsView* WzGsLayoutHelperInt::viewAt(std::uint32_t index) const
{
    return device ? device->viewAt(index) : nullptr;
}

std::int32_t WzGsLayoutHelperInt::indexOf(const WzGsView* pView) const
{
    const std::uint32_t n = viewCount();
    for (std::uint32_t i = 0; i < n; ++i)
        if (viewAt(i) == pView) return static_cast<std::int32_t>(i);
    return -1;
}

WzDbObjectId WzGsLayoutHelperInt::viewportIdOf(const WzGsView* pView)
{
    const auto* p = dynamic_cast<const WzGsViewImpl*>(pView);
    return p ? p->storedClientInfo().viewportObject : WzDbObjectId();
}

void WzGsLayoutHelperInt::tellLightsInBlocks() const
{
    // Without a model there is nothing to tell.
    if (gsModel && database) gsModel->enableLightsInBlocks(database->getLIGHTSINBLOCKS() != 0);
}

namespace
{
enum class DrawableChange
{
    kAdded,
    kModified,
    kErased,
    kUnerased,
};

// The graphics model hears which drawable changed in which parent; without a
// model the device redraws.
void tellModelOrDevice(WzGsLayoutHelperInt& state, const WzDbObject* pObject, DrawableChange change)
{
    auto* pModel = dynamic_cast<WzGsBaseModel*>(state.gsModel.get());
    if (!pModel)
    {
        if (state.device) state.device->invalidate();
        return;
    }
    if (!pObject) return;
    const WzDbObjectId ownerId = pObject->ownerId();
    const WzDbObjectPtr pOwner = ownerId.open(WzDb::kForRead, true);
    // A null owner id means the object has no parent, and the model is told with a null parent.
    // Only an id that exists but does not open takes this branch.
    if (!pOwner && !ownerId.isNull())
    {
        // The parent cannot be read now: every cached node goes instead.
        pModel->invalidate(2);
        return;
    }
    auto* pDrawable = const_cast<WzDbObject*>(pObject);
    switch (change)
    {
    case DrawableChange::kAdded: pModel->onAdded(pDrawable, pOwner.get()); break;
    case DrawableChange::kModified: pModel->onModified(pDrawable, pOwner.get()); break;
    case DrawableChange::kErased: pModel->onErased(pDrawable, pOwner.get()); break;
    case DrawableChange::kUnerased: pModel->onUnerased(pDrawable, pOwner.get()); break;
    }
}
}  // namespace

void WzGsLayoutHelperInt::objectAdded(const WzDbDatabase*, const WzDbObject* pObject)
{
    tellModelOrDevice(*this, pObject, DrawableChange::kAdded);
}

void WzGsLayoutHelperInt::objectChanged(const WzDbDatabase*, const WzDbObject* pObject)
{
    // The callback hears of the change first, so the active view can already be switched when the
    // model is told.
    if (callback) callback->objectModified(pObject);
    tellModelOrDevice(*this, pObject, DrawableChange::kModified);
}

void WzGsLayoutHelperInt::objectEraseChanged(const WzDbDatabase*, const WzDbObject* pObject, bool erased)
{
    // A viewport that comes back and still has no view may now need one, so the helper is asked to
    // look at its active viewports again. One that already has a view needs no such pass.
    if (!erased && callback && linksEnabled() && dynamic_cast<const WzDbViewport*>(pObject) &&
        !viewportGsView(pObject))
        callback->maxActiveViewportsChanged();
    tellModelOrDevice(*this, pObject, erased ? DrawableChange::kErased : DrawableChange::kUnerased);
}

void WzGsLayoutHelperInt::changed_MAXACTVP(const WzDbDatabase*)
{
    if (callback) callback->maxActiveViewportsChanged();
    if (device) device->invalidate();
}

void WzGsLayoutHelperInt::databaseGoingAway(const WzDbDatabase*)
{
    // The database drops its reactors itself.
    m_reactorAdded = false;
    // The rest of detach still applies: the shared cache is released and the device, layout and
    // callback are dropped, leaving an empty state.
    detach();
}

// --- lineweights -----------------------------------------------------------------------------

double lineweightToDcScale(const WzGsView* pView, const WzDbDatabase* pDb, const WzDbLayout* pLayout,
                           bool plotGeneration)
{
    WzGeMatrix3d m;
    // Zero is the answer when no scale can be worked out.
    if (!pView || !pView->worldToDeviceMatrix(m)) return 0.0;
    // With a quarter turn the scale sits off the diagonal, for example m(0,1) = -4 and m(1,0) = 4;
    // max then picks the positive 4. An unrotated view with a flipped y axis has 4 and -4 on the
    // diagonal and gives 4 as well.
    const bool rotated = std::fabs(m(0, 1)) > kLayoutTol;
    double s = rotated ? std::max(m(0, 1), m(1, 0)) : std::max(m(0, 0), m(1, 1));
    // From one millimetre to a hundredth: 4 device units per millimetre become 0.04. In an
    // imperial drawing the unit is an inch, so 96 per inch give 0.96 / 25.4, about 0.038.
    s *= 0.01;
    const bool imperial = pDb && const_cast<WzDbDatabase*>(pDb)->getMEASUREMENT() == 0;
    if (imperial) s /= 25.4;
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    if (!pLayout) return finite(s);
    if (plotGeneration && !pLayout->printsLineweights()) return 0.0;
    double k = 1.0;
    if (pLayout->usesStandardScale())
        k = pLayout->standardScaleFactor();
    else
    {
        double numerator = 1.0, denominator = 1.0;
        pLayout->customScale(numerator, denominator);
        k = denominator != 0.0 ? numerator / denominator : 1.0;
    }
    // k is divided by below, so zero, near-zero and non-finite scales fall back to 1:1.
    if (!std::isfinite(k) || std::fabs(k) <= kLayoutTol) k = 1.0;
    if (k < 0.0) k = -k;
    const WzGePoint3d p0 = WzGePoint3d(0.0, 0.0, 0.0).transformBy(m);
    // Measures how long 1/k drawing units become on the device. At a custom scale of 1:2, k is 0.5
    // and the segment is 2 units long; a matrix scale of 4 makes it 8 device units, so d becomes
    // 0.08 before any inch conversion.
    const WzGePoint3d p1 = WzGePoint3d(0.0, 1.0 / k, 0.0).transformBy(m);
    // In a rotated view the drawing's y axis runs along the device's x axis.
    double d = rotated ? std::fabs(p1.x - p0.x) : std::fabs(p1.y - p0.y);
    d *= 0.01;
    if (pLayout->paperUnits() == 0) d /= 25.4;
    // Only plots shrink or grow lineweights with the plot scale: the 0.08 of the 1:2 example
    // becomes 0.04.
    if (d != 0.0 && plotGeneration && pLayout->scalesLineweights()) d *= k;
    return finite(d);
}

void makeLineweightPixelTable(std::vector<std::uint8_t>& table, double scale)
{
    static constexpr std::uint8_t kFactors[24] = {2,  2,  2,  2,  2,  2,  2,  2,  6,  6,  8,  10,
                                                  10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};
    table.clear();
    table.reserve(24);
    // LWDISPSCALE lies in 0.1..1.0 in a sound drawing; anything else is held
    // to a byte.
    for (std::uint8_t f : kFactors)
    {
        // Rounds half up. At scale 0.55, factor 2 gives 1.1 + 0.5, cut to 1, and factor 24 gives
        // 13.2 + 0.5, cut to 13.
        double v = std::trunc(scale * f + 0.5);
        // Written as a negated test so that NaN, which fails every comparison, also becomes 0;
        // converting NaN to a byte would be undefined.
        if (!(v >= 0.0)) v = 0.0;
        table.push_back(static_cast<std::uint8_t>(std::min(v, 255.0)));
    }
}

WzGsViewImpl* gsViewImpl(WzGsView* pView)
{
    auto* p = dynamic_cast<WzGsViewImpl*>(pView);
    // A null view ends here too, since the cast of null is null.
    if (!p) rxThrowNotThatKindOfClass(pView, WzGsViewImpl::desc());
    return p;
}
