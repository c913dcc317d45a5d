// The paper layout helper: the overall view of the sheet and one view per
// viewport entity, each placed on the device at its viewport's position on
// the sheet with its linetype scale, clip region and lineweight scale; at
// most MAXACTVP viewports shown; views following viewports as they are added,
// changed, erased and restored; the paper-space block drawn after the
// viewports through a help view when the layout asks for viewports first.

#include <algorithm>
#include <cmath>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzClippingBoundaryBuilder.h"
#include "render/layout/WzGsLayoutHelperBase.h"

namespace
{
constexpr double kPaperTol = 1e-10;

// The test is strict on both sides, so 1e-10 itself counts as zero. NaN fails both comparisons and
// counts as zero too, which lets callers use this as a guard before dividing.
bool nonZero(double v) noexcept
{
    return v > kPaperTol || v < -kPaperTol;
}

// One record per view of the device, in the device's order.
struct ViewRecord
{
    // Both corners are in sheet coordinates, not device ones. placeView maps them through the
    // overall view's matrix, so a resize needs no new record.
    WzGePoint2d lowerLeft{0.0, 0.0};
    WzGePoint2d upperRight{0.0, 0.0};
    // Set by updateViewRecord and cleared by layoutViewports once the boundary is built, so the
    // costly build waits for the next draw.
    bool clipDirty = false;
    // This id stays behind when the viewport's clipping is turned off, so a match alone proves
    // nothing. objectModified asks the viewport again before acting on it.
    WzDbObjectId clipEntityId;
    // The loops lie end to end in loopPoints, and this list says how many points belong to each.
    // Counts of 4 and 3 mean points 0 to 3 form the first loop and 4 to 6 the second.
    std::vector<std::int32_t> loopPointCounts;
    std::vector<WzGePoint3d> loopPoints;
    std::int32_t loopCount() const noexcept { return static_cast<std::int32_t>(loopPointCounts.size()); }
    void clearLoops()
    {
        loopPointCounts.clear();
        loopPoints.clear();
    }
};

class WzGsPaperLayoutHelperImpl;

// The paper form of the link: an erased viewport keeps its view here and
// gets it back, at its old position, when it is restored.
class WzDbGsLinkReactor : public WzDbGsLinkReactorMS
{
public:
    WzDbGsLinkReactor(WzGsPaperLayoutHelperImpl* pHelper, WzGsView* pView, const WzDbObjectId& viewportId)
        : WzDbGsLinkReactorMS(pView, viewportId), m_pHelper(pHelper)
    {
    }
    void onModify(const WzDbObject* pObject) override;
    void onErase(const WzDbObject* pObject, bool erasing) override;
    // While the viewport is erased m_pView is null, so the link answers with the view it keeps for
    // the restore.
    WzGsView* linkedView() const override { return m_pView ? m_pView : m_savedView.get(); }

private:
    WzGsPaperLayoutHelperImpl* m_pHelper;  // not counted: the helper removes its links before it goes
    WzGsViewPtr m_savedView;
    // The view's place in the device list at the moment of erasing. It is -1 when the view was not
    // in the list, and onErase then appends the view instead of inserting it.
    std::int32_t m_savedIndex = -1;
};

// The owner must have been passed as a WzGsPaperLayoutHelperImpl pointer. The class has two bases,
// so a pointer to one of them sent through void* could come back with the wrong address.
WzDbGsLinkReactorMSPtr makePaperLink(void* owner, WzGsView* pView, const WzDbObjectId& viewportId)
{
    return WzRxObjectImpl<WzDbGsLinkReactor>::createObject(static_cast<WzGsPaperLayoutHelperImpl*>(owner), pView,
                                                           viewportId);
}

class WzGsPaperLayoutHelperImpl : public WzGsLayoutHelperBase<WzGsPaperLayoutHelper>,
                                  public WzGsLayoutHelperIntCallback
{
public:
    ~WzGsPaperLayoutHelperImpl() override
    {
        // Nothing may throw out of here: what no longer opens keeps no link.
        try
        {
            // The links go first because each of them holds a plain pointer to this helper and
            // would call into a dead object on the next change of its viewport.
            if (m_int.device && m_int.linksEnabled()) m_links.removeAll();
            m_int.callback = nullptr;
            if (m_helpView && m_int.database)
            {
                // The overall viewport is opened even when erased, since it may still point at the
                // help view, which goes away with this helper.
                const WzDbObjectPtr pViewport = overallViewportOfLayout(true);
                if (pViewport && viewportGsView(pViewport.get()) == m_helpView.get())
                    setViewportGsView(pViewport.get(), nullptr);
            }
        }
        catch (...)
        {
        }
        // Repeated because an exception from removing the links would have skipped the same
        // assignment inside the try block.
        m_int.callback = nullptr;
        forgetViewportViews();
    }

    void attach(WzGsDevice* pDevice, const WzDbObjectId& layoutId) { m_int.attach(pDevice, layoutId); }

    // --- paper helper operations ---
    WzSmartPtr<WzGsView> overallView() const override
    {
        // A negative index means that no overall view is set. The caller gets an empty pointer and
        // must test it.
        if (m_overallViewIndex < 0) return WzSmartPtr<WzGsView>();
        return WzSmartPtr<WzGsView>(m_int.viewAt(static_cast<std::uint32_t>(m_overallViewIndex)));
    }
    void setOverallView(WzGsView* pView) override
    {
        const std::int32_t i = m_int.indexOf(pView);
        if (!pView || i < 0) throw WzError(eInvalidInput);
        m_overallViewIndex = i;
    }
    // A view that is not on the device is an error, but a null viewport is quietly ignored and
    // leaves the view and its record as they are.
    void updateViewFromViewport(WzGsView* pView, const WzDbViewport* pViewport) override
    {
        const std::int32_t i = m_int.indexOf(pView);
        if (!pView || i < 0) throw WzError(eInvalidInput);
        if (pViewport) updateViewRecord(static_cast<std::uint32_t>(i), pViewport);
    }
    WzSmartPtr<WzGsView> addViewport(const WzDbViewport* pViewport) override { return insertViewport(-1, pViewport); }
    // A negative index appends. The view has to be in the device list before it is updated,
    // because updateViewFromViewport rejects a view it cannot find there. The new view ends up
    // active, so a caller that wants to keep the old active view must restore it, as syncViewports
    // does.
    WzSmartPtr<WzGsView> insertViewport(std::int32_t index, const WzDbViewport* pViewport) override
    {
        if (!pViewport) throw WzError(eNullObjectPointer);
        WzGiContextForDbDatabase* pContext = m_int.context();
        ViewClientInfo info;
        pContext->initViewContextualColors(pViewport->objectId(), info);
        // The link's onModify looks for this flag to tell a viewport view from the overall or help
        // view. Only flagged views trigger a new visibility pass and a sync.
        info.flags |= kGsClientNestedViewport;
        const WzSmartPtr<WzGsView> pView = createView(&info, false);
        gsViewImpl(pView.get())->setThreeStateOption(0);
        if (index < 0)
            addView(pView.get());
        else
            insertView(static_cast<std::uint32_t>(index), pView.get());
        updateViewFromViewport(pView.get(), pViewport);
        const WzDbObjectPtr pBlock = pContext->database()->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        // A viewport looks into model space, so its view draws the model-space block, while the
        // paper-space block belongs to the overall or the help view.
        gsViewImpl(pView.get())->addDrawable(pBlock.get(), m_int.gsModel.get());
        makeViewActive(pView.get());
        return pView;
    }

    // --- view list ---
    void addView(WzGsView* pView) override
    {
        dev()->addView(pView);
        // Sized from the device's own count after the add, so records and views keep the same
        // length and the same index refers to both.
        m_records.resize(m_int.viewCount());
        if (m_int.linksEnabled()) m_links.add(pView, &makePaperLink, this);
    }
    void insertView(std::uint32_t index, WzGsView* pView) override
    {
        // The count is compared before and after, so the records and the overall index move only
        // when the device really took the view.
        const std::uint32_t before = m_int.viewCount();
        dev()->insertView(index, pView);
        if (m_int.viewCount() > before)
        {
            // An index past the end is clamped, so the new record is appended. Inserting at 9 with
            // 3 records puts it at position 3.
            m_records.insert(m_records.begin() + std::min<std::size_t>(index, m_records.size()), ViewRecord());
            // The sheet's view coming back (its viewport restored) is the
            // overall view again; any other view pushes the overall one on.
            if (pView && pView == m_erasedOverallView.get())
            {
                m_overallViewIndex = m_int.indexOf(pView);
                m_erasedOverallView = nullptr;
            }
            else if (m_overallViewIndex >= static_cast<std::int32_t>(index))
                ++m_overallViewIndex;
        }
        followInsert(index, before);
        if (m_int.linksEnabled()) m_links.add(pView, &makePaperLink, this);
    }
    bool eraseViewAt(std::uint32_t index) override
    {
        // The pointer is fetched before the device drops the view, because afterwards the index
        // names its successor.
        WzGsView* pErased = index < m_int.viewCount() ? m_int.viewAt(index) : nullptr;
        if (m_int.linksEnabled() && pErased) m_links.remove(pErased);
        const bool erased = dev()->eraseViewAt(index);
        if (!erased) return false;
        if (static_cast<std::int32_t>(index) == m_overallViewIndex && pErased && pErased != m_helpView.get())
            m_erasedOverallView = pErased;
        if (index < m_records.size()) m_records.erase(m_records.begin() + index);
        followErase(static_cast<std::int32_t>(index));
        // Views behind the erased one move down by one. With the overall view at 2, erasing index
        // 0 makes it 1.
        if (m_overallViewIndex > static_cast<std::int32_t>(index)) --m_overallViewIndex;
        return true;
    }
    bool eraseView(WzGsView* pView) override
    {
        const std::int32_t i = m_int.indexOf(pView);
        if (!pView || i < 0) return false;
        return eraseViewAt(static_cast<std::uint32_t>(i));
    }
    void eraseAllViews() override
    {
        if (m_int.linksEnabled())
        {
            m_links.removeAll();
            // After this, changes to the layout or to clip entities no longer reach the helper
            // through the callback until enableLinks sets it again.
            m_int.callback = nullptr;
        }
        dev()->eraseAllViews();
        m_records.clear();
        m_int.activeViewIndex = 0;
        m_erasedOverallView = nullptr;
    }

    // The views' rectangles follow the overall view's mapping of the sheet.
    void onSize(const WzGsDCRect& rect) override
    {
        // The device is resized first because the overall view's matrix, read below, depends on
        // the new size.
        dev()->onSize(rect);
        if (m_int.viewCount() <= 1) return;
        const WzGeMatrix3d m = overallMatrix();
        const std::uint32_t n = m_int.viewCount();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzGsView* pView = m_int.viewAt(i);
            if (static_cast<std::int32_t>(i) == m_overallViewIndex || pView == m_helpView.get()) continue;
            // Placing a view without its own record would put it at the wrong spot on the sheet,
            // so a mismatch between the lists is an error.
            if (i >= m_records.size()) throw WzError(eInvalidIndex);
            placeView(gsViewImpl(pView), m_records[i], m);
        }
    }

