/*
 * Draws a source drawable once into a symbol's container and measures the box of what was drawn.
 * recordSymbol ties a DgSymGeometry and a DgSymWorldDraw together and starts through
 * DgSymGeometry::draw, the same entry that nested drawables use. Attributes go to the container as
 * traits. Primitives reach it through out(), either directly or by way of a transform node while a
 * model transform is in force. The points collected by add() become the symbol's extents, and a
 * recording without them counts as failed.
 */
#include "gi/linetype/symbol/WzGiDgSymRecorder.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <new>

#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiPolyline.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/conveyor/WzGiXform.h"
#include "gi/linetype/symbol/WzGiDgSymDrawable.h"
#include "runtime/errors/WzError.h"

namespace
{
// One count for the whole process. It is atomic because recordings may run on several threads, and
// relaxed order is enough since no other data depends on it.
std::atomic<std::uint64_t> g_dgSymFailedDrawings{0};

// A primitive with a point or a size that is not a number is not recorded:
// every placement would draw it there.
bool dgSymFinite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool dgSymFinite(std::uint64_t n, const WzGePoint3d* p)
{
    // A null array is accepted only with a count of 0. The count has 64 bits because mesh passes a
    // product of two 32-bit numbers.
    if (n && !p) return false;
    for (std::uint64_t i = 0; i < n; ++i)
        if (!dgSymFinite(p[i])) return false;
    return true;
}

// Model transforms a symbol may push: deeper pushes are counted but not
// applied (their pops then undo nothing).
constexpr std::size_t kDgSymMaxTransforms = 256;

bool dgSymUsable(const WzGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c])) return false;
    // A matrix that flattens an axis to zero has determinant 0 and is refused, while a uniform
    // scale of 1e-90 gives about 1e-270 and passes. A determinant that is not a number fails the
    // comparison too.
    return std::fabs(m.det()) >= 1e-300;
}

