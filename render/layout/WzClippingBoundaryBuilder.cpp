/*
 * Collects the outline of an entity as point loops and makes a viewport's clip boundary from them.
 * viewportClipBoundary sets up a context and a deviation and runs the builder; build draws the
 * entity, the nested simplifier reduces it to polylines, and these end in polylineOut, which
 * extends the last loop or starts another. The loops lie end to end in one point array, with their
 * lengths in a second one, so the lengths add up to the number of points. The deviation has to be
 * chosen before build, because curves are sampled while the entity is drawn.
 */
#include "render/layout/WzClippingBoundaryBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiFaceList.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// A constant width up to this size, of either sign, counts as no width.
constexpr double kClipTol = 1e-10;
// Samples of one arc piece of a wide polyline, at most.
constexpr std::uint32_t kMaxArcSamples = 4096;

// Samples of an arc (its own coordinates), the chord error kept within the
// deviation when one is given.
void sampleArc(const WzGeCircArc3d& arc, double deviation, std::vector<WzGePoint3d>& out)
{
    // Works in n equal steps and appends n + 1 points, both ends included, so that neighbouring
    // pieces can meet. An arc with a non-finite radius or sweep, or with a zero axis, appends
    // nothing.
    const double r = arc.radius();
    const double sweep = arc.endAng() - arc.startAng();
    if (!std::isfinite(r) || !std::isfinite(sweep)) return;
    std::uint32_t n = 16;
    if (deviation > 0.0 && deviation < r)
    {
        // A chord spanning this angle strays from the arc by exactly the deviation. Radius 10 and
        // deviation 0.1 give about 0.283 radians, so a full circle takes 23 steps. The cap on
        // samples wins over the deviation, and a deviation so small that the angle rounds to zero
        // leaves the default of 16.
        const double step = 2.0 * std::acos(1.0 - deviation / r);
        if (step > 0.0) n = static_cast<std::uint32_t>(std::min<double>(std::ceil(std::fabs(sweep) / step), kMaxArcSamples));
    }
    n = std::max<std::uint32_t>(n, 2);
    const WzGePoint3d c = arc.center();
    WzGeVector3d x = arc.refVec();
    WzGeVector3d normal = arc.normal();
    if (x.isZeroLength() || normal.isZeroLength()) return;
    x = x / x.length();
    normal = normal / normal.length();
    // With x and the normal at unit length, y completes the frame in the arc's plane, and angles
    // are measured from the reference vector. A negative sweep simply runs the other way.
    const WzGeVector3d y = normal.crossProduct(x);
    for (std::uint32_t i = 0; i <= n; ++i)
    {
        const double t = arc.startAng() + sweep * static_cast<double>(i) / n;
        out.push_back(c + x * (r * std::cos(t)) + y * (r * std::sin(t)));
    }
}
}  // namespace

// The builder's output: everything the simplifier makes of a primitive
// arrives at the polyline output, which collects loops.
class ClippingBoundaryBuilder::Loops : public WzGiGeometrySimplifier
{
public:
    explicit Loops(ClippingBoundaryBuilder& owner) : m_owner(owner) {}

    void polylineOut(std::uint32_t n, const WzGePoint3d* pPoints) override { m_owner.polylineOut(n, pPoints); }

