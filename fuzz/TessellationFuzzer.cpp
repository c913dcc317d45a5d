// Decodes bytes into an outer contour and holes over one point array and runs
// both tessellation front ends, the strip triangulation and the polygon tests.
// Layout of an input:
//   byte 0  bit 0: points with a z (stride 3); bit 1: raw doubles instead of
//           grid points; bits 2-3: scale (1, 1e-9, 1e9, 1e150); bit 4: flags 1
//           (tessellate a copy); bit 5: also the hatch (grid points only)
//   byte 1  number of contours - 1 (low 2 bits); the hatch reads bits 3-7
//   then per contour a count byte (up to 32 points) and its points: grid points
//   are two signed bytes (so points repeat and line up), raw points 16 bytes.
// Grid inputs with bit 5 also go through the hatch: strokes, fill shell and a dashed
// pattern over the loops (loop i has the flags of byte 1's upper bits).
// Checks: pieces refer to points of their own array, both front ends give the
// same pieces, strips and shells refer to their points, strokes lie on their
// lines; anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "geometry/tess/WzGeTess.h"
#include "geometry/tess/WzGeTess2.h"
#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double raw()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

template <class C>
std::vector<int> piecesOf(const C* first)
{
    std::vector<int> out;
    for (const C* c = first; c; c = c->next)
    {
        out.push_back(-1);
        if (!c->head) continue;
        const auto* v = c->head;
        int guard = 0;
        do
        {
            if (v->index < 0 || v->index >= c->pointCount) fail();
            if (v->next->prev != v) fail();
            out.push_back(v->index);
            v = v->next;
            if (++guard > 1 << 20) fail();
        } while (v != c->head);
    }
    return out;
}
class FuzzTaker : public WzGeHatchDashTaker
{
public:
    bool takeDash(const WzGePoint2d& a, const WzGePoint2d& b) override
    {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) fail();
        return ++n < 100000;
    }
    std::size_t n = 0;
};

