#pragma once
// What both layout helpers share: the wrapped device, the graphics model
// shared by the helpers of one database (kept in the database's graphics
// slot), the database reactor that tells the model what changed, and the
// link reactors that copy a viewport's view into the view presenting it.

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "gi/gsinterface/WzGsView.h"
#include "render/layout/WzGsLayoutHelper.h"

class WzDbDatabase;
class WzDbLayout;
class WzDbObject;
class WzGiContextForDbDatabase;
class WzGsViewImpl;
class WzGsLayoutHelperInt;

// Told by the shared state while view links are on.
class WzGsLayoutHelperIntCallback
{
public:
    virtual ~WzGsLayoutHelperIntCallback() = default;
    virtual void objectModified(const WzDbObject* pObject) = 0;
    virtual void maxActiveViewportsChanged() = 0;
};

// The graphics model every helper of one database uses, held in the
// database's graphics slot while a helper uses it. It is not a node: the
// model never draws through it, it has no drawable to forget and no extents.
class WzGsLayoutHelperIntCache : public WzGsCache
{
public:
    WzGsModelPtr gsModel;
    bool plotGeneration = false;
    const WzGiContextForDbDatabase* context = nullptr;  // not counted
    std::int32_t referenceCount = 0;

    WzGsModel* model() const override { return gsModel.get(); }
};

// Link of a view to the viewport object (record or entity) it presents.
class WzDbGsLinkReactorMS : public WzDbObjectReactor
{
public:
    WzDbGsLinkReactorMS(WzGsView* pView, const WzDbObjectId& viewportId) : m_pView(pView), m_viewportId(viewportId) {}

    void onModify(const WzDbObject* pObject) override;
    void onLeaveMemory(const WzDbObject* pObject) override;

    WzDbObjectId linkedViewportId() const { return m_viewportId; }
    // The view (the paper form answers its saved view while the viewport
    // is erased).
    virtual WzGsView* linkedView() const { return m_pView; }
    // The view as held now (null while a paper viewport is erased).
    WzGsView* currentView() const noexcept { return m_pView; }

protected:
    WzGsView* m_pView;  // not counted: the helper's device holds it
    WzDbObjectId m_viewportId;
};
using WzDbGsLinkReactorMSPtr = WzSmartPtr<WzDbGsLinkReactorMS>;

// The state every helper embeds.
class WzGsLayoutHelperInt : public WzDbDatabaseReactor
{
public:
    WzGsLayoutHelperInt() = default;
    ~WzGsLayoutHelperInt() override;
    WzGsLayoutHelperInt(const WzGsLayoutHelperInt&) = delete;
    WzGsLayoutHelperInt& operator=(const WzGsLayoutHelperInt&) = delete;

    // Lives inside the helper.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // Keeps the device and layout, takes the database from the device's
    // drawing context (class mismatch unless it is a database context),
    // shares or makes the graphics model and joins the database's reactors.
    void attach(WzGsDevice* pDevice, const WzDbObjectId& layoutId);
    // Leaves the database: reactor, cache, model and device.
    void detach();

    // The device's drawing context as a database context (class mismatch
    // otherwise; also without a context).
    WzGiContextForDbDatabase* context() const;
    bool linksEnabled() const;
    // The underlying device's views.
    std::uint32_t viewCount() const;
    WzGsView* viewAt(std::uint32_t index) const;
    // Position of the view in the device's list, -1 when absent.
    std::int32_t indexOf(const WzGsView* pView) const;
    // The viewport object a view presents (client information), null id
    // for other views.
    static WzDbObjectId viewportIdOf(const WzGsView* pView);
    // Tells the model whether lights inside blocks are drawn (LIGHTSINBLOCKS).
    void tellLightsInBlocks() const;

    // --- database reactor ---
    void objectAdded(const WzDbDatabase* pDb, const WzDbObject* pObject) override;
    void objectChanged(const WzDbDatabase* pDb, const WzDbObject* pObject) override;
    void objectEraseChanged(const WzDbDatabase* pDb, const WzDbObject* pObject, bool erased) override;
    void changed_MAXACTVP(const WzDbDatabase* pDb) override;
    void databaseGoingAway(const WzDbDatabase* pDb) override;

    WzDbDatabase* database = nullptr;  // not counted
    WzGsDevicePtr device;
    std::int32_t activeViewIndex = 0;
    WzGsModelPtr gsModel;
    WzDbObjectId layoutId;
    WzGsLayoutHelperIntCallback* callback = nullptr;

private:
    void leaveCache();
    bool m_reactorAdded = false;
};

// The link reactors of one helper, one per view while view links are on.
class WzGsLinkReactorList
{
public:
    using Maker = WzDbGsLinkReactorMSPtr (*)(void* owner, WzGsView* pView, const WzDbObjectId& viewportId);

    // A reactor for the view unless it has one (5 without view); the view
    // becomes the viewport's graphics view. A view presenting no viewport
    // that opens (a layout whose overall viewport could not be made) gets no
    // link.
    void add(WzGsView* pView, Maker maker, void* owner);
    // The view's reactor leaves its viewport; the viewport's graphics view
    // passes to the first other link reactor still attached.
    void remove(const WzGsView* pView);
    void removeAll();
    bool has(const WzGsView* pView) const;
    std::size_t size() const noexcept { return m_reactors.size(); }
    const std::vector<WzDbGsLinkReactorMSPtr>& reactors() const noexcept { return m_reactors; }
    WzDbGsLinkReactorMS* find(const WzGsView* pView) const;

private:
    void detach(std::size_t index);
    std::vector<WzDbGsLinkReactorMSPtr> m_reactors;
};

// Records the view as the viewport object's graphics view (nothing for an
// object that keeps none).
void setViewportGsView(const WzDbObject* pViewport, WzGsView* pView);
WzGsView* viewportGsView(const WzDbObject* pViewport);

// Device units per hundredth of a millimetre of lineweight for the view,
// from its world-to-device matrix, the database's units and (with a layout)
// the layout's plot scale and lineweight flags. Never NaN or infinite.
double lineweightToDcScale(const WzGsView* pView, const WzDbDatabase* pDb, const WzDbLayout* pLayout,
                           bool plotGeneration);

// The 24 pixel widths of the lineweight table for a LWDISPSCALE.
void makeLineweightPixelTable(std::vector<std::uint8_t>& table, double scale);

// The view as the graphics system's view class (class mismatch otherwise).
WzGsViewImpl* gsViewImpl(WzGsView* pView);

// The geographic marker of a model helper while it is shown, else null.
class WzDbGeoDataMarker;
const WzDbGeoDataMarker* modelHelperGeoMarker(const WzGsModelLayoutHelper* pHelper);

// The view links of each kind of helper (enableViewLinks dispatches).
void enableModelViewLinks(WzGsModelLayoutHelper* pHelper);
void enablePaperViewLinks(WzGsPaperLayoutHelper* pHelper);
