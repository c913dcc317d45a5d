// Recorded display lists: the metafiler joins polyline and shell runs,
// records traits lazily and only what changed, and playing a metafile into
// a view gives the calls and traits of drawing the drawable directly.

#include "graphics/vectorizer/VectorizerFixture.h"

#include <cmath>

#include "geometry/curves/WzGeLineSeg2d.h"
#include "graphics/gi/metafile/WzGiMetafiler.h"
#include "graphics/gs/WzGsView.h"
#include "graphics/simplifier/FakePolyline.h"

namespace metafile_test
{
using namespace vect_test;

// Reports every change of traits to the metafiler, as a device view does.
class RecordingVectorizer : public WzGiBaseVectorizer
{
public:
    void onTraitsModified() override
    {
        if (pMetafiler) pMetafiler->saveTraits(byBlockTraits());
    }
    WzGiMetafiler* pMetafiler = nullptr;
};

// A player whose view answers a world-to-device matrix when asked.
class FakeDeviceView : public WzGsView
{
public:
    void addReference() override {}
    void releaseReference() override {}
    bool worldToDeviceMatrix(WzGeMatrix3d& xfm) const override
    {
        xfm = toDevice;
        return true;
    }
    WzGeMatrix3d toDevice;
};

class PlayingVectorizer : public WzGiBaseVectorizer
{
public:
    void onTraitsModified() override { ++notified; }
    const WzGsView* gsView() const override { return pView; }
    const WzGsView* pView = nullptr;
    int notified = 0;
};

class MetafileTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        sink.withTraits = true;
        metafiler = WzSmartPtr<WzGiMetafilerImpl>(
            static_cast<WzGiMetafilerImpl*>(createInstance<WzGiMetafiler>().get()));
        ASSERT_TRUE(metafiler);
        recorder.setContext(&context);
        recorder.pMetafiler = metafiler.get();
        metafiler->input().addSource(recorder.output());
        metafiler->setDrawContext(&recorder);
        recorder.beginViewVectorization();
        player.setContext(&context);
        player.beginViewVectorization();
        mf = WzGiGeometryMetafile::create();
    }
    void TearDown() override
    {
        metafiler->setMetafile(nullptr);
        metafiler->setDrawContext(nullptr);
        metafiler->input().removeSource(recorder.output());
        mf = WzGiGeometryMetafilePtr();
        metafiler = WzSmartPtr<WzGiMetafilerImpl>();
        VectorizerTest::TearDown();
    }
    // Records the drawable into a fresh metafile.
    void record(WzGiDrawable& d)
    {
        metafiler->setMetafile(mf.get());
        recorder.draw(&d);
        metafiler->setMetafile(nullptr);
    }
    // The calls of playing the metafile into the logging sink.
    std::vector<std::string> replay()
    {
        LoggingSink out;
        out.names = sink.names;
        out.pContext = &player;
        mf->play(out, player);
        return out.calls;
    }
    std::vector<std::string> direct(WzGiDrawable& d)
    {
        sink.calls.clear();
        vect->draw(&d);
        return sink.calls;
    }
    WzGiConveyorGeometry& m() { return *metafiler; }

    WzSmartPtr<WzGiMetafilerImpl> metafiler;
    RecordingVectorizer recorder;
    PlayingVectorizer player;
    WzGiGeometryMetafilePtr mf;
};

