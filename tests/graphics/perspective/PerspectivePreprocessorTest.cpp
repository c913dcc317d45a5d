// The perspective preprocessor: what passes on unchanged, what is reduced by
// the simplifier, what is dropped, and the images it marks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../conveyor/ConveyorTestSink.h"
#include "../simplifier/FakePolyline.h"
#include "../simplifier/SimplifierFixture.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImage.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImpl.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"

using namespace simplifier_test;

namespace
{
// Checks a conveyor node by sending geometry in through an entry point and inspecting what arrives
// at this recording sink. The fixture below links entry, node and sink, and each test calls a
// drawing operation on the entry's geometry and then reads the recorded calls. On top of the base
// recorder, the sink notes plines, images and metafiles, so a test can tell a primitive that
// passed unchanged from one that was reduced to lines and faces or dropped.
class PerspectiveSink : public RecordingSink
{
public:
    std::vector<const WzGiRasterImage*> images;
    void plineProc(const WzGiPolyline&, const WzGeMatrix3d*, std::uint32_t from, std::uint32_t end) override
    {
        ConveyorCall c;
        c.op = "pline";
        // The range borrows two general fields of the record: value holds from and sweep holds
        // end. The range test reads them back under those names.
        c.value = from;
        c.sweep = end;
        calls.push_back(c);
    }
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage* pImage,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override
    {
        ConveyorCall c;
        c.op = "raster";
        calls.push_back(c);
        images.push_back(pImage);
        // The raw pointers in images are dereferenced after rasterProc has returned, so a smart
        // pointer to each image is held as long as the sink lives.
        held.push_back(WzGiRasterImagePtr(pImage));
    }
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override
    {
        ConveyorCall c;
        c.op = "metafile";
        calls.push_back(c);
    }
    std::vector<std::string> ops() const
    {
        std::vector<std::string> r;
        for (const ConveyorCall& c : calls)
            r.push_back(c.op);
        return r;
    }
    // True only if something arrived and all of it is polylines, polygons, shells or meshes. An
    // empty record answers false, so a primitive that was lost cannot count as reduced, and a
    // "pline" that passed through fails as well.
    bool onlyLinesAndFaces() const
    {
        for (const ConveyorCall& c : calls)
            if (c.op != "polyline" && c.op != "polygon" && c.op != "shell" && c.op != "mesh") return false;
        return !calls.empty();
    }

private:
    std::vector<WzGiRasterImagePtr> held;
};

class PerspectivePreprocessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pNode = WzRxObjectImpl<WzGiPerspectivePreprocessorImpl>::createObject();
        m_pNode->input().addSource(m_entry);
        m_pNode->output().setDestination(m_sink);
        m_pNode->setDrawContext(&m_context);
        // All five entries are equal, so the tolerance is 0.01 whichever of them a reduction
        // reads.
        WzArray<double> dev;
        for (int i = 0; i < 5; ++i)
            dev.append(0.01);
        m_pNode->setDeviationValues(dev);
    }
    void TearDown() override
    {
        // The entry is unlinked while the node can still be called; after the reset there would be
        // no node to remove it from.
        m_pNode->input().removeSource(m_entry);
        m_pNode = nullptr;
    }
    WzGiConveyorGeometry& in() { return m_entry.geometry(); }

    // Builds a zigzag through (0,0), (2,1), (4,0), (6,1) and (8,0), whose segments are numbered 0
    // to 3 by their start vertex. The segment named by arcSegment gets a bulge of 0.5; -1 matches
    // no index and leaves every segment straight.
    static FakePolyline openFive(int arcSegment)
    {
        FakePolyline pl;
        for (int i = 0; i < 5; ++i)
        {
            FakePolyline::Vertex v;
            v.p = WzGePoint2d(i * 2.0, (i % 2) * 1.0);
            v.bulge = i == arcSegment ? 0.5 : 0.0;
            pl.verts.push_back(v);
        }
        return pl;
    }

    WzGiConveyorEntryPoint m_entry;
    PerspectiveSink m_sink;
    FakeConveyorContext m_context;
    // Declared last and so destroyed first, before the entry, sink and context it was linked to.
    WzSmartPtr<WzGiPerspectivePreprocessorImpl> m_pNode;
};
}  // namespace

