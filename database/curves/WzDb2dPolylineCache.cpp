/*
 * Packs the vertices of a 2D polyline into parallel arrays and rebuilds vertex objects from those
 * arrays on demand. buildCache copies each vertex, then swaps its object in the id stub for a
 * resolver holding the stub and the vertex's index; opening the id runs queryProtocol, which
 * restores the object from that index. dropCache opens the ids to bring the objects back before
 * the arrays go, and it runs when the polyline is opened for modify. A change to a single vertex
 * is written into its entry instead. fillFromCache turns the arrays into a lightweight polyline
 * without opening a vertex. All of this relies on index i meaning the same vertex in each array
 * and in the resolvers.
 */
#include "database/curves/WzDb2dPolylineCache.h"

#include <cmath>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzPolylineCacheResolve.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Magnitudes up to this count as zero when buildCache decides whether a bulge or tangent array has
// to start; once the array exists, values are stored unrounded.
constexpr double kCacheZeroTol = 1e-10;

// Appends a value to an array that holds entries once one value needed it:
// the first such value fills the entries before it with the default.
template <class T, class NeedsIt>
void appendSparse(WzArray<T>& array, std::uint32_t index, const T& value, const T& fill, NeedsIt&& needsIt)
{
    // Must be called once per vertex in ascending index order, since the entry's place comes from
    // the append. Bulges 0, 0, 0.5, 0 leave the array empty twice, then give {0, 0, 0.5}, and the
    // last 0 is appended as well so that the length keeps matching the points.
    if (array.isEmpty())
    {
        if (!needsIt(value)) return;
        for (std::uint32_t k = 0; k < index; ++k) array.append(fill);
    }
    array.append(value);
}

// Sets entry i of an array of n entries once it holds any or the value
// differs from the default.
template <class T, class Differs>
void setSparse(WzArray<T>& array, std::uint32_t n, std::uint32_t i, const T& value, const T& fill, Differs&& differs)
{
    if (array.isEmpty() && !differs(value)) return;
    // A first non-default value lands here with an empty array: with n = 4, i = 2 and value 7 over
    // a fill of 0 the result is {0, 0, 7, 0}. An array already of length n keeps its other
    // entries, and stays filled even if the value returns to the default.
    if (array.length() != n)
    {
        array.setLogicalLength(0);
        for (std::uint32_t k = 0; k < n; ++k) array.append(fill);
    }
    if (i < n) array[i] = value;
}

bool nonZero(double v) { return std::fabs(v) > kCacheZeroTol; }

// The cast is unchecked, so the caller must already know that the object is a 2D vertex.
WzDb2dVertexImpl* vertexImpl(const WzDbObject* pVertex)
{
    return static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(pVertex));
}
} // namespace

// --- cache ------------------------------------------------------------------------------------

WzSmartPtr<WzDb2dPolylineCache> WzDb2dPolylineCache::create()
{
    return WzSmartPtr<WzDb2dPolylineCache>(new WzRxObjectImpl<WzDb2dPolylineCache>(), kWzAttach);
}

void WzDb2dPolylineCache::onOpenForModify(const WzDbObject* pObject)
{
    auto* pPolyline = const_cast<WzDb2dPolyline*>(dynamic_cast<const WzDb2dPolyline*>(pObject));
    // Notifications from anything but a 2D polyline are ignored. dropCache gives up the polyline's
    // reference to this very object, so no member may be touched after that call.
    if (!pPolyline) return;
    static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(pPolyline))->dropCache(pPolyline);
}

// --- resolver ---------------------------------------------------------------------------------

WzRxObjectPtr WzPlineCacheResolver::create(WzDbStub* pStub, std::uint32_t index)
{
    return WzRxObjectPtr(new WzRxObjectImpl<WzPlineCacheResolver>(pStub, index), kWzAttach);
}

WzRxObject* WzPlineCacheResolver::queryProtocol(const WzRxClass* pClass) const
{
    // Only a request for a database object class triggers a rebuild; other queries are answered as
    // for a plain runtime object.
    if (!pClass || !pClass->isDerivedFrom(WzDbObject::desc())) return WzRxObject::queryProtocol(pClass);
    // The stub lets this resolver go when the vertex is bound to it.
    const WzRxObjectPtr pSelf(const_cast<WzPlineCacheResolver*>(this));
    return wzRebuildCachedVertex<WzDb2dPolyline, WzDb2dPolylineImpl, WzDb2dVertex>(
        m_pStub, m_index, WzDbClass::AcDb2dVertex,
        [](WzDbObjectImpl* pImpl, const WzDb2dPolylineCache& c, std::uint32_t k) {
            auto* v = static_cast<WzDb2dVertexImpl*>(pImpl);
            // Each length test also covers an array that was left empty because all its values are
            // the default: z then becomes 0, both widths become the constant width, and the
            // remaining fields keep what the new vertex started with.
            v->m_position = WzGePoint3d(c.m_points[k].x, c.m_points[k].y, k < c.m_z.length() ? c.m_z[k] : 0.0);
            if (k < c.m_flags.length()) v->m_flags = c.m_flags[k];
            v->m_startWidth = k < c.m_widths.length() ? c.m_widths[k].start : c.m_constantWidth;
            v->m_endWidth = k < c.m_widths.length() ? c.m_widths[k].end : c.m_constantWidth;
            if (k < c.m_bulges.length()) v->m_bulge = c.m_bulges[k];
            if (k < c.m_tangents.length()) v->m_tangent = c.m_tangents[k];
            if (k < c.m_identifiers.length()) v->m_vertexIdentifier = c.m_identifiers[k];
        });
}