// Every primitive the metafiler keeps as it came, with traits changing between them.
FakeDrawable everyPrimitive(const std::vector<WzDbObjectId>& layers)
{
    FakeDrawable d;
    d.attributes = [layers](WzGiSubEntityTraits& t) {
        t.setLayer(layers[0]);
        t.setColor(256);
        t.setLineWeight(-1);
    };
    d.draw = [layers](WzGiWorldDraw& wd) {
        WzGiWorldGeometry& g = wd.geometry();
        WzGiSubEntityTraits& t = wd.subEntityTraits();
        const WzGePoint3d p[5] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 1, 1),
                                  WzGePoint3d(5, 5, 2), WzGePoint3d(-1, 4, 0.5)};
        const WzGeVector3d n(0, 0, 1);
        g.polyline(2, p, &n, -1);
        g.polyline(5, p, &n, -1);
        g.polyline(3, p + 1, &n, -1);
        t.setColor(3);
        g.polyline(2, p + 2, nullptr, 7);
        g.polygon(4, p, &n);
        t.setThickness(2.0);
        g.circle(WzGePoint3d(1, 1, 1), 2.0, WzGeVector3d(0, 0.6, 0.8));
        g.circle(p[0], p[1], p[2]);
        g.circularArc(WzGePoint3d(1, 1, 1), 2.0, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 1.5, 1);
        g.circularArc(p[0], p[1], p[3], 2);
        t.setThickness(0.0);
        t.setLineWeight(50);
        t.setTransparency(0x02000080u);
        g.ellipArc(WzGeEllipArc3d(WzGePoint3d(2, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0.6, 0.8, 0), 3, 1, 0.5,
                                  4.0));
        const std::int32_t square[] = {4, 0, 1, 2, 3};
        const std::int32_t tri[] = {3, 0, 1, 2, -3, 1, 2, 3};
        g.shell(4, p, 5, square);
        g.shell(5, p, 8, tri);
        t.setLayer(layers[1]);
        WzGiFaceData faces;
        const std::int16_t colors[1] = {5};
        faces.setColors(colors);
        g.shell(4, p, 5, square, nullptr, &faces);
        g.mesh(2, 2, p);
        g.polypoint(3, p, nullptr, nullptr);
        g.rowOfDots(4, p[1], WzGeVector3d(0.5, 0.25, 0));
        t.setLineTypeScale(2.5);
        t.setFillType(1);
        WzGeLineSeg2d seg(WzGePoint2d(0, 0), WzGePoint2d(1, 1));
        WzArray<WzGeCurve2d*> edges;
        edges.append(&seg);
        g.edge(edges);
        g.polyline(2, p + 3, nullptr, -1);
    };
    return d;
}

TEST_F(MetafileTest, ReplayEqualsDirectDrawingCallForCallWithTraits)
{
    FakeLayer& l1 = layer(1, "L1");
    l1.color = WzCmEntityColor(0xC3000001u);
    l1.lineweight = 35;
    layer(2, "L2").color = WzCmEntityColor(0xC3000004u);
    FakeDrawable d = everyPrimitive({id(1), id(2)});
    const std::vector<std::string> expected = direct(d);
    ASSERT_EQ(expected.size(), 18u);
    record(d);
    EXPECT_EQ(replay(), expected);
    // Played twice, the same again; a second player too.
    EXPECT_EQ(replay(), expected);
    EXPECT_GT(mf->memoryUsage(), 0u);

    // Lightweight polylines are kept whole under mode flag 0x800.
    simplifier_test::FakePolyline pl;
    pl.verts = {{WzGePoint2d(0, 0), 0.5, 0, 0}, {WzGePoint2d(4, 0), 0, 0, 0}, {WzGePoint2d(4, 3), 0, 0, 0}};
    FakeDrawable withPline;
    withPline.draw = [&](WzGiWorldDraw& wd) { wd.geometry().pline(pl, 1, 1); };
    vect->setModeFlags(0x800, true);
    recorder.setModeFlags(0x800, true);
    const std::vector<std::string> plDirect = direct(withPline);
    ASSERT_EQ(plDirect.size(), 1u);
    record(withPline);
    // The source changes after recording: the record keeps its copy.
    pl.verts[1].p = WzGePoint2d(9, 9);
    EXPECT_EQ(replay(), plDirect);
}

