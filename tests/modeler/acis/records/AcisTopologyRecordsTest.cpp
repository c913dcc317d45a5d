// The topology records on hand-made models: rings and chains of damaged
// files end where they meet themselves, partner rings close, an edge's range
// on its curve follows the vertices and the curve's period, transforms keep
// their scale and reflection, and the version switches of the stream fields
// read and write back.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"
#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Point.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Tvertex.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/Wire.h"

namespace acis_topology_records_test
{
using namespace acistest;

std::vector<ACIS::Coedge*> coedges(ACIS::File& file, std::size_t n)
{
    std::vector<ACIS::Coedge*> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(new ACIS::Coedge(&file));
    return out;
}

// next links by index (-1 none); the loop stores coedge 0.
ACIS::Loop* loopOver(ACIS::File& file, const std::vector<ACIS::Coedge*>& c, const std::vector<int>& next)
{
    for (std::size_t i = 0; i < c.size(); ++i) c[i]->nextRef().set(next[i] < 0 ? nullptr : c[std::size_t(next[i])]);
    auto* pLoop = new ACIS::Loop(&file);
    pLoop->coedgeRef().set(c[0]);
    return pLoop;
}

TEST(AcisTopologyRecordsTest, StartCoedgeIsWhereTheWalkMeetsItself)
{
    struct Case
    {
        std::vector<int> next;
        int start; // -1 none
    };
    const Case kCases[] = {
        {{1, 2, 3, 0}, 0},     // an intact ring: the stored coedge
        {{1, 2, 3, 1}, 1},     // the stored coedge on a tail into the ring
        {{1, 2, 3, 3}, 3},     // a ring of one at the end of the tail
        {{1, 2, -1, 0}, -1},   // a chain that ends: no ring
        {{0, 0, 0, 0}, 0},     // the stored coedge its own next
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        const std::vector<ACIS::Coedge*> ring = coedges(file, c.next.size());
        ACIS::Loop* pLoop = loopOver(file, ring, c.next);
        ACIS::Coedge* pStart = pLoop->startCoedge();
        EXPECT_EQ(pStart, c.start < 0 ? nullptr : ring[std::size_t(c.start)]) << c.start;
        // The ring from the start holds each coedge of the cycle once.
        const std::vector<ACIS::Coedge*> walked = pLoop->ringCoedges();
        if (c.start < 0)
        {
            EXPECT_TRUE(walked.empty());
        }
        else
        {
            ASSERT_FALSE(walked.empty());
            EXPECT_EQ(walked.front(), pStart);
        }
    }
}

// A 20,000-coedge ring entered from a tail of the same length: the start is
// found and the ring walked in linear time (the quadratic search would take
// some 10^9 steps).
TEST(AcisTopologyRecordsTest, LongDamagedRingsWalkInLinearTime)
{
    ACIS::File file;
    const std::size_t n = 20000;
    const std::vector<ACIS::Coedge*> c = coedges(file, 2 * n);
    std::vector<int> next(2 * n);
    for (std::size_t i = 0; i + 1 < 2 * n; ++i) next[i] = int(i + 1);
    next[2 * n - 1] = int(n);
    ACIS::Loop* pLoop = loopOver(file, c, next);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pLoop->startCoedge(), c[n]);
    EXPECT_EQ(pLoop->ringCoedges().size(), n);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(AcisTopologyRecordsTest, PartnerRingsCloseAndDamagedOnesEnd)
{
    ACIS::File file;
    auto* pEdge = new ACIS::Edge(&file);
    auto* c1 = new ACIS::Coedge(pEdge, 0);
    EXPECT_TRUE(c1->partnerRef().isNull());
    auto* c2 = new ACIS::Coedge(pEdge, 1);
    auto* c3 = new ACIS::Coedge(pEdge, 0);
    EXPECT_EQ(c1->partner(), c2);
    EXPECT_EQ(c2->partner(), c3);
    EXPECT_EQ(c3->partner(), c1);
    EXPECT_EQ(pEdge->coedgeCount(), 3);
    EXPECT_TRUE(c2->isReversed());
    EXPECT_EQ(c1->next(), c1); // a ring of one
    // A partner ring that never comes back to the edge's coedge.
    c3->partnerRef().set(c2);
    EXPECT_EQ(pEdge->coedgeCount(), 3);
    auto* c4 = new ACIS::Coedge(pEdge, 0);
    EXPECT_EQ(c4->partner(), c1);
    EXPECT_EQ(pEdge->coedgeCount(), 4);
}

TEST(AcisTopologyRecordsTest, BuilderLoopsAndFacesLinkTheirMembers)
{
    ACIS::File file;
    auto* pEdge = new ACIS::Edge(&file);
    ACIS::Coedge* c[3] = {new ACIS::Coedge(pEdge, 0), nullptr, new ACIS::Coedge(pEdge, 1)};
    auto* pLoop = new ACIS::Loop(c, 3);
    EXPECT_EQ(pLoop->ringCoedges(), (std::vector<ACIS::Coedge*>{c[0], c[2]}));
    EXPECT_EQ(c[2]->loop(), pLoop);
    EXPECT_EQ(c[2]->previous(), c[0]);
    EXPECT_EQ(pLoop->findCoedgeOnEdge(pEdge), c[0]);
    EXPECT_THROW(pLoop->attachCoedges(c[2]), ACIS::ABException);
    // A chain of loops that comes back to its first: appending and the
    // builder face stop where it meets itself.
    auto* pOther = new ACIS::Loop(&file);
    pLoop->nextLoopRef().set(pOther);
    pOther->nextLoopRef().set(pLoop);
    auto* pThird = new ACIS::Loop(&file);
    pLoop->appendLoop(pThird);
    EXPECT_EQ(pOther->nextLoop(), pThird);
    pThird->nextLoopRef().set(pLoop);
    auto* pFace = new ACIS::Face(pLoop, nullptr);
    EXPECT_EQ(pLoop->face(), pFace);
    EXPECT_EQ(pOther->face(), pFace);
    EXPECT_EQ(pThird->face(), pFace);
    EXPECT_TRUE(pFace->isDoubleSided());
}

// A closed curve of adjustable period for the range rules.
class TestCurveDef : public ACIS::CurveDef
{
public:
    TestCurveDef(double period, double lo, double hi) : CurveDef(nullptr), m_period(period)
    {
        setRange(WzGeInterval(lo, hi, 1e-12));
    }
    std::string definitionName(std::int32_t) const override { return "test"; }
    // The parameter is the point's x.
    WzGePoint3d evalPoint(double t) const override { return WzGePoint3d(t, 0, 0); }
    double startParam() const override { return range().lowerBound(); }
    double endParam() const override { return range().upperBound(); }
    bool isClosed() const override { return true; }
    double period() const override { return m_period; }
    double paramOf(const WzGePoint3d& p) const override { return p.x; }
    bool getNurbCurve(WzGeNurbCurve3d&, const WzGeInterval&) const override { return false; }
    const WzGeNurbCurve3d* nurbCurve() override { return nullptr; }
    WzGeCurve3d* makeGeCurve(const WzGeInterval&) const override { return nullptr; }

private:
    double m_period;
};

class TestCurve : public ACIS::Curve
{
public:
    TestCurve(ACIS::File* pFile, double period, double lo, double hi) : Curve(pFile), m_def(period, lo, hi) {}
    ACIS::CurveDef& curveDef() override { return m_def; }
    const ACIS::CurveDef& curveDef() const override { return m_def; }
    Kind curveKind() const override { return kEllipse; }

private:
    TestCurveDef m_def;
};

TEST(AcisTopologyRecordsTest, EdgeRangesFollowTheVerticesAndThePeriod)
{
    const double pi = std::numbers::pi;
    const double deg = pi / 180.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double period, lo, hi; // the curve
        double s, e;           // the vertices' parameters
        bool sameVertex;
        double start, end;     // the stored pair
    };
    const Case kCases[] = {
        {2 * pi, 0, 2 * pi, 350 * deg, 10 * deg, false, -10 * deg, 10 * deg},
        {2 * pi, 0, 2 * pi, 0.0, 0.0, true, 0.0, 2 * pi},               // a full circle at 0
        {2 * pi, 0, 2 * pi, 1e6 + 0.5, 1e6 + 1.0, false, 0.0, 0.0},    // far off: shifted at once
        {0.0, 0, 2 * pi, 3.0, 1.0, false, 3.0, 1.0},                   // a zero period leaves the pair
        {nan, 0, 2 * pi, 3.0, 1.0, false, 3.0, 1.0},                   // so does a NaN one
        {-1.0, 0, 2 * pi, 0.5, 0.5, true, 0.5, 0.5},                   // and a negative one
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        auto* pCurve = new TestCurve(&file, c.period, c.lo, c.hi);
        ACIS::Vertex* pStart = ACIS::makeVertexAt(&file, WzGePoint3d(c.s, 0, 0));
        ACIS::Vertex* pEnd = c.sameVertex ? pStart : ACIS::makeVertexAt(&file, WzGePoint3d(c.e, 0, 0));
        auto* pEdge = new ACIS::Edge(pCurve, pStart, pEnd, 0);
        ASSERT_TRUE(pEdge->paramsValid());
        EXPECT_TRUE(std::isfinite(pEdge->startParam()) && std::isfinite(pEdge->endParam())) << c.s;
        if (c.start == 0.0 && c.end == 0.0)
        {
            // Shifted into the curve's range by whole periods.
            EXPECT_NEAR(pEdge->endParam() - pEdge->startParam(), 0.5, 1e-6);
            EXPECT_GE(pEdge->startParam(), c.lo - 1e-6);
            EXPECT_LE(pEdge->endParam(), c.hi + 1e-6);
            continue;
        }
        EXPECT_NEAR(pEdge->startParam(), c.start, 1e-9) << c.s << " " << c.period;
        EXPECT_NEAR(pEdge->endParam(), c.end, 1e-9) << c.s << " " << c.period;
        EXPECT_EQ(pStart->edge(), pEdge);
    }
}

