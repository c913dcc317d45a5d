/*
 * Sets up one vectorizer per test between a context of fake layers and a sink that writes conveyor
 * calls down as text, and keeps one view open while the test runs. A test gives a FakeDrawable its
 * functions and draws it: the attribute function sets the traits, the drawing function emits
 * geometry, and layers are looked up by id in the context. The sink asks the vectorizer for the
 * effective traits during each logged call, so a line shows what was in force at that moment.
 * Fakes belong to the fixture or to the test, and reference counts do not control their lifetime.
 */
#pragma once
// Hand-made drawables, layers and a drawing context for the vectorizer
// suites, and a sink that logs every conveyor call as a line of text with
// the effective traits in force, so two drawings compare call for call.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiLayerTraits.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/errors/WzError.h"

namespace vect_test
{
// Layer records drawn into the layer traits taker.
struct FakeLayer : public WzGiDrawable
{
    // Counting does nothing, because a fake lives on the stack or in a unique_ptr. A smart pointer
    // that lets go of it must not delete it.
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return layerId; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        // A traits object of another kind gets no values, and the flags returned are 0.
        auto* p = dynamic_cast<WzGiLayerTraits*>(pTraits);
        if (!p) return 0;
        // The bits are set independently of each other. A layer "0" that is off but not frozen
        // gives 0x8000 + 0x20000 + 0x40000 = 0x68000.
        std::uint32_t flags = 0;
        if (name == "0") flags |= 0x8000;
        if (frozen) flags |= 0x10000;
        if (off) flags |= 0x20000;
        if (name != "Defpoints" && name != "DEFPOINTS") flags |= 0x40000;
        p->setColor(color);
        p->setPlotStyleName(3, WzDbObjectId());
        p->setLineType(linetype);
        p->setLineWeight(lineweight);
        p->setMaterial(material);
        p->setTransparency(transparency);
        return flags;
    }

    WzDbObjectId layerId;
    std::string name;
    bool frozen = false, off = false;
    WzCmEntityColor color{0xC3000007u};
    WzDbObjectId linetype;
    std::int32_t lineweight = -3;
    WzDbObjectId material;
    std::uint32_t transparency = 0x020000FFu;
};

// A drawable whose attribute step and drawing are given as functions.
struct FakeDrawable : public WzGiDrawable
{
    void addReference() override {}
    void releaseReference() override {}
    // A fake counts as persistent once a test gives it an id; by default the id is null.
    bool isPersistent() const override { return !ident.isNull(); }
    WzDbObjectId id() const override { return ident; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    DrawableType drawableType() const override { return type; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        // The flags are returned in any case, even when no function is set or the traits are of
        // another kind.
        auto* p = dynamic_cast<WzGiSubEntityTraits*>(pTraits);
        if (p && attributes) attributes(*p);
        return flags;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Counted before the function runs, so a drawable that draws itself shows every entry, the
        // nested ones included.
        ++drawn;
        if (draw) draw(*pWd);
        return true;
    }

    WzDbObjectId ident;
    std::uint32_t flags = 1;
    DrawableType type = kGeometry;
    // Both functions may stay empty; the fake then sets no traits or draws nothing. Whatever they
    // capture by reference has to outlive the draw.
    std::function<void(WzGiSubEntityTraits&)> attributes;
    std::function<void(WzGiWorldDraw&)> draw;
    int drawn = 0;
};

// Opens the fake layers by id; plot generation and defaults are chosen.
class FakeDrawingContext : public DummyContext
{
public:
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        // Counts every request, also one for an id that is not found.
        ++opens;
        const auto it = layers.find(id.stub());
        // An id without an entry gives a null pointer.
        return it == layers.end() ? WzGiDrawablePtr() : WzGiDrawablePtr(it->second);
    }
    std::int32_t defaultLineweight() const override { return defaultWeight; }
    bool isPlotGeneration() const override { return plotting; }
    bool xrefOverride() const override { return overrideXref; }
    bool contextRegenAbort() const override { return abort; }

    // Keyed by the address of the stub and not owning: whoever adds an entry keeps the drawable
    // alive. Layers made by the fixture are held in layersKept.
    std::map<const WzDbStub*, WzGiDrawable*> layers;
    std::int32_t defaultWeight = 25;
    bool plotting = false;
    bool overrideXref = false;
    bool abort = false;
    int opens = 0;
};

// Text of a number that survives a round trip.
inline std::string num(double v)
{
    // Ten significant digits hide rounding noise, so 0.1 + 0.2 prints as 0.3. Adding 0.0 turns a
    // negative zero into a plain one, which keeps "-0" out of the log.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v + 0.0);
    return buf;
}
inline std::string pt(const WzGePoint3d& p) { return "(" + num(p.x) + " " + num(p.y) + " " + num(p.z) + ")"; }
inline std::string vec(const WzGeVector3d& v) { return "<" + num(v.x) + " " + num(v.y) + " " + num(v.z) + ">"; }
// A missing vector prints as "-" and so differs from a zero vector, which prints as "<0 0 0>".
inline std::string opt(const WzGeVector3d* p) { return p ? vec(*p) : std::string("-"); }