    // The list is searched from the end, so where viewports overlap the later view wins. The
    // overall view covers the sheet and would catch points meant for others, so it is tried last
    // and without a hit test.
    bool setActiveViewportAt(const WzGePoint2d& point) override
    {
        const std::uint32_t n = m_int.viewCount();
        // The help view is recognised only at the end of the list, which is where addView puts it
        // and where syncViewports keeps it by inserting new views in front of it.
        const std::int32_t helpIndex =
            (n > 0 && m_helpView && m_int.viewAt(n - 1) == m_helpView.get()) ? static_cast<std::int32_t>(n - 1) : -1;
        // The unsigned counter runs from n to 1 and the body uses i - 1, because a test for i >= 0
        // would never fail and the index would wrap.
        for (std::uint32_t i = n; i > 0; --i)
        {
            const auto k = static_cast<std::int32_t>(i - 1);
            if (k == m_overallViewIndex || k == helpIndex) continue;
            auto* pView = dynamic_cast<WzGsViewImpl*>(m_int.viewAt(i - 1));
            if (pView && pView->isVisible() && pView->pointInViewport(point))
            {
                makeViewActive(pView);
                return true;
            }
        }
        if (m_overallViewIndex >= 0 && static_cast<std::uint32_t>(m_overallViewIndex) < n)
        {
            makeViewActive(m_int.viewAt(static_cast<std::uint32_t>(m_overallViewIndex)));
            return true;
        }
        return false;
    }