TEST(AcisTopologyRecordsTest, AReversedStraightEdgeKeepsItsRangeInTheNegatedParameter)
{
    ACIS::File file;
    const WzGeLineSeg3d segment(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    ACIS::Curve* pCurve = ACIS::createCurveRecord(&file, segment);
    ACIS::Vertex* pFrom = ACIS::makeVertexAt(&file, WzGePoint3d(1, 0, 0));
    ACIS::Vertex* pTo = ACIS::makeVertexAt(&file, WzGePoint3d(0, 0, 0));
    auto* pEdge = new ACIS::Edge(pCurve, pFrom, pTo, 1);
    EXPECT_DOUBLE_EQ(pEdge->startParam(), -1.0);
    EXPECT_DOUBLE_EQ(pEdge->endParam(), 0.0);
    EXPECT_EQ(pEdge->curveInterval(), (std::pair<double, double>{0.0, 1.0}));
    const std::unique_ptr<WzGeCurve3d> pAlong(pEdge->newCurve(0));
    const std::unique_ptr<WzGeCurve3d> pAgainst(pEdge->newCurve(1));
    ASSERT_TRUE(pAlong && pAgainst);
    WzGeInterval a, b;
    WzGePoint3d as, ae, bs, be;
    pAlong->getInterval(a, as, ae);
    pAgainst->getInterval(b, bs, be);
    EXPECT_TRUE(as.isEqualTo(WzGePoint3d(0, 0, 0)) && ae.isEqualTo(WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(bs.isEqualTo(WzGePoint3d(1, 0, 0)) && be.isEqualTo(WzGePoint3d(0, 0, 0)));
    // Along a reversed coedge the curve runs the edge's way back again.
    auto* pCoedge = new ACIS::Coedge(pEdge, 1);
    EXPECT_EQ(pCoedge->startVertex(), pTo);
    const std::unique_ptr<WzGeCurve3d> pCoedgeCurve(pCoedge->newCurve(2));
    ASSERT_TRUE(pCoedgeCurve);
    WzGeInterval c;
    WzGePoint3d cs, ce;
    pCoedgeCurve->getInterval(c, cs, ce);
    EXPECT_TRUE(cs.isEqualTo(WzGePoint3d(0, 0, 0)) && ce.isEqualTo(WzGePoint3d(1, 0, 0)));
}

TEST(AcisTopologyRecordsTest, TransformsKeepScaleAndReflection)
{
    ACIS::File file;
    auto* pBody = new ACIS::Body(&file);
    EXPECT_EQ(pBody->transform(), nullptr);
    WzGeMatrix3d scaling;
    scaling.setToScaling(2.0, WzGePoint3d(0, 0, 0));
    pBody->transformBy(scaling);
    ASSERT_NE(pBody->transform(), nullptr);
    EXPECT_DOUBLE_EQ(pBody->transform()->value().scale, 2.0);
    EXPECT_TRUE(pBody->transform()->value().matrix.isEqualTo(WzGeMatrix3d()));
    EXPECT_FALSE(pBody->transform()->value().reflect.value());
    WzGeMatrix3d full;
    pBody->transform()->fullMatrix(full);
    EXPECT_TRUE(full.isEqualTo(scaling));

    // A mirror in an arbitrary plane off the origin, applied twice, gives
    // the identity back.
    auto* pOther = new ACIS::Body(&file);
    WzGeMatrix3d mirror;
    const WzGeVector3d u = WzGeVector3d(1, 2, 3).normal();
    const double n[3] = {u.x, u.y, u.z};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j) mirror(i, j) = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
    for (unsigned i = 0; i < 3; ++i) mirror(i, 3) = 1.5 * n[i];
    pOther->transformBy(mirror);
    EXPECT_TRUE(pOther->transform()->value().reflect.value());
    pOther->transformBy(mirror);
    EXPECT_FALSE(pOther->transform()->value().reflect.value());
    pOther->transform()->fullMatrix(full);
    EXPECT_TRUE(full.isEqualTo(WzGeMatrix3d()));

    // Columns all shorter than 1e-10: the scale takes their length, the
    // matrix stays.
    ACIS::AcisTransformData tiny;
    for (unsigned i = 0; i < 3; ++i) tiny.matrix(i, i) = 1e-11;
    ACIS::Transform t(nullptr, tiny);
    t.normalize();
    EXPECT_DOUBLE_EQ(t.value().scale, 1e-11);
    EXPECT_DOUBLE_EQ(t.value().matrix(0, 0), 1e-11);
}

// The version switches of the stream fields, read from SAT text and written
// back at the same or another version.
Bytes satModel(std::int32_t version, const std::string& records)
{
    std::string text = std::to_string(version) + " 0 1 0 \n";
    // Strings have their "@" from version 700.
    const std::string at = version >= 700 ? "@" : "";
    if (version >= 200) text += at + "4 test " + at + "8 ACIS 7.0 " + at + "4 date \n1 9.9999999999999995e-007 1e-010 \n";
    return text + records + (version >= 21800 ? "End-of-ASM-data \n" : "End-of-ACIS-data \n");
}

// The written line of the record at the index (the header lines skipped).
std::string lineOf(const Bytes& model, std::size_t index, std::size_t headerLines)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < headerLines + index; ++i) at = model.find('\n', at) + 1;
    std::string line = model.substr(at, model.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

TEST(AcisTopologyRecordsTest, FieldsFollowTheirVersions)
{
    struct Case
    {
        std::int32_t version;
        std::string records;
        std::size_t record; // the record checked
        std::int32_t writeVersion;
        std::string written; // its line written at writeVersion
    };
    const Case kCases[] = {
        // Below 202 a coedge's sense is a long: any non-zero value is
        // reversed, written as 1.
        {201,
         "coedge $-1 $0 $0 $-1 $-1 5 $-1 $-1 #\n",
         0, 201, "coedge $-1 $0 $0 $-1 $-1 1 $-1 $-1 #"},
        {201,
         "coedge $-1 $0 $0 $-1 $-1 5 $-1 $-1 #\n",
         0, 400, "coedge $-1 $0 $0 $-1 $-1 reversed $-1 $-1 #"},
        // A double-sided face keeps the containment it was read with; a
        // single-sided one has none.
        {400, "face $-1 $-1 $-1 $-1 $-1 $-1 forward double in #\n", 0, 400,
         "face $-1 $-1 $-1 $-1 $-1 $-1 forward double in #"},
        {400, "face $-1 $-1 $-1 $-1 $-1 $-1 reversed single #\n", 0, 400,
         "face $-1 $-1 $-1 $-1 $-1 $-1 reversed single #"},
        // A coedge whose owner is a wire writes the same number back.
        {400,
         "coedge $-1 $0 $0 $-1 $-1 forward $1 $-1 #\nwire $-1 $-1 $0 $-1 $-1 out #\n",
         0, 400, "coedge $-1 $0 $0 $-1 $-1 forward $1 $-1 #"},
        // Shells have a wire and wires a subshell and containment from 107.
        {106, "shell $-1 $-1 $-1 $-1 $-1 #\n", 0, 107, "shell $-1 $-1 $-1 $-1 $-1 $-1 #"},
        // (logicals are numbers before 200)
        {106, "wire $-1 $-1 $-1 $-1 #\n", 0, 107, "wire $-1 $-1 $-1 $-1 $-1 0 #"},
        // A tolerant vertex before 21500 has one tolerance, standing for all
        // three.
        {21200, "tvertex-vertex $-1 -1 $-1 $-1 2 $-1 0.001 #\n", 0, 21500,
         "tvertex-vertex $-1 -1 $-1 $-1 2 $-1 0.001 0.001 0.001 #"},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        if (!readModel(file, satModel(c.version, c.records)))
        {
            ADD_FAILURE() << c.records;
            continue;
        }
        const Bytes written = writeModel(file, ACIS::File::kFormatSat | std::uint32_t(c.writeVersion));
        const std::size_t header = c.writeVersion >= 200 ? 3 : 1;
        const std::size_t extra = c.writeVersion >= 20800 ? 1 : 0; // the "asmheader" record
        EXPECT_EQ(lineOf(written, c.record + extra, header), c.written) << c.records << " at " << c.writeVersion;
    }
}

// A coedge owned by a wire (one owner number on the stream), and a vertex
// that says it starts its edge where it ends it.
TEST(AcisTopologyRecordsTest, WireOwnersResolveAndWrongEndsAreRepaired)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(21200, "coedge $-1 -1 $-1 $0 $0 $-1 $2 forward $1 $-1 #\n"
                                                "wire $-1 -1 $-1 $-1 $0 $-1 $-1 out #\n"
                                                "edge $-1 -1 $-1 $3 0 $4 1 $0 $-1 forward @7 unknown #\n"
                                                "vertex $-1 -1 $-1 $2 0 $5 #\n"
                                                "vertex $-1 -1 $-1 $2 0 $5 #\n"
                                                "point $-1 -1 $-1 0 0 0 #\n")));
    // The file's records follow its "asmheader" record.
    auto* pCoedge = dynamic_cast<ACIS::Coedge*>(file.recordAt(1));
    ASSERT_NE(pCoedge, nullptr);
    EXPECT_EQ(pCoedge->loop(), nullptr);
    EXPECT_EQ(pCoedge->wire(), dynamic_cast<ACIS::Wire*>(file.recordAt(2)));
    auto* pEnd = dynamic_cast<ACIS::Vertex*>(file.recordAt(5));
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->whichEnd(), 0);
    const Bytes written = writeModel(file, 0);
    // Written at 21200 with its "asmheader" record first.
    EXPECT_NE(written.find("coedge $-1 -1 $-1 $1 $1 $-1 $3 forward $2 $-1 #"), Bytes::npos);
    EXPECT_NE(written.find("vertex $-1 -1 $-1 $3 0 $6 #"), Bytes::npos);
    EXPECT_NE(written.find("vertex $-1 -1 $-1 $3 1 $6 #"), Bytes::npos);
    EXPECT_EQ(pEnd->whichEnd(), 1);
}
} // namespace acis_topology_records_test

