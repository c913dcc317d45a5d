// Drives a spatial index with boxes made from the bytes and checks every query
// against a scan of what the index holds. Layout of an input:
//   byte 0  bit 0 planar, bit 1 start built (one read before the first insert)
//   byte 1  maximum depth (as given), byte 2 entities per node (low 5 bits)
//   then operations, one byte each (low 3 bits the kind) with their operands:
//     0, 1  insert a new entity: a box (see box())
//     2     remove the live entity chosen by the next byte (must succeed once)
//     3     query with a box shape; the answer is checked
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
#include <vector>

#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"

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
        const std::uint8_t op = in.byte() & 7;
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
            const WzSi::Extent3d shape = box(in);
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
