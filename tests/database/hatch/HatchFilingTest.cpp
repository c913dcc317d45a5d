// The hatch's DWG and DXF filing: what each release and filer kind carries,
// the repairs after a read, and hostile counts and numbers.

#include "../CommonDataFixture.h"
#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_filing_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kFilingPi = std::numbers::pi;
// Stands for a damaged number in the records built below. It compares unequal to itself, so the
// tests look for finite values or for the default instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Host services that keep the warnings they are given.
class WarningRecorder : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    // Overriding one overload of warning hides the others by the C++ name rules, which is why the
    // using declaration above brings them back. Texts are kept narrowed so that saw can search
    // plain strings.
    void warning(const void*, const WzString& text) override { m_texts.push_back(wztest::narrow(text)); }
    // Looks for a part of a text, so a test need not repeat the whole message. Texts pile up over
    // a test until it clears m_texts.
    bool saw(const std::string& part) const
    {
        for (const std::string& t : m_texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> m_texts;
};

// Fills only the type and the two ends. The other members keep their defaults, since the
// expectations for line edges do not look at curve data.
WzDbHatchEdge lineEdge(double x0, double y0, double x1, double y1)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kLine;
    e.m_start = WzGePoint2d(x0, y0);
    e.m_end = WzGePoint2d(x1, y1);
    return e;
}

// Base of the filing tests. They fill or inspect the implementation record directly, send it
// through a DWG or DXF filer, and compare the record of a second hatch. Warnings raised on the way
// land in m_recorder.
class HatchFilingTest : public PerClassDataTest
{
protected:
    void SetUp() override
    {
        PerClassDataTest::SetUp();
        // The recorder has to be in place before a test reads anything, or the warnings of that
        // read would go to the base fixture's services.
        m_pDb->setAppServices(&m_recorder);
    }
    void TearDown() override
    {
        // The recorder is a member of this derived class and is destroyed before the members of
        // the base, so the database is handed back its former services first.
        m_pDb->setAppServices(&m_services);
        PerClassDataTest::TearDown();
    }

