// Recorded display lists: the metafiler joins polyline and shell runs,
// records traits lazily and only what changed, and playing a metafile into
// a view gives the calls and traits of drawing the drawable directly.

#include "graphics/vectorizer/VectorizerFixture.h"

#include <cmath>
#include <cstring>

#include "geometry/curves/WzGeLineSeg2d.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiMetafile.h"
#include "gi/WzGiVariant.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "gi/gsinterface/WzGsView.h"
#include "graphics/simplifier/FakePolyline.h"
#include "runtime/errors/WzError.h"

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
    // The plane of fills is kept, as a device view keeps it.
    void setFillPlane(const WzGeVector3d* pNormal) override
    {
        hasFillPlane = pNormal != nullptr;
        if (pNormal) fillNormal = *pNormal;
    }
    bool fillPlane(WzGeVector3d& normal) override
    {
        if (hasFillPlane) normal = fillNormal;
        return hasFillPlane;
    }
    WzGiMetafiler* pMetafiler = nullptr;
    bool hasFillPlane = false;
    WzGeVector3d fillNormal;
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

// A trait that changes along with the fill plane (a wide polyline's plane
// cleared before a solid of another colour): the player still hears of the
// change, or it would draw on with the colour before.
TEST_F(MetafileTest, ATraitChangedAlongWithTheFillPlaneIsNotified)
{
    const WzGePoint3d p[4] = {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0.5, 0), WzGePoint3d(2.5, 2, 0),
                              WzGePoint3d(0.25, 1.5, 0)};
    const std::int32_t square[] = {4, 0, 1, 2, 3};
    const WzGeVector3d normal(0, 0, 1);
    metafiler->setMetafile(mf.get());
    recorder.setColor(3);
    recorder.setFillPlane(&normal);
    metafiler->saveTraits();
    m().shellProc(4, p, 5, square, nullptr, nullptr, nullptr);
    for (const bool plane : {false, true})
    {
        recorder.setFillPlane(plane ? &normal : nullptr);
        recorder.setColor(plane ? 5 : 1);
        metafiler->saveTraits();
        m().shellProc(4, p, 5, square, nullptr, nullptr, nullptr);
    }
    metafiler->setMetafile(nullptr);
    // The fill plane changed alone needs no notification.
    player.notified = 0;
    sink.withTraits = false;
    mf->play(sink, player);
    EXPECT_EQ(player.notified, 3);
    EXPECT_EQ(player.traitsData().m_color.colorIndex(), 5);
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

namespace metafile_test
{
// A device metafile object with some content; its clone copies it, or is
// something else, or nothing, as asked.
class FakeDeviceMetafile : public WzGiMetafile
{
public:
    enum Clone
    {
        kCopy,
        kOther,
        kNone,
    };
    WzRxObjectPtr cloneObject() const override
    {
        if (clone == kNone) return WzRxObjectPtr();
        if (clone == kOther) return WzRxObjectPtr(new WzRxObjectImpl<WzGiVariant>(), kWzAttach);
        auto* p = new WzRxObjectImpl<FakeDeviceMetafile>();
        p->content = content;
        ++clones;
        return WzRxObjectPtr(p, kWzAttach);
    }
    int content = 0;
    Clone clone = kCopy;
    mutable int clones = 0;
};

// Keeps the device metafile objects a replay hands on.
class MetafileObjectSink : public LoggingSink
{
public:
    void metafileProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiMetafile* pM,
                      bool dcAligned, bool allowClipping) override
    {
        LoggingSink::metafileProc(o, u, v, pM, dcAligned, allowClipping);
        got.push_back(pM);
    }
    std::vector<const WzGiMetafile*> got;
};

// A palette image with rows padded to four bytes.
class PaletteImage : public WzGiRasterImage
{
public:
    std::uint32_t pixelWidth() const override { return 5; }
    std::uint32_t pixelHeight() const override { return 3; }
    std::uint32_t colorDepth() const override { return 8; }
    std::uint32_t numColors() const override { return 4; }
    std::uint32_t color(std::uint32_t i) const override { return 0xFF000000u | (i * 0x111111u); }
    std::uint32_t paletteDataSize() const override { return 16; }
    void paletteData(std::uint8_t* p) const override
    {
        for (int i = 0; i < 16; ++i) p[i] = std::uint8_t(i * 3);
    }
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        for (std::uint32_t r = 0; r < count; ++r)
            for (std::uint32_t x = 0; x < 8; ++x) p[r * 8 + x] = std::uint8_t(x < 5 ? (first + r) * 10 + x : 0xEE);
    }
    const std::uint8_t* scanLinesPointer() const override { return nullptr; }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }
    // Hostile sizes, for the copy's checks.
    std::uint32_t width = 5, height = 3;
};

