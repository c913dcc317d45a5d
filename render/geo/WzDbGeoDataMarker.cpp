/*
 * Draws a pin at a drawing's design point and keeps it in step with the geographic data and the
 * views' zoom. The first draw that finds the data binds the marker and attaches a reactor; after
 * that a change to the data moves the pin, and the data leaving memory unbinds it. A non-null
 * m_geoDataId stands for the bound state, and m_lock guards the step into it. m_views holds each
 * view with the pixel density last seen, and a changed density or design point is passed on
 * through the cache node's model.
 */
#include "render/geo/WzDbGeoDataMarker.h"

#include <array>
#include <cmath>
#include <numbers>

#include "database/objects/WzDbGeoData.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// --- the pin, in its own units: tip at the origin, axis along +z ----------------

// Rows of a mesh swept round the axis: row k at angle k × step.
template <std::size_t Rows, std::size_t Columns, class Row>
std::array<WzGePoint3d, Rows * Columns> sweptMesh(double step, Row row)
{
    // Points lie row after row, Columns to a row, matching the two counts given to the mesh calls
    // in subViewportDraw. With 21 rows and 18 degree steps, rows 0 to 19 cover 0 to 342 degrees
    // and row 20 closes the ring.
    std::array<WzGePoint3d, Rows * Columns> points;
    for (std::size_t k = 0; k < Rows; ++k)
    {
        // The last row repeats the first exactly.
        const double angle = k + 1 == Rows ? 0.0 : double(k) * step;
        const std::array<WzGePoint3d, Columns> r = row(std::cos(angle), std::sin(angle));
        for (std::size_t j = 0; j < Columns; ++j) points[k * Columns + j] = r[j];
    }
    return points;
}

// The head is a capped cylinder of radius 22 from z 47 to 63, the neck an open tube of radius 5
// below it, and the base a cone from its disc at z 41 down to the tip. A change to a row or column
// count must be made in the matching mesh call too.
struct GeoPin
{
    static constexpr double kStep = std::numbers::pi / 10.0;  // 18 degrees
    std::array<WzGePoint3d, 21 * 4> head = sweptMesh<21, 4>(kStep, [](double c, double s) {
        return std::array<WzGePoint3d, 4>{WzGePoint3d(0, 0, 47), WzGePoint3d(22 * c, 22 * s, 47),
                                          WzGePoint3d(22 * c, 22 * s, 63), WzGePoint3d(0, 0, 63)};
    });
    std::array<WzGePoint3d, 21 * 2> neck = sweptMesh<21, 2>(kStep, [](double c, double s) {
        return std::array<WzGePoint3d, 2>{WzGePoint3d(5 * c, 5 * s, 41), WzGePoint3d(5 * c, 5 * s, 47)};
    });
    std::array<WzGePoint3d, 21 * 3> base = sweptMesh<21, 3>(kStep, [](double c, double s) {
        return std::array<WzGePoint3d, 3>{WzGePoint3d(0, 0, 41), WzGePoint3d(12.5 * c, 12.5 * s, 41),
                                          WzGePoint3d(0, 0, 0)};
    });
    // Coarser than the solid parts: 12 steps of 30 degrees need 13 rows.
    std::array<WzGePoint3d, 13 * 2> wireTip = sweptMesh<13, 2>(std::numbers::pi / 6.0, [](double c, double s) {
        return std::array<WzGePoint3d, 2>{WzGePoint3d(9.45 * c, 9.45 * s, 18.9), WzGePoint3d(0, 0, 0)};
    });
};

const GeoPin& geoPin()
{
    // Built on first use and shared by all markers; the language runs this initialisation once
    // even when several threads arrive together.
    static const GeoPin pin;
    return pin;
}

// A true colour of the pin.
WzCmEntityColor geoPinColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // The colour method fills the top byte and the components the three below it, so each
    // component must stay within 0 to 255 or it spills into its neighbour. Red 255 alone gives
    // 0xFF0000 in the low 24 bits.
    return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 | red << 16 | green << 8 | blue);
}

