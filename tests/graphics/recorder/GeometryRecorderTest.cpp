// The geometry recorder: every record kind recorded and played into a
// call-logging sink gives the same calls as the direct calls; bytes of chosen
// records; replay refusing kinds and counts beyond the recording; the traits
// recorder's kept values and records; the registered player.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "runtime/errors/WzError.h"
#include "gi/conveyor/WzGiConveyorPassing.h"
#include "gi/recorder/WzGiGeometryRecorderPlayer.h"
#include "gi/recorder/WzGiGeometryRecorderTraits.h"
#include "gi/recorder/WzGiRecordLayout.h"
#include "gi/recorder/WzGiGeometryPlayer.h"
#include "gi/recorder/WzGiRPlPlineProc.h"
#include "gi/recorder/WzGiTraitRecords.h"
#include "graphics/recorder/RecorderCallLog.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "gi/simplifier/WzGiShellDataCopy.h"
#include "runtime/errors/WzError.h"

namespace
{
using Call = std::function<void(WzGiConveyorGeometry&)>;

// One named call that can be made on any geometry. Making the same call on a log and on a recorder
// is what lets the tests compare a replay with the direct result; the name appears in failure
// messages.
struct RecorderCase
{
    const char* name;
    Call call;
};

// Objects the records point at: only their addresses travel.
WzDbStub* fakeStub(std::uintptr_t n)
{
    // Multiples of 16 give distinct, pointer-aligned addresses. Nothing exists there, so the
    // result may be compared or copied but not dereferenced.
    return reinterpret_cast<WzDbStub*>(n * 16);
}

// 5e-300 and -9e200 lie outside the range of a float, so a coordinate narrowed anywhere on the way
// would no longer match.
const WzGePoint3d kP[4] = {WzGePoint3d(1.5, -2.25, 3.125), WzGePoint3d(-4, 5e-300, 6), WzGePoint3d(7, 8, -9e200),
                           WzGePoint3d(0.1, 0.2, 0.3)};
// kN has length 1 (0.1296 + 0.2304 + 0.64), while kE below has length 2.5, so an extrusion that
// got normalised on the way would be noticed.
const WzGeVector3d kN(0.36, 0.48, 0.8);
const WzGeVector3d kE(0, 0, 2.5);

// Each coordinate grows at its own rate, so a point that is shifted, skipped or has its axes
// swapped differs from the expected one.
std::vector<WzGePoint3d> manyPoints(int n)
{
    std::vector<WzGePoint3d> v;
    for (int i = 0; i < n; ++i) v.emplace_back(i * 0.5, -i * 0.25, i * 1e-3);
    return v;
}

simplifier_test::FakePolyline fakePline(bool closed, int n)
{
    simplifier_test::FakePolyline pl;
    for (int i = 0; i < n; ++i)
    {
        simplifier_test::FakePolyline::Vertex v;
        v.p = WzGePoint2d(i * 2.0, (i % 2) * 1.5);
        // Vertices 1, 4, 7 and so on start arcs, and the others start lines. Combined with the
        // next statements, n = 4 or 5 mixes arcs, lines, changing widths and a segment of zero
        // length.
        v.bulge = i % 3 == 1 ? 0.5 : 0.0;
        v.w0 = i * 0.1;
        v.w1 = i * 0.2;
        pl.verts.push_back(v);
    }
    // Segment 1 then starts and ends at the same point although its vertex carries a bulge. The
    // guard keeps index 2 valid for short polylines, including the empty one.
    if (n > 2) pl.verts[2].p = pl.verts[1].p;  // a coincident segment at 1
    pl.closed = closed;
    pl.normalValue = kN;
    pl.elevationValue = 4.5;
    pl.thicknessValue = 0.75;
    pl.constant = 0.25;
    return pl;
}

// The table of calls: every record kind, every mask bit, the special sizes.
std::vector<RecorderCase> recorderCases()
{
    // The data here is static because the calls in the table refer to it and run after this
    // function has returned. The lambdas can use it without capturing anything.
    static const std::vector<WzGePoint3d> big = manyPoints(300);  // 7200 bytes: straddles a page
    static const simplifier_test::FakePolyline openPl = fakePline(false, 5);
    static const simplifier_test::FakePolyline closedPl = fakePline(true, 4);
    static const simplifier_test::FakePolyline emptyPl = fakePline(false, 0);
    static WzGeMatrix3d xfm = WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3));
    // A positive count opens a face and a negative one adds a hole to it. The 13 entries are a
    // face of 4, its hole of 3 and a second face of 3, hence 4 + 3 + 3 = 10 edges.
    static const std::int32_t shellFaces[] = {4, 0, 1, 2, 3, -3, 0, 1, 2, 3, 1, 2, 3};  // 2 faces, 10 edges
    // With no positive count there are three edges but no face at all, which is the case where
    // face data is given with nothing to apply it to.
    static const std::int32_t holesOnly[] = {-3, 0, 1, 2};
    // Twelve entries cover the ten shell edges, and still do when an array is passed from its
    // second element, as the linetypes are.
    static const std::int16_t colors[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    static const WzCmEntityColor trueColors[12] = {
        WzCmEntityColor(0xC2010203u), WzCmEntityColor(0xC2040506u), WzCmEntityColor(0xC3000007u),
        WzCmEntityColor(0xC0000000u), WzCmEntityColor(0xC2FFFFFFu), WzCmEntityColor(0xC1000000u),
        WzCmEntityColor(0xC2000001u), WzCmEntityColor(0xC2000002u), WzCmEntityColor(0xC2000003u),
        WzCmEntityColor(0xC2000004u), WzCmEntityColor(0xC2000005u), WzCmEntityColor(0xC2000006u)};
    static const WzDbObjectId ids[12] = {
        WzDbObjectId(fakeStub(1)), WzDbObjectId(fakeStub(2)), WzDbObjectId(), WzDbObjectId(fakeStub(4)),
        WzDbObjectId(fakeStub(5)), WzDbObjectId(fakeStub(6)), WzDbObjectId(fakeStub(7)), WzDbObjectId(fakeStub(8)),
        WzDbObjectId(fakeStub(9)), WzDbObjectId(fakeStub(10)), WzDbObjectId(fakeStub(11)), WzDbObjectId(fakeStub(12))};
    // 1LL << 40 doesn't fit in 32 bits, so a marker cut to an int on the way is detected, and -1
    // checks the sign.
    static const std::int64_t markers[12] = {-1, 0, 1, 1LL << 40, 5, 6, 7, 8, 9, 10, 11, 12};
    static const std::uint8_t vis[12] = {0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1};
    static const WzGeVector3d normals[12] = {kN, -kN, kE, kN, kN, kN, kE, kE, kE, kN, kN, kN};
    static const std::uint32_t transp[12] = {0, 1, 0x02000000u, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // One mapper for each of the shell's two faces. The second differs from the default in both
    // projection and transform, so reading the wrong element shows.
    static WzGiMapper mappers[2];
    mappers[1].m_projection = 3;
    mappers[1].m_transform = xfm;
    static const WzGePoint3d mapCoords[12] = {kP[0], kP[1], kP[2], kP[3], kP[0], kP[1],
                                              kP[2], kP[3], kP[0], kP[1], kP[2], kP[3]};
    // Sets each edge array used by the table, so a full record has all its presence bits on. The
    // plain rows with null data cover the opposite.
    auto fullEdges = [] {
        WzGiEdgeData e;
        e.setColors(colors);
        e.setTrueColors(trueColors);
        e.setLayers(ids);
        e.setLinetypes(ids + 1);
        e.setSelectionMarkers(markers);
        e.setVisibility(vis);
        return e;
    };
    auto fullFaces = [] {
        WzGiFaceData f;
        f.setColors(colors);
        f.setTrueColors(trueColors);
        f.setLayers(ids);
        f.setSelectionMarkers(markers);
        f.setNormals(normals);
        f.setVisibility(vis);
        f.setMaterials(ids + 2);
        f.setMappers(mappers);
        f.setTransparency(transp);
        return f;
    };
    auto fullVertices = [] {
        WzGiVertexData v;
        v.setNormals(normals);
        v.setTrueColors(trueColors);
        v.setMappingCoords(mapCoords);
        v.setOrientationFlag(-1);
        return v;
    };
    static const WzGiEdgeData edgeData = fullEdges();
    static const WzGiFaceData faceData = fullFaces();
    static const WzGiVertexData vertexData = fullVertices();
    // Has normals and nothing else, to check that a single present array is read back without the
    // others being expected.
    static WzGiFaceData normalsOnly;
    normalsOnly.setNormals(normals);
    // A made-up address that is carried as a value. Neither the recorder, the player nor the log
    // may read through it; the curve, image and metafile pointers below follow the same rule.
    static const WzGiTextStyle* style = reinterpret_cast<const WzGiTextStyle*>(std::uintptr_t(0x1000));
    static const WzGePoint2d boundary[3] = {WzGePoint2d(0, 0), WzGePoint2d(1, 0), WzGePoint2d(0, 1)};
    static const std::uint8_t ttfTypes[4] = {1, 2, 3, 4};
    static WzArray<WzGeCurve2d*> edgeCurves;
    // The array is static and several tests call this function. Without the reset each call would
    // append two more pointers, and the edge row would grow from test to test.
    edgeCurves.setLogicalLength(0);
    edgeCurves.append(reinterpret_cast<WzGeCurve2d*>(std::uintptr_t(0x2000)));
    edgeCurves.append(reinterpret_cast<WzGeCurve2d*>(std::uintptr_t(0x3000)));

    // Several tests walk this table, so a new kind of record needs a row here to be covered by all
    // of them. A row must make exactly one logged call, because results are matched by index. Most
    // kinds come in a full and a plain variant, which switches the optional parts both on and off.
    return {
        {"extents", [](WzGiConveyorGeometry& g) { g.extentsProc(WzGeExtents3d(kP[0], kP[2]), false); }},
        {"circle", [](WzGiConveyorGeometry& g) { g.circleProc(kP[0], 2.5, kN, &kE); }},
        {"circle no extrusion", [](WzGiConveyorGeometry& g) { g.circleProc(kP[1], 1e-300, kN, nullptr); }},
        {"circle3pt", [](WzGiConveyorGeometry& g) { g.circle3ptProc(kP[0], kP[1], kP[2], &kE); }},
        {"circArc", [](WzGiConveyorGeometry& g) { g.circArcProc(kP[0], 3, kN, WzGeVector3d(1, 0, 0), -2.5, 2, &kE); }},
        {"circArc3pt", [](WzGiConveyorGeometry& g) { g.circArc3ptProc(kP[0], kP[1], kP[3], 1, nullptr); }},
        {"polyline 2", [](WzGiConveyorGeometry& g) { g.polylineProc(2, kP, nullptr, nullptr, -1); }},
        {"polyline all masks", [](WzGiConveyorGeometry& g) { g.polylineProc(4, kP, &kN, &kE, 77); }},
        {"polyline across a page", [](WzGiConveyorGeometry& g) { g.polylineProc(300, big.data(), &kN, nullptr, 0); }},
        {"polyline empty", [](WzGiConveyorGeometry& g) { g.polylineProc(0, nullptr, nullptr, &kE, -1); }},
        {"pline open", [](WzGiConveyorGeometry& g) { g.plineProc(openPl, nullptr, 2, 3); }},
        {"pline closed", [](WzGiConveyorGeometry& g) { g.plineProc(closedPl, &xfm, 0, 0); }},
        {"pline open without vertices", [](WzGiConveyorGeometry& g) { g.plineProc(emptyPl, nullptr, 0, 0); }},
        {"polygon", [](WzGiConveyorGeometry& g) { g.polygonProc(3, kP, &kN, &kE); }},
        {"polygon plain", [](WzGiConveyorGeometry& g) { g.polygonProc(4, kP, nullptr, nullptr); }},
        {"mesh 2x2 full", [](WzGiConveyorGeometry& g) { g.meshProc(2, 2, kP, &edgeData, &faceData, &vertexData); }},
        {"mesh one row", [](WzGiConveyorGeometry& g) { g.meshProc(1, 4, kP, &edgeData, &faceData, &vertexData); }},
        {"mesh no data", [](WzGiConveyorGeometry& g) { g.meshProc(2, 2, kP, nullptr, nullptr, nullptr); }},
        {"shell full",
         [](WzGiConveyorGeometry& g) { g.shellProc(4, kP, 13, shellFaces, &edgeData, &faceData, &vertexData); }},
        {"shell holes only, face data given",
         [](WzGiConveyorGeometry& g) { g.shellProc(3, kP, 4, holesOnly, nullptr, &faceData, nullptr); }},
        {"shell normals only", [](WzGiConveyorGeometry& g) { g.shellProc(4, kP, 13, shellFaces, nullptr, &normalsOnly, nullptr); }},
        {"text box", [](WzGiConveyorGeometry& g) { g.textProc2(kP[0], kN, kE, u"Box", 3, true, style, &kE, kP + 2); }},
        {"text box plain", [](WzGiConveyorGeometry& g) { g.textProc2(kP[0], kN, kE, u"Ab\u00e9", -1, false, style, nullptr, nullptr); }},
        {"text -1", [](WzGiConveyorGeometry& g) { g.textProc(kP[1], kN, kE, u"Hello", -1, false, style, &kE); }},
        {"text length", [](WzGiConveyorGeometry& g) { g.textProc(kP[1], kN, kE, u"Hello world", 5, true, nullptr, nullptr); }},
        {"shape", [](WzGiConveyorGeometry& g) { g.shapeProc(kP[2], kN, kE, 135, style, &kE); }},
        {"nurbs",
         [](WzGiConveyorGeometry& g) {
             // Degree 2 with 4 control points needs 4 + 2 + 1 = 7 knots. The unequal weights below
             // make the curve rational, so the weights have to be recorded as well.
             const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
             const WzGePoint3d ctrl[] = {kP[0], kP[1], kP[3], WzGePoint3d(1, 1, 1)};
             const double w[] = {1, 0.5, 2, 1};
             g.nurbsProc(WzGeNurbCurve3d(2, WzGeKnotVector(7, knots), ctrl, 4, w, 4));
         }},
        {"nurbs non-rational",
         [](WzGiConveyorGeometry& g) {
             // Degree 1 with 2 control points needs 4 knots. Null weights with count 0 make it
             // non-rational, the form without a weight array.
             const double knots[] = {0, 0, 1, 1};
             const WzGePoint3d ctrl[] = {kP[0], kP[1]};
             g.nurbsProc(WzGeNurbCurve3d(1, WzGeKnotVector(4, knots), ctrl, 2, nullptr, 0));
         }},
        {"ellipArc both",
         [](WzGiConveyorGeometry& g) {
             // The two axes are perpendicular unit vectors and the radii differ, so exchanging the
             // axes or the radii changes the logged call.
             const WzGeEllipArc3d e(kP[0], WzGeVector3d(0.6, 0.8, 0), WzGeVector3d(-0.8, 0.6, 0), 3.0, 1.25, 0.5, 4.0);
             g.ellipArcProc(e, kP + 1, 7, &kE);
         }},
        {"ellipArc plain",
         [](WzGiConveyorGeometry& g) {
             // Equal radii and an angle range of 0 to 2 pi make this a full circle, passed with
             // null for both the points and the extrusion.
             const WzGeEllipArc3d e(kP[3], WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 2.0, 2.0, 0, 6.283185307179586);
             g.ellipArcProc(e, nullptr, 0, nullptr);
         }},
        {"raster",
         [](WzGiConveyorGeometry& g) {
             g.rasterProc(kP[0], kN, kE, reinterpret_cast<const WzGiRasterImage*>(std::uintptr_t(0x4000)), boundary, 3,
                          true, 40, 60, 10);
         }},
        {"metafile",
         [](WzGiConveyorGeometry& g) {
             g.metafileProc(kP[0], kN, kE, reinterpret_cast<const WzGiMetafile*>(std::uintptr_t(0x5000)), false, true);
         }},
        {"xline", [](WzGiConveyorGeometry& g) { g.xlineProc(kP[0], kP[1]); }},
        {"ray", [](WzGiConveyorGeometry& g) { g.rayProc(kP[1], kP[2]); }},
        {"polypoint all",
         [](WzGiConveyorGeometry& g) { g.polypointProc(3, kP, trueColors, transp, normals, normals + 3, markers, 5); }},
        {"polypoint plain", [](WzGiConveyorGeometry& g) { g.polypointProc(2, kP, nullptr, nullptr, nullptr, nullptr, nullptr, -1); }},
        {"rowOfDots", [](WzGiConveyorGeometry& g) { g.rowOfDotsProc(12, kP[0], kN); }},
        {"xlineDir", [](WzGiConveyorGeometry& g) { g.xlineDirProc(kP[0], kN); }},
        {"rayDir", [](WzGiConveyorGeometry& g) { g.rayDirProc(kP[0], kN); }},
        {"ttfPolyDraw", [](WzGiConveyorGeometry& g) { g.ttfPolyDrawProc(4, kP, 13, shellFaces, ttfTypes, &faceData); }},
        {"ttfPolyDraw plain", [](WzGiConveyorGeometry& g) { g.ttfPolyDrawProc(4, kP, 13, shellFaces, nullptr, nullptr); }},
        {"edges", [](WzGiConveyorGeometry& g) { g.edgeProc(edgeCurves, &xfm); }},
        {"edges none", [](WzGiConveyorGeometry& g) { g.edgeProc(WzArray<WzGeCurve2d*>(), nullptr); }},
    };
}
}  // namespace