// The world geometry of a recording: every primitive goes to the container,
// through the model transforms the symbol pushed, and the points it covers
// widen the extents.
class DgSymGeometry : public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    DgSymGeometry(WzGiDgSymContainer& container, WzGiWorldDraw*& pDraw, WzGiConveyorContext* pContext)
        : m_container(container), m_pDraw(pDraw), m_pContext(pContext)
    {
    }
    ~DgSymGeometry() override
    {
        // m_entry is declared after m_pXform and so is destroyed first. Without this call the node
        // would still list a source that no longer exists.
        if (m_pXform) m_pXform->input().removeSource(m_entry);
    }
    void addReference() override {}
    void releaseReference() override {}

    WzGeMatrix3d getModelToWorldTransform() const override { return m_current; }
    WzGeMatrix3d getWorldToModelTransform() const override
    {
        return dgSymUsable(m_current) ? m_current.inverse() : WzGeMatrix3d();
    }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        if (m_stack.size() >= kDgSymMaxTransforms)
        {
            ++m_ignoredPushes;
            return;
        }
        // The whole previous matrix is kept, so a pop restores it exactly and needs no inverse,
        // which a singular transform would not have.
        m_stack.push_back(m_current);
        m_current = m_current * xfm;
        changed();
    }
    void pushModelTransform(const WzGeVector3d& normal) override
    {
        // A normal that gives no plane still pushes a matrix, so that the symbol's matching pop
        // takes away this entry and not an outer one.
        if (normal.isZeroLength() || !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            pushModelTransform(WzGeMatrix3d());
        else
            pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
    }
    void popModelTransform() override
    {
        // Ignored pushes are the innermost ones, so they are popped first. After 257 pushes the
        // first pop only lowers the counter from 1 to 0, and the second restores the matrix saved
        // by push 256.
        if (m_ignoredPushes)
        {
            --m_ignoredPushes;
            return;
        }
        // A pop without a push leaves the transform as it is.
        if (m_stack.empty()) return;
        m_current = m_stack.back();
        m_stack.pop_back();
        changed();
    }

    void circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(a) || !dgSymFinite(b) || !dgSymFinite(c)) return;
        // The primitive is passed on in model coordinates, because the node behind out() applies
        // the transform. add() transforms its own copy for the extents, so nothing is transformed
        // twice.
        add(a);
        add(b);
        add(c);
        out().circle3ptProc(a, b, c, nullptr);
    }
    void circle(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(centre) || !std::isfinite(radius)) return;
        // The box around the whole sphere holds the circle whatever its normal is.
        addBall(centre, radius);
        out().circleProc(centre, radius, normal, nullptr);
    }
    void circularArc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t type) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(a) || !dgSymFinite(b) || !dgSymFinite(c)) return;
        add(a);
        add(b);
        add(c);
        out().circArc3ptProc(a, b, c, type, nullptr);
    }
    void circularArc(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal, const WzGeVector3d& start,
                     double sweep, std::int32_t type) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(centre) || !std::isfinite(radius) || !std::isfinite(sweep)) return;
        // The full circle is measured whatever the sweep, so the extents can be larger than the
        // arc itself.
        addBall(centre, radius);
        out().circArcProc(centre, radius, normal, start, sweep, type, nullptr);
    }
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal, std::int64_t marker) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(n, p)) return;
        for (std::uint32_t i = 0; i < n; ++i) add(p[i]);
        out().polylineProc(n, p, pNormal, nullptr, marker);
    }
    using WzGiDummyGeometry<WzGiWorldGeometry>::polygon;
    void polygon(std::uint32_t n, const WzGePoint3d* p) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(n, p)) return;
        for (std::uint32_t i = 0; i < n; ++i) add(p[i]);
        out().polygonProc(n, p, nullptr, nullptr);
    }
    void pline(const WzGiPolyline& polyline, std::uint32_t from, std::uint32_t count) override
    {
        if (m_bDropped) return;
        // All vertices are measured, even when from and count select only some segments.
        for (std::uint32_t i = 0; i < polyline.numVerts(); ++i)
        {
            WzGePoint2d q;
            polyline.getPointAt(i, q);
            // Bulges and widths stay within a box a little larger.
            addBall(WzGePoint3d(q.x, q.y, polyline.elevation()), polyline.constantWidth());
        }
        // The callee takes an end index, not a count: from 2 with count 3 gives end 5. A count of
        // 0 is passed as end 0, which the perspective preprocessor reads as "up to the last
        // segment".
        out().plineProc(polyline, nullptr, from, count ? from + count : 0);
    }
    void shell(std::uint32_t n, const WzGePoint3d* p, std::uint32_t size, const std::int32_t* faces,
               const WzGiEdgeData* e, const WzGiFaceData* f, const WzGiVertexData* v) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(n, p)) return;
        for (std::uint32_t i = 0; i < n; ++i) add(p[i]);
        out().shellProc(n, p, std::int32_t(size), faces, e, f, v);
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData* e,
              const WzGiFaceData* f, const WzGiVertexData* v) override
    {
        if (m_bDropped) return;
        // The product is formed in 64 bits: 70000 rows by 70000 columns are 4.9e9 points, which
        // would wrap in 32 bits and leave points unchecked.
        if (!dgSymFinite(std::uint64_t(rows) * columns, p)) return;
        for (std::uint64_t i = 0; i < std::uint64_t(rows) * columns; ++i) add(p[i]);
        out().meshProc(rows, columns, p, e, f, v);
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::int32_t type) override
    {
        if (m_bDropped) return;
        if (!dgSymFinite(arc.center()) || !std::isfinite(arc.majorRadius()) || !std::isfinite(arc.minorRadius()) ||
            (pEnds && !dgSymFinite(2, pEnds)))
            return;
        addBall(arc.center(), arc.majorRadius());
        out().ellipArcProc(arc, pEnds, std::uint32_t(type), nullptr);
    }
    void nurbs(const WzGeNurbCurve3d& curve) override
    {
        if (!m_bDropped) out().nurbsProc(curve);
    }
    // Extents a drawable states do not replace those of what it draws.
    void setExtents(const WzGeExtents3d&) override {}
    // Goes through polyline so that the dropped and finite tests and the extents apply to it as
    // well.
    void worldLine(const WzGePoint3d points[2]) override { polyline(2, points, nullptr, -1); }
    void draw(WzGiDrawable* pDrawable) override
    {
        // A nested drawable draws within the same recording, within a depth
        // and a number of drawings (a block inserting itself twice would
        // otherwise draw 2^64 times).
        if (!pDrawable || m_depth >= WzGiDgSymRecorder::kMaxNesting || !m_pDraw ||
            m_draws >= WzGiDgSymRecorder::kMaxDrawings)
            return;
        // m_draws only grows during a recording, while m_depth falls again as each drawable
        // finishes. The symbol's own drawable is counted in both, so it takes the first of the 64
        // levels.
        ++m_draws;
        ++m_depth;
        // The depth is lowered on an exception too, so a drawable that catches the error of a
        // nested one carries on at its own level.
        struct Leave
        {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        // Attributes come before the geometry so that the primitives are recorded after the traits
        // they are drawn with. The geometry of m_pDraw is this object, so a nested draw call comes
        // back here with the limits and transforms still in force.
        pDrawable->setAttributes(&m_container);
        pDrawable->worldDraw(m_pDraw);
    }

    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    bool hasExtents() const noexcept { return m_bHas; }

private:
    // Where the primitives go: the container, or the transform in force
    // on its way there.
    WzGiConveyorGeometry& out() { return m_bTransformed ? m_entry.destination() : m_container; }
    // Must run after each change of m_current, since out() and the primitives rely on the two
    // flags it sets. The transform node is made on the first usable transform and reused
    // afterwards. It never receives an unusable matrix, and once the transform is back to the
    // default one, out() bypasses it.
    void changed()
    {
        m_bTransformed = m_current != WzGeMatrix3d();
        // Under a transform that is not one, nothing can be drawn.
        m_bDropped = m_bTransformed && !dgSymUsable(m_current);
        if (!m_bTransformed || m_bDropped) return;
        if (!m_pXform)
        {
            m_pXform = wzGiCreateByClass<WzGiXform>();
            m_pXform->setDrawContext(m_pContext);
            m_pXform->input().addSource(m_entry);
            m_pXform->output().setDestination(m_container);
        }
        m_pXform->setTransform(m_current);
    }
    void add(const WzGePoint3d& given)
    {
        WzGePoint3d p = given;
        if (m_bTransformed) p.transformBy(m_current);
        // Finite input can still overflow under the transform: 1e200 scaled by 1e200 is infinite.
        // Such a point would spoil the whole box, so it is left out.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        if (!m_bHas)
            m_extents.set(p, p);
        else
            m_extents.addPoint(p);
        m_bHas = true;
    }
    void addBall(const WzGePoint3d& c, double r)
    {
        if (!std::isfinite(r)) return;
        // A negative radius counts by its size: centre (1, 2, 0) with radius -3 gives a box from
        // (-2, -1, -3) to (4, 5, 3). Bits 0, 1 and 2 of i pick the side in x, y and z. All eight
        // corners are needed because a rotation can make any of them the outermost.
        const double a = std::fabs(r);
        // The corners of the box, each through the transform.
        for (int i = 0; i < 8; ++i)
            add(c + WzGeVector3d(i & 1 ? a : -a, i & 2 ? a : -a, i & 4 ? a : -a));
    }

    WzGiDgSymContainer& m_container;
    WzGiWorldDraw*& m_pDraw;
    WzGiConveyorContext* m_pContext;
    WzGeMatrix3d m_current;
    std::vector<WzGeMatrix3d> m_stack;
    std::size_t m_ignoredPushes = 0;
    bool m_bTransformed = false;
    bool m_bDropped = false;
    WzSmartPtr<WzGiXform> m_pXform;
    WzGiConveyorEntryPoint m_entry;
    WzGeExtents3d m_extents;
    bool m_bHas = false;
    int m_depth = 0;
    std::uint32_t m_draws = 0;
};

