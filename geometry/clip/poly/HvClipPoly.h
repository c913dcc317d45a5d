#pragma once
// The polygon clip shape: the infinite prism swept along its normal by a set
// of planar contours (outer loops, holes, inverted loops, self-crossing
// outlines). It classifies points and volumes, reduces lines, rays,
// polylines and curves to their crossings with the boundary, and clips
// polygons by half-spaces (small convex boundaries), by crossings and
// traversal (simple boundaries) or by the sweep-line clipper (any other
// boundary), whose prepared boundary it keeps.

#include <cstdint>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/HvClipWorkers.h"

namespace HvClip
{
struct PreparedPaths;

// A contour as the caller hands it over: world points winding
// counter-clockwise about the unit normal; the area is only logged.
struct ClipContourInput
{
    const WzGePoint3d* pPoints = nullptr;
    int count = 0;
    WzGeVector3d normal;
    double area = 0.0;
};

// A place along a polyline: segment and parameter.
struct ClipPolyCut
{
    std::uint32_t segment;
    double t;
};

// Where a segment meets a contour edge: the segment's parameter, the contour
// and its edge, and the position along that edge (0 at its vertex).
struct ClipPolyMeeting
{
    double t;
    const ClipPoly* pContour;
    const ClipEdgeRecord* pEdge;
    double mu;
};

// A crossing of a polygon chain with the boundary, found by the traversal.
struct ClipPolyCrossing
{
    ClipChain* pChain;    // the polygon chain
    ClipVertex* pStart;   // polygon vertex at the start of the crossed edge
    ClipVertex* pEnd;     // polygon vertex at its end
    double t;             // along the polygon edge
    ClipPoly* pContour;   // the contour crossed
    ClipEdgeRecord* pEdge;
    double mu;            // along that contour edge
    bool entering;
};

// A polygon edge in the shape's frame, with the index of its loop.
struct ClipPolyEdge2d
{
    double ax, ay, bx, by;
    int loop;
    std::size_t first, last;  // the loop's first and last edge
};

// A piece of a polygon edge between two meetings, and its side.
struct ClipPolyPiece
{
    ClipVertex* pStart;
    double t;
    bool side;
};

// The signed area of a loop in x and y (positive counter-clockwise).
double chainArea2d(const ClipChain& c) noexcept;
// The plane normal of a polygon group (the chains from `first` up to
// `pAfter`): its outer loop's, else that of the first hole that spans a
// plane, else the boundary's normal.
WzGeVector3d groupNormal(ClipChain* first, const ClipChain* pAfter, const WzGeVector3d& boundaryZ) noexcept;

class ClipPoly : public ClipShape
{
public:
    // Edge pairs the simplicity analysis tests at most.
    static constexpr std::uint64_t kSimplicityPairBudget = 4'000'000;

    explicit ClipPoly(ClipSpace* pSpace) noexcept;
    ~ClipPoly() override;

    // False when the contour is rejected (fewer than three points or usable
    // edges); a rejected further contour is discarded.
    bool addContour(const ClipContourInput& contour, bool bInverted);