// Records the whole table in one stream and compares the replay with direct calls, then repeats it
// one record at a time. The first half finds a record that reads too much or too little, since the
// next one would be misread; the second names the record at fault.
TEST(GeometryRecorderTest, EveryRecordKindReplaysAsTheSameCall)
{
    const std::vector<RecorderCase> cases = recorderCases();
    RecorderCallLog direct;
    WzGiGeometryRecorder rec;
    for (const RecorderCase& c : cases)
    {
        c.call(direct);
        c.call(rec);
    }
    // Results are matched to cases by index further down, so a row that logged no line or two
    // would shift all later comparisons.
    ASSERT_EQ(direct.lines.size(), cases.size());
    RecorderCallLog replayed;
    // The position after the last write is the length of the recording. It has to be taken before
    // rewind(), which sets the position back to the start.
    const std::uint64_t end = rec.position();
    // Makes sure that the table is big enough for records to cross page boundaries; otherwise the
    // replay would not exercise that.
    EXPECT_GT(end, 2u * WzGiGeometryRecorder::kPageSize);
    rec.rewind();
    WzGiGeometryPlayer(rec.stream(), replayed).play(end);
    ASSERT_EQ(replayed.lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(replayed.lines[i], direct.lines[i]) << cases[i].name;
    // The player must stop exactly where the recorder stopped. Leftover bytes or an overrun would
    // move the position.
    EXPECT_EQ(rec.position(), end);

    // One call at a time: each record replays alone.
    for (const RecorderCase& c : cases)
    {
        RecorderCallLog one, back;
        c.call(one);
        // The recorder is reused, so a short record may overwrite the start of a longer one. The
        // position n read after the call, and nothing else, tells the player where this record
        // ends.
        rec.rewind();
        c.call(rec);
        const std::uint64_t n = rec.position();
        rec.rewind();
        WzGiGeometryPlayer(rec.stream(), back).play(n);
        // An assertion rather than an expectation, because the next check indexes element 0.
        ASSERT_EQ(back.lines.size(), 1u) << c.name;
        EXPECT_EQ(back.lines[0], one.lines[0]) << c.name;
    }
}

namespace
{
// Owner of a pass-through geometry: names the log as the geometry to pass to.
struct PassingOwner
{
    RecorderCallLog log;
    // The pass-through base asks its owner for the destination by this name. It returns a
    // reference to the member, so the owner has to outlive the pass-through object.
    WzGiConveyorGeometry& passGeometry() { return log; }
};
}  // namespace

// The pass-through base gets its forwarders from the list of primitives: each
// must reach the destination with every argument in its place; the extents,
// no primitive, stay with the base and go nowhere.
TEST(GeometryRecorderTest, PassThroughBaseForwardsEveryPrimitiveUnchanged)
{
    const std::vector<RecorderCase> cases = recorderCases();
    RecorderCallLog direct;
    PassingOwner owner;
    // Declared after the owner it refers to, and therefore destroyed before it.
    WzGiConveyorPassingImpl<PassingOwner> passing(owner);
    for (const RecorderCase& c : cases)
    {
        c.call(direct);
        c.call(passing);
    }
    std::vector<std::string> expected;
    // rfind() with position 0 tests for a prefix. Extents lines are taken out of the expected
    // list, since the base keeps those calls to itself.
    for (const std::string& line : direct.lines)
        if (line.rfind("extents", 0) != 0) expected.push_back(line);
    // Proves that the filter removed something, and so that the table really contained an extents
    // call which the base then didn't forward.
    ASSERT_LT(expected.size(), direct.lines.size());
    ASSERT_EQ(owner.log.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(owner.log.lines[i], expected[i]);
}

TEST(GeometryRecorderTest, RecordedBytesOfChosenCalls)
{
    WzGiGeometryRecorder rec;
    // Records one call from the start of the shared recorder, takes the position as its length and
    // reads exactly that many bytes back. Rewinding first makes the results independent of each
    // other.
    auto bytesOf = [&](const Call& call) {
        rec.rewind();
        call(rec);
        std::vector<std::uint8_t> v(static_cast<std::size_t>(rec.position()));
        rec.rewind();
        if (!v.empty()) rec.readBytes(v.data(), std::uint32_t(v.size()));
        return v;
    };
    // Appends the word with its low byte first, the order in which the stream is expected to hold
    // it.
    auto u32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * i)));
    };
    // A text of length -1 stores the negated length and no terminator.
    std::vector<std::uint8_t> got = bytesOf([](WzGiConveyorGeometry& g) {
        g.textProc(WzGePoint3d(), WzGeVector3d(), WzGeVector3d(), u"AB", -1, false, nullptr, nullptr);
    });
    // The parts are the kind (4), three vectors (72), the length (4), two UTF-16 characters (4), a
    // flag (1), the style pointer (8) and the extrusion (24). The extrusion takes its 24 bytes
    // even when it was passed as null.
    ASSERT_EQ(got.size(), 4u + 72 + 4 + 4 + 1 + 8 + 24);
    std::vector<std::uint8_t> expect;
    u32(expect, 11);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), got.begin()));
    std::int32_t len;
    // The length follows the kind and the three vectors, at 4 + 72 = 76. It is copied out with
    // memcpy because a byte buffer can't simply be read as an int.
    std::memcpy(&len, got.data() + 76, 4);
    EXPECT_EQ(len, -2);
    // Characters take two bytes each with the low byte first, so A is at 80 and B at 82.
    EXPECT_EQ(got[80], 'A');
    EXPECT_EQ(got[82], 'B');
    // An open polyline of N vertices writes N segments, the last a closing line.
    const simplifier_test::FakePolyline pl = fakePline(false, 3);
    got = bytesOf([&](WzGiConveyorGeometry& g) { g.plineProc(pl, nullptr, 2, 3); });
    // Kind, closed flag, normal, thickness, constant width, linetype generation flag and
    // elevation: 54 bytes before the segment count.
    const std::size_t head = 4 + 1 + 24 + 8 + 8 + 1 + 8;
    // After the count come three segments of 64 bytes, one flag byte for the transform, which is
    // absent here, and the two integers passed with the call: 54 + 4 + 192 + 1 + 8 = 259.
    ASSERT_EQ(got.size(), head + 4 + 3 * 64 + 1 + 4 + 4);
    std::uint32_t n;
    std::memcpy(&n, got.data() + head, 4);
    EXPECT_EQ(n, 3u);
    WzGiRecordedSegment last;
    // Skips two segments to reach the third, the one that isn't part of the open polyline itself.
    std::memcpy(&last, got.data() + head + 4 + 2 * 64, 64);
    EXPECT_EQ(last.type, 0);
    // It runs from vertex 2 back to vertex 0 as a line. Vertex 2 has an end width of 0.4 in the
    // source, so the 0 expected below shows that the closing line doesn't inherit its widths.
    EXPECT_EQ(last.start.x, pl.verts[2].p.x);
    EXPECT_EQ(last.end.x, pl.verts[0].p.x);
    EXPECT_EQ(last.bulge, 0.0);
    EXPECT_EQ(last.endWidth, 0.0);
    // A shell with faces given but no entry opening a face: a lone zero count.
    static const std::int32_t holes[] = {-3, 0, 1, 2};
    WzGiFaceData fd;
    // One colour is enough, because neither the shell nor the one-row mesh below has a face that
    // would read it.
    const std::int16_t colors[1] = {5};
    fd.setColors(colors);
    got = bytesOf([&](WzGiConveyorGeometry& g) { g.shellProc(3, kP, 4, holes, nullptr, &fd, nullptr); });
    // Kind, vertex count, 3 points, list length, 4 list entries and then one 4-byte word for each
    // of the edge, face and vertex blocks: 112 bytes, of which the last 12 are zero.
    ASSERT_EQ(got.size(), 4u + 4 + 72 + 4 + 16 + 4 + 4 + 4);
    EXPECT_EQ(std::vector<std::uint8_t>(got.end() - 12, got.end()), std::vector<std::uint8_t>(12, 0));
    // A mesh of one row: no faces, a zero face block between the others.
    got = bytesOf([&](WzGiConveyorGeometry& g) { g.meshProc(1, 3, kP, nullptr, &fd, nullptr); });
    // Two 4-byte dimensions and 3 points follow the kind, then the three empty blocks. The face
    // block keeps its word although a single row of points has no faces.
    ASSERT_EQ(got.size(), 4u + 8 + 72 + 4 + 4 + 4);
}

