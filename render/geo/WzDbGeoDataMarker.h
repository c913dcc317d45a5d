#pragma once
// The pin that marks a geo-located drawing's design point in model-space
// views. The model layout helper owns one, adds it to its views while the
// drawing has geographic data and GEOMARKERVISIBILITY is on, and asks it to
// follow the views' zoom at every update.
//
// This system has no geographic data class yet: no design point can be read,
// so the marker joins and leaves views but draws nothing.

#include <map>

#include "geometry/base/WzGePoint2d.h"
#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gi/gsinterface/WzGsView.h"

class WzGsModel;
class WzGsCache;

class WzDbGeoDataMarker : public WzGiDrawable
{
public:
    WzDbGeoDataMarker() = default;
    ~WzDbGeoDataMarker() override;
    WzDbGeoDataMarker(const WzDbGeoDataMarker&) = delete;
    WzDbGeoDataMarker& operator=(const WzDbGeoDataMarker&) = delete;

    // --- drawable: transient, drawn per view ---
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return 0; }
    bool subWorldDraw(WzGiWorldDraw*) override { return false; }
    void subViewportDraw(WzGiViewportDraw*) override {}

    // Adds the marker to the view, cached in the model (null: none), and
    // keeps the view's pixel density.
    void addView(WzGsView* pView, WzGsModel* pModel);
    // Takes the marker out of the view (nothing for a view it is not in).
    void removeView(WzGsView* pView);
    void removeFromAllViews();
    // Takes the views' pixel densities again; when any changed, the model
    // hears once that the marker was modified. Nothing without a cache node
    // or views.
    void updatePixelDensities();

    std::size_t viewCount() const noexcept { return m_views.size(); }
    bool isInView(const WzGsView* pView) const { return m_views.count(pView) != 0; }

private:
    struct ViewEntry
    {
        WzGsViewPtr view;  // counted: a view erased behind the helper's back stays valid here
        WzGePoint2d density;
    };
    WzGsCache* m_pNode = nullptr;
    std::map<const WzGsView*, ViewEntry> m_views;
};