void hatch(const std::vector<std::vector<int>>& loops, const std::vector<double>& pts, std::size_t stride,
           std::uint8_t shape, double scale)
{
    WzArray<WzGeHatchSegment2d> segs;
    WzArray<std::int32_t> ids, flags;
    for (std::size_t l = 0; l < loops.size(); ++l)
    {
        const auto& loop = loops[l];
        flags.append((l == 0 || (shape & 0x80)) ? 1 : ((shape & 0x40) ? 9 : 8));
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            const double* a = &pts[std::size_t(loop[i]) * stride];
            const double* b = &pts[std::size_t(loop[(i + 1) % loop.size()]) * stride];
            segs.append(WzGeHatchSegment2d{{a[0], a[1]}, {b[0], b[1]}});
            ids.append(std::int32_t(l));
        }
    }
    const WzGeTolerance tol(1e-10, 1e-9 * scale);
    const int mode = (shape >> 3) % 3;
    WzGeEqualStepHatchStrokes fam(0.37 * scale, (1 + (shape >> 5)) * 0.9 * scale);
    WzArray<WzGeHatchSegment2d> strokes;
    WzArray<WzGeHatchStrokePair> pairs;
    WzGeHatchFillShell shell;
    try
    {
        computeHatchStrokesX(segs, ids, flags, fam, mode, WzGeHatchOutput::kStrokes, strokes, tol, &pairs);
        if (pairs.length() != strokes.length()) fail();
        for (const auto& p : pairs)
            if (p.lower < 0 || p.upper < 0 || std::uint32_t(p.lower) >= segs.length() ||
                std::uint32_t(p.upper) >= segs.length())
                fail();
        for (const auto& s : strokes)
            if (s.start.x != s.end.x || !(s.start.y < s.end.y)) fail();
        computeHatchStrokesY(segs, ids, flags, fam, mode, WzGeHatchOutput::kFillShell, strokes, tol, nullptr, &shell);
        if (shell.edgeVisibility.length() * 4 != shell.faces.length() * 3) fail();
        for (std::uint32_t i = 0; i < shell.faces.length(); ++i)
            if (i % 4 && std::uint32_t(shell.faces[i]) >= shell.vertices.length()) fail();
    }
    catch (const WzError& e)
    {
        if (e.code() != eHatchTooDense) fail();
    }
    WzArray<WzHatchPatternLine> pattern;
    WzHatchPatternLine line;
    line.angle = 0.3 * (shape & 7);
    line.basePoint = {0.1 * scale, 0.2 * scale};
    line.offset = {-0.7 * scale, 1.3 * scale};
    for (double d : {1.5, -0.5, 0.0, -1.0}) line.dashes.append(d * scale);
    pattern.append(line);
    FuzzTaker taker;
    const int r = computePatternStrokes(pattern, segs, ids, flags, tol, mode, 1e5, taker);
    if (r != 0 && r != 292 && r != 313) fail();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::uint8_t flags = in.byte();
    const bool is3d = flags & 1, raw = flags & 2;
    const double scales[] = {1, 1e-9, 1e9, 1e150};
    const double scale = scales[(flags >> 2) & 3];
    const int tessFlags = (flags & 16) ? 1 : 0;
    const std::uint8_t shape = in.byte();
    const int contours = 1 + (shape & 3);
    std::vector<double> pts;
    std::vector<std::vector<int>> loops;
    int count = 0;
    for (int c = 0; c < contours; ++c)
    {
        loops.emplace_back();
        const int n = in.byte() % 33;
        for (int i = 0; i < n; ++i)
        {
            double x, y;
            if (raw)
            {
                x = in.raw();
                y = in.raw();
            }
            else
            {
                x = double(std::int8_t(in.byte())) * scale;
                y = double(std::int8_t(in.byte())) * scale;
            }
            pts.push_back(x);
            pts.push_back(y);
            if (is3d) pts.push_back(1.0);
            loops.back().push_back(count++);
        }
    }
    if (!count) return 0;

    WzGeTess2::OptimizedHolder holder(3 * count + 1, 2 * contours + 1);
    WzGeTess2::Contour* outer = nullptr;
    WzGeTess2::Contour* last = nullptr;
    WzSmartPtr<WzGeTess::Contour> cOuter;
    WzSmartPtr<WzGeTess::Contour> cLast;
    for (const auto& loop : loops)
    {
        auto* c = WzGeTess2::Contour::create(pts.data(), count, !is3d, holder);
        auto cc = WzGeTess::Contour::create(pts.data(), count, !is3d);
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            c->addVertex(loop[i], int(i));
            cc->addVertex(loop[i], int(i));
        }
        if (!outer)
        {
            outer = c;
            cOuter = cc;
        }
        else
        {
            last->addHole(c);
            cLast->insertAfter(cc.get());
        }
        last = c;
        cLast = cc;
    }
    cLast = nullptr;
    const std::vector<int> a = piecesOf(outer->tessellate(tessFlags, -1));
    WzSmartPtr<WzGeTess::Contour> result;
    cOuter->tessellate(result, tessFlags, -1);
    std::vector<int> b;
    for (WzSmartPtr<WzGeTess::Contour> c = result; c; c = c->nextContour())
    {
        b.push_back(-1);
        if (!c->head) continue;
        const WzGeTess::Vertex* v = c->head;
        do
        {
            if (v->index < 0 || v->index >= c->pointCount) fail();
            b.push_back(v->index);
            v = v->next;
        } while (v != c->head);
    }
    if (a != b) fail();

    // The first loop as a plain polygon.
    std::vector<WzGePoint2d> poly;
    for (int i : loops[0]) poly.emplace_back(pts[std::size_t(i) * (is3d ? 3 : 2)], pts[std::size_t(i) * (is3d ? 3 : 2) + 1]);
    const WzGeTolerance tol(1e-10, 1e-10 * scale);
    WzArray<std::int32_t> faces;
    WzArray<WzGePoint3d> out;
    const std::int64_t tris = triangulateByStrips(poly.data(), std::int64_t(poly.size()), faces, out, WzGeMatrix3d::kIdentity);
    if (std::int64_t(faces.length()) != 4 * tris) fail();
    for (std::uint32_t i = 0; i < faces.length(); i += 4)
        for (int k = 1; k <= 3; ++k)
            if (faces[i + std::uint32_t(k)] < 0 || std::uint32_t(faces[i + std::uint32_t(k)]) >= out.length()) fail();
    if (!poly.empty())
    {
        const int where = pointInPolygon(poly[0], poly.data(), std::int64_t(poly.size()), tol);
        if (where < 0 || where > 2) fail();
    }
    (void)isPolygonSelfIntersecting(poly.data(), std::int64_t(poly.size()), tol);
    if (poly.size() <= 12)
    {
        WzArray<WzGePoint3d> outline;
        for (const auto& p : poly) outline.append(WzGePoint3d(p.x, p.y, 0));
        const std::int64_t n = insertSelfCrossings(outline, 0, std::int64_t(poly.size()), tol);
        const std::int64_t n0 = std::int64_t(poly.size());
        if (n0 > 3 && (n < n0 || n > n0 + n0 * (n0 - 1) || std::int64_t(outline.length()) != n)) fail();
    }
    if (!raw && (flags & 32)) hatch(loops, pts, is3d ? 3 : 2, shape, scale);
    return 0;
}