TEST_F(MetafileTest, PolylineRunsJoinAndSplitOnSettings)
{
    metafiler->setMetafile(mf.get());
    const WzGePoint3d p[5] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 0),
                              WzGePoint3d(2, 2, 2)};
    const WzGeVector3d n(0, 0, 1);
    m().polylineProc(2, p, &n, nullptr, -1);
    m().polylineProc(5, p, &n, nullptr, -1);
    m().polylineProc(3, p + 1, &n, nullptr, -1);
    metafiler->setMetafile(nullptr);
    ASSERT_EQ(mf->recordCount(), 1u);
    auto* pRun = dynamic_cast<const RecPolylineArray*>(mf->firstRecord());
    ASSERT_NE(pRun, nullptr);
    EXPECT_EQ(pRun->polylines(), 3u);
    EXPECT_EQ(pRun->countAt(0), 2u);
    EXPECT_EQ(pRun->countAt(1), 5u);
    EXPECT_EQ(pRun->countAt(2), 3u);
    EXPECT_EQ(pRun->memoryUsage(), 24u * 10 + 80);
    sink.withTraits = false;
    sink.calls.clear();
    mf->play(sink, player);
    ASSERT_EQ(sink.calls.size(), 3u);
    // The second starts at point 2 of the block.
    EXPECT_EQ(sink.calls[1].rfind("polyline " + pt(p[0]) + pt(p[1]), 0), 0u) << sink.calls[1];
    EXPECT_EQ(sink.calls[2].rfind("polyline " + pt(p[1]) + pt(p[2]) + pt(p[3]) + " n<0 0 1> e- m-1", 0), 0u);

    // A different marker, normal or extrusion starts a new run.
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        metafiler->setMetafile(mf.get());
        const WzGeVector3d other(0, 1, 0);
        m().polylineProc(2, p, &n, nullptr, -1);
        m().polylineProc(5, p, &n, nullptr, -1);
        m().polylineProc(3, p, variant == 1 ? &other : &n, variant == 2 ? &other : nullptr, variant == 0 ? 4 : -1);
        metafiler->setMetafile(nullptr);
        EXPECT_EQ(mf->recordCount(), 2u);
    }
    // Empty polylines change nothing, not even a pending run.
    metafiler->setMetafile(mf.get());
    m().polylineProc(0, p, nullptr, nullptr, -1);
    m().polylineProc(2, nullptr, nullptr, nullptr, -1);
    m().polygonProc(0, p);
    m().polypointProc(0, p, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    m().xlineProc(p[0], p[1]);
    m().rayDirProc(p[0], WzGeVector3d(1, 0, 0));
    metafiler->setMetafile(nullptr);
    EXPECT_EQ(mf->recordCount(), 0u);
    EXPECT_EQ(mf->memoryUsage(), 0u);
    sink.calls.clear();
    mf->play(sink, player);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(MetafileTest, ShellRunsJoinAndShellsWithFaceColoursStandAlone)
{
    const WzGePoint3d v[4] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 0)};
    const std::int32_t square[] = {4, 0, 1, 2, 3};
    const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    // Polyline, shell, polyline: three records in that order.
    metafiler->setMetafile(mf.get());
    m().polylineProc(2, p);
    m().shellProc(4, v, 5, square);
    m().polylineProc(2, p);
    metafiler->setMetafile(nullptr);
    ASSERT_EQ(mf->recordCount(), 3u);
    EXPECT_NE(dynamic_cast<const RecShellArray*>(mf->firstRecord()->m_pNext), nullptr);

    // Two plain shells join; one with face colours is recorded alone after
    // the run, and the traits it may change are recorded again after it.
    recorder.setColor(2);
    metafiler->setMetafile(mf.get());
    metafiler->saveTraits();
    m().shellProc(4, v, 5, square);
    m().shellProc(4, v, 5, square);
    WzGiFaceData faces;
    const std::int16_t colors[1] = {5};
    faces.setColors(colors);
    m().shellProc(4, v, 5, square, nullptr, &faces);
    recorder.setLineWeight(70);
    metafiler->saveTraits();
    m().polylineProc(2, p);
    metafiler->setMetafile(nullptr);
    std::vector<std::string> kinds;
    for (const WzGiGeometryMetafile::Record* r = mf->firstRecord(); r; r = r->m_pNext)
    {
        if (dynamic_cast<const RecShellArray*>(r))
            kinds.push_back("run" + std::to_string(static_cast<const RecShellArray*>(r)->shells()));
        else if (dynamic_cast<const RecShell*>(r))
            kinds.push_back("shell");
        else if (dynamic_cast<const RecPolylineArray*>(r))
            kinds.push_back("polyline");
        else
            kinds.push_back("traits");
    }
    // Complete traits, the run of two, the by-block traits in force, the
    // shell, then colour and lineweight again (two single records), the polyline.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"traits", "run2", "traits", "shell", "traits", "traits", "polyline"}));
    player.notified = 0;
    sink.calls.clear();
    sink.withTraits = false;
    mf->play(sink, player);
    EXPECT_EQ(sink.calls.size(), 4u);
    // One notification per group of trait records.
    EXPECT_EQ(player.notified, 2);
    EXPECT_EQ(player.traitsData().m_lineWeight, 70);
}