    // Takes a const hatch but returns a writable record. Tests use it to set fields without the
    // checks of the public setters, and to read fields after a filing.
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }

    // A hatch with every kind of loop and edge, two pattern lines, seed
    // points and a two-colour gradient block.
    WzSmartPtr<WzDbHatch> sampleHatch()
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        WzDbHatchImpl* r = rec(p.get());
        r->m_patternName = WzString(u"ANGLE");
        r->m_patternType = WzDbHatchImpl::kPreDefined;
        r->m_patternAngle = 0.3;
        r->m_patternScale = 2.5;
        r->m_patternDouble = 1;
        r->m_elevation = -4.25;
        // A unit vector, as 0.36 + 0.64 = 1, and not the default Z axis, so a normal lost in
        // filing shows up in the comparison.
        r->m_normal = WzGeVector3d(0.6, 0.0, 0.8);
        r->m_hatchStyle = WzDbHatchImpl::kOuter;
        r->m_associative = 0;
        WzDbHatchLoop edges;
        edges.m_loopType = 1;
        edges.m_hasGeometry = true;
        edges.m_edges.push_back(lineEdge(0.0, 0.0, 10.0, 0.0));
        // For arcs m_start holds the centre. Centre (10, 5), radius 5 and angles from -90 to 90
        // degrees run from (10, 0), where the line ended, to (10, 10).
        WzDbHatchEdge arc;
        arc.m_type = WzDbHatchEdge::kCircularArc;
        arc.m_start = WzGePoint2d(10.0, 5.0);
        arc.m_radius = 5.0;
        arc.m_startAngle = -kFilingPi / 2.0;
        arc.m_endAngle = kFilingPi / 2.0;
        edges.m_edges.push_back(arc);
        // Continues where the arc stopped: centre (5, 10) plus the major axis (5, 0) is (10, 10)
        // at angle 0, and half a turn later the curve is at (0, 10).
        WzDbHatchEdge ellipse;
        ellipse.m_type = WzDbHatchEdge::kEllipticalArc;
        ellipse.m_start = WzGePoint2d(5.0, 10.0);
        ellipse.m_majorAxis = WzGeVector2d(5.0, 0.0);
        ellipse.m_radius = 0.5;
        ellipse.m_startAngle = 0.0;
        ellipse.m_endAngle = kFilingPi;
        edges.m_edges.push_back(ellipse);
        WzDbHatchEdge spline;
        spline.m_type = WzDbHatchEdge::kSpline;
        spline.m_degree = 2;
        spline.m_rational = true;
        // A clamped knot vector. Three control points of degree 2 need 3 + 2 + 1 = 6 knots, with
        // the end knots repeated degree + 1 = 3 times.
        for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) spline.m_knots.append(k);
        for (int i = 0; i < 3; ++i)
        {
            // Control points (0, 0), (1, 1) and (2, 4) with the weights 1, 2 and 3. The weights
            // differ from one another and there is one for each control point, as a rational
            // spline needs.
            spline.m_controlPoints.append(WzGePoint2d(i, i * i));
            spline.m_weights.append(1.0 + i);
        }
        // Fit points and tangents are the part of a spline that depends on the release, so
        // expectSameLoops expects them back or gone according to its fitData argument.
        spline.m_fitPoints.append(WzGePoint2d(0.5, 0.25));
        spline.m_fitPoints.append(WzGePoint2d(1.5, 2.25));
        spline.m_startTangent = WzGeVector2d(1.0, 0.0);
        spline.m_endTangent = WzGeVector2d(0.0, 1.0);
        edges.m_edges.push_back(spline);
        // The model space block serves as a source object because its id exists in the test
        // database. The test of the reference filers looks for this very id.
        edges.m_sourceIds.append(m_pDb->modelSpaceBlockId());
        r->m_loops.push_back(edges);
        WzDbHatchLoop poly;
        // The derived flag goes with m_pixelSize set below: a file record holds the pixel size for
        // derived boundaries, while an undo record holds it for others as well.
        poly.m_loopType = WzDbHatchLoop::kPolyline | WzDbHatchLoop::kDerived;
        poly.m_hasGeometry = true;
        poly.m_hasBulges = true;
        poly.m_closed = true;
        for (int i = 0; i < 4; ++i)
        {
            // Gives (0, -1), (1, 3), (2, -1) and (3, 3). First and last differ, so the removal of
            // a repeated closing vertex in the DXF reader must leave all four.
            poly.m_vertices.append(WzGePoint2d(i, i % 2 ? 3.0 : -1.0));
            // Only the third vertex has a bulge, so a shift of the bulges against the vertices
            // would be noticed.
            poly.m_bulges.append(i == 2 ? -0.5 : 0.0);
        }
        r->m_loops.push_back(poly);
        r->m_pixelSize = 0.125;
        WzHatchPatternLine a;
        a.angle = 0.0;
        a.offset = WzGeVector2d(0.0, 0.275);
        a.dashes.append(0.2);
        a.dashes.append(-0.075);
        // The second line shares offset and dashes with the first and differs in angle and base
        // point. The round trip checks the base point of this one to prove that the two were not
        // mixed up.
        WzHatchPatternLine b = a;
        b.angle = kFilingPi / 2.0;
        b.basePoint = WzGePoint2d(0.5, -0.5);
        r->m_patternLines = {a, b};
        r->m_seedPoints.append(WzGePoint2d(1.0, 2.0));
        r->m_seedPoints.append(WzGePoint2d(-3.0, 4.5));
        return p;
    }

    // Turns the result of sampleHatch into a gradient. It appends its colours and values, so it is
    // meant to run once for each hatch; a second call would leave four stops.
    static void makeGradient(WzDbHatchImpl* r)
    {
        r->m_gradientFill = 1;
        // A gradient goes together with the solid flag, the predefined type and the name SOLID. A
        // record lacking the flag or the type is repaired with a warning on reading, which would
        // blur a plain round trip.
        r->m_solidFill = 1;
        r->m_patternType = WzDbHatchImpl::kPreDefined;
        r->m_patternName = WzString(u"SOLID");
        // The pattern lines have to go, because a solid fill is not filed with them and the
        // comparison of their number would fail.
        r->m_patternLines.clear();
        r->m_gradientName = WzString(u"CYLINDER");
        r->m_gradientShift = 0.25;
        r->m_gradientTint = 0.5;
        r->m_gradientOneColorMode = 0;
        WzCmColor c0, c1;
        // One colour is given by index and the other as RGB, so both ways of storing a colour pass
        // through the filers.
        c0.setColorIndex(5);
        c1.setRGB(10, 200, 30);
        r->m_gradientColors.append(c0);
        r->m_gradientColors.append(c1);
        r->m_gradientValues.append(0.0);
        r->m_gradientValues.append(1.0);
    }

    // What a hatch reads back from the DWG form of another, and whether
    // the read took every bit written.
    WzSmartPtr<WzDbHatch> dwgBack(const WzDbHatch* p, int version, WzDbFiler::Kind kind)
    {
        WzUInt8Array bytes;
        // Writer and reader are built with the same kind and version, as those two decide which
        // fields the record holds.
        common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        // The position is taken before the stream is closed, so it marks the end of the hatch's
        // own data.
        const std::int64_t written = w.tell();
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        WzSmartPtr<WzDbHatch> pBack = resident<WzDbHatch>();
        EXPECT_EQ(pBack->readDwgFields(&r), eOk);
        // Comparing positions catches a reader that skips or invents a field even where the values
        // happen to match.
        EXPECT_EQ(r.tell(), written);
        return pBack;
    }

    // A DXF group list: the common entity data of a new hatch, the marker,
    // then the given groups.
    std::unique_ptr<WzDxfGroupFiler> dxfGroups(std::initializer_list<WzResBufPtr> groups)
    {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        const WzSmartPtr<WzDbHatch> pBlank = WzDbHatch::createObject();
        // The qualified call bypasses the virtual dispatch, so only the common entity groups are
        // written and the hatch groups are left to the caller.
        pBlank->WzDbEntity::writeDxfFields(f.get());
        // Subclass marker of the hatch data, which comes between the entity groups and those of
        // the test.
        f->append(WzResBuf::newStringBuffer(100, WzString(u"AcDbHatch")));
        for (const WzResBufPtr& g : groups) f->append(g);
        // Back to the first group, since appending and reading work on the same list.
        f->rewind();
        return f;
    }

    WzStaticRxObject<WarningRecorder> m_recorder;
};

// A failed ASSERT here returns from this helper only, and the calling test goes on. Edges are
// compared by a selection of fields: type, start, end angle, weights and the number of fit points.
void expectSameLoops(const WzDbHatchImpl& got, const WzDbHatchImpl& want, bool fitData)
{
    ASSERT_EQ(got.m_loops.size(), want.m_loops.size());
    for (std::size_t i = 0; i < got.m_loops.size(); ++i)
    {
        const WzDbHatchLoop &g = got.m_loops[i], &w = want.m_loops[i];
        EXPECT_EQ(g.m_loopType, w.m_loopType);
        ASSERT_EQ(g.m_vertices.length(), w.m_vertices.length());
        for (std::uint32_t k = 0; k < g.m_vertices.length(); ++k)
        {
            EXPECT_TRUE(g.m_vertices[k].isEqualTo(w.m_vertices[k]));
            // Reads a bulge at each vertex index, so both records need as many bulges as vertices,
            // as the sample's polyline has. Edge loops have no vertices and skip this.
            EXPECT_NEAR(g.m_bulges[k], w.m_bulges[k], 1e-15);
        }
        ASSERT_EQ(g.m_edges.size(), w.m_edges.size());
        for (std::size_t k = 0; k < g.m_edges.size(); ++k)
        {
            EXPECT_EQ(g.m_edges[k].m_type, w.m_edges[k].m_type);
            EXPECT_TRUE(g.m_edges[k].m_start.isEqualTo(w.m_edges[k].m_start));
            EXPECT_NEAR(g.m_edges[k].m_endAngle, w.m_edges[k].m_endAngle, 1e-12);
            EXPECT_EQ(g.m_edges[k].m_weights.length(), w.m_edges[k].m_weights.length());
            // Where the release has no fit data the reader must leave the list empty, so the
            // expected number is then zero and not that of the source.
            EXPECT_EQ(g.m_edges[k].m_fitPoints.length(), fitData ? w.m_edges[k].m_fitPoints.length() : 0u);
        }
        EXPECT_EQ(g.m_sourceIds.length(), w.m_sourceIds.length());
    }
}

