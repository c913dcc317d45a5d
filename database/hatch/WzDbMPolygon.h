#pragma once
// The polygon with loops: closed polyline loops in a plane, their interior
// filled by a private hatch that holds the loops, the plane, the pattern and
// the gradient; the loops themselves are drawn as polylines.

#include <cstdint>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/hatch/WzDbHatch.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/objects/WzArray.h"

class WzDb2dPolyline;
class WzDbCircle;
class WzDbMPolygonImpl;
class WzDbPolyline;

class WzDbMPolygon : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbMPolygon)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)
    static WzSmartPtr<WzDbMPolygon> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbMPolygon(WzDbMPolygonImpl* pImpl) noexcept;

public:
    // The private hatch (never in a database), after the write-open check.
    WzSmartPtr<WzDbHatch> hatch();
    double elevation() const;
    void setElevation(double elevation);
    // Kept as given, not made unit length.
    WzGeVector3d normal() const;
    void setNormal(const WzGeVector3d& normal);
    WzGeVector2d getOffsetVector() const;
    std::int32_t numLoops() const;
    std::int32_t degenerateLoops() const;

    // 5 for an index outside the loops; the bulges are only given when the
    // loop has any (the caller's array is left as it was otherwise).
    WzResult getLoopAt(int index, WzArray<WzGePoint2d>& vertices, WzArray<double>& bulges) const;
    // A closed polyline loop; a last vertex repeating the first is dropped.
    WzResult appendLoop(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges);
    // 28 for an index below 0 or past numLoops() (which appends).
    WzResult insertLoopAt(int index, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges);
    // The same, refused with 7 "Ambiguous input" when excludeCrossing is set
    // and the loop meets an existing one within the tolerance; 5 for a
    // tolerance that is negative or not finite.
    WzResult appendLoop(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges, bool excludeCrossing,
                        double tolerance);
    WzResult insertLoopAt(int index, const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                          bool excludeCrossing, double tolerance);
    // A loop from a closed boundary: a polyline's vertices and bulges taken
    // into the polygon's plane (unchanged when the planes' normals agree),
    // a circle as two half circles; then appendLoop.
    WzResult appendLoopFromBoundary(const WzDb2dPolyline* pBoundary, bool excludeCrossing, double tolerance);
    WzResult appendLoopFromBoundary(const WzDbPolyline* pBoundary, bool excludeCrossing, double tolerance);
    WzResult appendLoopFromBoundary(const WzDbCircle* pBoundary, bool excludeCrossing, double tolerance);
    // 28 for an index outside the loops.
    WzResult removeLoopAt(int index);
    // Whether the world point, taken into the polygon's plane, lies on the
    // loop within the tolerance; false for a bad index.
    bool isPointOnLoopBoundary(const WzGePoint3d& point, int index, double tolerance) const;
    // The loops through the point within the tolerance, in loop order; when
    // none, the innermost loop holding it (the one whose boundary is met
    // first to its right), if any. Answers the number of indices.
    std::int32_t getLoopsAtPoint(const WzGePoint3d& point, WzArray<std::int32_t>& indices, double tolerance) const;
    // 0 counter-clockwise, 1 clockwise or without area, 2 while the loop's
    // flag is set; 5 for a bad index.
    WzResult loopDirection(int index, std::int32_t& direction) const;
    // 2 sets the flag; any other value clears it and turns the loop round
    // when its direction differs (arcs kept, bulges negated).
    WzResult setLoopDirection(int index, std::int32_t direction);

    // The fill (unless "POLYDISPLAY" is 2) and the loops as polylines
    // (unless it is 1).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // One closed lightweight polyline per loop, shifted by the offset vector.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A degenerate count above the loops is reset; a polygon without loops
    // is erased.
    void audit(WzAuditInfo* pAuditInfo) override;

    // Counts are checked against the bits left; a number that is not finite
    // makes the record damaged.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // Values that belong to a loop or line come by position and must carry
    // their codes: another code ends that part and is handed back.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
};

using WzDbMPolygonPtr = WzSmartPtr<WzDbMPolygon>;

// Whether a new loop meets any of the loops (segment against segment, arcs
// by their bulges) within the tolerance.
bool wzLoopsCross(const std::vector<WzDbHatchLoop>& loops, const WzArray<WzGePoint2d>& vertices,
                  const WzArray<double>& bulges, double tolerance);

// A polyline loop turned round: vertices reversed, each segment keeping its
// arc with the bulge negated at its new start.
void wzReverseLoop(WzArray<WzGePoint2d>& vertices, WzArray<double>& bulges);