    void update(WzGsDCRect* pRect = nullptr) override;

    // Expects the device to hold its views already. It links each of them and notes their
    // viewports as known, so a later syncViewports does not create a second view for the same
    // viewport.
    void enableLinks()
    {
        if (!m_int.linksEnabled()) return;
        const std::uint32_t n = m_int.viewCount();
        for (std::uint32_t i = 0; i < n; ++i) m_links.add(m_int.viewAt(i), &makePaperLink, this);
        m_int.callback = this;
        m_knownViewportIds.clear();
        for (std::uint32_t i = 0; i < n; ++i) m_knownViewportIds.push_back(WzGsLayoutHelperInt::viewportIdOf(m_int.viewAt(i)));
        const WzSmartPtr<WzDbLayout> pLayout = openLayout();
        m_currentViewportId = pLayout->currentViewportId();
        m_maxActiveViewports = m_int.database->getMAXACTVP();
    }

    // --- callback ---
    void objectModified(const WzDbObject* pObject) override
    {
        if (!pObject) return;
        const WzDbObjectId id = pObject->objectId();
        // A change of the layout may mean new viewports or another current one, so the visibility
        // pass is forced even when no view is added.
        if (id == m_int.layoutId)
        {
            if (const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject)) syncViewports(pLayout, true);
            return;
        }
        // A clip entity changed: the viewports it clips rebuild their boundary
        // (viewports hear of it only as its persistent reactor).
        for (std::uint32_t i = 0; i < m_records.size() && i < m_int.viewCount(); ++i)
        {
            if (m_records[i].clipEntityId != id) continue;
            WzGsView* pView = m_int.viewAt(i);
            const WzDbObjectPtr pObj = WzGsLayoutHelperInt::viewportIdOf(pView).open(WzDb::kForRead);
            const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObj.get());
            if (pViewport && pViewport->isNonRectClipOn()) updateViewRecord(i, pViewport);
        }
    }
    void maxActiveViewportsChanged() override
    {
        // This must run before the sync. It stores the new MAXACTVP value, and syncViewports works
        // from the stored number rather than reading the database itself.
        updateViewportVisibility(false);
        const WzSmartPtr<WzDbLayout> pLayout = openLayout();
        syncViewports(pLayout.get(), false);
    }

    // Gives views to viewports that have none, keeping at most MAXACTVP
    // viewport views visible; answers whether anything changed.
    bool syncViewports(const WzDbLayout* pLayout, bool force);
    // Without force it does nothing and answers false when MAXACTVP equals the stored value.
    // Callers pass true when the views or their viewports changed and the limit did not.
    bool updateViewportVisibility(bool force);

