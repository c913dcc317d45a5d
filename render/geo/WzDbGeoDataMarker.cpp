#include "render/geo/WzDbGeoDataMarker.h"

#include <cmath>

#include "graphics/gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/view/WzGsViewImpl.h"
#include "runtime/WzError.h"

namespace
{
WzGsViewImpl* geoMarkerView(WzGsView* pView)
{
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
    const auto per = [](double pixels, double units) {
        const double d = units != 0.0 ? std::fabs(pixels) / std::fabs(units) : 0.0;
        return std::isfinite(d) ? d : 0.0;
    };
    return WzGePoint2d(per(hi.x - lo.x, view.fieldWidth()), per(hi.y - lo.y, view.fieldHeight()));
}
}  // namespace

WzDbGeoDataMarker::~WzDbGeoDataMarker()
{
    try
    {
        removeFromAllViews();
    }
    catch (...)
    {
    }
    if (m_pNode) m_pNode->drawableDestroyed();
}

void WzDbGeoDataMarker::addView(WzGsView* pView, WzGsModel* pModel)
{
    WzGsViewImpl* pGs = geoMarkerView(pView);
    if (m_views.count(pView)) return;
    pGs->addDrawable(this, pModel);
    m_views[pView] = ViewEntry{WzGsViewPtr(pView), geoMarkerDensity(*pGs)};
}

void WzDbGeoDataMarker::removeView(WzGsView* pView)
{
    const auto it = m_views.find(pView);
    if (it == m_views.end()) return;
    const WzGsViewPtr pHeld = it->second.view;
    m_views.erase(it);
    geoMarkerView(pHeld.get())->eraseDrawable(this);
}

void WzDbGeoDataMarker::removeFromAllViews()
{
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
        if (told) continue;
        told = true;
        if (auto* pModel = dynamic_cast<WzGsBaseModel*>(pNode->model())) pModel->onModified(this, nullptr);
    }
}
