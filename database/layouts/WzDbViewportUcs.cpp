// The UCS of a viewport entity: set from a UCS record or as an orthographic
// UCS of the drawing's base UCS, and pushed into the drawing's header when
// the viewport becomes the current one (the overall viewport gives paper
// space its UCS, a floating viewport model space).

#include <cmath>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
// Keeps a viewport's UCS together with a note of where it came from, and hands it to the drawing
// header. The two setters store origin and axes through setUcs and then mark the record with a
// named UCS or with an orthographic type and its base. isUcsOrthographic and the two make-current
// methods later compare that stored base with the header's, so a type counts only while the bases
// agree. The header's paper values serve the overall viewport and its model values the others.
WzDbViewportImpl* ucsImplOf(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// The viewport's own database when it has one or none is given.
WzDbDatabase* ucsDatabaseOf(const WzDbViewport* p, WzDbDatabase* pGiven)
{
    WzDbDatabase* pOwn = p->database();
    // Null comes back only when the viewport has no database and none was given.
    return pOwn || !pGiven ? pOwn : pGiven;
}

void openForWrite(const WzDbViewport* p)
{
    if (!p->isWriteEnabled()) const_cast<WzDbViewport*>(p)->upgradeOpen();
}
} // namespace

void WzDbViewport::setUcsFromRecord(const WzDbObjectId& ucsRecordId)
{
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis;
    // The axes are fetched into locals first, so the viewport is not touched until the record has
    // been read.
    ucsRecordAxes(ucsRecordId, origin, xAxis, yAxis);
    setUcs(origin, xAxis, yAxis);
    WzDbViewportImpl* p = ucsImplOf(this);
    p->m_namedUcsId = ucsRecordId;
    p->m_baseUcsId = WzDbObjectId();
}

void WzDbViewport::setUcsOrthographic(std::int16_t type, WzDbDatabase* pGiven)
{
    WzDbDatabase* pDb = ucsDatabaseOf(this, pGiven);
    const bool paper = isOverallViewport();
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis;
    if (paper)
        paperOrthographicUcs(pDb, type, origin, xAxis, yAxis);
    else
        modelOrthographicUcs(pDb, type, origin, xAxis, yAxis);
    setUcs(origin, xAxis, yAxis);
    WzDbViewportImpl* p = ucsImplOf(this);
    p->m_orthographicUcsType = type;
    // The base is kept beside the type because the type alone does not say what it is relative to.
    // With type 3 stored for base A, a header that later names base B makes isUcsOrthographic
    // answer false.
    p->m_baseUcsId = paper ? pDb->impl()->m_PUCSBASE : pDb->impl()->m_UCSBASE;
}

bool WzDbViewport::isUcsOrthographic(std::int16_t& type, WzDbDatabase* pGiven) const
{
    const WzDbViewportImpl* p = static_cast<const WzDbViewportImpl*>(requireReadOpen());
    // The stored type is handed out before any test, so the caller receives it even when the
    // answer is false.
    type = std::int16_t(p->m_orthographicUcsType);
    if (type < 1 || type > 6) return false;
    WzDbDatabase* pDb = ucsDatabaseOf(this, pGiven);
    if (!pDb) return false;
    const WzDbObjectId base = number() < 2 ? pDb->impl()->m_PUCSBASE : pDb->impl()->m_UCSBASE;
    return p->m_baseUcsId == base;
}