protected:
    bool isPaperHelper() const override { return true; }
    // The three values have no tags, so readOwnState must read them in exactly this order.
    void writeOwnState(WzGsFiler& filer) const override
    {
        filer.writeHandle(m_currentViewportId);
        filer.writeInt32(m_maxActiveViewports);
        filer.writeInt32(m_overallViewIndex);
    }
    void readOwnState(WzGsFiler& filer) override
    {
        // Everything is read into locals and checked before the members change, so rejected data
        // leaves the helper's own state as it was.
        const WzDbObjectId current = filer.readHandle();
        const std::int32_t maxActive = filer.readInt32();
        const std::int32_t overall = filer.readInt32();
        // With 3 views, indices 0 to 2 are accepted. The limit is at least 1, so the default index
        // 0 also passes on a device without views.
        if (maxActive < 0 || overall < 0 || static_cast<std::uint32_t>(overall) >= std::max<std::uint32_t>(m_int.viewCount(), 1u))
            throw WzError(eInvalidInput);
        m_currentViewportId = current;
        m_maxActiveViewports = maxActive;
        m_overallViewIndex = overall;
    }

private:
    // Throws when the layout does not open, unlike overallViewportOfLayout, which answers with an
    // empty pointer.
    WzSmartPtr<WzDbLayout> openLayout() const
    {
        const WzDbObjectPtr p = m_int.layoutId.openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbLayout>(p.get());
    }
    // The layout itself is opened even when erased. The argument decides only whether an erased
    // overall viewport is acceptable, which the destructor needs and the drawing path does not.
    WzDbObjectPtr overallViewportOfLayout(bool openErased) const
    {
        const WzDbObjectPtr pLayoutObject = m_int.layoutId.open(WzDb::kForRead, true);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
        if (!pLayout) return WzDbObjectPtr();
        return pLayout->overallViewportId().open(WzDb::kForRead, openErased);
    }
    WzGeMatrix3d overallMatrix() const
    {
        WzGeMatrix3d m;
        const WzSmartPtr<WzGsView> pOverall = overallView();
        if (pOverall) pOverall->worldToDeviceMatrix(m);
        return m;
    }
    bool helpInList() const { return m_helpView && m_int.indexOf(m_helpView.get()) >= 0; }
    // The paper-space block moves between views; a view never holds it twice.
    void addOnce(WzGsViewImpl* pView, WzDbObject* pBlock) const
    {
        // Drawables are compared by object id, not by pointer, so the block is found however it
        // was opened.
        const WzDbObjectId id = pBlock->objectId();
        for (const DrawableHolder& h : pView->drawables())
            if (h.drawableId == id) return;
        pView->addDrawable(pBlock, m_int.gsModel.get());
    }

    static void placeView(WzGsViewImpl* pView, const ViewRecord& record, const WzGeMatrix3d& m)
    {
        const WzGePoint3d a = WzGePoint3d(record.lowerLeft.x, record.lowerLeft.y, 0.0).transformBy(m);
        const WzGePoint3d b = WzGePoint3d(record.upperRight.x, record.upperRight.y, 0.0).transformBy(m);
        // A singular or overflowing matrix gives infinite or NaN corners. The view then keeps its
        // earlier rectangle.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
        pView->setViewport(WzGsDCRectDouble{{a.x, a.y}, {b.x, b.y}});
    }

    void updateViewRecord(std::uint32_t index, const WzDbViewport* pViewport);
    void prepareHelpView(WzGiContextForDbDatabase* pContext, WzGsView* pOverall, const WzDbLayout* pLayout,
                         WzDbObject* pPaperBlock);
    void createHelpView(WzGiContextForDbDatabase* pContext, WzGsView* pOverall, const WzDbLayout* pLayout,
                        bool carryPaperBlock);
    void layoutViewports(WzGiContextForDbDatabase* pContext, WzGsView* pOverall, bool psltscale, double lw);
    void setOverallViewportGsView(WzGsView* pView)
    {
        const WzDbObjectPtr p = overallViewportOfLayout(false);
        if (p) setViewportGsView(p.get(), pView);
    }

    std::vector<ViewRecord> m_records;
    // Kept after the view leaves the device list, so a later update can put the same view back
    // instead of creating another. helpInList tells whether it is on the device at the moment.
    WzGsViewPtr m_helpView;
    // The overall view while its viewport is erased (its link keeps it to
    // give back).
    WzGsViewPtr m_erasedOverallView;
    // Ids stay here after their viewport is erased. syncViewports therefore skips a restored
    // viewport, and its link gives back the old view instead of a second one being made.
    std::vector<WzDbObjectId> m_knownViewportIds;
    WzDbObjectId m_currentViewportId;
    // The MAXACTVP value of the last visibility pass. It is 0 until links are enabled or a saved
    // state is read, and syncViewports gives out no views at 0.
    std::int32_t m_maxActiveViewports = 0;
    std::int32_t m_overallViewIndex = 0;
    // The setting used by the last prepareHelpView. Comparing against it shows when the paper
    // block has to change views, and update reads it after drawing to know where the block went.
    bool m_lastDrawViewportsFirst = false;
};

