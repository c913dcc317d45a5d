#pragma once
// What a selection hands the vectorizer of a view: the sink that takes the
// geometry of the selectable parts of what is drawn and hears of selection
// markers and of finished drawables; the visitor that preselects a
// container's entity nodes through its spatial index; and the graphics
// system's selection by points, run with the view's vectorizer.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiShape.h"

class WzGeExtents3d;
class WzGePoint2d;
class WzGiConveyorInput;
class WzGsCacheVectorizer;
class WzGsViewImpl;
class WzRxObject;
class WzSiSpatialIndex;

class WzGsSelectionConveyor
{
public:
    virtual ~WzGsSelectionConveyor();
    // The vectorizer's outputs are its sources while what is drawn is
    // selectable.
    virtual WzGiConveyorInput& input() = 0;
    virtual void selectionMarkerChanged(std::int64_t marker) = 0;
    // The drawable being drawn is finished.
    virtual void drawableFinished() = 0;
    // Something of the drawable being selected lies outside the region
    // (WzGiSelectProc::drawableOutside): false when nothing more of it can
    // be hit.
    virtual bool drawableOutside() { return true; }
};

// Runs the selection of each entity node the query shape meets; the shape
// is the part of the view through the screen rectangle that covers the
// index's extents. A block reference node selects its contents and
// attributes through their own nodes (with this visitor, the shape taken
// into the space of the contents it tests), or is drawn whole when it
// cannot. The mode is the selection's (WzGiSelectProc::Mode).
class WzSiSelectVisitor : public WzSiRecursiveVisitor
{
public:
    explicit WzSiSelectVisitor(WzGsCacheVectorizer& vectorizer, std::int32_t mode = 1)
        : m_vect(vectorizer), m_mode(mode)
    {
    }
    void query(const WzGsViewImpl& view, const WzGeExtents3d& indexExtents, const std::int32_t screenRect[4],
               WzSiSpatialIndex& index);
    void visit(WzSiEntity* pEntity, bool completelyInside) override;
    // Entity nodes visited over the queries of this visitor.
    std::uint64_t visits() const noexcept { return m_visits; }
    std::int32_t mode() const noexcept { return m_mode; }
    // The shape of the query running (null: none), in the space of the
    // nodes being visited.
    const WzSiShape* shape() const noexcept { return m_pShape; }
    void setShape(const WzSiShape* pShape) noexcept { m_pShape = pShape; }
    WzGsCacheVectorizer& vectorizer() const noexcept { return m_vect; }
    // Where the recordings of the nodes being visited lie: the world, or
    // the space of a shared definition (or of an array's first cell) placed
    // there. Shared contents are selected under their placement from it.
    const WzGeMatrix3d& recordingToWorld() const noexcept { return m_recordingToWorld; }
    void setRecordingToWorld(const WzGeMatrix3d& m) noexcept { m_recordingToWorld = m; }

private:
    WzGeMatrix3d m_recordingToWorld;
    const WzSiShape* m_pShape = nullptr;
    WzGsCacheVectorizer& m_vect;
    std::int32_t m_mode;
    std::uint64_t m_visits = 0;
};

// Selects what lies under the points (screen coordinates, count of them)
// and tells the reactor (a WzGsSelectionReactor; any other object is told
// nothing). One point picks the pixel at it. The pass ends in the select
// procedure node, made through its registered class: WzError 255 while
// "WzGiSelectProc" makes nothing. A view whose screen cannot be
// mapped back to its eye plane selects nothing: WzError eNotApplicable.
void wzGsSelectThroughVectorizer(WzGsCacheVectorizer& vectorizer, const WzGePoint2d* pPoints, std::int32_t count,
                                 WzRxObject* pReactor, std::int32_t mode);