class HugeImage : public PaletteImage
{
public:
    std::uint32_t pixelWidth() const override { return 0x40000000u; }
    std::uint32_t pixelHeight() const override { return 0x40000000u; }
};

TEST_F(MetafileTest, ImagesAreKeptAsCopiesWithTheirBoundaryAndPlayWithNeutralAdjustments)
{
    std::vector<WzGiPixelBGRA32> px(6);
    for (std::size_t i = 0; i < px.size(); ++i) px[i].value = 0x10203040u + std::uint32_t(i);
    const WzGiImageBGRA32 block(3, 2, px.data());
    WzStaticRxObject<PaletteImage> palette;
    const WzGePoint2d two[2] = {WzGePoint2d(0.5, 1), WzGePoint2d(2, 0.25)};
    const WzGePoint2d five[5] = {WzGePoint2d(0, 0), WzGePoint2d(1, 0), WzGePoint2d(2, 1), WzGePoint2d(1, 2),
                                 WzGePoint2d(0, 1)};
    const WzGePoint3d o(1, 2, 3);
    const WzGeVector3d u(1, 0, 0), v(0, 1, 0);
    FakeDrawable d;
    d.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().image(block, o, u, v, 1);
        auto& vd = static_cast<WzGiBaseVectorizer&>(wd);
        vd.rasterImageDc(o, u, v, &palette, five, 5, false, 70, 30, 10);
        vd.rasterImageDc(o, u, v, &palette, two, 2, true, 50, 50, 0);
        vd.rasterImageDc(o, u, v, &palette, two, 1, false, 50, 50, 0);
        vd.rasterImageDc(o, u, v, &palette, nullptr, 4, false, 50, 50, 0);
    };
    const std::vector<std::string> expected = direct(d);
    ASSERT_EQ(expected.size(), 5u);
    record(d);
    // The caller's pixels change after recording: the record keeps its copy.
    for (WzGiPixelBGRA32& p : px) p.value = 0xDEADBEEFu;
    const std::vector<std::string> played = replay();
    ASSERT_EQ(played.size(), 5u);
    // The image primitive gets the pixel rectangle as its outline.
    const std::size_t cut = expected[0].find(" [");
    auto traits = [](const std::string& call) { return call.substr(call.find(" | ")); };
    EXPECT_EQ(played[0],
              expected[0].substr(0, cut) + " [-0.5,-0.5 -0.5,1.5 2.5,1.5 2.5,-0.5 ] 4 t 50 50 0" + traits(expected[0]));
    // Three or more points stay; adjustments are not replayed (no raster processor).
    EXPECT_NE(expected[1].find("] 5 o 70 30 10"), std::string::npos) << expected[1];
    EXPECT_EQ(played[1], expected[1].substr(0, expected[1].find("] 5")) + "] 5 o 50 50 0" + traits(expected[1]));
    // Two points are opposite corners; one point or none is the whole image.
    EXPECT_NE(played[2].find("[0.5,1 0.5,0.25 2,0.25 2,1 ] 4 t"), std::string::npos) << played[2];
    EXPECT_NE(played[3].find("[-0.5,-0.5 -0.5,2.5 4.5,2.5 4.5,-0.5 ] 4 o"), std::string::npos) << played[3];
    EXPECT_NE(played[4].find("[-0.5,-0.5 -0.5,2.5 4.5,2.5 4.5,-0.5 ] 4 o"), std::string::npos) << played[4];
    // The palette image's rows, padding included, and its palette.
    EXPECT_EQ(played[1].substr(0, played[1].find(" [")), expected[1].substr(0, expected[1].find(" [")));
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(played[i].substr(0, played[i].find(" [")), expected[i].substr(0, expected[i].find(" [")));
}

TEST_F(MetafileTest, RecordedImageCopiesAnswerLikeTheirSource)
{
    WzStaticRxObject<PaletteImage> palette;
    metafiler->setMetafile(mf.get());
    m().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), &palette, nullptr, 0, false,
                   50, 50, 0);
    metafiler->setMetafile(nullptr);
    const auto* pRecord = dynamic_cast<const RecRasterImage*>(mf->firstRecord());
    ASSERT_NE(pRecord, nullptr);
    const WzGiRasterImage* pCopy = pRecord->image();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, static_cast<const WzGiRasterImage*>(&palette));
    EXPECT_EQ(pCopy->pixelWidth(), 5u);
    EXPECT_EQ(pCopy->pixelHeight(), 3u);
    EXPECT_EQ(pCopy->colorDepth(), 8u);
    EXPECT_EQ(pCopy->scanLineSize(), 8u);
    EXPECT_EQ(pCopy->numColors(), 4u);
    EXPECT_EQ(pCopy->color(3), 0xFF333333u);
    EXPECT_THROW(pCopy->color(4), WzError);
    std::uint8_t pal[16] = {}, want[16] = {};
    pCopy->paletteData(pal);
    palette.paletteData(want);
    EXPECT_EQ(0, std::memcmp(pal, want, 16));
    std::uint8_t rows[16] = {};
    pCopy->scanLines(rows, 1, 2);
    EXPECT_EQ(rows[0], 10);
    EXPECT_EQ(rows[4], 14);
    EXPECT_EQ(rows[8], 20);
    EXPECT_EQ(rows[15], 0xEE);
    EXPECT_THROW(pCopy->scanLines(rows, 2, 2), WzError);
    EXPECT_NE(pCopy->scanLinesPointer(), nullptr);
}