// Logs every call with the effective traits of a conveyor context.
class LoggingSink : public WzGiConveyorGeometry
{
public:
    std::vector<std::string> calls;
    // Not owned. While it is null, lines are logged without traits, just as when withTraits is
    // false.
    const WzGiConveyorContext* pContext = nullptr;
    bool withTraits = true;
    // Stubs named in the log by number.
    std::map<const WzDbStub*, int> names;

    std::string idText(const WzDbObjectId& id) const
    {
        // A null id prints as "0", and a stub that was never registered in names prints as "?".
        if (id.isNull()) return "0";
        const auto it = names.find(id.stub());
        return it == names.end() ? "?" : std::to_string(it->second);
    }
    std::string traits() const
    {
        if (!pContext || !withTraits) return "";
        // Read anew for each line, since the traits may change between two primitives of one
        // drawable.
        const WzGiSubEntityTraitsData& t = pContext->effectiveTraits();
        char buf[160];
        // Thickness is not among them: primitives carry it as their extrusion.
        std::snprintf(buf, sizeof buf, " | c%08X lw%d fill%d df%X tr%08X lts%s", unsigned(t.m_color.color()),
                      int(t.m_lineWeight), int(t.m_fillType), unsigned(t.m_drawFlags), unsigned(t.m_transparency),
                      num(t.m_linetypeScale).c_str());
        return std::string(buf) + " L" + idText(t.m_layerId) + " LT" + idText(t.m_linetypeId);
    }
    // Called after the line is stored, so the function already finds the current call at the end
    // of the list. A test can use it to change state in the middle of a drawing.
    std::function<void()> onCall;
    void log(const std::string& s)
    {
        calls.push_back(s + traits());
        if (onCall) onCall();
    }
    static std::string points(std::uint32_t n, const WzGePoint3d* p)
    {
        std::string s;
        // A null array gives empty text, whatever the count says.
        for (std::uint32_t i = 0; p && i < n; ++i) s += pt(p[i]);
        return s;
    }