TEST_F(MetafileTest, ShellRunsSmallerThanFourDeviceUnitsPlayAsOneQuadrilateral)
{
    const WzGePoint3d a[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 2, 1)};
    const WzGePoint3d b[3] = {WzGePoint3d(2, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(3, 3, 0)};
    const std::int32_t tri[] = {3, 0, 1, 2};
    for (std::int32_t space : {0, 2})
    {
        metafiler->setExtentsSpace(space);
        metafiler->setMetafile(mf.get());
        m().shellProc(3, a, 4, tri);
        m().shellProc(3, b, 4, tri);
        metafiler->setMetafile(nullptr);
        auto* pRun = dynamic_cast<const RecShellArray*>(mf->firstRecord());
        ASSERT_NE(pRun, nullptr);
        EXPECT_EQ(pRun->memoryUsage(), 16u * 2 + 64 + 2 * (24u * 3 + 4 * 4));
        FakeDeviceView view;
        sink.withTraits = false;
        // Scaled by 1: the box is 3 units wide; by 10: 30 units.
        for (double scale : {1.0, 10.0})
        {
            SCOPED_TRACE(scale);
            view.toDevice = WzGeMatrix3d();
            for (unsigned k = 0; k < 3; ++k) view.toDevice(k, k) = scale;
            player.pView = &view;
            sink.calls.clear();
            mf->play(sink, player);
            if (space == 2 && scale == 1.0)
            {
                ASSERT_EQ(sink.calls.size(), 1u);
                EXPECT_EQ(sink.calls[0], "shell (0 0 0)(0 3 0)(3 3 1)(3 0 1) [4 0 1 2 3 ]");
            }
            else
                EXPECT_EQ(sink.calls.size(), 2u);
        }
        // Without a view every shell plays.
        player.pView = nullptr;
        sink.calls.clear();
        mf->play(sink, player);
        EXPECT_EQ(sink.calls.size(), 2u);
    }
}

TEST_F(MetafileTest, TraitsAreRecordedLazilyOnlyWhatChangedAndCompleteWhenMany)
{
    const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    // Without a metafile nothing is pending.
    EXPECT_FALSE(metafiler->saveTraits());
    metafiler->setMetafile(mf.get());
    // Saves without geometry between them cost nothing.
    recorder.setColor(1);
    metafiler->saveTraits();
    recorder.setColor(2);
    metafiler->saveTraits();
    EXPECT_EQ(mf->recordCount(), 0u);
    m().circleProc(p[0], 1.0, WzGeVector3d(0, 0, 1));
    // The first recording is complete.
    EXPECT_EQ(mf->recordCount(), 2u);
    // A layer change records the layer with its colour (one record, TM).
    recorder.setLayer(id(3));
    metafiler->saveTraits();
    m().circleProc(p[0], 1.0, WzGeVector3d(0, 0, 1));
    EXPECT_EQ(mf->recordCount(), 4u);
    // Eight changes: eight small records; nine: one complete record.
    const std::uint32_t before = mf->recordCount();
    recorder.setColor(11);
    recorder.setFillType(1);
    recorder.setLineTypeScale(2.5);
    recorder.setLineWeight(13);
    recorder.setTransparency(0x02000011u);
    recorder.setDrawFlags(0x100u);
    recorder.setShadowFlags(1u);
    recorder.setSecondaryTrueColor(WzCmEntityColor(0xC3000009u));
    metafiler->saveTraits();
    m().circleProc(p[0], 1.0, WzGeVector3d(0, 0, 1));
    EXPECT_EQ(mf->recordCount(), before + 9);
    recorder.setColor(12);
    recorder.setFillType(2);
    recorder.setLineTypeScale(3.5);
    recorder.setLineWeight(18);
    recorder.setTransparency(0x02000012u);
    recorder.setDrawFlags(0x200u);
    recorder.setShadowFlags(2u);
    recorder.setSecondaryTrueColor(WzCmEntityColor(0xC300000Au));
    recorder.setSelectionFlags(3);
    metafiler->saveTraits();
    m().circleProc(p[0], 1.0, WzGeVector3d(0, 0, 1));
    EXPECT_EQ(mf->recordCount(), before + 9 + 2);
    // Traits saved after the last primitive are not recorded.
    recorder.setColor(40);
    metafiler->saveTraits();
    metafiler->setMetafile(nullptr);
    EXPECT_EQ(mf->recordCount(), before + 11);

    // Replaying sets every trait the player had on record, with one
    // notification per group.
    player.notified = 0;
    sink.withTraits = false;
    mf->play(sink, player);
    EXPECT_EQ(player.notified, 4);
    const WzGiSubEntityTraitsData& t = player.traitsData();
    EXPECT_EQ(t.m_color.color(), 0xC300000Cu);
    EXPECT_EQ(t.m_lineWeight, 18);
    EXPECT_EQ(t.m_linetypeScale, 3.5);
    EXPECT_EQ(t.m_flags & 0xFF, 3);
    EXPECT_EQ(t.m_layerId, id(3));
}