    void setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary = nullptr) override;
    bool checkPlanarRect(ClipPlanarRect& rect) override;
    void buildSections() override {}
    bool checkPoint(const WzGePoint3d& p) override;
    bool checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside, bool& bSomeOutside) override;
    int checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool bPrecise) override;
    int checkBox(const ClipBox& box, bool bPrecise) override;
    int checkSphere(const WzGePoint3d& centre, double radius, bool bPrecise) override;
    bool clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                   const ClipInterval* pInterval) override;
    bool clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                 const ClipInterval* pInterval) override;
    bool clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipParamList& crossings,
                      const ClipInterval* pInterval) override;
    bool clipCurve(ClipCurveRecord& curve, ClipParamList& crossings, const ClipInterval* pInterval) override;
    void clipPolygons(ClipChainList& in, ClipChainList& out, ClipStats& stats) override;
    // Contours, contour chains and saved paths of every contour: the shape
    // is empty afterwards.
    void releasePooled() override;

    // The three polygon methods, callable one by one.
    void clipConvex(ClipChainList& in, ClipChainList& out, ClipStats& stats);
    void clipBySweep(ClipChainList& in, ClipChainList& out, ClipStats& stats);
    // Crossings and traversal, group by group (simple boundaries).
    void clipGroups(ClipChainList& in, ClipChainList& out, ClipStats& stats);
    // One group (the chain `first` and its holes through `last`) by crossings
    // and traversal; the group's chains stay in the caller's list.
    void clipByTraversal(ClipChain* first, ClipChain* last, ClipChainList& out, ClipStats& stats);

    // 1 inside, 0 outside, -1 on the boundary; (x, y) in frame coordinates.
    int pointInContour(double x, double y) const noexcept;
    bool analyseConvexity() noexcept;
    bool analyseSimplicity() noexcept;
    // The contour in frame coordinates, each vertex marked as a contour vertex.
    ClipChain& contourChain();
    // Per-contour volume tests: 1 inside, 0 outside, -1 crossing; the
    // outline is in frame coordinates.
    int outlineAgainstContour(ClipChain& outline) const noexcept;
    int sphereAgainstContour(const WzGePoint3d& centre, double radius) const noexcept;
    // The rectangle of this shape for the test against earlier shapes.
    void planarRect(ClipPlanarRect& rect) const noexcept;

    ClipPoly* nextContour() const noexcept { return m_pNextContour; }
    ClipPoly* nextTopLevel() const noexcept { return m_pNextTop; }
    bool inverted() const noexcept { return m_bInverted; }
    bool flat() const noexcept { return m_bFlat; }
    bool topLevel() const noexcept { return m_bTopLevel; }
    int edgeCount() const noexcept { return m_nEdges; }
    int vertexClass() const noexcept;
    const ClipFrame& frame() const noexcept { return m_frame; }
    const ToleranceSet& tolerances3d() const noexcept { return m_tol3d; }
    const ToleranceSet& tolerancesInPlane() const noexcept { return m_tolPlane; }
    WzGePoint3d toShapeFrame(const WzGePoint3d& p) const noexcept;
    WzGePoint3d fromShapeFrame(const WzGePoint3d& p) const noexcept;
    const PreparedPaths* savedPaths() const noexcept { return m_pSaved; }
    ClipEdgeRecord* firstEdge() const noexcept { return m_pFirstEdge; }