// --- building, dropping, updating -------------------------------------------------------------

void WzDb2dPolylineImpl::buildCache(WzDb2dPolyline* pPolyline)
{
    // The ids are gathered first, so the walk over the list is finished before any stub is
    // altered.
    WzDbObjectIdArray ids;
    for (WzDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true))
        ids.append(it->objectId());
    const std::uint32_t n = ids.length();
    if (n == 0) return;
    // Resolvers of an earlier cache must turn back into vertices before new arrays replace the
    // ones they read.
    if (m_pCache) dropCache(pPolyline);
    WzSmartPtr<WzDb2dPolylineCache> pCache = WzDb2dPolylineCache::create();
    WzDb2dPolylineCache* c = pCache.get();
    // The member takes over the reference from the smart pointer; dropCache releases it.
    m_pCache = pCache.detach();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
        {
            // An unreadable vertex: the cache cannot stand for the list.
            dropCache(pPolyline);
            return;
        }
        const WzDb2dVertexPtr pVertex = checkedCast<WzDb2dVertex>(pObject.get());
        const WzDb2dVertexImpl* v = vertexImpl(pVertex.get());
        // The first vertex's start width is the reference for the whole list. If every vertex is 2
        // wide at both ends, the width array stays empty; a third vertex of 2 to 3 makes it {2,2},
        // {2,2}, {2,3}.
        if (i == 0) c->m_constantWidth = v->m_startWidth;
        const double cw = c->m_constantWidth;
        c->m_points.append(WzGePoint2d(v->m_position.x, v->m_position.y));
        appendSparse(c->m_z, i, v->m_position.z, 0.0, [](double z) { return z != 0.0; });
        appendSparse(c->m_flags, i, v->m_flags, std::uint8_t(0), [](std::uint8_t f) { return f != 0; });
        appendSparse(c->m_widths, i, WzDbPolylineWidths{v->m_startWidth, v->m_endWidth}, WzDbPolylineWidths{cw, cw},
                     [cw](const WzDbPolylineWidths& w) { return w.start != cw || w.end != cw; });
        appendSparse(c->m_bulges, i, v->m_bulge, 0.0, nonZero);
        appendSparse(c->m_tangents, i, v->m_tangent, 0.0, nonZero);
        appendSparse(c->m_identifiers, i, v->m_vertexIdentifier, std::int32_t(0),
                     [](std::int32_t id) { return id != 0; });
        // Extended data and an extension dictionary have no place in the arrays, so such a vertex
        // stays in memory. Its entry is stored all the same, which keeps the later indices
        // aligned.
        const bool hasXData = v->xdataBuffer() && !v->xdataBuffer()->isEmpty();
        if (hasXData || !v->m_extDictId.isNull())
        {
            ++kept;
            continue;
        }
        WzDbStub* pStub = ids[i].stub();
        if (pStub->ownerId() != m_id) pStub->setOwnerId(m_id);
        // The pointers held here keep the vertex until they are released.
        pStub->detachObject();
        pStub->setFlags(WzDbStub::kResolverOther);
        pStub->setObject(WzPlineCacheResolver::create(pStub, i).get());
    }
    // The cache is given up when more than half of the vertices (n / 2 rounded down) had to stay:
    // of 5, two may stay but three drop it. Only a cache that survives becomes a reactor and hears
    // of the polyline being opened for modify.
    if (n / 2 < kept)
        dropCache(pPolyline);
    else
        pPolyline->addReactor(c);
}

void WzDb2dPolylineImpl::dropCache(WzDb2dPolyline* pPolyline)
{
    if (!m_pCache) return;
    // Opening each id makes its resolver rebuild the vertex, so m_pCache has to remain set until
    // this loop ends.
    for (WzDbObjectIteratorPtr it = newIterator(true, false); !it->done(); it->step(true, false))
    {
        WzDbObjectPtr pVertex;
        it->objectId().openObject(pVertex, WzDb::kForRead, true);
    }
    WzDb2dPolylineCache* c = m_pCache;
    // Cleared before the reactor is removed, so a nested call returns at once; the reference goes
    // last because c is still used until then.
    m_pCache = nullptr;
    pPolyline->removeReactor(c);
    c->releaseReference();
}

