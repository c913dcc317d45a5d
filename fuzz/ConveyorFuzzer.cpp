// Drives the model-to-view processor with arbitrary transforms and primitives:
// the bytes give matrices (raw doubles, NaN and infinities included), model
// transforms pushed and popped, clip boundaries with and without points, and
// primitives with arbitrary doubles and counts. Everything that reaches the
// end of the chain goes to an extents accumulator, whose box must stay finite. Layout: one byte
// per operation, followed by the bytes its arguments take (missing bytes read
// as zero).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiModule.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// A forward-only cursor over the fuzz input. It borrows the bytes without copying them, so the
// buffer must outlive the reader. Reading never fails: a truncated input still decodes into a
// complete last operation.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    // The position stops at the size, so every further call gives 0 and empty() stays true.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Raw doubles when the flag is set, else small values from one byte.
    double number(bool raw)
    {
        // The small form covers -16 to 15.875 in steps of an eighth: byte 128 gives 0, byte 136
        // gives 1. A missing byte reads as 0 and so gives -16 here, while the raw form gives 0.0.
        if (!raw) return (int(byte()) - 128) / 8.0;
        std::uint8_t b[8] = {};
        for (auto& x : b) x = byte();
        double d;
        // Copying the bytes lets any bit pattern become a double without alignment or aliasing
        // trouble.
        std::memcpy(&d, b, sizeof d);
        return d;
    }
    // Braces evaluate their items left to right, so x, y and z take their bytes in that order;
    // parenthesised arguments would not promise it.
    WzGePoint3d point(bool raw) { return {number(raw), number(raw), number(raw)}; }
    WzGeVector3d vector(bool raw) { return {number(raw), number(raw), number(raw)}; }
    // Fills all sixteen cells row by row, the last row included, so the result need not be affine
    // or invertible. It takes 16 bytes, or 128 when raw.
    WzGeMatrix3d matrix(bool raw)
    {
        WzGeMatrix3d m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m(r, c) = number(raw);
        return m;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

bool startRuntime()
{
    // Static, because the runtime keeps using the services after this function returns.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    return wzGiModuleEntry() != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs on the first input only; later inputs reuse the started runtime and its result.
    static const bool s_started = startRuntime();
    if (!s_started) return 0;
    Reader in(data, size);
    WzGiModelToViewProcPtr proc = createInstance<WzGiModelToViewProc>();
    WzGiConveyorEntryPoint model, eye;
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    WzArray<double> deviations;
    for (int i = 0; i < 5; ++i) deviations.append(0.01);
    accum->setDeviationValues(deviations);
    WzGiConveyorGeometry& sink = accum->geometry();
    // Two entry points feed the processor, one in model space and one in eye space, and its output
    // ends in the accumulator.
    proc->modelInput().addSource(model);
    proc->eyeInput().addSource(eye);
    proc->output().setDestination(sink);
    std::vector<WzGePoint3d> pts;
    std::vector<std::int32_t> faces;
    int steps = 0;
    // At most 255 operations run, since the counter is raised before the test.
    while (!in.empty() && ++steps < 256)
    {
        const std::uint8_t op = in.byte();
        // Bit 0x80 picks raw doubles, 0x40 the eye entry, and the low six bits the operation: 0xC7
        // is a raw polyline sent to the eye entry. Codes 19 to 63 use up their byte and do
        // nothing.
        const bool raw = (op & 0x80) != 0;
        WzGiConveyorGeometry& g = (op & 0x40) ? eye.geometry() : model.geometry();
        // Guarding each operation separately lets the next one run on whatever state an error left
        // behind.
        try
        {
            switch (op & 0x3F)
            {
            case 0: proc->setEyeToOutputTransform(in.matrix(raw)); break;
            case 1: proc->setWorldToEyeTransform(in.matrix(raw)); break;
            case 2: proc->pushModelTransform(in.matrix(raw)); break;
            case 3: proc->popModelTransform(); break;
            // Pops are not paired with pushes, so one may meet an empty stack.
            case 4:
            {
                WzGiClipBoundary b;
                const int n = in.byte() % 4;
                for (int i = 0; i < n; ++i) b.m_Points.append(WzGePoint2d(in.number(raw), in.number(raw)));
                proc->pushClipBoundary(b);
                break;
            }
            case 5: proc->popClipBoundary(); break;
            case 6: proc->setClipSpace(in.byte() % 4); break;
            case 7:
            case 8:
            {
                // 0 to 63 points; an empty list is passed on too.
                pts.resize(in.byte() % 64);
                for (auto& p : pts) p = in.point(raw);
                if ((op & 0x3F) == 7) g.polylineProc(std::uint32_t(pts.size()), pts.data());
                else g.polygonProc(std::uint32_t(pts.size()), pts.data());
                break;
            }
            case 9: g.circleProc(in.point(raw), in.number(raw), in.vector(raw)); break;
            case 10:
            {
                // Separate declarators fix the order in which the points take their bytes.
                const WzGePoint3d a = in.point(raw), b = in.point(raw), c = in.point(raw);
                g.circle3ptProc(a, b, c);
                break;
            }
            case 11:
            {
                const WzGePoint3d c = in.point(raw);
                const double r = in.number(raw);
                const WzGeVector3d n = in.vector(raw), v = in.vector(raw);
                g.circArcProc(c, r, n, v, in.number(raw), in.byte() % 3);
                break;
            }
            case 12:
            {
                const WzGePoint3d a = in.point(raw), b = in.point(raw), c = in.point(raw);
                g.circArc3ptProc(a, b, c, in.byte() % 3);
                break;
            }
            case 13:
            {
                pts.resize(in.byte() % 16 + 1);
                for (auto& p : pts) p = in.point(raw);
                // 0 to 31 entries from -128 to 127, chosen without regard to the 1 to 16 points,
                // so negative and out-of-range values reach shellProc.
                faces.resize(in.byte() % 32);
                for (auto& f : faces) f = int(in.byte()) - 128;
                g.shellProc(std::uint32_t(pts.size()), pts.data(), std::int32_t(faces.size()), faces.data());
                break;
            }
            case 14:
            {
                const WzGePoint3d p = in.point(raw);
                const WzGeVector3d d = in.vector(raw), u = in.vector(raw);
                g.textProc(p, d, u, u"T", 1, false, nullptr);
                break;
            }
            case 15:
            {
                const WzGePoint3d c = in.point(raw);
                const WzGeVector3d a = in.vector(raw), b = in.vector(raw);
                const double r1 = in.number(raw), r2 = in.number(raw), s = in.number(raw), e = in.number(raw);
                // The arc is built only from non-zero, perpendicular axes; otherwise its bytes are
                // spent and nothing is drawn.
                if (!a.isZeroLength() && !b.isZeroLength() && a.isPerpendicularTo(b))
                    g.ellipArcProc(WzGeEllipArc3d(c, a, b, r1, r2, s, e));
                break;
            }
            // The corners are not sorted, so the first may exceed the second.
            case 16: g.extentsProc(WzGeExtents3d(in.point(raw), in.point(raw)), (in.byte() & 1) != 0); break;
            default: break;
            }
        }
        catch (const WzError&)
        {
            // Singular matrices and invalid curves are reported, not crashed on.
        }
    }
    WzGeExtents3d box;
    const bool measured = accum->getExtents(box);
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    if (measured && (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(lo.z) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y) || !std::isfinite(hi.z)))
        std::abort();
    // Each pop takes its level off before the view is recomputed, so a
    // singular view reported by the recomputation still ends the loop.
    while (proc->isClipping())
    {
        try
        {
            proc->popClipBoundary();
        }
        catch (const WzError&)
        {
        }
    }
    // The entry points were declared after the processor and are destroyed before it, so they are
    // unlinked first.
    proc->modelInput().removeSource(model);
    proc->eyeInput().removeSource(eye);
    return 0;
}
