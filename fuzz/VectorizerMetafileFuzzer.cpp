// Drives shells and meshes from arbitrary bytes through the base vectorizer
// into a metafiler, then plays the metafile back: face lists with indices
// past the vertices, counts past the list, holes first, huge meshes, face
// data with normals or colours, traits changing between them. The replay
// must give as many shells, meshes and polylines as drawing directly.
// Layout: one byte per operation, then the bytes its arguments take
// (missing bytes read as zero).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiShellData.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// A read cursor that never fails: once the input runs out, reads give zero and the position stays
// put. Loops over it must therefore test empty() themselves.
class FuzzBytes
{
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A byte other than 0xFF gives a tame value in quarter steps from -32 to 31.5; 0x90, for
    // example, is (144 - 128) / 4 = 4.0. 0xFF takes the next eight bytes as a raw double, which is
    // how NaN, infinities and huge values get in.
    double number()
    {
        const std::uint8_t b = byte();
        if (b != 0xFF) return (int(b) - 128) / 4.0;
        std::uint8_t raw[8] = {};
        for (auto& x : raw) x = byte();
        double d;
        std::memcpy(&d, raw, sizeof d);
        return d;
    }
    // Braces fix the order of the three reads as x, y, z; constructor parentheses would leave it
    // to the compiler.
    WzGePoint3d point() { return {number(), number(), number()}; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Counts what arrives.
class FuzzCounter : public WzGiEmptyGeometry
{
public:
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++shells;
    }
    void meshProc(std::uint32_t, std::uint32_t, const WzGePoint3d*, const WzGiEdgeData*, const WzGiFaceData*,
                  const WzGiVertexData*) override
    {
        ++meshes;
    }
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++polylines;
    }
    // Besides counting, reads all the data handed over, so that a wrong size or a dangling pointer
    // shows up as a bad memory access here.
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage* pImage,
                    const WzGePoint2d* pBoundary, std::uint32_t n, bool, double, double, double) override
    {
        ++rasters;
        if (!pImage) std::abort();
        // Every row the image claims can be read.
        std::vector<std::uint8_t> rows(std::size_t(pImage->scanLineSize()) * pImage->pixelHeight());
        // An image of zero width or height leaves no rows to ask for.
        if (!rows.empty()) pImage->scanLines(rows.data(), 0, pImage->pixelHeight());
        // The sum only forces a read of each boundary point; it is not compared with anything.
        for (std::uint32_t i = 0; pBoundary && i < n; ++i) boundarySum += pBoundary[i].x + pBoundary[i].y;
        boundaryPoints += n;
    }
    // The four counts must match between the direct and the replayed drawing. boundaryPoints is
    // tested on the replay alone.
    int shells = 0, meshes = 0, polylines = 0, rasters = 0;
    std::uint64_t boundaryPoints = 0;
    double boundarySum = 0;
};

class FuzzRecorder : public WzGiBaseVectorizer
{
public:
    // Passes each trait change to the metafiler, so that it is recorded between the shapes it
    // separates. The pointer is null until the test sets it.
    void onTraitsModified() override
    {
        if (pMetafiler) pMetafiler->saveTraits(byBlockTraits());
    }
    // Not owned. The test's smart pointer is declared before the recorder and so outlives it.
    WzGiMetafiler* pMetafiler = nullptr;
};