// An extrusion is stored by value, so one that is practically zero comes back as no extrusion. Of
// the two lengths tried, 1e-11 is dropped and 1e-9 is kept, which puts the limit between them.
TEST(GeometryRecorderTest, ExtrusionsNearZeroAndEmptyTextsReplayInTheirStoredForm)
{
    WzGiGeometryRecorder rec;
    const WzGeVector3d tiny(0, 0, 1e-11), small(0, 0, 1e-9);
    rec.circleProc(kP[0], 1, kN, &tiny);
    rec.circleProc(kP[0], 1, kN, &small);
    rec.textProc(kP[0], kN, kE, u"x", 1, false, nullptr, &tiny);
    rec.textProc(kP[0], kN, kE, u"", -1, false, nullptr, nullptr);
    // The expected list is made by calling the log directly with the arguments as they should look
    // after the replay, so no log text has to be written out by hand.
    RecorderCallLog out, expected;
    expected.circleProc(kP[0], 1, kN, nullptr);
    expected.circleProc(kP[0], 1, kN, &small);
    expected.textProc(kP[0], kN, kE, u"x", 1, false, nullptr, nullptr);
    expected.textProc(kP[0], kN, kE, u"", 0, false, nullptr, nullptr);  // an empty text stores length 0
    const std::uint64_t end = rec.position();
    rec.rewind();
    WzGiGeometryPlayer(rec.stream(), out).play(end);
    EXPECT_EQ(out.lines, expected.lines);
}