// Every release and filer kind reads back what it wrote: releases up to
// 2000 (code 23) have no gradient block, those up to 2007 (27) no spline
// fit data.
TEST_F(HatchFilingTest, DwgFieldsRoundTripPerReleaseAndKind)
{
    for (bool gradient : {false, true})
    {
        const WzSmartPtr<WzDbHatch> p = sampleHatch();
        if (gradient) makeGradient(rec(p.get()));
        // The codes sit on both sides of the two limits: 23 and 25 around the gradient block, 27
        // and 29 around the fit data. With two kinds and two fills this makes 24 round trips.
        for (int version : {21, 23, 25, 27, 29, 33})
        {
            for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::UndoFiler})
            {
                SCOPED_TRACE(std::to_string(version) + " kind " + std::to_string(kind) + (gradient ? " gradient" : ""));
                const WzSmartPtr<WzDbHatch> pBack = dwgBack(p.get(), version, kind);
                const WzDbHatchImpl& b = *rec(pBack.get());
                const WzDbHatchImpl& a = *rec(p.get());
                EXPECT_EQ(wztest::narrow(b.m_patternName), wztest::narrow(a.m_patternName));
                EXPECT_EQ(b.m_hatchStyle, a.m_hatchStyle);
                EXPECT_EQ(b.m_patternType, a.m_patternType);
                EXPECT_EQ(b.m_solidFill, a.m_solidFill);
                EXPECT_EQ(b.m_associative, a.m_associative);
                EXPECT_EQ(b.m_elevation, a.m_elevation);
                EXPECT_TRUE(b.m_normal.isEqualTo(a.m_normal));
                // A solid fill keeps its angle in the gradient block only.
                EXPECT_EQ(b.m_patternAngle, gradient && !(version > 23) ? 0.0 : a.m_patternAngle);
                EXPECT_EQ(b.m_pixelSize, a.m_pixelSize);
                EXPECT_EQ(b.m_seedPoints.length(), 2u);
                // Scale, double flag and pattern lines belong to pattern fills. A solid fill does
                // not file them, so there is nothing to compare for a gradient.
                if (!gradient)
                {
                    EXPECT_EQ(b.m_patternScale, a.m_patternScale);
                    EXPECT_EQ(b.m_patternDouble, a.m_patternDouble);
                    ASSERT_EQ(b.m_patternLines.size(), 2u);
                    EXPECT_TRUE(b.m_patternLines[1].basePoint.isEqualTo(a.m_patternLines[1].basePoint));
                    EXPECT_EQ(b.m_patternLines[1].dashes.length(), 2u);
                }
                const bool block = version > 23;
                // Where the release has no block the fields must read as a plain hatch: flag 0, no
                // colours, an empty name. The solid fill itself still survives, as checked above.
                EXPECT_EQ(b.m_gradientFill, block ? a.m_gradientFill : 0);
                EXPECT_EQ(b.m_gradientColors.length(), block ? a.m_gradientColors.length() : 0u);
                EXPECT_EQ(wztest::narrow(b.m_gradientName), block ? wztest::narrow(a.m_gradientName) : "");
                if (block && gradient)
                {
                    EXPECT_EQ(b.m_gradientColors[1], a.m_gradientColors[1]);
                    EXPECT_EQ(b.m_gradientValues[1], 1.0);
                    EXPECT_EQ(b.m_gradientShift, 0.25);
                    EXPECT_EQ(b.m_gradientOneColorMode, 0);
                }
                // Fit data is expected only above 27, so the runs with 21 to 27 ask for empty fit
                // lists although the source has two points.
                expectSameLoops(b, a, version > 27);
            }
        }
    }
}

// Id, id-translation and purge filers carry the loops' references only.
TEST_F(HatchFilingTest, ReferenceFilersCarryOnlyTheLoopReferences)
{
    const WzSmartPtr<WzDbHatch> p = sampleHatch();
    for (WzDbFiler::Kind kind : {WzDbFiler::IdFiler, WzDbFiler::IdTranslationFiler, WzDbFiler::PurgeFiler})
    {
        SCOPED_TRACE(kind);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        // The reader already has two loops without references.
        const WzSmartPtr<WzDbHatch> pBack = resident<WzDbHatch>();
        rec(pBack.get())->m_loops.resize(2);
        // A marker value. The written hatch is named ANGLE, so neither a name taken from the
        // stream nor one reset by the reader could pass for KEPT.
        rec(pBack.get())->m_patternName = WzString(u"KEPT");
        common_data_test::KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pBack->readDwgFields(&r), eOk);
        const WzDbHatchImpl& b = *rec(pBack.get());
        EXPECT_EQ(wztest::narrow(b.m_patternName), "KEPT");
        ASSERT_EQ(b.m_loops.size(), 2u);
        // The first loop gains exactly the one id that the sample's edge loop holds, and the
        // polyline loop, which has none, stays empty.
        ASSERT_EQ(b.m_loops[0].m_sourceIds.length(), 1u);
        EXPECT_EQ(b.m_loops[0].m_sourceIds[0], m_pDb->modelSpaceBlockId());
        EXPECT_TRUE(b.m_loops[1].m_sourceIds.isEmpty());
        // The written loop has four edges; none may arrive, which shows that the geometry was left
        // out of these records.
        EXPECT_TRUE(b.m_loops[0].m_edges.empty());
    }
}

