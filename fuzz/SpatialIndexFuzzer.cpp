// Drives a spatial index with boxes made from the bytes and checks every query
// against a scan of what the index holds. Layout of an input:
//   byte 0  bit 0 planar, bit 1 start built (one read before the first insert)
//   byte 1  maximum depth (as given), byte 2 entities per node (low 5 bits)
//   then operations, one byte each (low 3 bits the kind) with their operands:
//     0, 1  insert a new entity: a box (see box())
//     2     remove the live entity chosen by the next byte (must succeed once)
//     3     query with a box shape, or with bit 3 of the operation byte set a
//           volume (see volume()); the answer is checked, and a volume's
//           own tests against points of the boxes
//     4     move the chosen entity to a new box and remove it (the answer may
//           be false, but it must be gone)
//     5     clear (every entity is forgotten)
//     6     set the depth and per-node limits from the next two bytes
//     7     query with the shared shapes and check the extents
// A coordinate is one byte: most values come from a grid, the rest from a
// table of hostile values (NaN, infinities, +-1e10 and around, tiny values).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "geometry/spatialindex/WzSiVolume.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_pos < m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const double kHostile[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e10,
                           -1e10,
                           9.999999e9,
                           -9.999999e9,
                           1e300,
                           1e-300,
                           -1e-300,
                           5e-324,
                           1e-9,
                           0.0,
                           -0.0,
                           1e9,
                           std::nextafter(1.0, 2.0)};

double coordinate(std::uint8_t b)
{
    if (b >= 240) return kHostile[b - 240];
    return (static_cast<int>(b) - 120) * 0.25;
}

struct FuzzEntity final : WzSiEntity
{
    bool extents(WzGeExtents3d& out) const override
    {
        if (!hasBox) return false;
        out = box;
        return true;
    }
    WzGeExtents3d box;
    bool hasBox = true;
};

WzSi::Extent3d box(Bytes& in)
{
    // The low bit of the first byte: a point (three coordinates) or a box (six).
    const std::uint8_t kind = in.byte();
    const double x = coordinate(in.byte()), y = coordinate(in.byte()), z = coordinate(in.byte());
    if (kind & 1) return WzSi::Extent3d(WzGePoint3d(x, y, z), WzGePoint3d(x, y, z));
    const double dx = coordinate(in.byte()), dy = coordinate(in.byte()), dz = coordinate(in.byte());
    // Sizes from the grid are made non-negative; hostile ones stay as they are.
    const auto size = [](double d) { return d < 0 && d > -1e3 ? -d : d; };
    return WzSi::Extent3d(WzGePoint3d(x, y, z), WzGePoint3d(x + size(dx), y + size(dy), z + size(dz)));
}

// A volume: with bit 0 of the first byte a frustum (apex, direction, up, two
// spreads, then near and far cuts by bits 1 and 2, a turn and shift by bit 3),
// else one to eight planes (point and normal each).
void volume(Bytes& in, WzSi::Volume& v)
{
    const std::uint8_t kind = in.byte();
    const auto point = [&in] {
        const double x = coordinate(in.byte()), y = coordinate(in.byte());
        return WzGePoint3d(x, y, coordinate(in.byte()));
    };
    const auto vector = [&in] {
        const double x = coordinate(in.byte()), y = coordinate(in.byte());
        return WzGeVector3d(x, y, coordinate(in.byte()));
    };
    if (!(kind & 1))
    {
        const int count = 1 + (kind >> 1) % 8;
        for (int i = 0; i < count; ++i)
        {
            const WzGePoint3d p = point();
            v.addPlane(p, vector());
        }
        return;
    }
    const WzGePoint3d apex = point();
    WzGeVector3d dir = vector(), up = vector();
    const double w = (in.byte() + 1) / 64.0, h = (in.byte() + 1) / 64.0;
    dir.normalizeGetLength();
    WzGeVector3d side = dir.crossProduct(up);
    side.normalizeGetLength();
    up = side.crossProduct(dir);
    const WzGePoint3d c[4] = {apex + dir - side * w - up * h, apex + dir + side * w - up * h,
                              apex + dir + side * w + up * h, apex + dir - side * w + up * h};
    v.setPyramid(apex, c);
    if (kind & 2) v.addPlane(apex + dir * coordinate(in.byte()), dir);
    if (kind & 4) v.addPlane(apex + dir * coordinate(in.byte()), -dir);
    if (kind & 8)
    {
        WzGeMatrix3d m;
        WzGeVector3d axis = vector();
        // The rotation wants a usable axis.
        if (!(axis.normalizeGetLength() > 1e-6) || !std::isfinite(axis.x + axis.y + axis.z))
            axis = WzGeVector3d(0, 0, 1);
        m.setToRotation(in.byte() / 40.0, axis);
        m.setTranslation(vector());
        v.transformBy(m);
    }
}