namespace
{
// Writes raw words into a recorder's stream.
void rawWords(WzGiGeometryRecorder& rec, std::initializer_list<std::uint32_t> words)
{
    // Bypasses the recording methods and their consistent counts, which makes it possible to build
    // records that the recorder itself would not write.
    for (std::uint32_t w : words) rec.stream().writeBytes(&w, 4);
}

WzResult replayError(WzGiGeometryRecorder& rec, RecorderCallLog& out, bool bTraits = false)
{
    // The writing position marks the end of the recording, so it must be read before the rewind.
    const std::uint64_t end = rec.position();
    rec.rewind();
    try
    {
        // The traits player gets neither a context nor traits nor scratch arrays here. Calls made
        // before an error stay in the log, where the caller can inspect them.
        if (bTraits) WzGiGeometryPlayerTraits(rec.stream(), out, nullptr, nullptr, nullptr).play(end);
        else WzGiGeometryPlayer(rec.stream(), out).play(end);
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    // Reached when the replay finished without an exception.
    return 0;
}
}  // namespace

// Counts in a stream have to be checked against the bytes that are left before anything is
// allocated or read. For the mesh, 0x10000 x 0x10000 is 2^32, which is 0 in 32 bits, so the
// product must be formed in a wider type. For the knots, 0xFFFFFFFF is -1 as a signed count.
TEST(GeometryRecorderTest, ReplayStaysWithinTheRecording)
{
    struct Case
    {
        const char* name;
        std::function<void(WzGiGeometryRecorder&)> write;
        WzResult code;
    };
    const Case cases[] = {
        {"unknown kind", [](WzGiGeometryRecorder& r) { rawWords(r, {99}); }, eInvalidInput},
        {"trait kind in a plain replay", [](WzGiGeometryRecorder& r) { rawWords(r, {kTraitLayer, 0, 0}); }, eInvalidInput},
        {"never-written trait kind", [](WzGiGeometryRecorder& r) { rawWords(r, {25, 0}); }, eInvalidInput},
        {"polyline count past the end", [](WzGiGeometryRecorder& r) { rawWords(r, {5, 0x7FFFFFFF, 0, 0}); }, eInvalidInput},
        {"huge mesh", [](WzGiGeometryRecorder& r) { rawWords(r, {8, 0x10000, 0x10000}); }, eInvalidInput},
        {"negative knot count", [](WzGiGeometryRecorder& r) { rawWords(r, {13, 2, 0xFFFFFFFF}); }, eInvalidInput},
        {"text longer than the rest", [](WzGiGeometryRecorder& r) {
             rawWords(r, {11});
             // Three points occupy 72 bytes, the same as the position and two directions of a text
             // record. The length word that follows is then read as a negated length of 2147483647
             // characters.
             const WzGePoint3d z[3];
             r.stream().writeBytes(z, 72);
             rawWords(r, {0x80000001u});
         }, eInvalidInput},
        {"block count unlike the shell's", [](WzGiGeometryRecorder& r) {
             static const std::int32_t faces[] = {3, 0, 1, 2};
             // Starts from a well-formed triangle, so that just the block words at its end
             // disagree with the shell.
             r.shellProc(3, kP, 4, faces, nullptr, nullptr, nullptr);
             // Rewrite the edge block count (3) as 2.
             r.seek(-12, kSeekFromCurrent);
             // Three words replace exactly the 12 bytes stepped back over, so the recording keeps
             // its length. The edge block now announces 2 entries, while the face list gives 3
             // edges.
             rawWords(r, {2, 0, 0});
         }, eInvalidInput},
        {"truncated record", [](WzGiGeometryRecorder& r) { rawWords(r, {17, 0, 0}); }, eUnexpectedEndOfFile},
        {"edge pointers past the end", [](WzGiGeometryRecorder& r) { rawWords(r, {41, 1000}); }, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that no bytes of an earlier one lie behind the current
        // record.
        WzGiGeometryRecorder rec;
        rec.xlineProc(kP[0], kP[1]);  // a good record first: kept by the destination
        c.write(rec);
        RecorderCallLog out;
        EXPECT_EQ(replayError(rec, out), c.code);
        // The good record must have reached the destination before the bad one stopped the replay:
        // an error doesn't undo earlier calls. The assertion also guards the index on the next
        // line.
        ASSERT_GE(out.lines.size(), 1u);
        EXPECT_EQ(out.lines[0].rfind("xline", 0), 0u);
    }
    // Trait records are refused by the plain reader and read by the traits-aware one.
    WzGiGeometryRecorder rec;
    // One kind word and one value word form a complete lineweight record. It is read and dropped
    // here, as there are no traits to receive it.
    rawWords(rec, {kTraitLineweight, 25});
    RecorderCallLog out;
    EXPECT_EQ(replayError(rec, out, true), 0);
}

// ---------------------------------------------------------------- traits

TEST(GeometryRecorderTraitsTest, KeptValuesChangedBitsAndRecords)
{
    simplifier_test::FakeConveyorContext ctx;
    // An unusual weight, so that the answer below must come from the wrapped traits and can't be a
    // built-in default.
    ctx.traitsObject.weight = 13;
    WzGiGeometryRecorderTraits rec(&ctx);
    // The recorder is its own traits object. Setters reached through the geometry therefore write
    // into the same stream as the primitives, in the order of the calls.
    EXPECT_EQ(&rec.subEntityTraits(), static_cast<WzGiSubEntityTraits*>(&rec));
    EXPECT_EQ(rec.wrappedTraits(), &ctx.traitsObject);
    // Not set here: the wrapped traits answer.
    EXPECT_EQ(rec.lineWeight(), 13);
    EXPECT_EQ(rec.lineTypeScale(), 1.0);
    rec.setLineType(WzDbObjectId(fakeStub(3)));
    // Setting one trait must not make its neighbours count as set: the scale still shows 1.0 until
    // it is given a value itself.
    EXPECT_EQ(rec.lineTypeScale(), 1.0);  // only the linetype is kept
    rec.setLineTypeScale(2.5);
    EXPECT_EQ(rec.lineTypeScale(), 2.5);

    // One row for each setter: the call, the single bit it must raise and a check of the value.
    // Both functions take the general traits interface, so the same check serves the recorder and
    // the traits it is replayed into.
    struct Case
    {
        const char* name;
        std::function<void(WzGiSubEntityTraits&)> set;
        std::uint32_t bit;
        std::function<bool(const WzGiSubEntityTraits&)> check;
    };
    static const WzGiMapper mapper;
    static const WzGiLineStyleModifiers mods;
    // An invented address that is compared and copied but not followed. It is a local variable,
    // which is why the lambdas capture it.
    const auto* fillPtr = reinterpret_cast<const WzGiFill*>(std::uintptr_t(0x6000));
    const Case cases[] = {
        {"colour index", [](WzGiSubEntityTraits& t) { t.setColor(5); }, kWzGiColorChanged,
         [](const WzGiSubEntityTraits& t) { return t.color() == 5; }},
        {"true colour", [](WzGiSubEntityTraits& t) { t.setTrueColor(WzCmEntityColor(0xC2102030u)); }, kWzGiColorChanged,
         [](const WzGiSubEntityTraits& t) { return t.trueColor().color() == 0xC2102030u; }},
        {"layer", [](WzGiSubEntityTraits& t) { t.setLayer(WzDbObjectId(fakeStub(7))); }, kWzGiLayerChanged,
         [](const WzGiSubEntityTraits& t) { return t.layer().stub() == fakeStub(7); }},
        {"fill type", [](WzGiSubEntityTraits& t) { t.setFillType(1); }, kWzGiFillTypeChanged,
         [](const WzGiSubEntityTraits& t) { return t.fillType() == 1; }},
        {"lineweight", [](WzGiSubEntityTraits& t) { t.setLineWeight(50); }, kWzGiLineWeightChanged,
         [](const WzGiSubEntityTraits& t) { return t.lineWeight() == 50; }},
        {"thickness", [](WzGiSubEntityTraits& t) { t.setThickness(-2); }, kWzGiThicknessChanged,
         [](const WzGiSubEntityTraits& t) { return t.thickness() == -2; }},
        {"plot style", [](WzGiSubEntityTraits& t) { t.setPlotStyleName(3, WzDbObjectId(fakeStub(9))); },
         kWzGiPlotStyleChanged,
         [](const WzGiSubEntityTraits& t) { return t.plotStyleNameType() == 3 && t.plotStyleNameId().stub() == fakeStub(9); }},
        {"material", [](WzGiSubEntityTraits& t) { t.setMaterial(WzDbObjectId(fakeStub(10))); }, kWzGiMaterialChanged,
         [](const WzGiSubEntityTraits& t) { return t.material().stub() == fakeStub(10); }},
        {"mapper", [](WzGiSubEntityTraits& t) { t.setMapper(&mapper); }, kWzGiMapperChanged,
         [](const WzGiSubEntityTraits& t) { return t.mapper() == &mapper; }},
        {"visual style", [](WzGiSubEntityTraits& t) { t.setVisualStyle(WzDbObjectId(fakeStub(11))); },
         kWzGiVisualStyleChanged, [](const WzGiSubEntityTraits& t) { return t.visualStyle().stub() == fakeStub(11); }},
        {"transparency", [](WzGiSubEntityTraits& t) { t.setTransparency(0x020000FFu); }, kWzGiTransparencyChanged,
         [](const WzGiSubEntityTraits& t) { return t.transparency() == 0x020000FFu; }},
        {"draw flags", [](WzGiSubEntityTraits& t) { t.setDrawFlags(0x80); }, kWzGiDrawFlagsChanged,
         [](const WzGiSubEntityTraits& t) { return t.drawFlags() == 0x80; }},
        {"selection geometry", [](WzGiSubEntityTraits& t) { t.setSelectionGeom(true); }, kWzGiSelectionGeomChanged,
         [](const WzGiSubEntityTraits& t) { return t.selectionGeom(); }},
        {"shadow flags", [](WzGiSubEntityTraits& t) { t.setShadowFlags(2); }, kWzGiShadowFlagsChanged,
         [](const WzGiSubEntityTraits& t) { return t.shadowFlags() == 2; }},
        {"sectionable", [](WzGiSubEntityTraits& t) { t.setSectionable(true); }, kWzGiSectionableChanged,
         [](const WzGiSubEntityTraits& t) { return t.sectionable(); }},
        {"selection flags", [](WzGiSubEntityTraits& t) { t.setSelectionFlags(0xA5); }, kWzGiSelectionFlagsChanged,
         [](const WzGiSubEntityTraits& t) { return t.selectionFlags() == 0xA5; }},
        {"secondary colour", [](WzGiSubEntityTraits& t) { t.setSecondaryTrueColor(WzCmEntityColor(0xC2000009u)); },
         kWzGiSecondaryColorChanged,
         [](const WzGiSubEntityTraits& t) { return t.secondaryTrueColor().color() == 0xC2000009u; }},
        {"line style modifiers", [](WzGiSubEntityTraits& t) { t.setLineStyleModifiers(&mods); },
         kWzGiLineStyleModifiersChanged, [](const WzGiSubEntityTraits& t) { return t.lineStyleModifiers() == &mods; }},
        {"fill", [fillPtr](WzGiSubEntityTraits& t) { t.setFill(fillPtr); }, kWzGiFillChanged,
         [fillPtr](const WzGiSubEntityTraits& t) { return t.fill() == fillPtr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Setting the context again forgets what the previous row had set, as the check for zero
        // flags confirms. Without it the bits of all rows would pile up and the exact comparison
        // would fail.
        rec.setContext(&ctx);
        EXPECT_EQ(rec.changedFlags(), 0u);
        rec.rewind();
        c.set(rec);
        // Compared for equality, not just for the presence of the bit, so a setter that marks a
        // second trait as changed is caught too.
        EXPECT_EQ(rec.changedFlags(), c.bit);
        EXPECT_TRUE(c.check(rec));
        // Replayed into keeping traits, the same value arrives.
        WzGiGeometryRecorderTraits target(nullptr);
        const std::uint64_t end = rec.position();
        rec.rewind();
        // The recording holds a single trait record, so the geometry destination can be one that
        // ignores all calls.
        WzGiGeometryPlayerTraits(rec.stream(), WzGiEmptyGeometry::kVoid(), nullptr, &target, nullptr).play(end);
        EXPECT_EQ(target.changedFlags(), c.bit);
        EXPECT_TRUE(c.check(target));
    }
    // The fill plane is recorded and reaches the wrapped traits at once; the
    // selection marker is only recorded; the notification is recorded, not forwarded.
    rec.setContext(&ctx);
    rec.rewind();
    const WzGeVector3d plane(0, 1, 0);
    rec.setFillPlane(&plane);
    EXPECT_TRUE(ctx.traitsObject.hasPlane);
    WzGeVector3d got;
    // The plane can also be read back from the recorder, although neither it nor the selection
    // marker raises a changed bit, as the check below shows.
    EXPECT_TRUE(rec.fillPlane(got));
    EXPECT_EQ(got, plane);
    rec.setSelectionMarker(42);
    // The marker stays out of the wrapped traits while recording and arrives in the destination at
    // replay, where 42 is checked.
    EXPECT_EQ(ctx.traitsObject.markerSets, 0);
    EXPECT_EQ(rec.changedFlags(), 0u);
    rec.onTraitsModified();
    EXPECT_EQ(ctx.traitsModified, 0);
    rec.circleProc(kP[0], 1, kN, nullptr);
    simplifier_test::FakeConveyorContext dest;
    RecorderCallLog geom;
    const std::uint64_t end = rec.position();
    rec.rewind();
    // Context and traits are passed separately: the notification goes to the context, where it is
    // counted once, while the plane and the marker go to the traits.
    WzGiGeometryPlayerTraits(rec.stream(), geom, &dest, &dest.traitsObject, nullptr).play(end);
    EXPECT_TRUE(dest.traitsObject.hasPlane);
    EXPECT_EQ(dest.traitsObject.marker, 42);
    EXPECT_EQ(dest.traitsModified, 1);
    EXPECT_EQ(geom.lines.size(), 1u);
}

TEST(GeometryRecorderTraitsTest, ColourRecordsHoldTheirForm)
{
    WzGiGeometryRecorderTraits rec(nullptr);
    rec.setColor(7);
    rec.setTrueColor(WzCmEntityColor(0xC2010203u));
    std::vector<std::uint8_t> v(static_cast<std::size_t>(rec.position()));
    rec.rewind();
    rec.readBytes(v.data(), std::uint32_t(v.size()));
    // Each record is kind 19, a form byte and the value. Form 0 stores the index in two bytes (7,
    // 0), and form 1 the colour in four with the low byte first, so 0xC2010203 becomes 03 02 01
    // C2. That makes 7 + 9 = 16 bytes.
    const std::vector<std::uint8_t> expected = {19, 0, 0, 0, 0, 7, 0, 19, 0, 0, 0, 1, 0x03, 0x02, 0x01, 0xC2};
    EXPECT_EQ(v, expected);
}

// ---------------------------------------------------------------- player

TEST_F(GiModuleTest, GeometryRecorderPlayerIsRegisteredAndReplaysTwice)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    ASSERT_NE(pDict, nullptr);
    WzRxClass* pClass = dynamic_cast<WzRxClass*>(pDict->getAt(WzString(u"WzGiGeometryRecorderPlayer")).get());
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass, WzGiGeometryRecorderPlayer::desc());
    // The object is made through the class found by name, the way a client without the concrete
    // type would get it. This fails if the registered class can't create instances.
    WzRxObjectPtr pObj = rxCreateObjectOf(pClass);
    WzGiGeometryRecorderPlayerPtr pPlayer = checkedCast<WzGiGeometryRecorderPlayer>(pObj.get());
    ASSERT_TRUE(pPlayer);
    RecorderCallLog out;
    pPlayer->play(out);
    EXPECT_TRUE(out.lines.empty());  // an empty recording makes no call
    pPlayer->recorder().xlineProc(kP[0], kP[1]);
    pPlayer->recorder().circleProc(kP[0], 2, kN, nullptr);
    // play() returns to the start of the recording and leaves it intact, so the second call
    // repeats both lines and the log ends with four.
    pPlayer->play(out);
    pPlayer->play(out);
    ASSERT_EQ(out.lines.size(), 4u);
    EXPECT_EQ(out.lines[0], out.lines[2]);
    EXPECT_EQ(out.lines[1], out.lines[3]);
    // After the rewind the next record replaces the recording. The old circle must not follow the
    // ray, which the single expected line confirms.
    pPlayer->rewind();
    pPlayer->recorder().rayProc(kP[1], kP[2]);
    out.lines.clear();
    pPlayer->play(out);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].rfind("ray", 0), 0u);
}