// DWG records built by hand after the common entity data, version 33.
class HatchDwgHostileTest : public HatchFilingTest
{
protected:
    // Writes the gradient block (no colours) and the fields up to the loop
    // count, then `loops`, then the rest as `tail` writes.
    template <class Loops, class Tail>
    WzResult readBuilt(WzDbHatch* pInto, Loops loops, Tail tail, int* pThrown = nullptr)
    {
        WzUInt8Array bytes;
        // DWG fields have no tags and are known by their order alone, so the writes below must
        // follow the reader field by field. The two callbacks take over in turn: loops begins with
        // the loop count, tail begins with the hatch style.
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        const WzSmartPtr<WzDbHatch> pBlank = WzDbHatch::createObject();
        // Qualified for the same reason as in dxfGroups: only the entity part is written, and the
        // hatch part follows by hand.
        pBlank->WzDbEntity::writeDwgFields(&w);
        w.writeInt32(0);                       // not a gradient
        w.writeInt32(0);                       // reserved
        w.writeDouble(0.0);                    // angle
        w.writeDouble(0.0);                    // shift
        w.writeInt32(1);                       // one colour mode
        w.writeDouble(0.0);                    // tint
        w.writeInt32(0);                       // colours
        w.writeString(WzString());             // gradient name
        w.writeDouble(0.0);                    // elevation
        w.writeVector3d(WzGeVector3d(0.0, 0.0, 1.0));
        w.writeString(WzString(u"LINE"));
        w.writeBool(false);                    // solid
        w.writeBool(false);                    // associative
        loops(w);
        tail(w);
        // An undo record also holds the pixel size of boundaries not derived.
        w.writeDouble(0.0);
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        // The reader may report a failure by its return value or by an exception. Both end up as
        // the returned code, so a test checks one result.
        try
        {
            return pInto->readDwgFields(&r);
        }
        catch (const WzError& e)
        {
            if (pThrown) *pThrown = e.code();
            return e.code();
        }
    }
    // Writes the number of seed points but no points, so a number above zero promises data that
    // the record does not hold.
    static void patternTail(common_data_test::KindDwgFiler& w, std::int32_t seeds)
    {
        w.writeInt16(0);        // style
        w.writeInt16(1);        // type
        w.writeDouble(0.0);     // angle
        w.writeDouble(1.0);     // scale
        w.writeBool(false);     // double
        w.writeInt16(0);        // pattern lines
        w.writeInt32(seeds);
    }
};

TEST_F(HatchDwgHostileTest, CountsBeyondTheRecordFailWith83)
{
    struct Case
    {
        const char* what;
        // Each case damages one count and leaves the others harmless, so the failure can be traced
        // to that count.
        std::int32_t loops, edges, seeds;
    };
    const Case cases[] = {
        {"loops", 0x7FFFFFFF, 0, 0},
        {"negative loops", -1, 0, 0},
        {"edges", 1, 0x40000000, 0},
        {"seed points", 0, 0, 0x10000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        const WzResult result = readBuilt(
            p.get(),
            [&](common_data_test::KindDwgFiler& w) {
                w.writeInt32(c.loops);
                // A loop count other than 1 is followed directly by the tail. With 0x7FFFFFFF or
                // -1 the loop data is missing, and with 0, as in the seed point case, none is due.
                if (c.loops != 1) return;
                w.writeInt32(1);        // edge loop
                // No edge data follows the count. A reader that trusts 0x40000000 would take the
                // tail for edges and run past the end of the record.
                w.writeInt32(c.edges);
            },
            [&](common_data_test::KindDwgFiler& w) { patternTail(w, c.seeds); });
        EXPECT_EQ(result, eObjectImproperlyRead);
        // The record holds no more than the bits could carry.
        EXPECT_LE(rec(p.get())->m_loops.size(), 1u);
        // After the seed count the record holds little more than the pixel size. Making room for
        // the promised 0x10000000 points of 16 bytes each would take 4 GiB, so the list has to
        // grow with what is really read.
        EXPECT_LE(rec(p.get())->m_seedPoints.length(), 1u);
    }
}

// Edges of an unknown type and edges that make no curve (a radius the file
// gives as NaN or 0) are dropped, reported, and the rest of the loop stays.
TEST_F(HatchDwgHostileTest, BadEdgesAreDroppedAndTheRestKept)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    const WzResult result = readBuilt(
        p.get(),
        [](common_data_test::KindDwgFiler& w) {
            w.writeInt32(1);
            w.writeInt32(1);   // edge loop
            // Five edges are promised: a line, the unknown type, two arcs without a usable radius
            // and a second line. Two are left at the end.
            w.writeInt32(5);
            w.writeUInt8(1);   // a line
            w.writePoint2d(WzGePoint2d(0.0, 0.0));
            w.writePoint2d(WzGePoint2d(4.0, 0.0));
            // The reader has to go on at the very next byte, which is the type of the following
            // arc.
            w.writeUInt8(9);   // no such type: no data
            // The arc is useless but complete. Its centre, radius, angles and direction flag must
            // all be consumed before it is dropped, or the edges behind it would be read from the
            // wrong place.
            w.writeUInt8(2);   // an arc of radius NaN
            w.writePoint2d(WzGePoint2d(4.0, 0.0));
            w.writeDouble(kNaN);
            w.writeDouble(0.0);
            w.writeDouble(1.0);
            w.writeBool(true);
            w.writeUInt8(2);   // an arc of radius 0
            w.writePoint2d(WzGePoint2d(4.0, 0.0));
            w.writeDouble(0.0);
            w.writeDouble(0.0);
            w.writeDouble(1.0);
            w.writeBool(true);
            // A good edge behind the bad ones shows whether the reader is still in step with the
            // stream.
            w.writeUInt8(1);
            w.writePoint2d(WzGePoint2d(4.0, 3.0));
            w.writePoint2d(WzGePoint2d(0.0, 0.0));
            w.writeInt32(0);   // no boundary objects
        },
        [](common_data_test::KindDwgFiler& w) {
            w.writeInt16(0);
            w.writeInt16(1);
            w.writeDouble(0.0);
            w.writeDouble(kNaN);   // scale
            w.writeBool(false);
            w.writeInt16(1);       // one pattern line with a NaN dash
            // Angle, base point and offset of the pattern line, five doubles in all, followed by
            // the number of dashes and the dash itself.
            for (double d : {0.0, 0.0, 0.0, 0.0, 1.0}) w.writeDouble(d);
            w.writeInt16(1);
            w.writeDouble(kNaN);
            w.writeInt32(1);
            w.writePoint2d(WzGePoint2d(kNaN, 0.0));
        });
    ASSERT_EQ(result, eOk);
    const WzDbHatchImpl& r = *rec(p.get());
    ASSERT_EQ(r.m_loops.size(), 1u);
    ASSERT_EQ(r.m_loops[0].m_edges.size(), 2u);
    EXPECT_TRUE(r.m_loops[0].m_edges[0].m_end.isEqualTo(WzGePoint2d(4.0, 0.0)));
    // The second edge kept is the fifth one written, so order and position in the stream both held
    // through the three dropped ones.
    EXPECT_TRUE(r.m_loops[0].m_edges[1].m_start.isEqualTo(WzGePoint2d(4.0, 3.0)));
    // The file stream gives no number that is not finite.
    EXPECT_TRUE(std::isfinite(r.m_patternScale));
    for (const WzHatchPatternLine& line : r.m_patternLines)
        for (double d : line.dashes) EXPECT_TRUE(std::isfinite(d));
    // This loop and the one above also pass on empty lists. The test therefore does not fix
    // whether a bad entry is dropped or replaced, only that no such number remains.
    for (const WzGePoint2d& seed : r.m_seedPoints) EXPECT_TRUE(std::isfinite(seed.x));
    EXPECT_TRUE(m_recorder.saw("Hatch")) << m_recorder.m_texts.size();
}

