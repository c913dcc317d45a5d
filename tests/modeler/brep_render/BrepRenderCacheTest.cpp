// The render cache and its elements (visibility codes, normals, removing
// triangles, the shell they replay as, validity by settings), the renderer's
// cache handling and settings, and the draw-state guards.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep_render/AutoMaterialImpl.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "runtime/errors/WzError.h"

namespace brep_render_cache_test
{
using namespace brep_render_test;

// The width is set before the first append, because the list counts nothing at a width other than
// 1, 2 or 3: indices(5, {1, 2}) ends up with a count of 0.
packedIndices indices(std::int32_t width, const std::vector<std::uint32_t>& values)
{
    packedIndices p;
    p.width = width;
    for (std::uint32_t v : values) p.append(v);
    return p;
}

// Copies into a std::vector so that EXPECT_EQ can compare whole contents and print both sides on
// failure.
std::vector<std::uint8_t> bytesOf(const WzArray<std::uint8_t>& a)
{
    return std::vector<std::uint8_t>(a.begin(), a.end());
}

TEST(BrepRenderCacheTest, VisibilityCodesUnpackByTheirPacking)
{
    packedFlags flags;
    // 0x05 is 00000101 in bits. Packing 1 reads two bits per code from the low end, 01 01 00 00,
    // and packing 2 one bit per code, 1 0 1 0 0 0 0 0.
    flags.bytes.append(0x05);
    flags.packing = 1;
    WzArray<std::uint8_t> out;
    flags.unpack(out);
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{1, 1, 0, 0}));
    flags.packing = 2;
    flags.unpack(out);
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags.code(2), 1);
    // One byte at packing 2 holds codes 0 to 7, so 8 is the first index that must throw.
    EXPECT_THROW(flags.code(8), WzError);
    // Packing 0 means no codes at all: unpack leaves the target's old contents alone, and code()
    // answers 0 although a byte is still stored.
    flags.packing = 0;
    WzArray<std::uint8_t> untouched;
    untouched.append(9);
    flags.unpack(untouched);
    EXPECT_EQ(bytesOf(untouched), std::vector<std::uint8_t>{9});
    EXPECT_EQ(flags.code(0), 0);
}

TEST(BrepRenderCacheTest, IndicesKeepTheirWidth)
{
    for (const std::int32_t width : {1, 2, 3})
    {
        SCOPED_TRACE(width);
        packedIndices p = indices(width, {0, 7, 254, 3});
        EXPECT_EQ(p.count(), 4u);
        // The largest value has to come back unchanged at the narrowest width too.
        EXPECT_EQ(p.at(2), 254u);
        p.set(1, 200);
        EXPECT_EQ(p.at(1), 200u);
        // Takes the first two entries out of {0, 200, 254, 3}. Index 2 was valid before and must
        // throw now that only {254, 3} is left.
        p.erase(0, 2);
        EXPECT_EQ(p.count(), 2u);
        EXPECT_EQ(p.at(0), 254u);
        EXPECT_THROW(p.at(2), WzError);
    }
    packedIndices unknown = indices(5, {1, 2});
    EXPECT_EQ(unknown.count(), 0u);
}

// Four triangles of a strip, each joined to the next.
wrRenderCacheElement strip(std::int32_t width)
{
    wrRenderCacheElement e;
    // Integer division gives x as 0, 0, 1, 1, 2, 2 while y alternates between 0 and 1. As z equals
    // 0.5x + 0.25y, all six vertices lie in one tilted plane.
    for (int i = 0; i < 6; ++i) e.vertices.append(WzGePoint3d(i / 2, i % 2, 0.25 * i));
    // The corner order alternates so that all triangles face the same way: the edge between
    // vertices 1 and 2 runs 1 to 2 in the first triangle and 2 to 1 in the second.
    e.faceList = indices(width, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5});
    // Side k joins corners k and k+1; entries are index + 1 of the other triangle.
    e.neighbours = indices(width, {0, 2, 0, 1, 3, 0, 2, 4, 0, 3, 0, 0});
    return e;
}