    // Only the points matter for an outline, so the remaining arguments are ignored.
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        if (pPoints) m_owner.polylineOut(numPoints, pPoints);
    }

    // Widths are not drawn: a wide polyline gives its centre line.
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t endIndex) override
    {
        // Without width the base class breaks the polyline up, and its pieces come back through
        // the other outputs.
        if (!polyline.hasWidth() && std::fabs(polyline.constantWidth()) <= kClipTol)
        {
            WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex);
            return;
        }
        const std::uint32_t numVerts = polyline.numVerts();
        // This is the number of segments: five vertices make five segments when closed and four
        // when open. The test for zero vertices keeps the unsigned subtraction from wrapping
        // round. An end index of 0, or one past the last segment, means up to the end.
        const std::uint32_t lastEnd = polyline.isClosed() ? numVerts : (numVerts ? numVerts - 1 : 0);
        const std::uint32_t end = (endIndex == 0 || endIndex > lastEnd) ? lastEnd : endIndex;
        std::vector<WzGePoint3d> points;
        // Each segment goes out by itself and polylineOut joins them again. A closed triangle
        // arrives as AB, BC and CA and becomes one loop of four points, A, B, C, A.
        for (std::uint32_t i = fromIndex; i < end; ++i)
        {
            points.clear();
            const WzGiPolyline::SegType type = polyline.segType(i);
            if (type == WzGiPolyline::kLine)
            {
                WzGeLineSeg3d segment;
                polyline.getLineSegAt(i, segment);
                points.push_back(segment.startPoint());
                points.push_back(segment.endPoint());
            }
            else if (type == WzGiPolyline::kArc)
            {
                WzGeCircArc3d arc;
                polyline.getArcSegAt(i, arc);
                // Sampled in the polyline's own coordinates; the transform is applied to the
                // finished points below.
                sampleArc(arc, deviation(kWzGiMaxDevForCircle, arc.center()), points);
            }
            else
            {
                continue;
            }
            if (pXfm)
                for (WzGePoint3d& p : points) p.transformBy(*pXfm);
            m_owner.polylineOut(static_cast<std::uint32_t>(points.size()), points.data());
        }
    }

    // The outline of a two-by-two mesh: its first four vertices A, B, C, D
    // as the closed loop A, B, D, C, A.
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData*,
                  const WzGiFaceData*, const WzGiVertexData*) override
    {
        if (!pVertices || rows < 2 || columns < 2) return;
        // Vertices are stored row by row, so going straight from 0 to 3 would cross the quad;
        // swapping the last two walks round it. The repeated first vertex marks the loop as
        // closed, which keeps polylineOut from joining it to the loop before.
        const WzGePoint3d loop[5] = {pVertices[0], pVertices[1], pVertices[3], pVertices[2], pVertices[0]};
        m_owner.polylineOut(5, loop);
    }

    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData*, const WzGiFaceData* pFaceData,
                   const WzGiVertexData* pVertexData) override
    {
        // Null vertices count as none in this check, which has to come before the face list is
        // walked.
        WzGiFaceList::validate(faceListSize, pFaceList, pVertices ? numVertices : 0);
        if (faceListSize == 0) return;
        // The vertex data is set just for the walk over the faces and cleared after it, since the
        // arrays belong to the caller.
        setVertexData(numVertices, pVertices, pVertexData);
        shellFacesOut(faceListSize, pFaceList, nullptr, pFaceData);
        setVertexData(0, nullptr, nullptr);
    }

private:
    // The builder owns this object, so the reference stays valid for as long as the object lives.
    ClippingBoundaryBuilder& m_owner;
};

ClippingBoundaryBuilder::ClippingBoundaryBuilder() : m_pLoops(std::make_unique<Loops>(*this))
{
    // The builder is both the context of the simplifier and the receiver of its polylines. The
    // layer flags are added so that a clip entity on a layer that is off or frozen still gives its
    // outline.
    m_pLoops->setDrawContext(this);
    output().setDestination(*m_pLoops);
    setDrawingFlags(drawingFlags() | kDrawLayerOff | kDrawLayerFrozen);
}

// Defined here because destroying the unique_ptr needs the complete nested class, which the header
// only declares.
ClippingBoundaryBuilder::~ClippingBoundaryBuilder() = default;

void ClippingBoundaryBuilder::polylineOut(std::uint32_t n, const WzGePoint3d* pPoints)
{
    if (n < 2 || !pPoints) return;
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const bool open = !pPoints[0].isEqualTo(pPoints[n - 1], tol);
    // Only the end of the last loop is compared, so the order and direction of the pieces matter:
    // one that arrives reversed opens a loop of its own. Pieces (0,0)-(1,0) and (1,0)-(1,1) give
    // one loop of three points, the shared point being stored once.
    if (!m_counts.empty() && open && pPoints[0].isEqualTo(m_points.back(), tol))
    {
        m_counts.back() += static_cast<std::int32_t>(n - 1);
        m_points.insert(m_points.end(), pPoints + 1, pPoints + n);
        return;
    }
    m_counts.push_back(static_cast<std::int32_t>(n));
    m_points.insert(m_points.end(), pPoints, pPoints + n);
}

namespace
{
std::atomic<std::uint64_t> g_clipBuilds{0};
}  // namespace

std::uint64_t ClippingBoundaryBuilder::buildCount() noexcept
{
    // Relaxed order is enough, since the number guards no other data.
    return g_clipBuilds.load(std::memory_order_relaxed);
}