// ---------------------------------------------------------------- players

namespace
{
// Runs the function and turns a WzError into its code. Exceptions of other types pass through and
// fail the test.
WzResult shellErrorOfPlay(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

// Every byte of a stream, from its start.
std::vector<std::uint8_t> allBytes(WzStreamBuf& stream, std::uint64_t end)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    // The read moves the position to the end, so a caller that goes on using the stream has to
    // position it again.
    stream.rewind();
    if (end) stream.readBytes(bytes.data(), static_cast<std::uint32_t>(end));
    return bytes;
}

// Every trait setter once, and the notification.
void setEveryTrait(WzGiGeometryRecorderTraits& rec)
{
    // The recorder keeps the addresses of these two objects, and the replay happens after this
    // function has returned. They are static so that the recorded pointers remain valid.
    static const WzGiMapper mapper;
    static const WzGiLineStyleModifiers mods;
    const WzGeVector3d plane(0, 0.6, 0.8);
    rec.setColor(5);
    rec.setTrueColor(WzCmEntityColor(0xC2102030u));
    rec.setLayer(WzDbObjectId(fakeStub(7)));
    rec.setLineType(WzDbObjectId(fakeStub(8)));
    rec.setSelectionMarker(-77);
    rec.setFillType(1);
    // The plane is set and then cleared, so both forms of the record, with and without a plane,
    // are in the stream.
    rec.setFillPlane(&plane);
    rec.setFillPlane(nullptr);
    rec.setLineWeight(50);
    rec.setLineTypeScale(2.5);
    rec.setThickness(-2);
    rec.setPlotStyleName(3, WzDbObjectId(fakeStub(9)));
    rec.onTraitsModified();
    rec.setMaterial(WzDbObjectId(fakeStub(10)));
    rec.setMapper(&mapper);
    rec.setVisualStyle(WzDbObjectId(fakeStub(11)));
    rec.setTransparency(0x020000FFu);
    rec.setDrawFlags(0x80);
    rec.setSelectionGeom(true);
    rec.setShadowFlags(2);
    rec.setSectionable(true);
    rec.setSelectionFlags(0xA5);
    rec.setSecondaryTrueColor(WzCmEntityColor(0xC2000009u));
    rec.setLineStyleModifiers(&mods);
    rec.setFill(reinterpret_cast<const WzGiFill*>(std::uintptr_t(0x6000)));
}
}  // namespace