TEST(BrepRenderCacheTest, RemovingTrianglesKeepsTheNeighbourTableConsistent)
{
    wrRenderCacheElement e = strip(3);
    // Gives one normal per triangle, so the removal below has to shorten the normals along with
    // the faces.
    e.computeFaceNormals(false);
    ASSERT_EQ(e.faceNormals.length(), 4u);
    WzArray<std::uint8_t> codes;
    // Each side's code is its own index, which shows which sides survive: dropping triangles 1 and
    // 3 must take out 3 to 5 and 9 to 11.
    for (int i = 0; i < 12; ++i) codes.append(std::uint8_t(i));
    WzArray<std::uint32_t> positions;
    // Both positions count triangles as they stood before the call. The 3 still means the fourth
    // triangle, although taking out triangle 1 moves it down.
    positions.append(1);
    positions.append(3);
    e.removeTriangles(positions, codes, true);
    ASSERT_EQ(e.triangleCount(), 2u);
    EXPECT_EQ(e.faceList.at(3), 2u); // the old third triangle
    EXPECT_EQ(e.faceNormals.length(), 2u);
    EXPECT_EQ(bytesOf(codes), (std::vector<std::uint8_t>{0, 1, 2, 6, 7, 8}));
    // Triangle 0 pointed to the removed 1 (now 0); old 2 pointed to 1 and 3.
    std::vector<std::uint32_t> n;
    for (std::uint32_t i = 0; i < e.neighbours.count(); ++i) n.push_back(e.neighbours.at(i));
    EXPECT_EQ(n, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0}));

    // A single normal stays when its triangles go.
    wrRenderCacheElement plane = strip(2);
    plane.setSingleNormal(WzGeVector3d(0, 0, 1));
    WzArray<std::uint8_t> none;
    WzArray<std::uint32_t> first;
    first.append(0);
    plane.removeTriangles(first, none, false);
    EXPECT_EQ(plane.faceNormals.length(), 1u);
    EXPECT_EQ(plane.triangleCount(), 3u);

    // Positions past the triangles fail and remove nothing, also where three
    // times the position wraps around 32 bits onto a triangle that exists.
    for (const std::uint32_t past : {4u, 0x55555556u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(past);
        // A new strip for each position, since the counts below are those of an untouched one.
        // Position 4 is the first past the end; 3 * 0x55555556 is 0x100000002, which leaves 2 in
        // 32 bits, a corner of triangle 0. A check on the wrapped product would let it through.
        wrRenderCacheElement whole = strip(1);
        WzArray<std::uint8_t> noCodes;
        WzArray<std::uint32_t> at;
        at.append(past);
        EXPECT_THROW(whole.removeTriangles(at, noCodes, true), WzError);
        EXPECT_EQ(whole.triangleCount(), 4u);
        EXPECT_EQ(whole.neighbours.count(), 12u);
    }
}

TEST(BrepRenderCacheTest, FaceListsExpandFromEveryWidth)
{
    for (const std::int32_t width : {1, 2, 3})
    {
        const wrRenderCacheElement e = strip(width);
        WzArray<std::int32_t> out;
        out.append(-1); // emptied first
        e.expandFaceList(out);
        // Four triangles of one count and three corners each make 16 entries, so the counts sit at
        // 0, 4, 8 and 12.
        ASSERT_EQ(out.length(), 16u) << width;
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[15], 5);
        EXPECT_EQ(out[12], 3);
    }
}