void WzDbViewport::makePaperUcsCurrent(bool)
{
    const int flags = nonPlanFlags();
    // Write access is requested only when there is something to reset; a viewport already in plan
    // view stays as it was opened.
    if (flags != 0)
    {
        openForWrite(this);
        resetToPlanView(flags);
    }
    const WzDbViewportImpl* p = static_cast<const WzDbViewportImpl*>(requireReadOpen());
    WzDbDatabase* pDb = database();
    if (pDb && p->m_ucsPerViewport)
    {
        pDb->setPELEVATION(p->m_elevation);
        // A type whose base is no longer the header's is passed on as 0, so the header does not
        // take it for orthographic.
        const int type = p->m_baseUcsId == pDb->impl()->m_PUCSBASE ? p->m_orthographicUcsType : 0;
        if (pDb->setPUCS(p->m_ucsOrigin, p->m_ucsXAxis, p->m_ucsYAxis, p->m_namedUcsId, type))
            if (const WzDbObjectPtr pObject = layoutId().open(WzDb::kForWrite))
                if (auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get()))
                {
                    WzDbObject::requireWriteOpen(pLayout);
                    // Binding to the WzUCSInfo base of the layout's record makes the assignment
                    // copy the UCS part alone and leaves the layout's other fields as they are.
                    WzUCSInfo& ucs = *static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout));
                    ucs = static_cast<const WzUCSInfo&>(*p);
                }
    }
    ensureViewportSun(this);
}

void WzDbViewport::makeModelUcsCurrent(bool keepViews)
{
    const WzDbViewportImpl* p = static_cast<const WzDbViewportImpl*>(requireReadOpen());
    WzDbDatabase* pDb = database();
    if (pDb && p->m_ucsPerViewport)
    {
        pDb->setELEVATION(p->m_elevation);
        const int type = p->m_baseUcsId == pDb->impl()->m_UCSBASE ? p->m_orthographicUcsType : 0;
        const WzGeVector3d xAxis = p->m_ucsXAxis, yAxis = p->m_ucsYAxis;
        // The header is set even with keepViews; that flag only holds back the re-aiming of the
        // viewports.
        if (pDb->setUCS(p->m_ucsOrigin, xAxis, yAxis, p->m_namedUcsId, type) && !keepViews)
            aimUcsFollowingViewports(xAxis, yAxis);
    }
    ensureViewportSun(this);
}

void WzDbViewport::aimUcsFollowingViewports(const WzGeVector3d& xAxis, const WzGeVector3d& yAxis) const
{
    const WzDbObjectPtr pObject = layoutId().open(WzDb::kForRead);
    const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
    if (!pLayout) return;
    // X cross Y is the UCS Z axis: (1,0,0) and (0,1,0) give (0,0,1), a view straight down on the
    // UCS plane.
    const WzGeVector3d direction = xAxis.crossProduct(yAxis);
    // The twist turns the UCS X axis onto the view's own X axis.
    const double twist = xAxis.angleTo(direction.perpVector(), direction);
    WzDbObjectIdArray ids = pLayout->viewportIds();
    // The first id in the list is passed over, and a list of one or none does nothing.
    for (std::uint32_t i = 1; i < ids.length(); ++i)
    {
        // This viewport is already open through the caller, so its own pointer is used instead of
        // opening it a second time.
        WzDbObjectPtr pOther = ids[i] == objectId() ? WzDbObjectPtr(const_cast<WzDbViewport*>(this))
                                                    : ids[i].open(WzDb::kForWrite);
        auto* pViewport = dynamic_cast<WzDbViewport*>(pOther.get());
        if (!pViewport) continue;
        const WzDbViewportImpl* q = ucsImplOf(pViewport);
        if (!q->hasStatus(WzDbViewportImpl::kUcsFollow) || q->hasStatus(WzDbViewportImpl::kViewControlA)) continue;
        // Needed for this viewport, which may be open for read only; those opened above already
        // have write access.
        openForWrite(pViewport);
        pViewport->setViewTarget(WzGePoint3d(0.0, 0.0, 0.0));
        pViewport->setViewCenter(WzGePoint2d(0.0, 0.0));
        pViewport->setViewDirection(direction);
        pViewport->setTwistAngle(twist);
        // The zoom comes last because the extents must be fitted to the new direction and twist.
        checkedAbstractViewOf(pViewport)->zoomExtents(pViewport, nullptr, 1.02);
    }
}