void WzGsPaperLayoutHelperImpl::updateViewRecord(std::uint32_t index, const WzDbViewport* pViewport)
{
    WzGsView* pView = m_int.viewAt(index);
    const WzSmartPtr<WzAbstractViewPE> pe = checkedAbstractViewOf(pView);
    // View parameters and frozen layers are applied at once, while the rectangle and the clip
    // boundary are only recorded and reach the view in layoutViewports.
    pe->setView(pView, pViewport);
    WzDbObjectIdArray frozen;
    pViewport->getFrozenLayerList(frozen);
    pe->setFrozenLayers(pView, frozen);
    if (index < m_records.size())
    {
        ViewRecord& record = m_records[index];
        const WzGePoint3d c = pViewport->centerPoint();
        const double w = pViewport->width() / 2.0, h = pViewport->height() / 2.0;
        // A viewport centred at (5, 4) that is 6 wide and 2 high gives the corners (2, 3) and (8,
        // 5).
        record.lowerLeft = WzGePoint2d(c.x - w, c.y - h);
        record.upperRight = WzGePoint2d(c.x + w, c.y + h);
    }
    const WzSmartPtr<WzGsView> pOverall = overallView();
    const WzDbObjectId overallId = WzGsLayoutHelperInt::viewportIdOf(pOverall.get());
    // The overall viewport takes no clip boundary. Without an overall viewport there is also
    // nothing to judge frozen layers by, so the clip data stays untouched.
    if (overallId.isNull() || overallId == pViewport->objectId()) return;
    const WzDbObjectPtr pOverallObject = overallId.open(WzDb::kForRead);
    const auto* pOverallViewport = dynamic_cast<const WzDbViewport*>(pOverallObject.get());
    if (!pOverallViewport) return;
    // The clip counts only while the viewport's own layer is not frozen in the overall viewport.
    // Below, a frozen layer of the clip entity switches it off as well.
    bool used = pViewport->isNonRectClipOn() && !pOverallViewport->isLayerFrozenInViewport(pViewport->layerId());
    const WzDbObjectId clipId = pViewport->nonRectClipEntityId();
    if (used && !clipId.isNull())
    {
        const WzDbObjectPtr pClip = clipId.open(WzDb::kForRead);
        const auto* pEntity = dynamic_cast<const WzDbEntity*>(pClip.get());
        if (pEntity)
        {
            const WzDbObjectPtr pLayer = pEntity->layerId().open(WzDb::kForRead);
            const auto* pLayerRecord = dynamic_cast<const WzDbLayerTableRecord*>(pLayer.get());
            if (pLayerRecord && pLayerRecord->isFrozen()) used = false;
        }
    }
    if (index >= m_records.size()) return;
    ViewRecord& record = m_records[index];
    if (used)
    {
        // Only marks the work. The builder needs the overall view to choose how finely curves are
        // divided, so it runs in layoutViewports.
        record.clipDirty = true;
        record.clipEntityId = clipId;
    }
    else
    {
        // Without loops the loop count is 0 and layoutViewports sets no clip region for this view.
        record.clearLoops();
    }
}

// Walks the layout's viewports in order and counts those that take up a MAXACTVP slot, stopping
// when the slots are used up. It needs links enabled, because only then are the known ids kept.
bool WzGsPaperLayoutHelperImpl::syncViewports(const WzDbLayout* pLayout, bool force)
{
    if (!m_int.linksEnabled() || !pLayout) return false;
    bool inList = helpInList();
    // When the help view is on the device its own index is used, so new views go in front of it
    // and it remains the last to be drawn.
    std::int32_t insertIndex = static_cast<std::int32_t>(m_int.viewCount()) - 1;
    if (inList) insertIndex = m_int.indexOf(m_helpView.get());
    std::int32_t counter = 0, added = 0;
    bool changed = false;
    const WzDbObjectId overallId = pLayout->overallViewportId();
    for (const WzDbObjectId& id : pLayout->viewportIds())
    {
        if (counter >= m_maxActiveViewports) break;
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
        if (!pViewport) continue;
        if (std::find(m_knownViewportIds.begin(), m_knownViewportIds.end(), id) != m_knownViewportIds.end())
        {
            // A known viewport that is turned off takes no slot, so a later one can have it.
            if (pViewport->isOn()) ++counter;
            continue;
        }
        if (id == overallId)
        {
            ++counter;
            continue;
        }
        // A viewport without a usable size gets no view. Its id is not noted as known, so it is
        // considered again at the next sync once it has a size.
        if (!nonZero(pViewport->viewHeight()) || !nonZero(pViewport->width()) || !nonZero(pViewport->height()))
            continue;
        const std::uint32_t considered = m_int.viewCount() - (inList ? 1u : 0u);
        std::int32_t visibleCount = 0, lastVisible = -1;
        for (std::uint32_t j = 0; j < considered; ++j)
        {
            const auto* pView = dynamic_cast<const WzGsViewImpl*>(m_int.viewAt(j));
            if (pView && pView->isVisible())
            {
                ++visibleCount;
                lastVisible = static_cast<std::int32_t>(j);
            }
        }
        // Saved because insertViewport makes each new view active, and a sync must not change what
        // the user is working in.
        const WzSmartPtr<WzGsView> pRemembered = activeView();
        // The viewport's own view serves when this device holds it.
        WzSmartPtr<WzGsView> pView(viewportGsView(pViewport));
        if (pView && m_int.indexOf(pView.get()) < 0) pView = nullptr;
        if (!pView)
        {
            // All slots are taken, so the new view goes in at the last visible one's index. With a
            // limit of 3 and views 0, 1 and 2 visible it becomes 2 and the old one moves to 3,
            // where the visibility pass below hides it.
            if (visibleCount == m_maxActiveViewports)
                pView = insertViewport(std::max(lastVisible, 0), pViewport);
            else if (!inList)
                pView = addViewport(pViewport);
            else
                pView = insertViewport(insertIndex, pViewport);
        }
        WzGsViewImpl* pGs = gsViewImpl(pView.get());
        if (!pViewport->isOn() && pGs->isVisible())
        {
            pGs->hide();
            // Cancels the increment further down, so a viewport that is off uses no slot.
            --counter;
        }
        m_knownViewportIds.push_back(id);
        if (pRemembered && m_int.indexOf(pRemembered.get()) >= 0) makeViewActive(pRemembered.get());
        ++counter;
        ++added;
        changed = true;
        inList = helpInList();
        // The insertion may have pushed the help view back, so its index is fetched again for the
        // next viewport.
        if (inList) insertIndex = m_int.indexOf(m_helpView.get());
    }
    if (added > 0 || force) updateViewportVisibility(true);
    const WzDbObjectId current = pLayout->currentViewportId();
    // The active view follows the layout only when its current viewport really changed, so an
    // unrelated modification of the layout does not move it.
    if (current != m_currentViewportId)
    {
        setActiveViewportById(current);
        m_currentViewportId = current;
        changed = true;
    }
    return changed;
}