TEST(BrepRenderCacheTest, FaceNormalsFlipAndDegenerateTriangles)
{
    wrRenderCacheElement e;
    e.vertices.append(WzGePoint3d(0, 0, 0));
    e.vertices.append(WzGePoint3d(2, 0, 0));
    e.vertices.append(WzGePoint3d(0, 3, 0));
    // The second triangle uses vertex 0 twice and so has no area.
    e.faceList = indices(1, {0, 1, 2, 0, 0, 2});
    e.computeFaceNormals(true);
    ASSERT_EQ(e.faceNormals.length(), 2u);
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), of unit length (0, 0,
    // 1), which the true argument flips.
    EXPECT_TRUE(e.faceNormals[0].isEqualTo(WzGeVector3d(0, 0, -1)));
    // A triangle without area gets a zero vector instead of a division by zero length. It still
    // takes an entry, so that normals and triangles keep the same index.
    EXPECT_TRUE(e.faceNormals[1].isEqualTo(WzGeVector3d(0, 0, 0)));
    wrRenderCacheElement bad;
    bad.vertices.append(WzGePoint3d());
    // With a single vertex, corner 1 is the first index out of range.
    bad.faceList = indices(3, {0, 0, 1});
    EXPECT_THROW(bad.computeFaceNormals(false), WzError);
}

TEST(BrepRenderCacheTest, ElementsReplayAsShellsWithTheirTraits)
{
    wrRenderCache cache;
    wrRenderCacheElement first = strip(3);
    first.setSingleNormal(WzGeVector3d(0, 0, 1));
    first.selectionMarker = 9;
    first.color = WzCmEntityColor(0xC2010203u);
    // The element is copied into the cache below, and the copy shares this mapper through the
    // pointer.
    first.mapper = std::make_shared<WzGiMapper>();
    first.mapper->m_projection = 3;
    first.edgeVisibility.packing = 1;
    // One byte at packing 1 covers 4 of the strip's 12 sides.
    first.edgeVisibility.bytes.append(0x55);
    first.trimArrays();
    cache.elements.push_back(first);
    wrRenderCacheElement second = strip(1);
    // This element sets neither colour nor mapper, so anything left in the traits by the first one
    // would show in its shell call.
    second.selectionMarker = 13;
    cache.elements.push_back(second);
    cache.transform = WzGeMatrix3d::translation(WzGeVector3d(0, 0, 2));

    LogDraw draw;
    // Read before the replay, which changes the traits while it draws.
    const std::uint32_t colorBefore = draw.traits.color.color();
    cache.drawCache(draw);
    // The transform belongs to the cache and not to its elements, so one push and pop enclose both
    // shells.
    EXPECT_EQ(draw.geometry_.names(), (std::vector<std::string>{"push", "shell", "shell", "pop"}));
    EXPECT_EQ(draw.geometry_.calls[1].marker, 9);
    EXPECT_EQ(draw.geometry_.calls[1].color, 0xC2010203u);
    EXPECT_EQ(draw.geometry_.calls[2].marker, 13);
    EXPECT_EQ(draw.geometry_.calls[2].color, colorBefore);
    // The width-1 face list expanded: per triangle 3 and its corners.
    EXPECT_EQ(draw.geometry_.shellFaces,
              (std::vector<std::int32_t>{3, 0, 1, 2, 3, 2, 1, 3, 3, 2, 3, 4, 3, 4, 3, 5}));
    // The log keeps shell arrays for the last shell only, here the second element, which has no
    // normals.
    EXPECT_FALSE(draw.geometry_.shellHadFaceData);
    // The material and mapper come back as they were: none.
    EXPECT_FALSE(draw.traits.hasMapper);

    // Transforms pre-multiply, mappers too unless only the cache moves.
    const WzGeMatrix3d move = WzGeMatrix3d::translation(WzGeVector3d(1, 0, 0));
    cache.transformCache(move, true);
    EXPECT_TRUE(cache.elements.front().mapper->m_transform.isEqualTo(WzGeMatrix3d()));
    cache.transformCache(move, false);
    EXPECT_TRUE(cache.elements.front().mapper->m_transform.isEqualTo(move));
    // Both calls moved the cache, from (0, 0, 2) by 1 in x each time, while the mapper followed
    // the second call only.
    EXPECT_TRUE(cache.transform.translation().isEqualTo(WzGeVector3d(2, 0, 2)));
}

