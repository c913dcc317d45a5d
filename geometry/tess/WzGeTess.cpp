/*
 * Adapts the shared decomposition core to contours that are reference counted and to vertices
 * allocated one by one. The traits translate the core's list operations into moves and adoptions
 * of the counted m_next link, so a contour is owned by its predecessor or by an outside reference.
 * A contour deletes the vertices still in its cycle, so the core must empty head before it lets go
 * of a contour whose vertices live on elsewhere.
 */
#include "geometry/tess/WzGeTess.h"

#include "geometry/tess/WzGeTessCore.h"
#include "runtime/errors/WzError.h"

struct WzGeTessTraits
{
    using Contour = WzGeTess::Contour;
    using Vertex = WzGeTess::Vertex;

    static Contour* next(const Contour* c) noexcept { return c->m_next.get(); }
    static Vertex* newVertex(Contour*) { return new Vertex{}; }
    static void deleteVertex(Contour*, Vertex* v) noexcept { delete v; }
    // A contour with one reference the caller adopts.
    static Contour* newStandalone(const Contour* proto)
    {
        Contour* c = Contour::create(proto->points, proto->pointCount, proto->flags & Contour::k2d).detach();
        // points may refer into this array, so the new contour holds it too and does not depend on
        // proto staying alive.
        c->m_ownPoints = proto->m_ownPoints;
        return c;
    }
    static Contour* newContourAfter(Contour* q)
    {
        Contour* c = newStandalone(q);
        // The rest of the chain moves to c before q adopts c; in the other order q's link to it
        // would be overwritten.
        c->m_next = std::move(q->m_next);
        q->m_next.attach(c);
        return c;
    }
    static void unlinkAfter(Contour* prev)
    {
        // Holds the contour until its successor has moved to prev. It is then released with an
        // empty link and takes nothing of the chain along.
        WzSmartPtr<Contour> gone = std::move(prev->m_next);
        prev->m_next = std::move(gone->m_next);
    }
    static void releaseStandalone(Contour* c) noexcept { c->releaseReference(); }
    static void appendChain(Contour* tail, Contour* chain) noexcept { tail->m_next.attach(chain); }
    static void clearCycle(Contour* c) noexcept
    {
        if (Vertex* v = c->head)
        {
            // Opening the ring turns it into a null-terminated list, so the loop need not compare
            // with a vertex already deleted.
            v->prev->next = nullptr;
            while (v)
            {
                Vertex* n = v->next;
                delete v;
                v = n;
            }
        }
        c->head = nullptr;
    }
    static void takeOverRest(Contour* into, Contour* from, Contour*)
    {
        into->m_ownPoints = from->m_ownPoints;
        into->m_next = std::move(from->m_next);
        // The caller has set from->head to null and the rest has just been moved, so no vertex or
        // piece goes with this reference.
        from->releaseReference();
    }
    static double* newPoints(Contour* c, std::size_t doubles)
    {
        WzArray<double> a;
        a.setLogicalLength(WzArray<double>::size_type(doubles ? doubles : 1));
        c->m_ownPoints = a;
        return c->m_ownPoints.beginWritable();
    }
};

namespace
{
using TessCore = WzGeTessDetail::Core<WzGeTessTraits>;
}

WzGeTess::Contour::~Contour()
{
    // For A, B, C the first round moves B out and links A to C, so B dies alone; the next round
    // does the same with C. A successor that someone else also holds ends the loop.
    while (m_next && m_next->referenceCount() == 1)
    {
        WzSmartPtr<Contour> n = std::move(m_next);
        m_next = std::move(n->m_next);
    }
    WzGeTessTraits::clearCycle(this);
}

WzSmartPtr<WzGeTess::Contour> WzGeTess::Contour::create(const double* points, std::int32_t count, bool is2D)
{
    WzSmartPtr<Contour> c = WzRxObjectImpl<Contour>::createObject();
    c->points = points;
    // Null points or a count below 1 leave no valid index, so addVertex then rejects every call.
    c->pointCount = count > 0 && points ? count : 0;
    c->flags = is2D ? std::uint32_t(k2d) : 0u;
    return c;
}

WzGeTess::Vertex* WzGeTess::Contour::addVertex(std::int32_t index, std::int32_t tag)
{
    if (index < 0 || index >= pointCount) wzThrowArrayError(eInvalidIndex);
    return TessCore::appendVertex(this, index, tag);
}

WzSmartPtr<WzGeTess::Contour> WzGeTess::Contour::insertAfter(Contour* other)
{
    WzSmartPtr<Contour> keep(other);
    if (other && other != this)
    {
        // Whatever followed other before is replaced by this contour's successors. Null or this
        // contour itself is not linked at all.
        other->m_next = std::move(m_next);
        m_next = keep;
    }
    return keep;
}

int WzGeTess::Contour::numVertices() const noexcept { return TessCore::countVertices(this); }

void WzGeTess::Contour::tessellate(WzSmartPtr<Contour>& result, int tessFlags, double relativeTolerance)
{
    // result may be the caller's last reference to this contour, and assigning to it must not end
    // the object during the call.
    const WzSmartPtr<Contour> self(this);
    WzSmartPtr<Contour> first = self;
    // The copy arrives with one reference, which is adopted rather than added to; first keeps the
    // copy alive until result has taken it, or frees it when run returns null.
    if (tessFlags & 1) first = WzSmartPtr<Contour>(TessCore::copyChain(this), kWzAttach);
    WzGeTessHitList hits;
    TessCore core(hits);
    Contour* r = core.run(first.get(), tessFlags, relativeTolerance);
    result = r;
}