// The size a metafile reports counts the pixels, palette and colours its
// image records copied, not only the records themselves.
TEST_F(MetafileTest, RecordedImagesCountTheirCopiesInTheMetafileSize)
{
    WzStaticRxObject<PaletteImage> palette;
    std::vector<WzGiPixelBGRA32> px(40 * 30);
    const WzGiImageBGRA32 block(40, 30, px.data());
    FakeDrawable d;
    d.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().image(block, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 0);
        static_cast<WzGiBaseVectorizer&>(wd).rasterImageDc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                           WzGeVector3d(0, 1, 0), &palette, nullptr, 0, false, 50,
                                                           50, 0);
    };
    record(d);
    std::uint64_t images = 0, others = 0;
    for (const WzGiGeometryMetafile::Record* p = mf->firstRecord(); p; p = p->m_pNext)
        (dynamic_cast<const RecRasterImage*>(p) ? images : others) += p->memoryUsage();
    // 40 x 30 pixels of 4 bytes; 3 rows of 8 bytes, 16 palette bytes and 4 colours.
    EXPECT_EQ(images, 112u + 40 * 30 * 4 + 112u + 3 * 8 + 16 + 4 * 4);
    EXPECT_EQ(mf->memoryUsage(), images + others);
}

TEST_F(MetafileTest, ImagesTooLargeToCopyAreRefusedAndRecordNothing)
{
    WzStaticRxObject<HugeImage> huge;
    metafiler->setMetafile(mf.get());
    try
    {
        m().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), &huge, nullptr, 0, false,
                       50, 50, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eOutOfMemory);
    }
    // No image: nothing.
    m().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), nullptr, nullptr, 0, false, 50,
                   50, 0);
    metafiler->setMetafile(nullptr);
    EXPECT_EQ(mf->firstRecord(), nullptr);
    EXPECT_EQ(mf->memoryUsage(), 0u);
}

TEST_F(MetafileTest, DeviceMetafileObjectsAreKeptAsClonesOfTheirClass)
{
    WzSmartPtr<FakeDeviceMetafile> pObject(new WzRxObjectImpl<FakeDeviceMetafile>(), kWzAttach);
    pObject->content = 42;
    FakeDrawable d;
    d.draw = [&](WzGiWorldDraw& wd) {
        static_cast<WzGiBaseVectorizer&>(wd).metafileDc(WzGePoint3d(1, 1, 0), WzGeVector3d(2, 0, 0),
                                                        WzGeVector3d(0, 3, 0), pObject.get(), true, false);
    };
    const std::vector<std::string> expected = direct(d);
    ASSERT_EQ(expected.size(), 1u);
    record(d);
    EXPECT_EQ(pObject->clones, 1);
    // The original changes after recording; the record plays its clone.
    pObject->content = 7;
    MetafileObjectSink out;
    out.pContext = &player;
    mf->play(out, player);
    EXPECT_EQ(out.calls, expected);
    ASSERT_EQ(out.got.size(), 1u);
    EXPECT_NE(out.got[0], pObject.get());
    const auto* pPlayed = dynamic_cast<const FakeDeviceMetafile*>(out.got[0]);
    ASSERT_NE(pPlayed, nullptr);
    EXPECT_EQ(pPlayed->content, 42);
    EXPECT_TRUE(out.got[0]->dynamicClass()->isDerivedFrom(WzGiMetafile::desc()));

    // A clone of another class, or none, is refused as not that kind of class.
    for (FakeDeviceMetafile::Clone kind : {FakeDeviceMetafile::kOther, FakeDeviceMetafile::kNone})
    {
        pObject->clone = kind;
        metafiler->setMetafile(mf.get());
        try
        {
            m().metafileProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), pObject.get(), false,
                             true);
            ADD_FAILURE() << "no error";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eNotThatKindOfClass);
        }
        metafiler->setMetafile(nullptr);
        EXPECT_EQ(mf->firstRecord(), nullptr);
    }
}