bool inRange(const WzGeExtents3d& b)
{
    const WzGePoint3d &lo = b.minPoint(), &hi = b.maxPoint();
    return lo.x > -1e10 && lo.y > -1e10 && lo.z > -1e10 && hi.x < 1e10 && hi.y < 1e10 && hi.z < 1e10 &&
           lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

struct Collector final : WzSiVisitor
{
    void visit(WzSiEntity* p, bool inside) override { seen[p] += inside ? 1000 : 1; }
    std::map<WzSiEntity*, int> seen;
};

// Removes every k-th entity reported, and with it the oldest one still in.
struct Remover final : WzSiVisitor
{
    Remover(WzSiSpatialIndex& i, const std::vector<FuzzEntity*>& live, unsigned k)
        : index(i), left(live.begin(), live.end()), order(live.begin(), live.end()), every(k)
    {
    }
    void visit(WzSiEntity* p, bool) override
    {
        FuzzEntity* e = static_cast<FuzzEntity*>(p);
        if (!left.count(e)) fail();
        if (++count % every) return;
        if (!index.remove(e) && e->hasBox && inRange(e->box)) fail();
        left.erase(e);
        while (next < order.size() && !left.count(order[next])) ++next;
        if (next < order.size())
        {
            index.remove(order[next]);
            left.erase(order[next]);
        }
    }
    WzSiSpatialIndex& index;
    std::set<FuzzEntity*> left;
    std::vector<FuzzEntity*> order;
    unsigned every;
    unsigned count = 0;
    std::size_t next = 0;
};

void checkQuery(WzSiSpatialIndex& index, const WzSiShape& shape, const std::vector<FuzzEntity*>& live, bool planar,
                bool everything)
{
    Collector c;
    index.query(shape, c);
    // The index tests within its own tolerance (relative to its root); allow
    // a few times that, plus rounding of the halved node boxes.
    const double tol = index.tolerance().pointValue * 4 + 1e-9;
    for (const auto& [p, n] : c.seen)
    {
        bool isLive = false;
        for (FuzzEntity* e : live) isLive = isLive || e == p;
        if (!isLive || (n != 1 && n != 1000)) fail();
    }
    for (FuzzEntity* e : live)
    {
        const auto it = c.seen.find(e);
        const bool reported = it != c.seen.end();
        if (!e->hasBox || !inRange(e->box))
        {
            if (!reported) fail();
            continue;
        }
        const bool meets = everything || shape.intersects(e->box, planar, WzGeTolerance(0, 0));
        if (meets && !reported) fail();
        if (reported && !everything && !shape.intersects(e->box, planar, WzGeTolerance(tol, tol)))
        {
            // Set aside (growth past its limit) is the one other reason.
            Collector none;
            index.query(WzSi::noSpace(), none);
            if (!none.seen.count(e)) fail();
        }
    }
}
// A volume's own answers against points: a box with a point well inside
// every plane is met, a contained box has its corners inside, and a box around
// a corner of the solid is met.
void checkVolume(const WzSi::Volume& v, const std::vector<FuzzEntity*>& live)
{
    if (!v.isExact()) return;
    const auto margin = [&v](const WzGePoint3d& p)
    {
        double worst = 1e300;
        for (const WzSi::Volume::Plane& pl : v.planes())
        {
            const double d = pl.normal.x * p.x + pl.normal.y * p.y + pl.normal.z * p.z + pl.offset;
            const double scale = 1e-7 * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(pl.offset));
            worst = std::fmin(worst, d / scale);
        }
        return worst;
    };
    for (const WzSi::Volume::Plane& pl : v.planes())
        if (std::fabs(pl.offset) > 1e9) return;
    const WzGeTolerance exact(0, 0);
    for (FuzzEntity* e : live)
    {
        if (!e->hasBox || !inRange(e->box)) continue;
        const WzGePoint3d &lo = e->box.minPoint(), &hi = e->box.maxPoint();
        const bool contained = v.contains(e->box, false, exact);
        const bool met = v.intersects(e->box, false, exact);
        if (contained && !met) fail();
        for (int i = 0; i < 9; ++i)
        {
            const WzGePoint3d p = i == 8 ? lo + (hi - lo) * 0.5
                                         : WzGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                                       (i & 4) ? hi.z : lo.z);
            const double m = margin(p);
            if (m > 1 && !met) fail();
            if (contained && i < 8 && m < -1) fail();
        }
    }
    for (const WzGePoint3d& c : v.corners())
    {
        if (!(std::fabs(c.x) < 1e6 && std::fabs(c.y) < 1e6 && std::fabs(c.z) < 1e6)) continue;
        const WzGeExtents3d b(c - WzGeVector3d(1e-3, 1e-3, 1e-3), c + WzGeVector3d(1e-3, 1e-3, 1e-3));
        if (!v.intersects(b, false, exact)) fail();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const std::uint8_t head = in.byte();
    const bool planar = head & 1;
    const std::uint8_t depth = in.byte();
    const std::uint8_t perNode = in.byte() & 31;
    WzSiSpatialIndexPtr index = createSpatialIndex(planar ? 1 : 6, 0, depth, perNode, 1e-10);
    if (head & 2)
    {
        Collector c;
        index->query(WzSi::overallSpace(), c);
        if (!c.seen.empty()) fail();
    }
    std::vector<std::unique_ptr<FuzzEntity>> pool;
    std::vector<FuzzEntity*> live;
    int steps = 0;
    while (in.more() && ++steps < 4000)
    {
        const std::uint8_t opByte = in.byte();
        const std::uint8_t op = opByte & 7;
        switch (op)
        {
        case 0:
        case 1:
        {
            pool.push_back(std::make_unique<FuzzEntity>());
            FuzzEntity* e = pool.back().get();
            e->box = box(in);
            e->hasBox = (op == 0) || (in.byte() & 7) != 0;
            index->insert(e);
            live.push_back(e);
            break;
        }
        case 2:
        case 4:
        {
            if (live.empty()) break;
            const std::size_t i = in.byte() % live.size();
            FuzzEntity* e = live[i];
            if (op == 4)
            {
                e->box = box(in);
                index->remove(e);
            }
            else if (!index->remove(e))
                fail();
            if (index->remove(e)) fail();
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            Collector c;
            index->query(WzSi::overallSpace(), c);
            if (c.seen.count(e) || c.seen.size() != live.size()) fail();
            break;
        }
        case 3:
        {
            if (opByte & 8)
            {
                WzSi::Volume shape;
                volume(in, shape);
                checkQuery(*index, shape, live, planar, false);
                checkVolume(shape, live);
                // A copy answers as the volume does.
                std::unique_ptr<WzSiShape> copy(shape.clone());
                for (FuzzEntity* e : live)
                    if (e->hasBox && (copy->intersects(e->box, planar, WzGeTolerance(0, 0)) !=
                                          shape.intersects(e->box, planar, WzGeTolerance(0, 0)) ||
                                      copy->contains(e->box, planar, WzGeTolerance(0, 0)) !=
                                          shape.contains(e->box, planar, WzGeTolerance(0, 0))))
                        fail();
                break;
            }
            const WzSi::Extent3d shape = box(in);
            if (opByte & 16)
            {
                // A visitor that takes entities out as they are reported:
                // none may be reported after it went.
                Remover r(*index, live, in.byte() | 1u);
                index->query(shape, r);
                live.assign(r.left.begin(), r.left.end());
                Collector c;
                index->query(WzSi::overallSpace(), c);
                if (c.seen.size() != live.size()) fail();
                for (FuzzEntity* e : live)
                    if (!c.seen.count(e)) fail();
                break;
            }
            checkQuery(*index, shape, live, planar, false);
            break;
        }
        case 5:
            index->clear();
            live.clear();
            break;
        case 6:
            index->setMaxTreeDepth(in.byte());
            index->setMaxElementsInNode(in.byte() & 31);
            break;
        default:
        {
            checkQuery(*index, WzSi::overallSpace(), live, planar, true);
            WzGeExtents3d root;
            if (index->extents(root))
            {
                const WzGePoint3d &lo = root.minPoint(), &hi = root.maxPoint();
                if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
                      std::isfinite(hi.y) && std::isfinite(hi.z)))
                    fail();
            }
            break;
        }
        }
    }
    // Emptied one by one, the index keeps nothing.
    for (FuzzEntity* e : live) index->remove(e);
    Collector c;
    index->query(WzSi::overallSpace(), c);
    if (!c.seen.empty()) fail();
    return 0;
}