// The sub-entity draw flag the pin is drawn under.
constexpr std::uint32_t kGeoPinDrawFlag = 0x200000;

WzGsViewImpl* geoMarkerView(WzGsView* pView)
{
    // A null view fails the cast too, so callers get a usable pointer or an exception.
    auto* p = dynamic_cast<WzGsViewImpl*>(pView);
    if (!p) rxThrowNotThatKindOfClass(pView, WzGsViewImpl::desc());
    return p;
}

// Pixels per drawing unit across and up the view (no perspective); 0 for a
// view without field.
WzGePoint2d geoMarkerDensity(const WzGsViewImpl& view)
{
    WzGePoint2d lo, hi;
    view.screenRect(lo, hi);
    // Signs are dropped, so a rectangle that runs downwards counts the same. 800 pixels over a
    // field of 400 units give 2; a zero field or an overflowing quotient gives 0.
    const auto per = [](double pixels, double units) {
        const double d = units != 0.0 ? std::fabs(pixels) / std::fabs(units) : 0.0;
        return std::isfinite(d) ? d : 0.0;
    };
    return WzGePoint2d(per(hi.x - lo.x, view.fieldWidth()), per(hi.y - lo.y, view.fieldHeight()));
}
}  // namespace

WzDbGeoDataMarker::WzDbGeoDataMarker() : m_watcher(this) {}

WzDbGeoDataMarker::~WzDbGeoDataMarker()
{
    // An exception leaving a destructor would end the program, hence the catch.
    try
    {
        removeFromAllViews();
    }
    catch (...)
    {
        // The views are going with the helper that owns the marker.
    }
    if (!m_geoDataId.isNull())
    {
        // Erased data is still in memory (and back on undo): it must not keep
        // a reactor that is about to go.
        if (const WzDbObjectPtr pGeoData = m_geoDataId.open(WzDb::kForRead, true))
            pGeoData->removeReactor(&m_watcher);
        m_geoDataId = WzDbObjectId();
    }
    if (m_pNode) m_pNode->drawableDestroyed();
}

bool WzDbGeoDataMarker::bind(WzGiViewportDraw* pVd)
{
    WzGiContext* pContext = pVd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    WzDbObjectId id;
    if (geoDataObjectId(pDb, id) != eOk || id.isNull()) return false;
    WzDbObjectPtr pObject;
    // The result is kept so that the warning can tell a failed open from an object of another
    // class.
    const WzResult opened = id.openObject(pObject, WzDb::kForRead);
    const auto* pGeoData = dynamic_cast<const WzDbGeoData*>(pObject.get());
    if (!pGeoData)
    {
        // Unusable geographic data stays so until the drawing changes: said
        // once, not at every draw of every view.
        if (!m_reported)
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(nullptr, opened != eOk ? opened : eNotThatKindOfClass, id.stub());
        m_reported = true;
        return false;
    }
    m_designPoint = pGeoData->designPoint();
    pGeoData->addReactor(&m_watcher);
    // Set last: a non-null id means that the design point was read and the reactor attached, which
    // later draws and the destructor rely on.
    m_geoDataId = id;
    return true;
}