// Decodes the input into drawing calls. It keeps only a pointer to the bytes, which must stay
// valid for both the direct and the recording pass.
class FuzzDrawable : public WzGiDrawable
{
public:
    FuzzDrawable(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // Reference counting does nothing because the object lives on the test's stack and must not be
    // deleted by a release.
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // A new reader on each call makes every pass decode the same operations from the first
        // byte; the comparison of counts rests on this.
        FuzzBytes in(m_data, m_size);
        WzGiWorldGeometry& g = pWd->geometry();
        std::vector<WzGePoint3d> points;
        std::vector<std::int32_t> faces;
        std::vector<WzGeVector3d> normals;
        std::vector<std::int16_t> colors;
        std::vector<WzGiPixelBGRA32> pixels;
        std::vector<WzGePoint2d> boundary;
        for (int ops = 0; !in.empty() && ops < 64; ++ops)
        {
            const std::uint8_t op = in.byte();
            switch (op % 6)
            {
            case 0:
            case 1:
            {
                points.resize(in.byte() % 17);
                for (auto& p : points) p = in.point();
                faces.resize(in.byte() % 33);
                // Entries are signed, from -128 to 127 (0xFD is -3), against at most 16 points, so
                // negative counts and indices out of range both occur.
                for (auto& f : faces) f = std::int8_t(in.byte());
                WzGiFaceData data;
                const std::uint8_t kind = in.byte();
                // One normal and one colour per list entry is enough for data per face, since each
                // face takes at least its count entry.
                normals.assign(faces.size(), WzGeVector3d(0, 0, 1));
                colors.assign(faces.size(), std::int16_t(kind));
                if (kind & 1) data.setNormals(normals.data());
                if (kind & 2) data.setColors(colors.data());
                // A size past the list is refused before the list is read.
                const std::uint32_t size = (kind & 4) ? std::uint32_t(faces.size() + in.byte()) : std::uint32_t(faces.size());
                // Leaves only this operation, not the loop. With 10 entries and an extra byte of
                // 3, size is 13 and no shell is drawn; an extra byte of 0 still draws.
                if (size > faces.size()) break;
                g.shell(std::uint32_t(points.size()), points.data(), size, faces.data(), nullptr,
                        (kind & 3) ? &data : nullptr);
                break;
            }
            case 2:
            {
                std::uint32_t rows = in.byte() % 6, columns = in.byte() % 6;
                if (in.byte() == 0xEE) rows = columns = 0x10000;  // refused before the vertices are read
                // For the huge mesh the 32-bit product 0x10000 * 0x10000 wraps to 0, so points is
                // empty and the mesh call has no vertices behind its counts.
                points.resize(rows * columns <= 36 ? rows * columns : 1);
                for (auto& p : points) p = in.point();
                g.mesh(rows, columns, points.data());
                break;
            }
            case 3:
            {
                points.resize(1 + in.byte() % 6);
                for (auto& p : points) p = in.point();
                g.polyline(std::uint32_t(points.size()), points.data());
                break;
            }
            case 4:
            {
                // An image over pixels of the size it claims, drawn as a
                // drawable's image or as a device image with a boundary.
                const std::uint32_t w = in.byte() % 9, h = in.byte() % 9;
                // The multiplication repeats one byte in all four channels: 0x7F becomes
                // 0x7F7F7F7F. With w or h zero the vector is empty.
                pixels.assign(std::size_t(w) * h, WzGiPixelBGRA32{in.byte() * 0x01010101u});
                const WzGePoint3d origin = in.point();
                // The lowest bit picks the route, even for image() and odd for rasterImageDc();
                // the whole value is also passed on as an argument.
                const std::int32_t mode = std::int8_t(in.byte());
                if (!(mode & 1))
                {
                    g.image(WzGiImageBGRA32(w, h, pixels.data()), origin, WzGeVector3d(1, 0, 0),
                            WzGeVector3d(0, 1, 0), mode);
                    break;
                }
                // From 0 to 6 points, so outlines too short to enclose an area occur as well; none
                // at all is passed as a null pointer.
                boundary.resize(in.byte() % 7);
                for (auto& b : boundary) b = WzGePoint2d(in.number(), in.number());
                const WzGiImageBGRA32 block(w, h, pixels.data());
                // raster refers to block, which refers to pixels, and the first two end with this
                // case. The replay runs later, so a recording can't rely on these objects.
                WzStaticRxObject<WzGiRasterImageBGRA32> raster(&block, mode);
                // The cast holds because both passes draw through a WzGiBaseVectorizer or a class
                // derived from it. Another kind of draw context would make it undefined.
                static_cast<WzGiBaseVectorizer&>(*pWd).rasterImageDc(
                    origin, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), &raster,
                    boundary.empty() ? nullptr : boundary.data(), std::uint32_t(boundary.size()), true, 50, 50, 0);
                break;
            }
            default:
                pWd->subEntityTraits().setColor(std::uint16_t(in.byte()));
                pWd->subEntityTraits().setLineWeight(std::int8_t(in.byte()));
                break;
            }
        }
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

bool startVectorizerFuzz()
{
    // Static, because the services are registered by address and are needed long after this
    // function returns.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    return wzGiModuleEntry() != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Initialised on the first input only; if the start fails, every input is skipped.
    static const bool s_started = startVectorizerFuzz();
    if (!s_started || size > 4096) return 0;
    FuzzDrawable drawable(data, size);
    try
    {
        // First pass: draws straight into a counter to get the expected numbers.
        FuzzCounter direct;
        WzGiBaseVectorizer vect;
        vect.output().setDestination(direct);
        vect.beginViewVectorization();
        vect.draw(&drawable);
        vect.endViewVectorization();

        WzGiMetafilerPtr pMetafiler = createInstance<WzGiMetafiler>();
        FuzzRecorder recorder;
        recorder.pMetafiler = pMetafiler.get();
        // Second pass: the recorder's output feeds the metafiler, which also uses the recorder as
        // its draw context.
        pMetafiler->input().addSource(recorder.output());
        pMetafiler->setDrawContext(&recorder);
        WzGiGeometryMetafilePtr pMetafile = WzGiGeometryMetafile::create();
        recorder.beginViewVectorization();
        // The metafile is attached only around draw(), so nothing sent while the view begins or
        // ends is recorded.
        pMetafiler->setMetafile(pMetafile.get());
        recorder.draw(&drawable);
        pMetafiler->setMetafile(nullptr);
        recorder.endViewVectorization();
        // The metafiler lets go of the recorder here, as the recorder is destroyed first.
        pMetafiler->setDrawContext(nullptr);
        pMetafiler->input().removeSource(recorder.output());

        FuzzCounter replayed;
        WzGiBaseVectorizer player;
        player.beginViewVectorization();
        // The player gets no destination: recorded geometry goes to the counter given as the first
        // argument.
        pMetafile->play(replayed, player);
        player.endViewVectorization();
        // Images are kept with an outline of three or more points.
        if (replayed.shells != direct.shells || replayed.meshes != direct.meshes ||
            replayed.polylines != direct.polylines || replayed.rasters != direct.rasters ||
            replayed.boundaryPoints < 3u * std::uint64_t(replayed.rasters))
            std::abort();
    }
    catch (const WzError&)
    {
    }
    // An input that raised WzError in any pass also ends here, with its counts not compared.
    return 0;
}