// --- DXF -------------------------------------------------------------------------------------

using G = WzResBuf;

TEST_F(HatchFilingTest, DxfRoundTripKeepsEveryField)
{
    for (bool gradient : {false, true})
    {
        SCOPED_TRACE(gradient);
        const WzSmartPtr<WzDbHatch> p = sampleHatch();
        if (gradient) makeGradient(rec(p.get()));
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        // The same filer serves for writing and reading, so it must be set back to its first group
        // in between.
        f.rewind();
        const WzSmartPtr<WzDbHatch> pBack = resident<WzDbHatch>();
        ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        const WzDbHatchImpl &a = *rec(p.get()), &b = *rec(pBack.get());
        EXPECT_EQ(wztest::narrow(b.m_patternName), gradient ? "SOLID" : "ANGLE");
        // The angle may lose its last bits on the way, while elevation and pixel size have to come
        // back exactly.
        EXPECT_NEAR(b.m_patternAngle, a.m_patternAngle, 1e-12);
        EXPECT_EQ(b.m_elevation, a.m_elevation);
        EXPECT_TRUE(b.m_normal.isEqualTo(a.m_normal));
        EXPECT_EQ(b.m_hatchStyle, a.m_hatchStyle);
        EXPECT_EQ(b.m_pixelSize, a.m_pixelSize);
        EXPECT_EQ(b.m_patternLines.size(), a.m_patternLines.size());
        EXPECT_EQ(b.m_seedPoints.length(), 2u);
        EXPECT_EQ(b.m_gradientFill, a.m_gradientFill);
        EXPECT_EQ(b.m_gradientColors.length(), a.m_gradientColors.length());
        EXPECT_EQ(wztest::narrow(b.m_gradientName), wztest::narrow(a.m_gradientName));
        // The group filer was given no release, and the spline's fit points are expected back here
        // without a condition.
        expectSameLoops(b, a, true);
    }
}

TEST_F(HatchFilingTest, DxfEdgeTypesZeroAndFive)
{
    // Edge type 0 is passed over, while type 5 ends the reading with an error.
    for (std::int16_t type : {std::int16_t(0), std::int16_t(5)})
    {
        SCOPED_TRACE(type);
        // One edge loop that promises three edges: a line, the type under test without data, and
        // another line. The groups 97, 75 and 76 after it hold the source count, the style and the
        // pattern type.
        auto f = dxfGroups({G::newInt32Buffer(91, 1), G::newInt32Buffer(92, 1), G::newInt32Buffer(93, 3),
                            G::newInt16Buffer(72, 1), G::newPointBuffer(10, 0.0, 0.0, 0.0),
                            G::newPointBuffer(11, 5.0, 0.0, 0.0), G::newInt16Buffer(72, type),
                            G::newInt16Buffer(72, 1), G::newPointBuffer(10, 5.0, 0.0, 0.0),
                            G::newPointBuffer(11, 5.0, 5.0, 0.0), G::newInt32Buffer(97, 0),
                            G::newInt16Buffer(75, 1), G::newInt16Buffer(76, 1)});
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        const WzResult result = p->readDxfFields(f.get());
        const WzDbHatchImpl& r = *rec(p.get());
        // The loop has to be there in both cases, since even the failed read leaves what it had
        // gathered so far.
        ASSERT_EQ(r.m_loops.size(), 1u);
        if (type == 0)
        {
            EXPECT_EQ(result, eOk);
            // Three edges were promised and two are kept, so the empty type counts towards the 93
            // group without leaving an edge.
            ASSERT_EQ(r.m_loops[0].m_edges.size(), 2u);
            EXPECT_TRUE(r.m_loops[0].m_edges[1].m_end.isEqualTo(WzGePoint2d(5.0, 5.0)));
            // The style stands behind the loop, so its value 1 proves that reading went on
            // normally after the skipped edge.
            EXPECT_EQ(r.m_hatchStyle, 1);
        }
        else
        {
            EXPECT_EQ(result, eInvalidGroupCode);
            // Only the line before the bad type is left; the line behind it was never reached.
            EXPECT_EQ(r.m_loops[0].m_edges.size(), 1u);
        }
    }
}

