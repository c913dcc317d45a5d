/*
 * Computes the matrix from a viewport's model space to paper, preferring graphics views that
 * already exist. With a live view, the path runs from model to device and back to paper through
 * the layout's overall viewport. Without one, a temporary view is given the viewport's paper
 * rectangle as its device area, so its device coordinates are paper coordinates apart from the
 * direction of y.
 */
#include "render/views/WzHvMSToPSTemporaryGsView.h"

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/curves/WzGeLine3d.h"
#include "gi/gsinterface/WzGsView.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
// The returned pointer stays usable only as long as the caller's holder keeps the object; a failed
// open or a wrong class throws, so the result is never null.
template <class T>
T* openedAs(WzDbObjectPtr& holder, const WzDbObjectId& id)
{
    holder = id.openOrThrow(WzDb::kForRead);
    auto* p = dynamic_cast<T*>(holder.get());
    if (!p) rxThrowNotThatKindOfClass(holder.get(), T::desc());
    return p;
}

// Turns the view's false result into an exception, so no caller multiplies with an unset matrix.
WzGeMatrix3d worldToDevice(const WzGsView* pView)
{
    WzGeMatrix3d m;
    if (!pView->worldToDeviceMatrix(m)) throw WzError(eNotInitializedYet);
    return m;
}
} // namespace

WzHvMSToPSTemporaryGsView::WzHvMSToPSTemporaryGsView() = default;

WzHvMSToPSTemporaryGsView::~WzHvMSToPSTemporaryGsView()
{
    // The view was given a bare pointer to the context, so it's released while the context still
    // exists.
    m_view = nullptr;
    m_context = nullptr;
}

// The returned view belongs to this object and ends with it. pViewport must not be null; only pDb
// is checked.
WzGsViewImpl* WzHvMSToPSTemporaryGsView::setUpForViewport(WzDbDatabase* pDb, const WzDbViewport* pViewport)
{
    if (!pDb) throw WzError(eNoDatabase);
    m_view = WzRxObjectImpl<WzGsViewImpl>::createObject();
    const WzSmartPtr<WzAbstractViewPE> pViewPE = abstractViewOf(m_view.get());
    if (!pViewPE) rxThrowNotThatKindOfClass(m_view.get(), WzAbstractViewPE::desc());
    m_context = createInstance<WzGiContextForDbDatabase>();
    if (!m_context) throw WzError(eNotInitializedYet);
    m_context->setDatabase(pDb, true);
    m_view->setUserGiContext(m_context.get());
    ViewClientInfo info;
    // Fills info, which attachToDevice takes below, so this has to come first.
    m_context->initViewContextualColors(pViewport->objectId(), info);
    m_view->attachToDevice(nullptr, &info);
    pViewPE->setView(m_view.get(), pViewport);
    const WzGePoint3d c = pViewport->centerPoint();
    const double w = pViewport->width(), h = pViewport->height();
    WzGsDCRectDouble rect;
    // The larger paper y goes into m_min, which turns y downwards: centre (5, 4), width 6 and
    // height 2 give min (2, 5) and max (8, 3).
    rect.m_min = {c.x - w / 2.0, c.y + h / 2.0};
    rect.m_max = {c.x + w / 2.0, c.y - h / 2.0};
    m_view->setViewport(rect);
    return m_view.get();
}

WzGeMatrix3d modelToPaperTransform(const WzDbViewport* pViewport)
{
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport);
    if (!pData) rxThrowNotThatKindOfClass(pViewport, WzDbViewport::desc());
    if (const WzGsView* pView = pData->gsView(pViewport))
    {
        WzDbObjectPtr block, layout, overall;
        const auto* pBlock = openedAs<WzDbBlockTableRecord>(block, pViewport->ownerId());
        const auto* pLayout = openedAs<WzDbLayout>(layout, pBlock->getLayoutId());
        const auto* pOverall = openedAs<WzDbViewport>(overall, pLayout->overallViewportId());
        const WzGsView* pOverallView = pData->gsView(pOverall);
        if (!pOverallView) throw WzError(eNotInitializedYet);
        // Read from right to left: model to device by the viewport's view, then device to paper by
        // undoing the overall view.
        return worldToDevice(pOverallView).inverse() * worldToDevice(pView);
    }
    WzHvMSToPSTemporaryGsView temporary;
    const WzGsViewImpl* pView = temporary.setUpForViewport(pViewport->database(), pViewport);
    WzGeMatrix3d mirror;
    // Undoes the swapped y of the temporary rectangle by reflecting about the horizontal line
    // through the centre: with centre y 4, 5 becomes 3.
    mirror.setToMirroring(WzGeLine3d(pViewport->centerPoint(), WzGeVector3d::kXAxis));
    return mirror * worldToDevice(pView);
}