TEST(BrepRenderCacheTest, DamagedElementsHandTheShellOnlyWhatItCanRead)
{
    // Each row sizes the arrays of a strip and tells which of them may still reach the shell. An
    // array of unfit length is left out and the rest is drawn, whereas a corner out of range fails
    // the whole element. Complete vertex normals take the place of face normals; incomplete ones
    // leave the face normals in use.
    struct Case
    {
        const char* name;
        std::uint32_t visibilityBytes, faceNormals, vertexNormals;
        std::uint32_t badCorner; // a face index past the vertices; 0 for none
        bool throws, visibility, faceData, vertexData;
    };
    // The strip has 4 triangles (12 sides) over 6 vertices; packing 1 keeps
    // 4 codes per byte.
    const Case kCases[] = {
        {"whole", 3, 4, 6, 0, false, true, false, true},
        {"no codes", 0, 4, 0, 0, false, false, true, false},
        {"codes for a third of the sides", 1, 4, 0, 0, false, false, true, false},
        {"one normal for all", 3, 1, 0, 0, false, true, true, false},
        {"normals for some triangles", 3, 3, 0, 0, false, true, false, false},
        {"vertex normals for some vertices", 3, 4, 5, 0, false, true, true, false},
        {"a corner past the vertices", 3, 4, 0, 6, true, false, false, false},
        {"a corner far past them", 3, 4, 0, 250, true, false, false, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        wrRenderCacheElement e = strip(3);
        e.edgeVisibility.packing = 1;
        // 0x55 is 01 01 01 01, four codes of 1 at packing 1, so three bytes give the twelve ones
        // expected below.
        for (std::uint32_t i = 0; i < c.visibilityBytes; ++i) e.edgeVisibility.bytes.append(0x55);
        for (std::uint32_t i = 0; i < c.faceNormals; ++i) e.faceNormals.append(WzGeVector3d(0, 0, 1));
        for (std::uint32_t i = 0; i < c.vertexNormals; ++i) e.vertexNormals.append(WzGeVector3d(0, 0, 1));
        // Entry 7 is the second corner of the third triangle. The vertices end at index 5, so 6 is
        // the first bad value.
        if (c.badCorner) e.faceList.set(7, c.badCorner);
        e.trimArrays();
        LogDraw draw;
        // Scratch codes left over from an earlier element.
        WzArray<std::uint8_t> codes;
        // There are twelve, enough for all sides, and their value 2 differs from the element's own
        // 1. Stale codes would thus pass a length check but show in the comparison.
        for (int i = 0; i < 12; ++i) codes.append(2);
        WzArray<std::int32_t> faces;
        if (c.throws)
        {
            EXPECT_THROW(e.drawElement(draw, codes, faces), WzError);
            continue;
        }
        e.drawElement(draw, codes, faces);
        ASSERT_EQ(draw.geometry_.names(), std::vector<std::string>{"shell"});
        EXPECT_EQ(draw.geometry_.shellVisibility,
                  c.visibility ? std::vector<std::uint8_t>(12, 1) : std::vector<std::uint8_t>());
        EXPECT_EQ(draw.geometry_.shellHadFaceData, c.faceData);
        EXPECT_EQ(draw.geometry_.shellHadVertexData, c.vertexData);
    }
}

TEST(BrepRenderCacheTest, ValidityBySettings)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, which the lambdas convert to because they capture nothing, and
        // which can be compared to find a row.
        void (*change)(wrRenderSettings&);
        bool elements, complete;
        bool valid;
    };
    // Settings are compared exactly, so even 1e-300 in the surface deviation drops the cache,
    // while the three switches do not count. The last two rows fail although their settings match.
    const Case kCases[] = {
        {"equal", [](wrRenderSettings&) {}, true, true, true},
        {"switches only", [](wrRenderSettings& s) { s.angleFromResolution = s.paramOfSwitch = s.nurbsGridSwitch = 1; },
         true, true, true},
        {"surface deviation by a hair", [](wrRenderSettings& s) { s.surfaceDeviation = 1e-300; }, true, true, false},
        {"edge length", [](wrRenderSettings& s) { s.maxEdgeLength = 2; }, true, true, false},
        {"NaN never matches", [](wrRenderSettings& s) { s.maxNormalAngle = std::nan(""); }, true, true, false},
        {"lines per span", [](wrRenderSettings& s) { s.linesPerKnotSpan = 3; }, true, true, false},
        {"limit", [](wrRenderSettings& s) { s.limitValue = 1; }, true, true, false},
        {"empty list", [](wrRenderSettings&) {}, false, true, false},
        {"walk cut short", [](wrRenderSettings&) {}, true, false, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        wrRenderCache cache;
        // Gives the cache a NaN angle too, so that the row has NaN on both sides and still must
        // not match. The index 4 has to follow the NaN row if rows are added or moved before it.
        if (c.change == kCases[4].change) cache.settings.maxNormalAngle = std::nan("");
        if (c.elements) cache.elements.push_back(strip(3));
        cache.complete = c.complete;
        // Not the identity, so that a reset of the transform can be seen.
        cache.transform = WzGeMatrix3d::translation(WzGeVector3d(0, 1, 0));
        wrRenderSettings current;
        c.change(current);
        LogDraw draw;
        // The call does more than answer: a valid cache is replayed into the draw at once, and an
        // invalid one loses its elements and its transform.
        EXPECT_EQ(cache.isValidFor(current, &draw), c.valid);
        EXPECT_EQ(cache.elements.empty(), !c.valid);
        EXPECT_EQ(draw.geometry_.markers("shell").size(), c.valid ? 1u : 0u);
        EXPECT_EQ(cache.transform.isEqualTo(WzGeMatrix3d()), !c.valid);
    }
}