// What a drawable receives in worldDraw: the container as its traits and the recording geometry as
// its geometry. It lives on the stack of recordSymbol, so the reference calls do nothing.
class DgSymWorldDraw : public WzGiDummyWorldDraw
{
public:
    DgSymWorldDraw(WzGiSubEntityTraits& traits, DgSymGeometry& geometry)
        : WzGiDummyWorldDraw(traits), m_geometry(geometry)
    {
    }
    void addReference() override {}
    void releaseReference() override {}
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }

private:
    DgSymGeometry& m_geometry;
};
}  // namespace

std::uint64_t WzGiDgSymRecorder::failedDrawings() noexcept
{
    return g_dgSymFailedDrawings.load(std::memory_order_relaxed);
}

// On false the symbol's extents stay as they were, but the container may already hold what was
// drawn before the failure, so the caller must go by the result.
bool WzGiDgSymRecorder::recordSymbol(WzGiDgSymDrawable& symbol, WzGiDrawable& source, WzGiConveyorContext* pContext)
{
    WzGiDgSymContainer& container = symbol.container();
    container.setContext(pContext);
    // The container holds the context only while drawing. It is cleared on each way out, including
    // bad_alloc, so no pointer to a context that may be gone stays in the symbol.
    struct Detach
    {
        WzGiDgSymContainer& container;
        ~Detach() { container.setContext(nullptr); }
    } detach{container};
    // The geometry needs the world draw for nested drawables and the world draw needs the
    // geometry. The geometry therefore keeps a reference to this pointer, which is filled in once
    // both exist and before drawing starts.
    WzGiWorldDraw* pDraw = nullptr;
    DgSymGeometry geometry(container, pDraw, pContext);
    DgSymWorldDraw draw(container, geometry);
    pDraw = &draw;
    try
    {
        geometry.draw(&source);
    }
    catch (const WzError&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        // Handlers are tried in order, so this one must stand ahead of the catch-all, which would
        // turn running out of memory into a counted failure.
        throw;
    }
    catch (...)
    {
        // Counted: the symbol is left out and its placements draw nothing.
        g_dgSymFailedDrawings.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!geometry.hasExtents()) return false;
    symbol.setExtents(geometry.extents());
    return true;
}