private:
    // Moves the first group of `in` (a chain and the holes after it) to `group`.
    static void takeGroup(ClipChainList& in, ClipChainList& group) noexcept;
    void copySharedData(ClipPoly& target) const noexcept;
    // The tolerances of every contour widened for one polygon group (the
    // chains from `first` up to `pAfter`), and set back afterwards.
    void widenTolerances(const ClipChain* first, const ClipChain* pAfter) noexcept;
    void restoreTolerances() noexcept;
    // Sets the tolerances back however the call ends.
    struct WidenedTolerances
    {
        ClipPoly& shape;
        ~WidenedTolerances() { shape.restoreTolerances(); }
    };
    bool fillContour(const ClipContourInput& contour, bool bInverted, bool bFurther);
    void releaseEdges() noexcept;
    bool liesInsideTopLevel(const ClipPoly& c) const noexcept;
    // The state over all contours of a frame point: parity of the contours
    // holding it, turned by the first contour's inverted flag.
    bool insideAll(double x, double y) const noexcept;
    bool boxBeyondBoundingPlanes(const WzGePoint3d* pCorners, int n) const noexcept;
    int convexVolume(const WzGePoint3d* pCorners, int n) const noexcept;
    int convexParallelepiped(const ClipBox& box, const WzGePoint3d* pCorners) const noexcept;
    int convexSphere(const WzGePoint3d& centre, double radius) const noexcept;
    bool contactMeetsEdge(const ClipEdgeRecord& r, const WzGePoint3d& centre, double radius) const noexcept;
    int volumeTest(const ClipBox& box, bool bAxisBox, bool bPrecise);
    template <class Test>
    int combineContours(int first, Test test) const;
    // A group standing edge-on to the boundary's plane, cut into slabs.
    void clipEdgeOn(ClipChainList& group, const WzGeVector3d& normal, ClipChainList& out, ClipStats& stats);
    // Every meeting of the frame segment p -> q with a contour edge.
    void meetingsOf(const WzGePoint3d& p, const WzGePoint3d& q, std::vector<ClipPolyMeeting>& meetings) const;
    // The pre-test of lines and rays against the bounding planes: false when
    // the line (or the ray) misses the box prism.
    bool meetsBoundingPrism(const WzGePoint3d& p, const WzGeVector3d& dir, bool bRay) const noexcept;
    // Traversal steps (defined with the traversal).
    // Whether the group's loops neither cross nor touch (in the frame).
    bool groupIsSimple(const ClipChainList& group);
    bool insideOfContourVisible(const ClipPoly& c) const noexcept;
    void nearestContourEdge(const WzGePoint3d& frame, ClipPoly*& pContour, ClipEdgeRecord*& pEdge, double& mu) const;
    bool liftToSubject(ClipVertex& v, const ClipVertex& w, ClipChainList& subject);
    ClipVertex* mergeCoincidentCrossings(ClipChain& chain, ClipVertex* d0, double tol);
    void restoreContourChain();
    void crossingsAlong(const WzGePoint3d* pPoints, std::uint32_t first, std::uint32_t limit, bool bRay, bool bLine,
                        ClipParamList& crossings, bool& bState);
    // A construction line (both ways) or a ray (from p along dir).
    bool clipUnbounded(const WzGePoint3d& p, const WzGeVector3d& dir, bool bRay, ClipParamList& crossings);

    ClipEdgeRecord* m_pFirstEdge = nullptr;
    ClipEdgeRecord* m_pLastEdge = nullptr;
    int m_nEdges = 0;
    bool m_bInverted = false;
    bool m_bFlat = false;
    bool m_bConvexKnown = false;
    bool m_bConvex = false;
    bool m_bSimpleKnown = false;
    bool m_bSimple = false;
    bool m_bTopLevel = false;
    // Whether the region just inside this contour is visible: -1 not known.
    mutable int m_visibleInside = -1;
    ClipFrame m_frame;
    ClipPoly* m_pNextContour = nullptr;
    ClipPoly* m_pNextTop = nullptr;
    ClipChain* m_pChain = nullptr;
    PreparedPaths* m_pSaved = nullptr;
    // Shared by all contours of the shape.
    WzGePoint3d m_extMin{1e20, 1e20, 1e20};
    WzGePoint3d m_extMax{-1e20, -1e20, -1e20};
    double m_minX = 1e20, m_minY = 1e20, m_maxX = -1e20, m_maxY = -1e20;
    ClipPlaneRecord m_bounds[4];
    ToleranceSet m_tol3d;
    ToleranceSet m_tolPlane;
    // The set-up's tolerances while a call has widened them.
    ToleranceSet m_tol3dBase;
    ToleranceSet m_tolPlaneBase;
    bool m_bWidened = false;
    ToleranceOverride m_planeRequest;
    // The contour's own extents and 2D box.
    WzGePoint3d m_ownMin{1e20, 1e20, 1e20};
    WzGePoint3d m_ownMax{-1e20, -1e20, -1e20};
    double m_ownMinX = 1e20, m_ownMinY = 1e20, m_ownMaxX = -1e20, m_ownMaxY = -1e20;
    // Scratch of the line and curve crossings, kept between calls.
    std::vector<ClipPolyCut> m_cuts;
    std::vector<ClipPolyCut> m_kept;
    std::vector<ClipPolyCut> m_pieceStart;
    std::vector<bool> m_pieceSide;
    std::vector<double> m_curveCuts;
    std::vector<double> m_curveBounds;
    std::vector<ClipPolyMeeting> m_meetings;
    std::vector<ClipVertex*> m_corners;
    std::vector<ClipVertex*> m_run;
    std::vector<ClipPolyCrossing> m_crossings;
    std::vector<ClipPolyPiece> m_pieces;
    std::vector<ClipPolyMeeting> m_edgeCuts;
    std::vector<ClipChain*> m_reversed;
    std::vector<std::size_t> m_offsets;
    std::vector<ClipPolyEdge2d> m_groupEdges;
    std::vector<ClipEdgeEnds> m_edgeScratch;
    ClipOverlapScratch m_overlapScratch;
};
}  // namespace HvClip