TEST(BrepRenderCacheTest, RendererKeepsOrDropsItsCache)
{
    WzBrepRendererImpl renderer;
    EXPECT_FALSE(renderer.isCachingEnabled());
    // With caching off there is no slot to fill. Once it is on, the slot points to the renderer's
    // own unique_ptr, so whatever is stored there belongs to the renderer.
    EXPECT_EQ(renderer.cacheSlot(), nullptr);
    renderer.enableCaching();
    ASSERT_NE(renderer.cacheSlot(), nullptr);
    *renderer.cacheSlot() = std::make_unique<wrRenderCache>();
    // False stops caching but keeps the cache already built; true, further down, discards it as
    // well.
    renderer.disableCaching(false);
    EXPECT_NE(renderer.cache(), nullptr);
    // A kept cache must follow the model even while caching is off, or its replay would land in
    // the old place.
    renderer.transformBy(WzGeMatrix3d::translation(WzGeVector3d(0, 0, 4)));
    EXPECT_DOUBLE_EQ(renderer.cache()->transform.translation().z, 4);
    renderer.disableCaching(true);
    EXPECT_EQ(renderer.cache(), nullptr);
    wrRenderSettings settings;
    renderer.setSettings(&settings);
    // The same address comes back, so the renderer refers to the caller's settings without copying
    // them, and the caller has to keep them alive during use.
    EXPECT_EQ(renderer.getSettings(), &settings);
}

TEST(BrepRenderCacheTest, ResolutionAndIsolineCounts)
{
    struct Case
    {
        bool fromResolution;
        double resolution;
        bool changed;
        double angle;
    };
    // Resolutions 1 and 10 give angles of 12.342 and 3.5131. Values outside the accepted range,
    // NaN, or the switch being off leave the default of 15 and return false.
    const Case kCases[] = {
        {true, 1.0, true, 12.342},
        {true, 10.0, true, 12.342 - 8.8289},
        {true, 0.005, false, 15.0},
        {true, 11, false, 15.0},
        {true, std::nan(""), false, 15.0},
        {false, 1.0, false, 15.0},
    };
    for (const Case& c : kCases)
    {
        wrRenderSettings s;
        s.angleFromResolution = c.fromResolution;
        EXPECT_EQ(s.applyResolution(c.resolution), c.changed) << c.resolution;
        EXPECT_NEAR(s.maxNormalAngle, c.angle, 1e-12);
    }

    LogDraw draw;
    draw.isolines = 0xFFFFFFFFu;
    wrRenderSettings settings;
    settings.paramOfSwitch = 1;
    // One value beyond each end of the range: -5 is raised to 0 and 99999 lowered to 2047.
    const std::int32_t pair[2] = {-5, 99999};
    const wrIsolineRequest given = wrIsolineRequest::make(draw, true, pair, &settings);
    EXPECT_EQ(given.countU, 0);
    EXPECT_EQ(given.count, 2047);
    EXPECT_TRUE(given.perDirection);
    EXPECT_EQ(given.paramOfSwitch, 1);
    draw.isolines = 6;
    // Without a pair the context's number serves both directions, and without settings the switch
    // is 0.
    const wrIsolineRequest context = wrIsolineRequest::make(draw, true, nullptr, nullptr);
    EXPECT_EQ(context.countU, 6);
    EXPECT_EQ(context.count, 6);
    EXPECT_EQ(context.paramOfSwitch, 0);
    // When no counts per direction are asked for, the pair is ignored even though it is passed.
    const wrIsolineRequest plain = wrIsolineRequest::make(draw, false, pair, &settings);
    EXPECT_EQ(plain.countU, 6);
    EXPECT_FALSE(plain.perDirection);
}