namespace acis_topology_records_test
{
// Body kinds: a planar sheet needs every lump to be one shell of one planar
// face; a face bounded by an edge that one coedge uses is open.
TEST(AcisTopologyRecordsTest, BodyKindsFollowTheirShellsAndFaces)
{
    const std::string plane = "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n";
    const std::string cone = "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I #\n";
    struct Case
    {
        std::string records;
        std::int32_t kind;
    };
    // body $0, lumps from $1; faces on surface $9 (a plane) or $10 (a cone).
    const Case kCases[] = {
        {"body $-1 -1 $-1 $-1 $-1 $-1 #\n", 1},
        // two lumps of one planar face each
        {"body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 $2 $3 $0 #\nlump $-1 -1 $-1 $-1 $4 $0 #\n"
         "shell $-1 -1 $-1 $-1 $-1 $5 $-1 $1 #\nshell $-1 -1 $-1 $-1 $-1 $6 $-1 $2 #\n"
         "face $-1 -1 $-1 $-1 $-1 $3 $-1 $7 forward single #\nface $-1 -1 $-1 $-1 $-1 $4 $-1 $7 forward single #\n" +
             plane,
         3},
        // one lump of two shells
        {"body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 $-1 $2 $0 #\nshell $-1 -1 $-1 $3 $-1 $4 $-1 $1 #\n"
         "shell $-1 -1 $-1 $-1 $-1 $5 $-1 $1 #\nface $-1 -1 $-1 $-1 $-1 $2 $-1 $6 forward single #\n"
         "face $-1 -1 $-1 $-1 $-1 $3 $-1 $6 forward single #\n" +
             plane,
         2},
        // one face on a cone, double-sided: open
        {"body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 $-1 $2 $0 #\nshell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
         "face $-1 -1 $-1 $-1 $-1 $2 $-1 $4 forward double out #\n" +
             cone,
         4},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, satModel(700, c.records))) << c.records;
        EXPECT_EQ(file.bodyKind(), c.kind) << c.records;
    }
    ACIS::File empty;
    EXPECT_EQ(empty.bodyKind(), 0);
}
} // namespace acis_topology_records_test