// Every record kind, geometry and traits, recorded on pages of 64 bytes (so
// that arrays straddle pages) and played into a second traits recorder,
// through a scratch holder and without one: the same bytes.
TEST(GeometryPlayerTest, EveryKindSurvivesTheRoundTrip)
{
    const std::vector<RecorderCase> cases = recorderCases();
    // A page of 64 bytes holds fewer than three points of 24 bytes, so the 300-point polyline
    // crosses more than a hundred pages. The normal page size is run as well, since there most
    // records lie within one page.
    for (std::uint32_t pageSize : {64u, WzGiGeometryRecorder::kPageSize})
        for (bool withScratch : {false, true})
        {
            SCOPED_TRACE(std::to_string(pageSize) + (withScratch ? " scratch" : " own copies"));
            WzGiGeometryRecorderTraits source(nullptr, pageSize);
            setEveryTrait(source);
            for (const RecorderCase& c : cases)
                c.call(source);
            // The second round puts trait records behind the geometry as well, so a geometry
            // record that is read to the wrong length spoils what follows it.
            setEveryTrait(source);
            const std::uint64_t end = source.position();
            WzGiGeometryRecorderTraits copy;
            WzGiShellDataCopy scratch;
            // The copy serves as geometry, context and traits at once, so each kind of record is
            // written again by the recorder. A matching result shows that nothing was lost or
            // reordered between reading and writing.
            WzGiGeometryPlayerTraits player(source.stream(), copy, &copy, &copy, withScratch ? &scratch : nullptr);
            // No rewind is needed, although the position is at the end after recording: the traits
            // player goes back to the start by itself.
            EXPECT_EQ(player.play(end), end);
            // The lengths are checked first, as the byte comparison reads the same number of bytes
            // from both streams.
            ASSERT_EQ(copy.position(), end);
            EXPECT_EQ(allBytes(copy.stream(), end), allBytes(source.stream(), end));
            // The holder lent its arrays for one record at a time.
            EXPECT_TRUE(scratch.vertices.isEmpty());
            // The pointers handed out for a record refer to the holder's arrays, so they are
            // cleared afterwards. Left in place, the next user of the holder would see data of a
            // finished record.
            EXPECT_EQ(scratch.faceDataPointer, nullptr);
            EXPECT_EQ(scratch.faceData.normals(), nullptr);
        }
}