bool ClippingBoundaryBuilder::build(const WzDbObjectId& entityId)
{
    g_clipBuilds.fetch_add(1, std::memory_order_relaxed);
    // Cleared ahead of the early returns, so a failed build leaves no loops from the one before.
    m_counts.clear();
    m_points.clear();
    if (entityId.isNull()) return false;
    const WzDbObjectPtr pObject = entityId.open(WzDb::kForRead);
    if (!pObject) return false;
    // A viewport is never a clip boundary, neither its own nor another's.
    if (dynamic_cast<const WzDbViewport*>(pObject.get()))
        rxThrowNotThatKindOfClass(pObject.get(), WzDbEntity::desc());
    // The viewport test has to stand before this cast, because a viewport is an entity too and
    // would pass it.
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pObject.get());
    beginViewVectorization();
    draw(pEntity.get());
    endViewVectorization();
    return !m_counts.empty();
}

void ClippingBoundaryBuilder::setDeviationFromView(WzRxObject* pView)
{
    // The view is held by a counted pointer while it serves as the source. The simplifier then
    // asks this builder, whose deviation method passes the question on to the view; without a view
    // it gets no source at all.
    m_target = nullptr;
    if (WzGsViewImpl::desc())
        if (auto* p = dynamic_cast<WzGsViewImpl*>(pView)) m_target = WzGsViewPtr(p);
    m_pLoops->setDeviation(m_target ? static_cast<const WzGiDeviation*>(this) : nullptr);
}

void ClippingBoundaryBuilder::useDeviation(const WzGiDeviation* pDeviation)
{
    // Replaces the source given by setDeviationFromView, and the reverse holds too: the later call
    // counts.
    m_pLoops->setDeviation(pDeviation);
}

double ClippingBoundaryBuilder::deviation(std::int32_t type, const WzGePoint3d& point) const
{
    const auto* p = dynamic_cast<const WzGsViewImpl*>(m_target.get());
    if (!p) return 0.0;
    const double d = p->deviation(type, point, true);
    // A negative or non-finite answer becomes 0, which sampleArc takes as no deviation given.
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

bool viewportClipBoundary(const WzDbViewport* pViewport, std::vector<std::int32_t>& counts,
                          std::vector<WzGePoint3d>& points, const WzGiDeviation* pDeviation)
{
    if (!pViewport) throw WzError(eNullObjectPointer);
    counts.clear();
    points.clear();
    if (pViewport->isNonRectClipOn() && !pViewport->nonRectClipEntityId().isNull())
    {
        WzDbDatabase* pDb = pViewport->objectId().database();
        WzGiContextForDbDatabasePtr pContext = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
        pContext->setDatabase(pDb, false);
        ClippingBoundaryBuilder builder;
        builder.setContext(pContext.get());
        if (pDeviation)
        {
            builder.useDeviation(pDeviation);
        }
        else
        {
            // Without a deviation from the caller, the layout and its overall viewport must both
            // open; a failure throws instead of falling back to the rectangle.
            const WzDbObjectPtr pLayoutObject = pViewport->layoutId().openOrThrow(WzDb::kForRead);
            const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pLayoutObject.get());
            const WzDbObjectPtr pOverallObject = pLayout->overallViewportId().openOrThrow(WzDb::kForRead);
            const WzSmartPtr<WzDbViewport> pOverall = checkedCast<WzDbViewport>(pOverallObject.get());
            builder.setDeviationFromView(pOverall->gsView());
        }
        const bool found = builder.build(pViewport->nonRectClipEntityId());
        // The context lets go of the database once the drawing is done; the loops are the
        // builder's own and can still be read.
        pContext->setDatabase(nullptr, false);
        if (found)
        {
            counts = builder.loopPointCounts();
            points = builder.loopPoints();
            return true;
        }
    }
    // Reached for plain viewports and for clip entities that gave no loop. Centre (5,4), width 6
    // and height 2 give (2,3), (2,5), (8,5), (8,3); the first corner is not repeated, unlike in a
    // closed loop from an entity.
    const WzGePoint3d c = pViewport->centerPoint();
    const double w = pViewport->width() / 2.0, h = pViewport->height() / 2.0;
    counts.push_back(4);
    points = {WzGePoint3d(c.x - w, c.y - h, 0.0), WzGePoint3d(c.x - w, c.y + h, 0.0), WzGePoint3d(c.x + w, c.y + h, 0.0),
              WzGePoint3d(c.x + w, c.y - h, 0.0)};
    return true;
}