bool WzGsPaperLayoutHelperImpl::updateViewportVisibility(bool force)
{
    if (!m_int.linksEnabled() || !m_int.database) return false;
    const std::int32_t m = m_int.database->getMAXACTVP();
    if (m == m_maxActiveViewports && !force) return false;
    m_maxActiveViewports = m;
    // The help view draws paper space for the overall view, so it must not use up a slot.
    const std::uint32_t considered = m_int.viewCount() - (helpInList() ? 1u : 0u);
    std::int32_t counter = 0;
    // The counter rises for each view passed, the overall one included, and an off viewport takes
    // its step back. With a limit of 3 and the views overall, A (off), B, C and D, B is met at 1
    // and C at 2 and both are shown, while D is met at 3 and hidden.
    for (std::uint32_t j = 0; j < considered; ++j, ++counter)
    {
        auto* pView = dynamic_cast<WzGsViewImpl*>(m_int.viewAt(j));
        if (!pView) continue;
        const WzDbObjectPtr pObject = WzGsLayoutHelperInt::viewportIdOf(pView).open(WzDb::kForRead);
        const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
        if (!pViewport || static_cast<std::int32_t>(j) == m_overallViewIndex) continue;
        if (counter < m)
        {
            if (pViewport->isOn())
            {
                if (!pView->isVisible()) pView->show();
            }
            else
            {
                if (pView->isVisible()) pView->hide();
                --counter;
            }
        }
        else if (pView->isVisible())
        {
            pView->hide();
        }
    }
    return true;
}

// The help view takes the overall viewport's colours and, through the given index, the overall
// view's viewport index. It is not yet on the device here, as prepareHelpView decides when to add
// it.
void WzGsPaperLayoutHelperImpl::createHelpView(WzGiContextForDbDatabase* pContext, WzGsView* pOverall,
                                               const WzDbLayout* pLayout, bool carryPaperBlock)
{
    ViewClientInfo info;
    pContext->initViewContextualColors(pLayout->overallViewportId(), info);
    info.flags |= kGsClientOverallView | kGsClientNoListInvalidate | kGsClientGivenIndex;
    if (const auto* pOverallGs = dynamic_cast<const WzGsViewImpl*>(pOverall))
        info.viewportIndex = pOverallGs->storedClientInfo().viewportIndex;
    m_helpView = createView(&info, true);
    gsViewImpl(m_helpView.get())->setThreeStateOption(0);
    if (carryPaperBlock)
    {
        const WzDbObjectPtr pBlock = pLayout->blockTableRecordId().openOrThrow(WzDb::kForRead);
        gsViewImpl(m_helpView.get())->addDrawable(pBlock.get(), m_int.gsModel.get());
    }
}

// Decides which view holds the paper block during the coming draw. With viewports first the help
// view holds it and, being last in the list, draws it over the viewports. Otherwise the overall
// view does. update moves the block again after drawing, so this has to run before each draw.
void WzGsPaperLayoutHelperImpl::prepareHelpView(WzGiContextForDbDatabase* pContext, WzGsView* pOverall,
                                                const WzDbLayout* pLayout, WzDbObject* pPaperBlock)
{
    const bool d = pLayout->drawsViewportsFirst();
    const bool a = pContext->isHelperViewModeA();
    const bool b = pContext->isHelperViewModeB();
    const bool hadHelpView = static_cast<bool>(m_helpView);
    WzGsViewImpl* pOverallGs = gsViewImpl(pOverall);
    // There are three reasons to rearrange: mode B takes the help view off the device after each
    // draw and needs it back, the drawing order changed since the last update, or mode A wants a
    // help view and none exists yet.
    const bool rebuild = (d && b) || (!b && d != m_lastDrawViewportsFirst) || (a && !d && !hadHelpView);
    if (rebuild)
    {
        if (!m_helpView) createHelpView(pContext, pOverall, pLayout, d);
        WzGsViewImpl* pHelp = gsViewImpl(m_helpView.get());
        if (d)
        {
            pOverallGs->eraseDrawable(pPaperBlock);
            // In mode A an existing help view is still in the list from an earlier update, so only
            // a new one is added.
            if (!a || !hadHelpView)
            {
                addView(m_helpView.get());
                // The overall viewport points at whichever view currently stands for the sheet,
                // and this changes together with the paper block.
                setOverallViewportGsView(m_helpView.get());
            }
        }
        else if (!a)
        {
            // Back to the plain arrangement: the overall view draws the paper block itself and the
            // help view leaves the list, though m_helpView still holds it.
            addOnce(pOverallGs, pPaperBlock);
            eraseView(m_helpView.get());
            setOverallViewportGsView(pOverall);
        }
        else
        {
            if (!hadHelpView)
            {
                addView(m_helpView.get());
                setOverallViewportGsView(m_helpView.get());
            }
            else
            {
                // Here the overall view draws the block. The help view received a copy after an
                // earlier draw and must lose it, or the sheet would be drawn twice.
                pHelp->eraseDrawable(pPaperBlock);
            }
        }
    }
    else
    {
        // update hands the block back to the overall view after drawing, so it has to be taken
        // away before each draw even when nothing else changed.
        if (d) pOverallGs->eraseDrawable(pPaperBlock);
        if (!d && a && m_helpView) gsViewImpl(m_helpView.get())->eraseDrawable(pPaperBlock);
        const WzDbObjectPtr pViewport = overallViewportOfLayout(false);
        // Only an empty entry is filled. A viewport that already has a view keeps it.
        if (pViewport && !viewportGsView(pViewport.get()))
            setViewportGsView(pViewport.get(), (!d && !a) ? pOverall : m_helpView.get());
    }
    m_lastDrawViewportsFirst = d;
    if ((d || a) && m_helpView) pOverallGs->copyViewParameters(m_helpView.get());
}

