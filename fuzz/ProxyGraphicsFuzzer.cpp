// Replays arbitrary bytes as proxy graphics into a checking draw: every
// point, vector and length handed on is finite, every face list names
// existing vertices, the pushes the stream made are all popped when the
// drawing ends, and no more primitives are drawn than a stream may hold.
// The same bytes are then replayed into the proxy-graphics recorder, and the
// recorded stream replayed once more into the checking draw.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/entities/WzGrDataSaver.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/text/WzString.h"

namespace
{
// Aborts rather than throwing or using assert, so a broken rule stops the run as a crash the
// fuzzer reports, even in builds with NDEBUG set.
void require(bool ok)
{
    if (!ok) std::abort();
}
bool finite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One object plays traits, draw context and geometry at once, so whichever interface a record is
// drawn through, its pushes and primitives land in the same three counters, which replayChecked
// reads afterwards.
class CheckingDraw : public WzGiDummySubEntityTraits,
                     public WzGiDummyCommonDraw<WzGiWorldDraw>,
                     public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    // The three accessors are const but hand out this same object for writing. The casts are valid
    // because replayChecked creates the draw as a non-const object.
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<CheckingDraw*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<CheckingDraw*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<CheckingDraw*>(this); }

    void pushModelTransform(const WzGeMatrix3d& m) override
    {
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c) require(std::isfinite(m(r, c)));
        // Both overloads raise the same depth, since a single popModelTransform undoes either
        // kind.
        ++m_depth;
    }
    void pushModelTransform(const WzGeVector3d& n) override
    {
        require(finite(n));
        ++m_depth;
    }
    void popModelTransform() override
    {
        // Tested at each pop, not just at the end: a pop followed by a push would bring the depth
        // back to zero and slip past the final balance check.
        require(m_depth > 0);
        --m_depth;
    }
    void pushClipBoundary(WzGiClipBoundary* p) override
    {
        // The null test comes first, so the members are read only from a real boundary.
        require(p && finite(p->m_vNormal) && finite(p->m_ptPoint));
        ++m_clips;
    }
    void popClipBoundary() override
    {
        require(m_clips > 0);
        --m_clips;
    }
    void circle(const WzGePoint3d& c, double r, const WzGeVector3d& n) override
    {
        require(finite(c) && std::isfinite(r) && finite(n));
        ++m_primitives;
    }
    void circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) override
    {
        require(finite(a) && finite(b) && finite(c));
        ++m_primitives;
    }
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pNormal, std::int64_t) override
    {
        // With n equal to 0 the pointer is never read, and the call still counts as one primitive.
        for (std::uint32_t i = 0; i < n; ++i) require(finite(p[i]));
        require(!pNormal || finite(*pNormal));
        ++m_primitives;
    }
    void polygon(std::uint32_t n, const WzGePoint3d* p) override
    {
        for (std::uint32_t i = 0; i < n; ++i) require(finite(p[i]));
        ++m_primitives;
    }
    void shell(std::uint32_t nv, const WzGePoint3d* p, std::uint32_t nl, const std::int32_t* list,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        for (std::uint32_t i = 0; i < nv; ++i) require(finite(p[i]));
        // Walks runs of a count followed by that many vertex indices. For the list 3, 0, 1, 2 with
        // nl 4, m is 3, which is less than 4, and i moves to 4 and ends the loop. The list 4, 0,
        // 1, 2 aborts, because 4 is not less than 4.
        for (std::uint32_t i = 0; i < nl;)
        {
            // Widened to 64 bits before the sign is dropped, as negating the smallest 32-bit value
            // would overflow. A negative count is accepted and used by its magnitude.
            const std::int64_t c = list[i];
            const std::uint64_t m = std::uint64_t(c < 0 ? -c : c);
            // A zero count is refused, and the upper bound keeps list[i + m] inside the list. It
            // must hold before the indices are read; nl - i cannot wrap because the loop condition
            // keeps i below nl.
            require(m > 0 && m < std::uint64_t(nl - i));
            for (std::uint64_t k = 1; k <= m; ++k) require(list[i + k] >= 0 && std::uint32_t(list[i + k]) < nv);
            i += std::uint32_t(m) + 1;
        }
        ++m_primitives;
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData*,
              const WzGiFaceData*, const WzGiVertexData*) override
    {
        require(rows > 0 && columns > 0);
        // The product is taken in 64 bits: 65536 rows by 65536 columns would wrap to 0 in 32 bits
        // and no point would be checked.
        for (std::uint64_t i = 0; i < std::uint64_t(rows) * columns; ++i) require(finite(p[i]));
        ++m_primitives;
    }
    void text(const WzGePoint3d& p, const WzGeVector3d& n, const WzGeVector3d& d, const char16_t*, std::int32_t,
              bool, const WzGiTextStyle& style) override
    {
        require(finite(p) && finite(n) && finite(d) && std::isfinite(style.textSize()));
        ++m_primitives;
    }
    void text(const WzGePoint3d& p, const WzGeVector3d& n, const WzGeVector3d& d, double h, double w, double o,
              const WzString&) override
    {
        require(finite(p) && finite(n) && finite(d) && std::isfinite(h) && std::isfinite(w) && std::isfinite(o));
        ++m_primitives;
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t) override
    {
        require(finite(arc.center()) && std::isfinite(arc.majorRadius()));
        ++m_primitives;
    }
    // A nested drawable is counted as one primitive and not drawn itself.
    void draw(WzGiDrawable*) override { ++m_primitives; }
    void setExtents(const WzGeExtents3d& e) override { require(finite(e.minPoint()) && finite(e.maxPoint())); }

    int m_depth = 0;
    int m_clips = 0;
    std::uint64_t m_primitives = 0;
};

// Set once in LLVMFuzzerInitialize and shared by every input.
WzDbDatabase* g_pDb = nullptr;

void replayChecked(const std::uint8_t* data, std::size_t size)
{
    // A new draw for each replay, so all counters start at zero.
    WzStaticRxObject<CheckingDraw> wd;
    GrDataDrawer drawer(data, std::uint32_t(size), g_pDb);
    // Malformed bytes are no excuse for failure here: draw must return true for whatever it is
    // given.
    require(drawer.draw(&wd));
    require(wd.m_depth == 0 && wd.m_clips == 0);
    // Row-of-dots records each count their dots; the last record may pass
    // the budget by at most one record's worth.
    require(wd.m_primitives <= GrDataDrawer::kMaxPrimitives);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    // Lightweight polyline records draw through a polyline of their own.
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbPolyline})
        wzDbRegisterClass(id);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    // Detaching keeps the database alive after the local smart pointer goes out of scope.
    g_pDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The cap also keeps the narrowing of size to 32 bits lossless.
    if (size > (1u << 20)) return 0;
    replayChecked(data, size);
    // Through the recorder: what the drawer hands on is recorded, and the
    // recording replays within the same bounds.
    WzStaticRxObject<WzGrDataSaver> saver;
    WzArray<std::uint8_t> recorded;
    // These eight bytes are in the array before the saver receives it, and the later replay starts
    // at them, not after them.
    for (int i = 0; i < 8; ++i) recorded.append(0);
    saver.prepare(&recorded, g_pDb);
    // A second drawer reads the input from its start again. The saver does not check values here;
    // they are checked when the recording is replayed.
    GrDataDrawer drawer(data, std::uint32_t(size), g_pDb);
    require(drawer.draw(&saver));
    replayChecked(recorded.asArrayPtr(), recorded.length());
    return 0;
}