// The flags of 70, 71 and 450; the gradient repair with its warning; 463
// values without colours; seed points of associative hatches.
TEST_F(HatchFilingTest, DxfFlagsAndGradientRepair)
{
    {
        // Group 70 holds 2 here and still does not mean a solid fill, so the flag is not simply a
        // test for a value other than zero. Group 98 states that there are no seed points.
        auto f = dxfGroups({G::newInt16Buffer(70, 2), G::newInt16Buffer(71, 1), G::newInt32Buffer(98, 0)});
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        EXPECT_FALSE(p->isSolidFill());
        EXPECT_TRUE(p->associative());
        // Associative without seed points: one at the origin.
        ASSERT_EQ(p->numSeedPoints(), 1u);
        EXPECT_TRUE(p->seedPointAt(0).isEqualTo(WzGePoint2d(0.0, 0.0)));
    }
    {
        // The counterpart to the block above: with 71 at 0 the missing seed points are accepted as
        // they are and none is added.
        auto f = dxfGroups({G::newInt16Buffer(70, 0), G::newInt16Buffer(71, 0), G::newInt32Buffer(98, 0)});
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        EXPECT_EQ(p->numSeedPoints(), 0u);
    }
    {
        // Drops earlier texts, so the warning found below can only come from this read.
        m_recorder.m_texts.clear();
        // The solid flag in 70 is set but 76 gives pattern type 0, so one of the two conditions
        // for a gradient is missing. Group 450 holds 2 and still counts as a gradient.
        auto f = dxfGroups({G::newInt16Buffer(70, 1), G::newInt16Buffer(71, 0), G::newInt16Buffer(76, 0),
                            G::newInt32Buffer(98, 0), G::newInt32Buffer(450, 2), G::newInt32Buffer(453, 2),
                            G::newDoubleBuffer(463, 0.0), G::newDoubleBuffer(463, 1.0),
                            G::newStringBuffer(470, WzString(u"LINEAR"))});
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        EXPECT_TRUE(p->isGradient());
        EXPECT_TRUE(p->isSolidFill());
        // The type from group 76 has been replaced, which is the repair that the warning reports.
        EXPECT_EQ(p->patternType(), WzDbHatch::kPreDefined);
        EXPECT_TRUE(m_recorder.saw("Hatch is gradient, but either solid fill flag not set"));
        const WzDbHatchImpl& r = *rec(p.get());
        // Both 463 values stay although no colour group came with them, so code that walks the
        // values must not assume a colour at the same index.
        EXPECT_EQ(r.m_gradientValues.length(), 2u);
        EXPECT_TRUE(r.m_gradientColors.isEmpty());
        EXPECT_EQ(wztest::narrow(r.m_gradientName), "LINEAR");
    }
}

// Numbers that are not finite never enter the record; counts that promise
// more than the object holds end with the object.
TEST_F(HatchFilingTest, DxfHostileNumbersAndCounts)
{
    // Two loops with a pattern line between them. The first loop has an edge with a NaN start and
    // a good one, the pattern line has a single NaN dash, and the polyline promises 0x7FFFFFFF
    // vertices but brings two.
    auto f = dxfGroups({G::newDoubleBuffer(41, kNaN), G::newInt32Buffer(91, 0x7FFFFFFF), G::newInt32Buffer(92, 1),
                        G::newInt32Buffer(93, 2), G::newInt16Buffer(72, 1), G::newPointBuffer(10, kNaN, 0.0, 0.0),
                        G::newPointBuffer(11, 1.0, 0.0, 0.0), G::newInt16Buffer(72, 1),
                        G::newPointBuffer(10, 1.0, 0.0, 0.0), G::newPointBuffer(11, 1.0, 1.0, 0.0),
                        G::newInt32Buffer(97, 0), G::newInt16Buffer(78, 1), G::newDoubleBuffer(53, 0.0),
                        G::newDoubleBuffer(43, 0.0), G::newDoubleBuffer(44, 0.0), G::newDoubleBuffer(45, 0.0),
                        G::newDoubleBuffer(46, 1.0), G::newInt16Buffer(79, 1), G::newDoubleBuffer(49, -kNaN),
                        G::newInt32Buffer(92, 2), G::newInt16Buffer(72, 0), G::newInt16Buffer(73, 1),
                        G::newInt32Buffer(93, 0x7FFFFFFF), G::newPointBuffer(10, 0.0, 0.0, 0.0),
                        G::newPointBuffer(10, 2.0, 0.0, 0.0)});
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    // The loop count of 0x7FFFFFFF is no error in DXF, where the end of the object ends the loops.
    // The DWG test above expects a failure for the same count.
    ASSERT_EQ(p->readDxfFields(f.get()), eOk);
    const WzDbHatchImpl& r = *rec(p.get());
    // The NaN in group 41 was refused, so the scale kept the default of a new hatch.
    EXPECT_EQ(r.m_patternScale, 1.0);
    ASSERT_EQ(r.m_loops.size(), 2u);
    ASSERT_EQ(r.m_loops[0].m_edges.size(), 1u);
    // The end (1, 1) belongs to the second line, so the one dropped was the line with the NaN
    // start.
    EXPECT_TRUE(r.m_loops[0].m_edges[0].m_end.isEqualTo(WzGePoint2d(1.0, 1.0)));
    // The only pattern line had no finite dash and does not appear in the record.
    EXPECT_TRUE(r.m_patternLines.empty());
    EXPECT_EQ(r.m_loops[1].m_vertices.length(), 2u);
}

