#pragma once
// The pin that marks a geo-located drawing's design point in model-space
// views. The model layout helper owns one, adds it to its views while the
// drawing has geographic data and GEOMARKERVISIBILITY is on, and asks it to
// follow the views' zoom at every update. The marker finds the geographic
// data on its first draw and follows it as a transient reactor.

#include <map>
#include <mutex>

#include "database/objectmodel/WzDbObjectReactor.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/values/WzDbObjectId.h"

class WzGsModel;
class WzGsCache;

class WzDbGeoDataMarker : public WzGiDrawable
{
public:
    WzDbGeoDataMarker();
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
    // Binds to the drawing's geographic data on the first draw that finds it
    // and draws the pin at its design point, sized by the view's field: a
    // red stick and tip in wireframe, a red head over a grey neck and base
    // otherwise. Unbound, nothing is drawn; geographic data of another class
    // (a drawing's data loaded as a placeholder) or that does not open
    // leaves it unbound and is reported to the host once.
    void subViewportDraw(WzGiViewportDraw* pVd) override;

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
    // The geographic data the marker watches (null while unbound) and the
    // design point it took from it last.
    WzDbObjectId geoDataId() const noexcept { return m_geoDataId; }
    WzGePoint3d designPoint() const noexcept { return m_designPoint; }

    // The watched geographic data was modified: its design point is taken
    // again and the model hears that the marker changed.
    void geoDataModified(const WzDbObject* pGeoData);
    // The watched geographic data leaves memory: the marker lets go of it and
    // looks it up again on its next draw; the design point stays.
    void geoDataGoodbye(const WzDbObject* pGeoData);

private:
    // The marker's ears on the geographic data; its references are the
    // marker's, which outlives every attachment.
    class Watcher : public WzDbObjectReactor
    {
    public:
        explicit Watcher(WzDbGeoDataMarker* pMarker) : m_pMarker(pMarker) {}
        void onModify(const WzDbObject* pObject) override { m_pMarker->geoDataModified(pObject); }
        void onLeaveMemory(const WzDbObject* pObject) override { m_pMarker->geoDataGoodbye(pObject); }

    private:
        WzDbGeoDataMarker* m_pMarker;
    };
    struct ViewEntry
    {
        WzGsViewPtr view;  // counted: a view erased behind the helper's back stays valid here
        WzGePoint2d density;
    };
    // Under m_lock: binds to the database's geographic data; false when the
    // drawing has none or it cannot be used.
    bool bind(WzGiViewportDraw* pVd);
    void tellModel();

    WzGsCache* m_pNode = nullptr;
    std::mutex m_lock;
    WzGePoint3d m_designPoint;
    WzDbObjectId m_geoDataId;
    bool m_reported = false;
    std::map<const WzGsView*, ViewEntry> m_views;
    WzStaticRxObject<Watcher> m_watcher;
};