    void plineProc(const WzGiPolyline& pl, const WzGeMatrix3d* pX, std::uint32_t from, std::uint32_t end) override
    {
        // The range is printed as it was handed over, while the loop below lists every vertex,
        // also those outside the range.
        std::string s = "pline n" + std::to_string(pl.numVerts()) + " " + std::to_string(from) + "-" +
                        std::to_string(end) + (pX ? " x" : "") + (pl.isClosed() ? " closed" : "");
        for (std::uint32_t i = 0; i < pl.numVerts(); ++i)
        {
            WzGePoint2d q;
            pl.getPointAt(i, q);
            s += ' ';
            s += num(q.x);
            s += ',';
            s += num(q.y);
            s += 'b';
            s += num(pl.getBulgeAt(i));
        }
        log(s);
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t marker) override
    {
        log("polyline " + points(n, p) + " n" + opt(pN) + " e" + opt(pE) + " m" + std::to_string(marker));
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE) override
    {
        log("polygon " + points(n, p) + " n" + opt(pN) + " e" + opt(pE));
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override { log("xline " + pt(a) + pt(b)); }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override { log("ray " + pt(a) + pt(b)); }
    void meshProc(std::uint32_t r, std::uint32_t c, const WzGePoint3d* p, const WzGiEdgeData* pE,
                  const WzGiFaceData* pF, const WzGiVertexData* pV) override
    {
        // The grid is read as rows times columns, so a 3x2 mesh lists 6 points.
        log("mesh " + std::to_string(r) + "x" + std::to_string(c) + " " + points(r * c, p) + data(pE, pF, pV));
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* p, std::int32_t size, const std::int32_t* f,
                   const WzGiEdgeData* pE, const WzGiFaceData* pF, const WzGiVertexData* pV) override
    {
        std::string s = "shell " + points(nv, p) + " [";
        // The size counts entries of the face list and not faces; all entries are printed in
        // order, without telling counts from indices.
        for (std::int32_t i = 0; f && i < size; ++i) s += std::to_string(f[i]) + " ";
        log(s + "]" + data(pE, pF, pV));
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGeVector3d* pE) override
    {
        log("circle3pt " + pt(a) + pt(b) + pt(c) + " e" + opt(pE));
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d* pE) override
    {
        log("circle " + pt(c) + " r" + num(r) + " n" + vec(n) + " e" + opt(pE));
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t t,
                        const WzGeVector3d* pE) override
    {
        log("arc3pt " + pt(a) + pt(b) + pt(c) + " t" + std::to_string(t) + " e" + opt(pE));
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                     std::int32_t t, const WzGeVector3d* pE) override
    {
        log("arc " + pt(c) + " r" + num(r) + " n" + vec(n) + " s" + vec(s) + " sw" + num(sweep) + " t" +
            std::to_string(t) + " e" + opt(pE));
    }
    void ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d* pEnds, std::uint32_t t,
                      const WzGeVector3d* pE) override
    {
        // The end points are printed only when given, and the pointer is then read as an array of
        // two.
        log("ellipse " + pt(a.center()) + vec(a.majorAxis()) + vec(a.minorAxis()) + " " + num(a.majorRadius()) + " " +
            num(a.minorRadius()) + " " + num(a.startAng()) + "-" + num(a.endAng()) +
            (pEnds ? " ends" + pt(pEnds[0]) + pt(pEnds[1]) : "") + " t" + std::to_string(t) + " e" + opt(pE));
    }
    void nurbsProc(const WzGeNurbCurve3d& c) override
    {
        std::string s = "nurbs d" + std::to_string(c.degree()) + " ";
        for (int i = 0; i < c.numControlPoints(); ++i) s += pt(c.controlPointAt(i));
        log(s);
    }
    void textProc(const WzGePoint3d& p, const WzGeVector3d& u, const WzGeVector3d& v, const char16_t* msg,
                  std::int32_t len, bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pE) override
    {
        std::string text;
        // With a negative length the text runs up to its terminating zero; otherwise exactly len
        // units are read, zeros included. Each unit is narrowed to a char, which suits ASCII
        // texts.
        for (std::int32_t i = 0; msg && (len < 0 ? msg[i] != 0 : i < len); ++i) text += char(msg[i]);
        // A missing style prints as size -1.
        log("text " + pt(p) + vec(u) + vec(v) + " '" + text + "' raw" + std::to_string(raw) + " size" +
            num(pStyle ? pStyle->textSize() : -1) + " e" + opt(pE));
    }
    void shapeProc(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&, std::int32_t n,
                   const WzGiTextStyle*, const WzGeVector3d*) override
    {
        // Only the position and the shape number are logged; two drawings that differ in
        // direction, style or extrusion give the same line.
        log("shape " + pt(p) + " " + std::to_string(n));
    }
    // The image by its size, depth and a checksum of its rows.
    void rasterProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
                    const WzGePoint2d* pB, std::uint32_t n, bool transparency, double b, double c, double f) override
    {
        std::string s = "raster " + pt(o) + vec(u) + vec(v);
        if (pImage)
        {
            std::vector<std::uint8_t> rows(std::size_t(pImage->scanLineSize()) * pImage->pixelHeight());
            // An image without rows or with empty rows is not asked for pixels, and its checksum
            // stays 0.
            if (!rows.empty()) pImage->scanLines(rows.data(), 0, pImage->pixelHeight());
            std::uint64_t sum = 0;
            // The factor makes the order of the bytes count: 1, 2 gives 1 * 31 + 2 = 33, while 2,
            // 1 gives 63. The unsigned sum wraps around on large images, which is well defined and
            // repeatable.
            for (std::size_t i = 0; i < rows.size(); ++i) sum = sum * 31 + rows[i];
            s += " " + std::to_string(pImage->pixelWidth()) + "x" + std::to_string(pImage->pixelHeight()) + "x" +
                 std::to_string(pImage->colorDepth()) + " #" + std::to_string(sum);
        }
        s += " [";
        // The boundary is left empty when there is no array, but its count is still printed after
        // the bracket.
        for (std::uint32_t i = 0; pB && i < n; ++i) s += num(pB[i].x) + "," + num(pB[i].y) + " ";
        log(s + "] " + std::to_string(n) + (transparency ? " t " : " o ") + num(b) + " " + num(c) + " " + num(f));
    }
    void metafileProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiMetafile* pM,
                      bool dcAligned, bool allowClipping) override
    {
        // The metafile is logged only as present or absent, not by its content.
        log("metafile " + pt(o) + vec(u) + vec(v) + (pM ? " m" : " -") + (dcAligned ? " a" : " -") +
            (allowClipping ? " c" : " -"));
    }
    void xlineDirProc(const WzGePoint3d& b, const WzGeVector3d& d) override { log("xlineDir " + pt(b) + vec(d)); }
    void rayDirProc(const WzGePoint3d& b, const WzGeVector3d& d) override { log("rayDir " + pt(b) + vec(d)); }
    void ttfPolyDrawProc(std::uint32_t nv, const WzGePoint3d* p, std::uint32_t size, const std::int32_t* f,
                         const std::uint8_t* pFlags, const WzGiFaceData*) override
    {
        std::string s = "flaggedShell " + points(nv, p) + " [";
        for (std::uint32_t i = 0; f && i < size; ++i) s += std::to_string(f[i]) + " ";
        s += "]";
        // One flag is read for each vertex, and the flags are printed without separators.
        for (std::uint32_t i = 0; pFlags && i < nv; ++i) s += std::to_string(pFlags[i]);
        log(s);
    }
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d* pN, const WzGeVector3d* pE, const std::int64_t* pM,
                       std::int32_t size) override
    {
        std::string s = "polypoint " + points(n, p);
        // Here normals, extrusions and markers are arrays with one item per point, unlike in
        // polylineProc, where the pointers mean a single vector. The colours and the array after
        // them are not logged.
        for (std::uint32_t i = 0; pN && i < n; ++i) s += " n" + vec(pN[i]);
        for (std::uint32_t i = 0; pE && i < n; ++i) s += " e" + vec(pE[i]);
        for (std::uint32_t i = 0; pM && i < n; ++i) s += " m" + std::to_string(pM[i]);
        log(s + " size" + std::to_string(size));
    }
    void rowOfDotsProc(std::uint32_t n, const WzGePoint3d& s, const WzGeVector3d& d) override
    {
        log("dots " + std::to_string(n) + pt(s) + vec(d));
    }
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pX) override
    {
        // Only the number of curves is logged, not their shape.
        log("edge " + std::to_string(edges.length()) + (pX ? " x" : ""));
    }