void WzGsPaperLayoutHelperImpl::layoutViewports(WzGiContextForDbDatabase* pContext, WzGsView* pOverall, bool psltscale,
                                                double lw)
{
    WzGeMatrix3d m;
    pOverall->worldToDeviceMatrix(m);
    const std::uint32_t n = m_int.viewCount();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzGsView* pView = m_int.viewAt(i);
        if (pContext->isContextualColorsEnabled()) pContext->updateViewContextualColors(pView);
        if (pView == pOverall || pView == m_helpView.get()) continue;
        if (i >= m_records.size()) throw WzError(eInvalidIndex);
        ViewRecord& record = m_records[i];
        WzGsViewImpl* pGs = gsViewImpl(pView);
        placeView(pGs, record, m);
        const double w = record.upperRight.x - record.lowerLeft.x;
        double ltScale = 1.0;
        // The factor is the width the view shows divided by its width on the sheet. A field 200
        // wide in a viewport 10 wide gives 20, so dashes come out the same length on paper in
        // viewports of different scale. A zero width keeps 1.0.
        if (psltscale && nonZero(w)) ltScale = pGs->fieldWidth() / w;
        pGs->setLinetypeScaleFactor(std::isfinite(ltScale) ? ltScale : 1.0);
        if (record.clipDirty)
        {
            // Built once per change of the viewport, not per update.
            ClippingBoundaryBuilder builder;
            builder.setContext(pContext);
            builder.setDeviationFromView(pOverall);
            bool found = false;
            try
            {
                found = builder.build(record.clipEntityId);
            }
            catch (const WzError& e)
            {
                // A clip entity that is no entity, or a viewport, clips
                // nothing: the viewport is drawn without clip region.
                if (e.code() != eNotThatKindOfClass) throw;
            }
            if (found)
            {
                record.loopPointCounts = builder.loopPointCounts();
                record.loopPoints = builder.loopPoints();
            }
            else
            {
                record.clearLoops();
            }
            // Reached only when the build did not throw, so after any other error the flag stays
            // set and the next update tries again.
            record.clipDirty = false;
        }
        if (record.loopCount() > 0)
        {
            std::vector<WzGePoint2d> points;
            points.reserve(record.loopPoints.size());
            // Each point is copied before it is transformed. The stored loops stay in sheet
            // coordinates and can be mapped again with the next update's matrix.
            for (WzGePoint3d p : record.loopPoints)
            {
                p.transformBy(m);
                points.emplace_back(p.x, p.y);
            }
            pGs->setViewportClipRegion(record.loopCount(), record.loopPointCounts.data(), points.data(), points.size());
        }
        pGs->setLineweightToDcScale(lw);
    }
}