void WzDb2dPolylineImpl::updateCacheEntry(WzDb2dPolyline*, const WzDbObject* pVertex)
{
    WzDb2dPolylineCache* c = m_pCache;
    if (!c || !pVertex) return;
    const WzDbObjectId id = pVertex->objectId();
    std::uint32_t i = 0;
    bool found = false;
    // The index is found by walking the list with the same iterator settings as buildCache, so the
    // cost grows with the vertex's position.
    for (WzDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true), ++i)
        if (it->objectId() == id)
        {
            found = true;
            break;
        }
    if (!found || id.isNull()) return;
    const std::uint32_t n = c->m_points.length();
    // A vertex placed beyond the cached entries has nothing to update.
    if (i >= n) return;
    const WzDb2dVertexImpl* v = vertexImpl(pVertex);
    // The constant width stays as buildCache set it; a vertex that departs from it, even the
    // first, makes the width array fill up instead.
    const double cw = c->m_constantWidth;
    c->m_points[i] = WzGePoint2d(v->m_position.x, v->m_position.y);
    setSparse(c->m_z, n, i, v->m_position.z, 0.0, [](double z) { return z != 0.0; });
    setSparse(c->m_flags, n, i, v->m_flags, std::uint8_t(0), [](std::uint8_t f) { return f != 0; });
    setSparse(c->m_widths, n, i, WzDbPolylineWidths{v->m_startWidth, v->m_endWidth}, WzDbPolylineWidths{cw, cw},
              [cw](const WzDbPolylineWidths& w) { return w.start != cw || w.end != cw; });
    setSparse(c->m_bulges, n, i, v->m_bulge, 0.0, [](double b) { return b != 0.0; });
    setSparse(c->m_tangents, n, i, v->m_tangent, 0.0, [](double t) { return t != 0.0; });
    setSparse(c->m_identifiers, n, i, v->m_vertexIdentifier, std::int32_t(0), [](std::int32_t x) { return x != 0; });
}

void WzDb2dPolylineImpl::ownedObjectModified(WzDbObject* pOwned)
{
    WzPolylineBaseImpl::ownedObjectModified(pOwned);
    // Owned objects that are not 2D vertices, such as the closing SEQEND, have no entry.
    if (!m_pCache || !pOwned || !dynamic_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(pOwned))) return;
    updateCacheEntry(nullptr, pOwned);
}

// --- drawing from the cache -------------------------------------------------------------------

WzResult WzDbPolyline::fillFromCache(const WzDb2dPolyline* pSource)
{
    const auto* s = static_cast<const WzDb2dPolylineImpl*>(WzDbObject::requireReadOpen(pSource));
    const WzDb2dPolylineCache* c = s->m_pCache;
    // Checked before the write-open step, so without a cache the target is left as it was.
    if (!c) return eNotApplicable;
    requireWriteOpen();
    WzDbPolylineImpl* p = static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(this));
    copyPropertiesFrom(pSource, true);
    p->m_closed = (s->m_polyFlags & WzPolylineBaseImpl::kClosed) ? 1 : 0;
    p->m_plinegen = (s->m_polyFlags & WzPolylineBaseImpl::kPlinegen) ? 1 : 0;
    p->m_elevation = s->m_elevation;
    p->m_thickness = s->m_thickness;
    p->m_normal = s->m_normal;
    // Reset first, because the filtered copies below append and because a source array left empty
    // must give an empty target.
    p->m_constantWidth = 0.0;
    p->m_widths.setLogicalLength(0);
    p->m_bulges.setLogicalLength(0);
    p->m_vertexIds.setLogicalLength(0);
    // An empty flag array means every flag is 0, hence no frame points, and the arrays can be
    // copied whole.
    const bool all = c->m_flags.isEmpty();
    // Spline frame control points are left out with their entries.
    auto kept = [&](std::uint32_t k) { return all || !(c->m_flags[k] & WzDb2dVertexImpl::kSplineFrame); };
    if (all)
        p->m_vertices = c->m_points;
    else
    {
        p->m_vertices.setLogicalLength(0);
        for (std::uint32_t k = 0; k < c->m_points.length(); ++k)
            if (kept(k)) p->m_vertices.append(c->m_points[k]);
    }
    // A filled array is as long as the points, so one filter keeps them all parallel: with frame
    // points at 0 and 3 of four vertices, entries 1 and 2 remain in each.
    auto takeEntries = [&](const auto& from, auto& to) {
        if (all)
            to = from;
        else
            for (std::uint32_t k = 0; k < from.length(); ++k)
                if (kept(k)) to.append(from[k]);
    };
    // An empty width array with a negative constant means every vertex defers to the header: with
    // defaults 0.5 and 0.2 each remaining vertex gets {0.5, 0.2}. Otherwise the one constant width
    // serves the whole polyline.
    if (!c->m_widths.isEmpty())
        takeEntries(c->m_widths, p->m_widths);
    else if (c->m_constantWidth < 0.0)
        for (std::uint32_t k = 0; k < p->m_vertices.length(); ++k)
            p->m_widths.append(WzDbPolylineWidths{s->m_defaultStartWidth, s->m_defaultEndWidth});
    else
        p->m_constantWidth = c->m_constantWidth;
    if (!c->m_bulges.isEmpty()) takeEntries(c->m_bulges, p->m_bulges);
    if (!c->m_identifiers.isEmpty()) takeEntries(c->m_identifiers, p->m_vertexIds);
    return eOk;
}