TEST_F(PerspectivePreprocessorTest, EnableRoutesSourcesThroughTheNodeOrPastIt)
{
    EXPECT_TRUE(m_pNode->isEnabled());
    EXPECT_EQ(&m_entry.destination(), static_cast<WzGiConveyorGeometry*>(m_pNode.get()));
    m_pNode->enable(false);
    EXPECT_EQ(&m_entry.destination(), &m_sink);
    // Disabled: a circle and an image reach the destination as they are.
    in().circleProc(WzGePoint3d(1, 2, 3), 4, WzGeVector3d::kZAxis);
    std::vector<WzGiPixelBGRA32> px(4);
    const WzGiImageBGRA32 block(2, 2, px.data());
    const WzGiRasterImagePtr pImage = WzGiRasterImageBGRA32::create(&block);
    in().rasterProc(WzGePoint3d(), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, pImage.get(), nullptr, 0, false, 50,
                    50, 0);
    EXPECT_EQ(m_sink.ops(), (std::vector<std::string>{"circle", "raster"}));
    // The very same object arrives, so the disabled path puts no marked image in its place, unlike
    // the enabled path in ImagesShareTheNodesContext.
    EXPECT_EQ(m_sink.images[0], pImage.get());
    m_pNode->enable(true);
    EXPECT_EQ(&m_entry.destination(), static_cast<WzGiConveyorGeometry*>(m_pNode.get()));
    // replaceDestination stores without re-pointing.
    PerspectiveSink other;
    m_pNode->enable(false);
    m_pNode->replaceDestination(other);
    // Geometry still flows to the old sink at this point, so the old destination must stay alive
    // until enable is called again.
    EXPECT_EQ(&m_entry.destination(), &m_sink);
    m_pNode->enable(false);  // re-points even without a change
    EXPECT_EQ(&m_entry.destination(), &other);
}

TEST_F(PerspectivePreprocessorTest, PolylineRangesAndWidthsDecidePassingOn)
{
    struct Row
    {
        const char* name;
        int arcSegment;
        std::uint32_t from, end;
        double constantWidth, thickness, vertexWidth;
        bool passes;
    };
    // An end of 0 means up to the last segment: 2,0 covers segments 2 and 3, while 0,2 covers 0
    // and 1. Equal nonzero bounds such as 2,2 cover none, so even an arc there passes. The width
    // and thickness rows bracket the zero tolerance between 1e-11 and 2e-10, with negative values
    // judged by their size.
    const Row rows[] = {
        {"straight", -1, 0, 0, 0, 0, 0, true},
        {"arc anywhere", 3, 0, 0, 0, 0, 0, false},
        {"range 2,2 looks at nothing", 2, 2, 2, 0, 0, 0, true},
        {"range 2,0 reaches segment 2", 2, 2, 0, 0, 0, 0, false},
        {"range 2,0 reaches segment 3", 3, 2, 0, 0, 0, 0, false},
        {"range 2,0 skips segment 1", 1, 2, 0, 0, 0, 0, true},
        {"range 0,2 stops before 2", 2, 0, 2, 0, 0, 0, true},
        {"width 1e-11", -1, 0, 0, 1e-11, 0, 0, true},
        {"width -1e-11", -1, 0, 0, -1e-11, 0, 0, true},
        {"width 2e-10", -1, 0, 0, 2e-10, 0, 0, false},
        {"thickness 2e-10", -1, 0, 0, 0, 2e-10, 0, false},
        {"thickness -2e-10", -1, 0, 0, 0, -2e-10, 0, false},
        {"vertex widths", -1, 0, 0, 0, 0, 0.5, false},
    };
    for (const Row& r : rows)
    {
        FakePolyline pl = openFive(r.arcSegment);
        pl.constant = r.constantWidth;
        pl.thicknessValue = r.thickness;
        // Only the last row sets this: a single start width on vertex 1, with no constant width,
        // is enough to stop the polyline from passing.
        pl.verts[1].w0 = r.vertexWidth;
        m_sink.clear();
        in().plineProc(pl, nullptr, r.from, r.end);
        if (r.passes)
        {
            ASSERT_EQ(m_sink.ops(), std::vector<std::string>{"pline"}) << r.name;
            EXPECT_EQ(m_sink.last().value, r.from) << r.name;
            EXPECT_EQ(m_sink.last().sweep, r.end) << r.name;
        }
        else
            EXPECT_TRUE(m_sink.onlyLinesAndFaces()) << r.name;
        // The static test must give the same answer as the routing just seen at the sink, so a
        // change to one without the other shows up here.
        EXPECT_EQ(WzGiPerspectivePreprocessorImpl::passesUnchanged(pl, r.from, r.end), r.passes) << r.name;
    }
    // An empty polyline has no segment to test (no wrap of the bound).
    FakePolyline empty;
    EXPECT_TRUE(WzGiPerspectivePreprocessorImpl::passesUnchanged(empty, 0, 0));
}