// The geometry player reads from the stream's position, plays a record that
// straddles the end whole, and answers the position reached; the traits
// player starts from the beginning.
TEST(GeometryPlayerTest, PlayFromPositionToEnd)
{
    WzGiGeometryRecorder rec;
    rec.xlineProc(kP[0], kP[1]);
    // The boundary between the two records, used below as a start position and as an end inside
    // the stream.
    const std::uint64_t first = rec.position();
    rec.rayProc(kP[1], kP[2]);
    const std::uint64_t end = rec.position();
    {
        RecorderCallLog out;
        rec.seek(static_cast<std::int64_t>(first), kSeekFromStart);
        // The result is a position in the stream, not a count of bytes played, so it equals end
        // although just the second record was read.
        EXPECT_EQ(WzGiGeometryPlayer(rec.stream(), out).play(end), end);
        ASSERT_EQ(out.lines.size(), 1u);
        EXPECT_EQ(out.lines[0].rfind("ray", 0), 0u);
    }
    {
        RecorderCallLog out;
        rec.rewind();
        // The limit lies one byte into the ray record. The limit is tested between records, so the
        // ray is still played whole and the position returned is past the limit.
        EXPECT_EQ(WzGiGeometryPlayer(rec.stream(), out).play(first + 1), end);
        EXPECT_EQ(out.lines.size(), 2u);
    }
    {
        RecorderCallLog out;
        // Placed at the end on purpose: the geometry player would find nothing to play from here,
        // while playAll() starts over and delivers both records.
        rec.seek(0, kSeekFromEnd);
        EXPECT_EQ(WzGiGeometryPlayerTraits(rec.stream(), out, nullptr, nullptr, nullptr).playAll(), end);
        EXPECT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(WzGiGeometryPlayer(rec.stream(), out).play(end), end);  // already at the end
        // With an end of 0 the traits player has nothing to play and answers 0. The log keeps the
        // two lines it already had.
        EXPECT_EQ(WzGiGeometryPlayerTraits(rec.stream(), out, nullptr, nullptr, nullptr).play(0), 0u);
        EXPECT_EQ(out.lines.size(), 2u);
    }
}

// Kinds 25 and 30 are refused by both players; with null traits, trait
// records are consumed and the geometry still arrives; null traits with a
// context take the context's.
TEST(GeometryPlayerTest, TraitKindsAndNullTraits)
{
    for (std::uint32_t kind : {25u, 30u, 34u, 54u, 0xFFFFFFFFu})
    {
        WzGiGeometryRecorder rec;
        // Zero words follow the kind so that there are bytes left to read. The refusal then comes
        // from the kind itself and not from the recording being too short, which has another error
        // code.
        rawWords(rec, {kind, 0, 0, 0});
        const std::uint64_t end = rec.position();
        RecorderCallLog out;
        // The geometry player reads from the current position, so the stream is rewound for it.
        // The traits player below needs no such step.
        rec.rewind();
        EXPECT_EQ(shellErrorOfPlay([&] { WzGiGeometryPlayer(rec.stream(), out).play(end); }), eInvalidInput) << kind;
        EXPECT_EQ(shellErrorOfPlay([&] { WzGiGeometryPlayerTraits(rec.stream(), out, nullptr, nullptr, nullptr).play(end); }),
                  eInvalidInput)
            << kind;
    }
    WzGiGeometryRecorderTraits rec;
    setEveryTrait(rec);
    rec.circleProc(kP[0], 2, kN, nullptr);
    const std::uint64_t end = rec.position();
    RecorderCallLog out;
    // Trait records must still be read in full even though nobody receives them; otherwise the
    // circle behind them would be read from the wrong place.
    EXPECT_EQ(WzGiGeometryPlayerTraits(rec.stream(), out, nullptr, nullptr, nullptr).play(end), end);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].rfind("circle", 0), 0u);

    simplifier_test::FakeConveyorContext ctx;
    // The traits argument is null but a context is given, so the values land in the context's
    // traits object. The checks below look for values written by setEveryTrait(), and for its
    // single notification.
    WzGiGeometryPlayerTraits(rec.stream(), out, &ctx, nullptr, nullptr).play(end);
    EXPECT_EQ(ctx.traitsObject.marker, -77);
    EXPECT_EQ(ctx.traitsObject.weight, 50);
    EXPECT_EQ(ctx.traitsModified, 1);
}