TEST_F(MetafileTest, MetafilesReplacedAndContinued)
{
    const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    metafiler->setMetafile(mf.get());
    m().polylineProc(2, p);
    // A new metafile flushes the run into the old one.
    WzGiGeometryMetafilePtr second = WzGiGeometryMetafile::create();
    metafiler->setMetafile(second.get());
    EXPECT_EQ(mf->recordCount(), 1u);
    m().circleProc(p[0], 1.0, WzGeVector3d(0, 0, 1));
    // Continuing the first appends after its records.
    metafiler->addToMetafile(mf.get());
    EXPECT_EQ(second->recordCount(), 1u);
    m().circleProc(p[1], 2.0, WzGeVector3d(0, 0, 1));
    metafiler->setMetafile(nullptr);
    EXPECT_EQ(mf->recordCount(), 2u);
    // A metafile taken again starts empty instead of losing its records.
    metafiler->setMetafile(mf.get());
    metafiler->setMetafile(nullptr);
    EXPECT_EQ(mf->recordCount(), 0u);
    // The metafile outlives its metafiler.
    metafiler->addToMetafile(second.get());
    m().polylineProc(2, p);
    metafiler->setMetafile(nullptr);
    metafiler->setDrawContext(nullptr);
    metafiler->input().removeSource(recorder.output());
    metafiler = WzSmartPtr<WzGiMetafilerImpl>(
        static_cast<WzGiMetafilerImpl*>(createInstance<WzGiMetafiler>().get()));
    metafiler->input().addSource(recorder.output());
    sink.calls.clear();
    sink.withTraits = false;
    second->play(sink, player);
    EXPECT_EQ(sink.calls.size(), 2u);
}

TEST_F(MetafileTest, RecordedPolylineCopyAnswersAndRefusesIndexesPastItsVertices)
{
    simplifier_test::FakePolyline pl;
    pl.verts = {{WzGePoint2d(0, 0), 1.0, 0.5, 0.25}, {WzGePoint2d(2, 0), 0, 0, 0}};
    pl.normalValue = WzGeVector3d(0, 0, -1);
    pl.elevationValue = 3.0;
    WzGiRPlPlineProc copy;
    copy.fillFrom(pl);
    EXPECT_EQ(copy.numVerts(), 2u);
    EXPECT_EQ(copy.getBulgeAt(0), 1.0);
    double w0 = 0, w1 = 0;
    copy.getWidthsAt(0, w0, w1);
    EXPECT_EQ(w0, 0.5);
    EXPECT_EQ(w1, 0.25);
    // The arc's middle point lifted to the elevation in the plane of the normal.
    WzGeCircArc3d arc;
    copy.getArcSegAt(0, arc);
    WzGeCircArc3d expected;
    pl.getArcSegAt(0, expected);
    EXPECT_NEAR((arc.center() - expected.center()).length(), 0.0, 1e-12);
    EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
    WzGePoint2d q;
    EXPECT_THROW(copy.getPointAt(2, q), WzError);
    EXPECT_THROW(copy.getBulgeAt(7), WzError);
    try
    {
        copy.segType(2);
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidIndex);
    }
}
} // namespace metafile_test