namespace metafile_convert_test
{
// A raster processor stand-in: answers a description-sized 8-bit image whose
// every pixel is 0x77, and writes down what it was asked.
class TestImageConvert : public WzRasterConvertPE
{
public:
    WzGiRasterImagePtr convertImage(const WzGiRasterImage* pImage,
                                    const WzRasterConvertSettings& settings) const override
    {
        ++calls;
        last = settings;
        targetFormat = settings.pDescription ? settings.pDescription->pixelFormat() : WzGiRasterImage::PixelFormat();
        if (refuse) throw WzError(eNotImplementedYet);
        if (answerNull) return WzGiRasterImagePtr();
        return WzGiRasterImagePtr(WzRxObjectImpl<Converted>::createObject(*pImage).get());
    }
    class Converted : public PaletteImage
    {
    public:
        explicit Converted(const WzGiRasterImage&) {}
        void scanLines(std::uint8_t* p, std::uint32_t, std::uint32_t count) const override
        {
            std::memset(p, 0x77, std::size_t(count) * 8);
        }
    };
    mutable int calls = 0;
    mutable WzRasterConvertSettings last;
    mutable WzGiRasterImage::PixelFormat targetFormat;
    bool answerNull = false;
    bool refuse = false;  // as the raster processor does for a kind it cannot read
};

// A palette image whose channels lie in red, green, blue order.
class PackedImage : public PaletteImage
{
public:
    std::uint32_t colorDepth() const override { return depth; }
    std::uint32_t numColors() const override { return 0; }
    std::uint32_t paletteDataSize() const override { return 0; }
    PixelFormat pixelFormat() const override
    {
        PixelFormat f;
        f.redOffset = 0, f.numRedBits = 8, f.greenOffset = 8, f.numGreenBits = 8, f.blueOffset = 16, f.numBlueBits = 8;
        f.bitsPerPixel = std::uint8_t(depth);
        return f;
    }
    void scanLines(std::uint8_t* p, std::uint32_t, std::uint32_t count) const override
    {
        std::memset(p, 0, std::size_t(count) * scanLineSize());
    }
    std::uint32_t depth = 8;
};
}  // namespace metafile_convert_test

TEST_F(MetafileTest, RecordedImagesAreConvertedWhenAdjustedOrPackedAndNeverAtOneBit)
{
    using metafile_convert_test::PackedImage;
    using metafile_convert_test::TestImageConvert;
    WzStaticRxObject<TestImageConvert> convert;
    WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), &convert);
    struct Cleanup
    {
        ~Cleanup() { WzGiRasterImage::desc()->addProtocolExtension(WzRasterConvertPE::desc(), nullptr); }
    } cleanup;

    const auto recordOne = [&](const WzGiRasterImage& image, double brightness) -> std::uint8_t {
        mf = WzGiGeometryMetafile::create();
        metafiler->setMetafile(mf.get());
        m().rasterProc(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), &image, nullptr, 0, false,
                       brightness, 50, 0);
        metafiler->setMetafile(nullptr);
        const auto* pRecord = dynamic_cast<const RecRasterImage*>(mf->firstRecord());
        if (!pRecord) return 0;
        std::uint8_t row[8] = {};
        pRecord->image()->scanLines(row, 0, 1);
        return row[0];
    };

    WzStaticRxObject<PaletteImage> palette;
    // Brightness 70 asks for the processor: the record keeps its answer.
    EXPECT_EQ(recordOne(palette, 70.0), 0x77);
    EXPECT_EQ(convert.calls, 1);
    EXPECT_EQ(convert.last.brightness, 70.0);
    EXPECT_EQ(convert.targetFormat, palette.pixelFormat());
    // Neutral values keep the image as it is.
    EXPECT_EQ(recordOne(palette, 50.0), 0);
    EXPECT_EQ(convert.calls, 1);
    // A 1-bit image is never adjusted.
    WzStaticRxObject<PackedImage> bitonal;
    bitonal.depth = 1;
    recordOne(bitonal, 70.0);
    EXPECT_EQ(convert.calls, 1);
    // Red-green-blue order at 24 bits is turned to blue-green-red even at
    // neutral values.
    WzStaticRxObject<PackedImage> packed;
    packed.depth = 24;
    EXPECT_EQ(recordOne(packed, 50.0), 0x77);
    EXPECT_EQ(convert.calls, 2);
    EXPECT_EQ(convert.targetFormat.redOffset, 16);
    EXPECT_EQ(convert.targetFormat.blueOffset, 0);
    EXPECT_EQ(convert.targetFormat.bitsPerPixel, 24);
    // A processor that answers nothing leaves the image as it was.
    convert.answerNull = true;
    EXPECT_EQ(recordOne(palette, 70.0), 0);
    EXPECT_EQ(convert.calls, 3);
    // A processor that refuses the source kind does not fail the draw: the
    // image is recorded unadjusted.
    convert.answerNull = false;
    convert.refuse = true;
    EXPECT_EQ(recordOne(palette, 70.0), 0);
    EXPECT_EQ(convert.calls, 4);
}
}  // namespace metafile_test