// ---------------------------------------------------------------- recorded polyline

TEST(RecordedPolylineTest, FilledFromAPolyline)
{
    struct Row
    {
        const char* what;
        bool closed;
        int vertices;
        std::uint32_t records;
    };
    // Closed and open polylines of three vertices both give three records, as the open one gets a
    // closing line. One vertex gives one record, and no vertices give none.
    for (const Row& r : {Row{"closed triangle", true, 3, 3}, Row{"open three", false, 3, 3},
                         Row{"open one", false, 1, 1}, Row{"open none", false, 0, 0}, Row{"closed none", true, 0, 0}})
    {
        SCOPED_TRACE(r.what);
        // Segment 0 is an arc; the others are lines that still report a bulge.
        struct LinesAfterTheFirst : simplifier_test::FakePolyline
        {
            SegType segType(std::uint32_t i) const override
            {
                // Only arcs after the first segment are turned into lines; other types keep what
                // the base class answers. The bulge is still reported for them, and that
                // contradiction is what the copy has to resolve.
                const SegType t = FakePolyline::segType(i);
                return t == kArc && i > 0 ? kLine : t;
            }
        } source;
        for (int i = 0; i < r.vertices; ++i)
        {
            simplifier_test::FakePolyline::Vertex v;
            // The points follow a parabola: (0, -1), (1.5, -0.5) and (3, 1). No two coincide, so
            // no segment has zero length.
            v.p = WzGePoint2d(1.5 * i, 0.5 * i * i - 1);
            v.bulge = i == 0 ? 0.4 : 0.7;
            source.verts.push_back(v);
        }
        source.closed = r.closed;
        WzGiRPlPlineProc copy;
        copy.fillFrom(source);
        ASSERT_EQ(copy.numVerts(), r.records);
        EXPECT_EQ(copy.isClosed(), r.closed);
        for (std::uint32_t i = 0; i < r.records; ++i)
        {
            WzGePoint2d p;
            copy.getPointAt(i, p);
            EXPECT_TRUE(p.isEqualTo(source.verts[i].p)) << i;
            WzGeLineSeg2d seg;
            copy.getLineSegAt(i, seg);
            // The index wraps, so the last record is expected to end at vertex 0. With a single
            // vertex the record starts and ends at the same point.
            EXPECT_TRUE(seg.endPoint().isEqualTo(source.verts[(i + 1) % r.records].p)) << i;
        }
        if (r.records)
        {
            // The last record ends at vertex 0: closing the loop, or supplying
            // the last vertex of an open polyline with bulge and widths 0.
            WzGeLineSeg2d last;
            copy.getLineSegAt(r.records - 1, last);
            EXPECT_TRUE(last.endPoint().isEqualTo(source.verts[0].p));
        }
        if (r.records >= 3)
        {
            // Segment 0 is an arc and keeps its 0.4. Segment 1 reported 0.7 but is a line, so its
            // bulge is stored as 0.
            EXPECT_EQ(copy.getBulgeAt(0), 0.4);
            EXPECT_EQ(copy.getBulgeAt(1), 0.0);
        }
        if (!r.closed && r.records)
        {
            // Started at 1 so that the zeros expected below must have been written by the call.
            double w0 = 1, w1 = 1;
            copy.getWidthsAt(r.records - 1, w0, w1);
            EXPECT_EQ(w0, 0.0);
            EXPECT_EQ(w1, 0.0);
            // For the open polyline with one vertex this is the only record. It has bulge 0
            // although the source vertex says 0.4, because it is the supplied closing line.
            EXPECT_EQ(copy.getBulgeAt(r.records - 1), 0.0);
        }
        // The number of records is the first index out of range, which for an empty polyline is 0.
        // It must raise an error instead of reading past the array.
        EXPECT_EQ(shellErrorOfPlay([&] { copy.segType(r.records); }), eInvalidIndex);
        EXPECT_EQ(shellErrorOfPlay([&] {
                      WzGePoint2d p;
                      copy.getPointAt(r.records, p);
                  }),
                  eInvalidIndex);
    }
}

// Widths survive the recording; a polyline read back knows it has widths
// from them (the recorded form carries no flag), and an arc keeps its bulge
// while a line reported with one gets 0.
TEST(RecordedPolylineTest, WidthsAndBulgesAfterTheRoundTrip)
{
    // No width, a width too small to count and a real one, placed on vertex 1 alone so that the
    // answer depends on looking beyond the first record.
    for (double width : {0.0, 1e-11, 0.25})
    {
        simplifier_test::FakePolyline source;
        for (int i = 0; i < 3; ++i)
        {
            simplifier_test::FakePolyline::Vertex v;
            v.p = WzGePoint2d(2.0 * i, i == 1 ? 1.0 : 0.0);
            v.bulge = i == 0 ? 0.5 : 0.0;
            v.w0 = i == 1 ? width : 0.0;
            v.w1 = i == 1 ? width : 0.0;
            source.verts.push_back(v);
        }
        WzGiGeometryRecorder rec;
        rec.plineProc(source, nullptr, 0, 0);
        const std::uint64_t end = rec.position();
        struct Sink : RecorderCallLog
        {
            void plineProc(const WzGiPolyline& p, const WzGeMatrix3d*, std::uint32_t, std::uint32_t) override
            {
                // The values are taken during the call, because the polyline passed in belongs to
                // the player and need not exist after it.
                hasWidth = p.hasWidth();
                double a = 0, b = 0;
                p.getWidthsAt(1, a, b);
                widthOne = a;
                bulgeZero = p.getBulgeAt(0);
                verts = p.numVerts();
            }
            // The starting values differ from the expected ones where it matters: if the polyline
            // never arrived, the width, bulge and vertex checks would fail.
            bool hasWidth = true;
            double widthOne = -1, bulgeZero = 0;
            std::uint32_t verts = 0;
        } sink;
        rec.rewind();
        WzGiGeometryPlayer(rec.stream(), sink).play(end);
        // Widths up to 1e-10 don't count as a width, so 1e-11 answers false. The stored value
        // itself isn't rounded, as the next check shows.
        EXPECT_EQ(sink.hasWidth, width > 1e-10) << width;
        EXPECT_EQ(sink.widthOne, width);
        EXPECT_EQ(sink.bulgeZero, 0.5);
        EXPECT_EQ(sink.verts, 3u);
    }
    // A record count past the bytes left is refused before anything is sized.
    WzGiGeometryRecorder rec;
    std::uint8_t head[254] = {};
    // The fields named take 1 + 24 + 8 + 8 + 1 + 8 = 50 bytes, so the count occupies bytes 50 to
    // 53 and byte 53 is its highest. The kind word isn't included, as readFrom() starts behind it.
    // After the count 200 bytes are left, room for three segments of 64 bytes.
    head[53] = 0xFF;  // count 0xFF000000 after closed, normal, thickness, width, plinegen and elevation
    rec.stream().writeBytes(head, sizeof(head));
    const std::uint64_t end = rec.position();
    rec.rewind();
    WzGiRPlPlineProc copy;
    EXPECT_EQ(shellErrorOfPlay([&] { copy.readFrom(rec.stream(), end); }), eInvalidInput);
    // The refused record leaves the copy empty, so no partly filled segment list remains after the
    // error.
    EXPECT_EQ(copy.numVerts(), 0u);
}