// A closed polyline loop that repeats its first vertex loses the repeat; an
// elliptical arc over a full turn writes exactly 0 and a full turn.
TEST_F(HatchFilingTest, DxfPolylineRepeatAndFullEllipse)
{
    // A closed loop of four vertices, (0, 0), (3, 0), (0, 3) and (0, 0) again. Closing already
    // leads back to the start, so three vertices describe the same triangle.
    auto f = dxfGroups({G::newInt32Buffer(92, 2), G::newInt16Buffer(72, 0), G::newInt16Buffer(73, 1),
                        G::newInt32Buffer(93, 4), G::newPointBuffer(10, 0.0, 0.0, 0.0),
                        G::newPointBuffer(10, 3.0, 0.0, 0.0), G::newPointBuffer(10, 0.0, 3.0, 0.0),
                        G::newPointBuffer(10, 0.0, 0.0, 0.0), G::newInt32Buffer(97, 0)});
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    ASSERT_EQ(p->readDxfFields(f.get()), eOk);
    ASSERT_EQ(rec(p.get())->m_loops.size(), 1u);
    EXPECT_EQ(rec(p.get())->m_loops[0].m_vertices.length(), 3u);

    // The second half reuses the hatch for writing. m_startAngle is not set and keeps its default,
    // and the expected 0 for group 50 relies on that.
    WzDbHatchLoop loop;
    loop.m_loopType = 1;
    loop.m_hasGeometry = true;
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kEllipticalArc;
    e.m_start = WzGePoint2d(1.0, 1.0);
    e.m_majorAxis = WzGeVector2d(0.0, 2.0);
    e.m_radius = 0.25;
    e.m_endAngle = 2.0 * kFilingPi;
    loop.m_edges.push_back(e);
    // Replaces the triangle, so the full ellipse is the only boundary written.
    rec(p.get())->m_loops = {loop};
    WzDxfGroupFiler out;
    p->writeDxfFields(&out);
    std::vector<double> angles;
    const WzArray<int> codes = out.codes();
    // Codes and groups are parallel lists, so the index of a code finds its value. The single
    // elliptical arc should give one 50 and one 51, in this order.
    for (std::uint32_t i = 0; i < codes.length(); ++i)
        if (codes[i] == 50 || codes[i] == 51) angles.push_back(out.groups()[i]->doubleValue());
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[0], 0.0);
    // Compared without tolerance, and in radians, as the groups hold 2 * pi and not 360. An end
    // angle brought back to the range of one turn would be 0 and leave an arc without length.
    EXPECT_EQ(angles[1], 2.0 * kFilingPi);
}

// --- data and setters ----------------------------------------------------------------------------

TEST_F(HatchFilingTest, NewHatchDefaultsAndObjectType)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(p->elevation(), 0.0);
    EXPECT_EQ(p->patternScale(), 1.0);
    EXPECT_TRUE(p->associative());
    EXPECT_FALSE(p->isSolidFill());
    EXPECT_FALSE(p->isGradient());
    EXPECT_TRUE(p->isHatch());
    EXPECT_TRUE(p->gradientOneColorMode());
    EXPECT_EQ(p->numLoops(), 0u);
    // A new hatch is associative but has no seed point. The one at the origin is added on reading,
    // not on creation.
    EXPECT_EQ(thrownCode([&] { p->seedPointAt(0); }), eInvalidIndex);
    // Setters of the gradient refuse a pattern hatch.
    EXPECT_EQ(thrownCode([&] { p->setGradientName(WzString(u"LINEAR")); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->setGradientAngle(1.0); }), eNotApplicable);
    // One call changes four things together: the gradient flag, the solid flag, the pattern type
    // and the pattern name.
    p->setHatchObjectType(1);
    EXPECT_TRUE(p->isGradient());
    EXPECT_TRUE(p->isSolidFill());
    EXPECT_EQ(p->patternType(), WzDbHatch::kPreDefined);
    EXPECT_EQ(wztest::narrow(p->patternName()), "SOLID");
    // The gradient has no angle field of its own; the value is stored as the pattern angle, which
    // the next line reads.
    p->setGradientAngle(0.5);
    EXPECT_EQ(p->patternAngle(), 0.5);
    p->setHatchObjectType(0);
    EXPECT_FALSE(p->isGradient());
    // Going back to object type 0 clears the gradient flag only. The hatch stays a solid fill and
    // does not regain a pattern.
    EXPECT_TRUE(p->isSolidFill());
}

TEST_F(HatchFilingTest, GradientColorsTakeExactlyTwoStops)
{
    // Long enough for the largest case, so the count passed below never exceeds the array. The
    // entry at index 1 differs from the default, so it can be recognised in the record.
    WzCmColor colors[3];
    colors[1].setColorIndex(3);
    struct Case
    {
        std::vector<double> values;
        bool gradient;
        WzResult want;
    };
    // The stops must begin at 0 and end at 1. Three proper stops are told apart from wrong ones by
    // their own code, and the last case has correct values but a hatch that is no gradient.
    const Case cases[] = {
        {{0.0, 1.0}, true, eOk},
        {{0.0, 0.5, 1.0}, true, eNotImplementedYet},
        {{0.1, 1.0}, true, eInvalidInput},
        {{0.0, 0.9}, true, eInvalidInput},
        {{0.0}, true, eInvalidInput},
        {{0.0, 1.0}, false, eNotApplicable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.values.size());
        const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        if (c.gradient) p->setHatchObjectType(1);
        const WzResult got = thrownCode([&] {
            p->setGradientColors(std::uint32_t(c.values.size()), colors, c.values.data());
        });
        EXPECT_EQ(got, c.want);
        const WzDbHatchImpl& r = *rec(p.get());
        // A refused call must leave no colours behind, whatever the reason for the refusal.
        EXPECT_EQ(r.m_gradientColors.length(), c.want == eOk ? 2u : 0u);
        if (c.want == eOk)
        {
            EXPECT_EQ(r.m_gradientColors[1], colors[1]);
        }
    }
}