private:
    static std::string data(const WzGiEdgeData* pE, const WzGiFaceData* pF, const WzGiVertexData* pV)
    {
        // Names the kinds of data that came along, without their values: face data with normals
        // and true colours gives " facesNT".
        std::string s;
        if (pE) s += " edges";
        // Face data without arrays is no face data.
        if (pF && (pF->normals() || pF->colors() || pF->trueColors()))
            s += std::string(" faces") + (pF->normals() ? "N" : "") + (pF->colors() ? "C" : "") +
                 (pF->trueColors() ? "T" : "");
        if (pV) s += " vertices";
        return s;
    }
};

// A vectorizer drawing into a logging sink, in one view.
class VectorizerTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        // The stubs get the handles 0x100 to 0x10F and appear in the log under their index, 0 to
        // 15.
        for (int i = 0; i < kStubs; ++i)
        {
            stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(std::uint64_t(0x100 + i))));
            sink.names[stubs.back().get()] = i;
        }
        vect = std::make_unique<WzGiBaseVectorizer>();
        vect->setContext(&context);
        vect->output().setDestination(sink);
        // The vectorizer is also the conveyor context, so the sink reads from it the traits that
        // belong to the primitive being logged.
        sink.pContext = vect.get();
        vect->beginViewVectorization();
    }
    void TearDown() override
    {
        // The view is closed while the sink and the context still exist, as both are members that
        // outlive the vectorizer.
        vect->endViewVectorization();
        vect.reset();
    }
    // An index outside 0 to 15 throws from at() and does not give a bad id.
    WzDbObjectId id(int i) const { return WzDbObjectId(stubs.at(std::size_t(i)).get()); }
    // A layer with the stub of index i.
    FakeLayer& layer(int i, const std::string& name)
    {
        auto p = std::make_unique<FakeLayer>();
        p->layerId = id(i);
        p->name = name;
        // A second layer for the same index takes the place of the first in the context. The first
        // stays alive in layersKept, so references to it remain valid.
        context.layers[id(i).stub()] = p.get();
        layersKept.push_back(std::move(p));
        // The reference stays good when more layers are added, because the vector moves the
        // unique_ptrs and not the layers themselves.
        return *layersKept.back();
    }
    // A line drawn on a layer with a colour, lineweight and flags.
    FakeDrawable line(WzDbObjectId layerId, std::uint16_t colorIndex = 256, std::int32_t lineweight = -1,
                      std::uint32_t flags = 1)
    {
        FakeDrawable d;
        d.flags = flags;
        // Captured by value, because the drawable is returned and used after the parameters are
        // gone.
        d.attributes = [=](WzGiSubEntityTraits& t) {
            t.setLayer(layerId);
            t.setColor(colorIndex);
            t.setLineWeight(lineweight);
        };
        d.draw = [](WzGiWorldDraw& wd) {
            // Suites that measure this line write out their expected boxes from these two points,
            // so a change here has to be carried over there.
            const WzGePoint3d p[2] = {WzGePoint3d(1, 2, 3), WzGePoint3d(4, 6, 3)};
            wd.geometry().polyline(2, p);
        };
        return d;
    }

    static constexpr int kStubs = 16;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<std::unique_ptr<FakeLayer>> layersKept;
    WzStaticRxObject<FakeDrawingContext> context;
    LoggingSink sink;
    // Declared last and so destroyed first, should TearDown not have released it already.
    std::unique_ptr<WzGiBaseVectorizer> vect;
};
} // namespace vect_test