// Runs in three steps: set up the views and the paper block, let the device draw, then return the
// block to where it rests between updates. The last step relies on m_lastDrawViewportsFirst as
// prepareHelpView left it.
void WzGsPaperLayoutHelperImpl::update(WzGsDCRect* pRect)
{
    dev();
    // Taken before a help view may be added, so the tests for more than one view below speak of
    // the list as it was on entry.
    const std::uint32_t n = m_int.viewCount();
    // A layout that no longer opens fails the update before any view changes.
    const WzSmartPtr<WzDbLayout> pLayout = openLayout();
    const bool psltscale = pLayout->psLtScale();
    WzDbObjectPtr pPaperBlock;
    WzSmartPtr<WzGsView> pOverall;
    if (n > 0)
    {
        pOverall = overallView();
        if (!pOverall) throw WzError(eInvalidIndex);
        pPaperBlock = pLayout->blockTableRecordId().openOrThrow(WzDb::kForRead);
        WzGiContextForDbDatabase* pContext = m_int.context();
        const bool plotGen = pContext->isPlotGeneration();
        // The scale stays 0 unless lineweights are displayed or a plot is being made. The overall
        // view and the viewport views get the same value.
        double lw = 0.0;
        if (m_int.database->getLWDISPLAY() || plotGen)
            lw = lineweightToDcScale(pOverall.get(), m_int.database, pLayout.get(), plotGen);
        WzGsViewImpl* pOverallGs = gsViewImpl(pOverall.get());
        pOverallGs->setLineweightToDcScale(lw);
        pOverallGs->setLinetypeScaleFactor(1.0);
        pOverallGs->setThreeStateOption(1);
        // With the overall view alone there is no viewport to draw before the sheet, so no help
        // view is needed.
        if (n > 1)
        {
            prepareHelpView(pContext, pOverall.get(), pLayout.get(), pPaperBlock.get());
            layoutViewports(pContext, pOverall.get(), psltscale, lw);
        }
        m_int.tellLightsInBlocks();
    }
    dev()->update(pRect);
    if (n > 1 && pOverall && m_helpView)
    {
        WzGiContextForDbDatabase* pContext = m_int.context();
        // In mode A the help view carries the block between updates, though it was drawn without
        // it. prepareHelpView removes it again before the next draw.
        if (!m_lastDrawViewportsFirst && pContext->isHelperViewModeA())
            addOnce(gsViewImpl(m_helpView.get()), pPaperBlock.get());
        if (m_lastDrawViewportsFirst)
        {
            // The overall view lent the block to the help view for this draw and gets it back now,
            // so its contents are complete between updates.
            addOnce(gsViewImpl(pOverall.get()), pPaperBlock.get());
            if (pContext->isHelperViewModeB())
            {
                // Mode B keeps the help view on the device only while drawing, so the overall
                // viewport is pointed back at the overall view.
                eraseView(m_helpView.get());
                setOverallViewportGsView(pOverall.get());
            }
        }
    }
}

void WzDbGsLinkReactor::onModify(const WzDbObject* pObject)
{
    // Erased objects are left to onErase, which also moves the view out of the device.
    if (!pObject || pObject->isErased()) return;
    if (const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject))
    {
        if (!m_pView) return;
        m_pHelper->updateViewFromViewport(m_pView, pViewport);
        if (WzGsLayoutHelperInt::viewportIdOf(m_pView).isNull()) return;
        const auto* pGs = dynamic_cast<const WzGsViewImpl*>(m_pView);
        if (pGs && (pGs->storedClientInfo().flags & kGsClientNestedViewport))
        {
            // Turning a viewport on or off frees or takes a slot without changing MAXACTVP, so the
            // pass is forced. The sync after it can give a freed slot to a viewport that has no
            // view yet.
            m_pHelper->updateViewportVisibility(true);
            const WzDbObjectPtr pLayoutObject = m_pHelper->layoutId().open(WzDb::kForRead);
            if (const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get()))
                m_pHelper->syncViewports(pLayout, false);
        }
        return;
    }
    // Another object: the clip entity of the viewport changed.
    const WzDbObjectPtr pObj = m_viewportId.open(WzDb::kForRead);
    const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObj.get());
    if (pViewport && pViewport->isNonRectClipOn() && m_pView) m_pHelper->updateViewFromViewport(m_pView, pViewport);
}

void WzDbGsLinkReactor::onErase(const WzDbObject*, bool erasing)
{
    if (erasing && m_pView)
    {
        // The index must be read before the view leaves the list, and m_savedView must hold the
        // view before the device lets go of it.
        m_savedIndex = m_pHelper->state().indexOf(m_pView);
        m_savedView = m_pView;
        m_pView = nullptr;
        m_pHelper->eraseView(m_savedView.get());
    }
    else if (!erasing && m_savedView)
    {
        m_pView = m_savedView.get();
        if (m_savedIndex < 0)
            m_pHelper->addView(m_pView);
        else
            m_pHelper->insertView(static_cast<std::uint32_t>(m_savedIndex), m_pView);
        // Released only after the device list has the view again, so the view is held throughout
        // the move.
        m_savedView = nullptr;
    }
    else
    {
        // A repeated erase or a restore without a saved view changes nothing, so the visibility
        // pass and the sync are skipped.
        return;
    }
    m_pHelper->updateViewportVisibility(true);
    const WzDbObjectPtr pLayoutObject = m_pHelper->layoutId().open(WzDb::kForRead);
    if (const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get())) m_pHelper->syncViewports(pLayout, false);
}
}  // namespace

// The helper is attached but its links are still off. enablePaperViewLinks is a separate step, to
// be called once the device holds its views, because it links those it finds there.
WzGsPaperLayoutHelperPtr createPaperLayoutHelper(WzGsDevice* pDevice, const WzDbObjectId& layoutId)
{
    WzSmartPtr<WzGsPaperLayoutHelperImpl> p = WzRxObjectImpl<WzGsPaperLayoutHelperImpl>::createObject();
    p->attach(pDevice, layoutId);
    return WzGsPaperLayoutHelperPtr(p.get());
}

void enablePaperViewLinks(WzGsPaperLayoutHelper* pHelper)
{
    // A null pointer or another kind of paper helper fails the cast, and the call then does
    // nothing.
    if (auto* p = dynamic_cast<WzGsPaperLayoutHelperImpl*>(pHelper)) p->enableLinks();
}