void WzDbGeoDataMarker::subViewportDraw(WzGiViewportDraw* pVd)
{
    {
        // Held for the check and the binding together, so two views drawing for the first time
        // cannot both attach the reactor. The early return comes before any trait or transform is
        // touched, so there is nothing to restore.
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_geoDataId.isNull() && !bind(pVd)) return;
    }
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    const std::uint32_t flags = traits.drawFlags();
    // Only a flag added here is taken off again at the end; one that was already on stays on.
    const bool setFlag = (flags & kGeoPinDrawFlag) == 0;
    if (setFlag) traits.setDrawFlags(flags | kGeoPinDrawFlag);
    WzGePoint2d lowerLeft, upperRight;
    pVd->viewport().viewCorners(lowerLeft, upperRight);
    // The narrower side of the view sets the size. A field of 787.5 units gives scale 1, and the
    // stick of 94.5 then takes 12 percent of the field, as it does at other zooms.
    const double field = std::fmin(upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y);
    const double scale = field / 31.5 / 25.0;
    WzGiViewportGeometry& geometry = pVd->geometry();
    // Scaling acts first, about the pin's tip at the origin, and the translation then carries the
    // tip to the design point. In the other order the design point itself would be scaled.
    geometry.pushModelTransform(WzGeMatrix3d::translation(m_designPoint - WzGePoint3d::kOrigin) *
                                WzGeMatrix3d().setToScaling(scale));
    traits.setTrueColor(geoPinColor(255, 0, 0));
    const GeoPin& pin = geoPin();
    if (pVd->regenType() == kWzGiStandardDisplay)
    {
        const WzGePoint3d stick[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(0, 0, 94.5)};
        geometry.polyline(2, stick, nullptr, -1);
        geometry.mesh(13, 2, pin.wireTip.data());
    }
    else
    {
        geometry.mesh(21, 4, pin.head.data());
        traits.setTrueColor(geoPinColor(200, 200, 200));
        geometry.mesh(21, 2, pin.neck.data());
        geometry.mesh(21, 3, pin.base.data());
    }
    geometry.popModelTransform();
    if (setFlag) traits.setDrawFlags(flags);
}

void WzDbGeoDataMarker::tellModel()
{
    const WzGsNode* pNode = WzGsNode::cast(m_pNode);
    if (!pNode) return;
    if (auto* pModel = dynamic_cast<WzGsBaseModel*>(pNode->model())) pModel->onModified(this, nullptr);
}

void WzDbGeoDataMarker::geoDataModified(const WzDbObject* pGeoData)
{
    // An object of another class leaves the design point as it was, but the model is still told.
    if (const auto* p = dynamic_cast<const WzDbGeoData*>(pGeoData)) m_designPoint = p->designPoint();
    tellModel();
}

void WzDbGeoDataMarker::geoDataGoodbye(const WzDbObject* pGeoData)
{
    if (pGeoData) pGeoData->removeReactor(&m_watcher);
    m_geoDataId = WzDbObjectId();
}

void WzDbGeoDataMarker::addView(WzGsView* pView, WzGsModel* pModel)
{
    // The class check comes first, so a view of the wrong kind throws before anything changes. A
    // view already listed keeps its entry and model, even when another model is passed.
    WzGsViewImpl* pGs = geoMarkerView(pView);
    if (m_views.count(pView)) return;
    pGs->addDrawable(this, pModel);
    m_views[pView] = ViewEntry{WzGsViewPtr(pView), geoMarkerDensity(*pGs)};
}

void WzDbGeoDataMarker::removeView(WzGsView* pView)
{
    const auto it = m_views.find(pView);
    if (it == m_views.end()) return;
    // Erasing the entry drops its reference, so this copy keeps the view alive for the call that
    // follows.
    const WzGsViewPtr pHeld = it->second.view;
    m_views.erase(it);
    geoMarkerView(pHeld.get())->eraseDrawable(this);
}

void WzDbGeoDataMarker::removeFromAllViews()
{
    // The map is emptied before any view is called, so m_views holds no leftovers if one of them
    // throws.
    std::map<const WzGsView*, ViewEntry> views;
    views.swap(m_views);
    for (auto& entry : views)
        if (auto* pGs = dynamic_cast<WzGsViewImpl*>(entry.second.view.get())) pGs->eraseDrawable(this);
}

void WzDbGeoDataMarker::updatePixelDensities()
{
    const WzGsNode* pNode = WzGsNode::cast(m_pNode);
    if (!pNode || m_views.empty()) return;
    bool told = false;
    for (auto& entry : m_views)
    {
        const WzGePoint2d now = geoMarkerDensity(*geoMarkerView(entry.second.view.get()));
        if (now.isEqualTo(entry.second.density)) continue;
        entry.second.density = now;
        // The loop goes on after the model was told so that the other densities are stored as
        // well; otherwise the same zoom would count as a change again next time. Two changed views
        // out of three give one notification.
        if (told) continue;
        told = true;
        tellModel();
    }
}