TEST(BrepRenderCacheTest, GuardsRestoreOnEveryWayOut)
{
    LogDraw draw;
    const WzCmEntityColor before = draw.traits.color;
    // A colour that is none changes nothing.
    {
        WzCmEntityColor none;
        none.setColorMethod(WzCmEntityColor::kNone);
        const ScopedTraitsColor guard(draw.traits, none);
        EXPECT_FALSE(guard.changed());
        WzCmEntityColor index257;
        index257.setColorMethod(WzCmEntityColor::kByACI);
        // The low bits 0x101 make index 257, which counts as no colour just as the kNone method
        // does.
        EXPECT_TRUE(ScopedTraitsColor::isNone(WzCmEntityColor(0xC3000101u)));
    }
    // Restored after an exception, also when the previous colour was none.
    draw.traits.color.setColorMethod(WzCmEntityColor::kNone);
    try
    {
        // Declared inside the try block, so that unwinding restores the colour before the handler
        // runs.
        const ScopedTraitsColor guard(draw.traits, WzCmEntityColor(0xC2FFFFFFu));
        EXPECT_EQ(draw.traits.color.color(), 0xC2FFFFFFu);
        throw std::runtime_error("drawing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(draw.traits.color.colorMethod(), WzCmEntityColor::kNone);
    // Puts the first colour back, as the edge check below compares with it.
    draw.traits.color = before;

    // An edge colour through the edge's attributes.
    brep_mock::MockBody body;
    brep_mock::buildRegion(body);
    // The guard reads this index through the WzBrEdge, so it has to be set before the guard is
    // made.
    body.edgeList[0]->colorIndexValue = 5;
    WzBrEdge edge;
    edge.setImplementation(body.edgeList[0]);
    {
        const ScopedTraitsColor guard(draw.traits, edge);
        EXPECT_EQ(draw.traits.color.colorIndex(), 5);
    }
    EXPECT_EQ(draw.traits.color.color(), before.color());

    // The material guard: no mapper before, none after.
    draw.traits.materialId = WzDbObjectId();
    try
    {
        const AutoMaterial material(&draw);
        WzGiMapper mapper;
        mapper.m_uTiling = 2;
        // The mapper is destroyed before the guard, being declared after it. That is harmless here
        // because LogTraits keeps a copy of the value and not the pointer.
        draw.traits.setMapper(&mapper);
        throw std::runtime_error("face failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(draw.traits.hasMapper);
    WzGiMapper kept;
    kept.m_vTiling = 4;
    draw.traits.setMapper(&kept);
    {
        // The opposite case: a mapper is in force before the guard and removed under it, so it has
        // to return with its values.
        const AutoMaterial material(&draw);
        draw.traits.setMapper(nullptr);
    }
    ASSERT_TRUE(draw.traits.hasMapper);
    EXPECT_EQ(draw.traits.mapperValue.m_vTiling, 4);
    // A null context is accepted, and both construction and destruction must then do nothing.
    const AutoMaterial nothing(nullptr);
}
} // namespace brep_render_cache_test