TEST_F(PerspectivePreprocessorTest, CurvesArriveAsPolylinesOnTheirCurve)
{
    const WzGePoint3d c(5, -3, 2);
    // A tilted unit normal exposes output that assumes the xy plane, and its unit length makes the
    // dot product below a true distance from the circle's plane.
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.8).normal();
    in().circleProc(c, 7, n);
    in().circArcProc(c, 7, n, n.perpVector(), 2.0, 0, nullptr);
    in().circle3ptProc(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(1, 1, 0), nullptr);
    ASSERT_TRUE(m_sink.onlyLinesAndFaces());
    // Only the first two calls are measured, one polyline each for the circle and the arc, because
    // they share centre, radius and plane. The three-point circle has centre (1,0,0) and radius 1.
    for (std::size_t i = 0; i < 2; ++i)
    {
        const ConveyorCall& call = m_sink.calls[i];
        EXPECT_EQ(call.op, "polyline");
        EXPECT_FALSE(call.normal.has_value());
        EXPECT_FALSE(call.extrusion.has_value());
        EXPECT_EQ(call.arcType, -1);
        // A single chord would also have both ends on the circle and pass the distance checks, so
        // at least three points are required.
        ASSERT_GE(call.points.size(), 3u);
        for (const WzGePoint3d& p : call.points)
        {
            // The tolerance can be far below the 0.01 deviation because the vertices lie on the
            // curve itself; only the chords between them stray from it.
            EXPECT_NEAR((p - c).length(), 7.0, 1e-9);
            EXPECT_NEAR((p - c).dotProduct(n), 0.0, 1e-9);
        }
    }
}

TEST_F(PerspectivePreprocessorTest, LinesFacesAndCurvesOfControlPointsPassOn)
{
    const WzGePoint3d quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The leading 4 is the vertex count of the face and the other four are indices into quad, so
    // the list length passed is 5.
    const std::int32_t faces[5] = {4, 0, 1, 2, 3};
    const WzGeVector3d normal(0, 0, 1), extrusion(0, 0, 2);
    in().shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
    in().meshProc(2, 2, quad, nullptr, nullptr, nullptr);
    in().xlineProc(quad[0], quad[1]);
    // A normal without an extrusion is dropped; the marker stays.
    in().polylineProc(2, quad, &normal, nullptr, 17);
    in().polygonProc(3, quad, &normal, nullptr);
    ASSERT_EQ(m_sink.ops(), (std::vector<std::string>{"shell", "mesh", "xline", "polyline", "polygon"}));
    // The recorder keeps a polyline's marker in arcType, so this is the 17 given to polylineProc.
    EXPECT_EQ(m_sink.calls[3].arcType, 17);
    EXPECT_FALSE(m_sink.calls[3].normal.has_value());
    EXPECT_FALSE(m_sink.calls[4].normal.has_value());
    EXPECT_EQ(m_sink.calls[4].points.size(), 3u);
    // An extruded polyline becomes faces through the simplifier.
    m_sink.clear();
    in().polylineProc(2, quad, &normal, &extrusion, 17);
    EXPECT_TRUE(m_sink.onlyLinesAndFaces());
    // The check above accepts any polyline, so this loop rules out one that still carries its
    // extrusion.
    for (const ConveyorCall& c : m_sink.calls)
        EXPECT_FALSE(c.op == "polyline" && c.extrusion.has_value());
}