TEST(HatchPatternNameTest, SuffixesAndSolidNames)
{
    struct Case
    {
        const char16_t* text;
        int type;
        const char* name;
        bool ignore, outer, solid;
        WzResult thrown;
    };
    // The suffix needs its comma and an exact capital: ",_i" and a bare "_I" stay part of the
    // name. The solid name is found in any of the cases tried, with or without an underscore in
    // front, and after the suffix is cut off. SOLID with type 0 is refused.
    const Case cases[] = {
        {u"ANSI31,_I", 1, "ANSI31", true, false, false, eOk},
        {u"ANSI31,_O", 2, "ANSI31", false, true, false, eOk},
        {u"ANSI31,_i", 1, "ANSI31,_i", false, false, false, eOk},
        {u"solid", 1, "solid", false, false, true, eOk},
        {u"_Solid,_O", 1, "_Solid", false, true, true, eOk},
        {u",_I", 1, "", true, false, false, eOk},
        {u"_I", 1, "_I", false, false, false, eOk},
        {u"SOLID", 0, "", false, false, false, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.text)));
        // Declared inside the loop so that each case starts from fresh parts and no flag carries
        // over from the one before.
        WzHatchPatternNameParts parts;
        const WzResult thrown = thrownCode([&] { parts = parsePatternName(WzString(c.text), c.type); });
        EXPECT_EQ(thrown, c.thrown);
        // After a refusal the parts were never assigned, so there is nothing to compare.
        if (thrown != eOk) continue;
        EXPECT_EQ(wztest::narrow(parts.name), c.name);
        EXPECT_EQ(parts.ignoreIslands, c.ignore);
        EXPECT_EQ(parts.outer, c.outer);
        EXPECT_EQ(parts.solid, c.solid);
    }
}
} // namespace hatch_filing_test

namespace hatch_filing_test
{
// Background colour and pattern origin live in the extended data.
TEST_F(HatchFilingTest, BackgroundColourAndOriginFromExtendedData)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    EXPECT_EQ(p->backgroundColor().colorMethod(), WzCmEntityColor::kNone);
    EXPECT_TRUE(p->patternOrigin().isEqualTo(WzGePoint2d(0.0, 0.0)));
    // Extended data is grouped under application names, and these have to be registered in the
    // database before data is attached under them.
    m_pDb->registerAppName(WzString(u"HATCHBACKGROUNDCOLOR"));
    m_pDb->registerAppName(WzString(u"ACAD"));
    // Only a 1071 item: the colour, no names.
    WzCmColor blue;
    blue.setRGB(0, 0, 255);
    const WzResBufPtr pOnly = WzResBuf::newStringBuffer(1001, WzString(u"HATCHBACKGROUNDCOLOR"));
    // The item takes a signed 32 bit number, while the packed colour is unsigned, hence the cast.
    // The comparison below uses the packed form again.
    pOnly->setNextBuffer(WzResBuf::newInt32Buffer(1071, std::int32_t(blue.color())).get());
    p->setXData(pOnly.get());
    EXPECT_EQ(p->backgroundColor().color(), blue.color());
    EXPECT_TRUE(p->backgroundColor().colorName().isEmpty());
    // Written by the setter: value and names come back.
    WzCmColor named;
    named.setRGB(10, 20, 30);
    named.setNames(WzString(u"Ink"), WzString(u"Book"));
    // Unlike the hand-made chain above, the setter also stores the colour and book names, so the
    // whole colour can be compared.
    p->setBackgroundColor(named);
    EXPECT_EQ(p->backgroundColor(), named);
    // The first 1010 point of "ACAD" is the origin.
    const WzResBufPtr pAcad = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    pAcad->setNextBuffer(WzResBuf::newPointBuffer(1010, 3.0, 4.0, 5.0).get());
    // A second point of the same code, there to show that it is ignored.
    pAcad->next()->setNextBuffer(WzResBuf::newPointBuffer(1010, 7.0, 8.0, 9.0).get());
    p->setXData(pAcad.get());
    // Only x and y of (3, 4, 5) are used, as the origin is a point in the plane of the hatch.
    EXPECT_TRUE(p->patternOrigin().isEqualTo(WzGePoint2d(3.0, 4.0)));
}

TEST_F(HatchFilingTest, GradientRgbAndPlane)
{
    const WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
    // Filled with 9 so that entries the call did not touch can be told from written ones.
    std::uint32_t rgb[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(thrownCode([&] { p->gradientColorsRgb(rgb); }), eInvalidIndex);
    WzDbHatchImpl* r = rec(p.get());
    WzCmColor c0, c1;
    c0.setRGB(1, 2, 3);
    c1.setColorIndex(1);
    r->m_gradientColors.append(c0);
    // With one colour the call writes the first triple and then throws for the missing second one.
    // The output is therefore partly filled after an error: 1, 2, 3 and then still 9.
    EXPECT_EQ(thrownCode([&] { p->gradientColorsRgb(rgb); }), eInvalidIndex);
    EXPECT_EQ(rgb[0], 1u);
    EXPECT_EQ(rgb[2], 3u);
    EXPECT_EQ(rgb[3], 9u);
    r->m_gradientColors.append(c1);
    p->gradientColorsRgb(rgb);
    // Index 1 of the standard table is red.
    EXPECT_EQ(rgb[3], 255u);
    EXPECT_EQ(rgb[4], 0u);
    EXPECT_EQ(rgb[5], 0u);
    // Also a unit vector, 0.36 + 0.64 = 1, so the elevation is a true distance along it.
    r->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    r->m_elevation = 5.0;
    WzGePlane plane;
    int planarity = 0;
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    // The elevation of 5 along the normal gives 5 * (0, 0.6, 0.8) = (0, 3, 4), which has to lie on
    // the plane.
    EXPECT_TRUE(plane.isOn(WzGePoint3d(0.0, 3.0, 4.0)));
    EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d(0.0, 0.6, 0.8)));
}
} // namespace hatch_filing_test