TEST_F(PerspectivePreprocessorTest, DroppedAndAnsweredOperations)
{
    in().metafileProc(WzGePoint3d(), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, nullptr, false, false);
    std::uint32_t flags = 3;
    in().boundaryInfoProc(WzGeBoundBlock3d(), flags);
    EXPECT_EQ(in().queryProc(5, nullptr), 0);
    EXPECT_FALSE(in().ttfCharProc(u'A', WzGePoint3d(), nullptr));
    // The sink does record metafiles, so an empty list shows that the node dropped the one sent
    // and answered the other calls itself.
    EXPECT_TRUE(m_sink.calls.empty());
    // Dots: one two-point polyline of equal points each, marker -1.
    in().rowOfDotsProc(3, WzGePoint3d(1, 1, 1), WzGeVector3d(0.5, 0, -1));
    ASSERT_EQ(m_sink.calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const ConveyorCall& c = m_sink.calls[i];
        EXPECT_EQ(c.op, "polyline");
        ASSERT_EQ(c.points.size(), 2u);
        EXPECT_TRUE(c.points[0].isEqualTo(c.points[1]));
        // Dot i lies at the start plus i steps; for i = 2 that is (2, 1, -1).
        EXPECT_TRUE(c.points[0].isEqualTo(WzGePoint3d(1 + 0.5 * double(i), 1, 1 - double(i))));
        EXPECT_EQ(c.arcType, -1);
    }
}

TEST_F(PerspectivePreprocessorTest, ImagesShareTheNodesContext)
{
    // The context does not exist until the first image passes, so a node that sees no images has
    // none.
    EXPECT_EQ(m_pNode->context(), nullptr);
    std::vector<WzGiPixelBGRA32> px(6);
    const WzGiImageBGRA32 block(3, 2, px.data());
    const WzGiRasterImagePtr pImage = WzGiRasterImageBGRA32::create(&block);
    // The same image is sent twice to show that both results refer to one context rather than one
    // each.
    for (int i = 0; i < 2; ++i)
        in().rasterProc(WzGePoint3d(), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, pImage.get(), nullptr, 0, false,
                        50, 50, 0);
    ASSERT_EQ(m_sink.images.size(), 2u);
    ASSERT_NE(m_pNode->context(), nullptr);
    for (const WzGiRasterImage* pSent : m_sink.images)
    {
        EXPECT_NE(pSent, pImage.get());
        EXPECT_EQ(pSent->pixelWidth(), 3u);
        EXPECT_EQ(pSent->pixelHeight(), 2u);
        EXPECT_EQ(wzGiPerspectiveContextOf(pSent).get(), m_pNode->context());
    }
    // The lookup settles one thread: no pool is registered.
    EXPECT_EQ(m_pNode->context()->threadCount(), 1u);
    // A clone keeps the link to the context, so a receiver that copies the image can still look it
    // up.
    const WzRxObjectPtr pClone = m_sink.images[0]->cloneObject();
    EXPECT_EQ(wzGiPerspectiveContextOf(pClone.get()).get(), m_pNode->context());
    // An image that passed no preprocessor carries none.
    EXPECT_EQ(wzGiPerspectiveContextOf(pImage.get()).get(), nullptr);
}
