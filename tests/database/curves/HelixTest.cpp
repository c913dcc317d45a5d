// The helix entity: its parameters read from the drawings of every release
// and from DXF, checked against the stored curve (which must follow them),
// and carried unchanged through DWG and DXF filing.

#include <cmath>

#include "../DwgObjectMap.h"
#include "../dwgload/DwgLoadFixture.h"
#include "CurveFixture.h"
#include "database/curves/WzDbHelix.h"
#include "support/WzTestSupport.h"

namespace helix_test
{
using wztest::drawingPath;

constexpr double kTwoPi = 6.283185307179586;

// The helix of the drawings Helix.dwg/.dxf as their dumps give it: axis
// through (2.25405, 13.3778, 0) along z, base radius 1.36885, top radius
// 6.82783, 3 turns of 1/3 each (1 high).
void expectDumpedHelix(const WzDbHelix* p)
{
    EXPECT_NEAR(p->axisPoint().distanceTo(WzGePoint3d(2.25405, 13.3778, 0.0)), 0.0, 1e-4);
    EXPECT_NEAR((p->axisVector() - WzGeVector3d(0.0, 0.0, 1.0)).length(), 0.0, 1e-12);
    EXPECT_NEAR(p->startPoint().distanceTo(p->axisPoint()), 1.36885, 1e-5);
    EXPECT_NEAR(p->radius(), 6.82783, 1e-5);
    EXPECT_NEAR(p->turns(), 3.0, 1e-12);
    EXPECT_NEAR(p->turnHeight(), 1.0 / 3.0, 1e-12);

    // The stored curve climbs and widens with the angle swept about the
    // axis, turning the way the handedness says.
    double t0 = 0, t1 = 0;
    ASSERT_EQ(p->getStartParam(t0), eOk);
    ASSERT_EQ(p->getEndParam(t1), eOk);
    const WzGePoint3d b = p->axisPoint();
    const double d = p->startPoint().distanceTo(b);
    WzGePoint3d q;
    ASSERT_EQ(p->getPointAtParam(t0, q), eOk);
    EXPECT_LT(q.distanceTo(p->startPoint()), 1e-6);
    double swept = 0.0, last = std::atan2(q.y - b.y, q.x - b.x);
    const int n = 3000;
    for (int i = 1; i <= n; ++i)
    {
        ASSERT_EQ(p->getPointAtParam(t0 + (t1 - t0) * i / n, q), eOk);
        const double a = std::atan2(q.y - b.y, q.x - b.x);
        swept += std::remainder(a - last, kTwoPi);
        last = a;
        const double turned = std::fabs(swept);
        const double r = std::hypot(q.x - b.x, q.y - b.y);
        ASSERT_NEAR(r, d + (p->radius() - d) * turned / (p->turns() * kTwoPi), 0.01 * p->radius()) << i;
        ASSERT_NEAR(q.z - b.z, turned * p->turnHeight() / kTwoPi, 0.01) << i;
    }
    EXPECT_NEAR(std::fabs(swept), p->turns() * kTwoPi, 1e-3);
    EXPECT_EQ(swept > 0.0, p->isRightHanded());
}

class HelixDrawingsTest : public DwgLoadFixture
{
};

TEST_F(HelixDrawingsTest, EveryReleaseAndTheDxfGiveTheDumpedHelix)
{
    for (const char* name : {"2000/Helix.dwg", "2004/Helix.dwg", "2007/Helix.dwg", "2010/Helix.dwg", "2013/Helix.dwg",
                             "2018/Helix.dwg", "2007/Helix.dxf"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(drawingPath(name));
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
        ASSERT_EQ(entities.size(), 1u);
        const auto* pHelix = dynamic_cast<const WzDbHelix*>(entities[0].get());
        ASSERT_NE(pHelix, nullptr);
        expectDumpedHelix(pHelix);
        // The DXF twin says 290 1 and 280 1.
        EXPECT_TRUE(pHelix->isRightHanded());
        EXPECT_EQ(pHelix->constraint(), 1);
    }
}

// DWG and DXF filing carry every parameter behind the spline part.
TEST_F(HelixDrawingsTest, ParametersSurviveDwgAndDxfFiling)
{
    WzDbDatabasePtr pDb = read(drawingPath("2007/Helix.dwg"));
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
    ASSERT_EQ(entities.size(), 1u);
    const auto* pSource = dynamic_cast<const WzDbHelix*>(entities[0].get());
    ASSERT_NE(pSource, nullptr);
    // A helix of the drawing open for write, as DXF reading wants it.
    const auto resident = [&] {
        const WzDbHelixPtr pNew = WzDbHelix::createObject();
        const WzDbObjectId id = pDb->addObject(pNew.get(), pDb->modelSpaceBlockId());
        return checkedCast<WzDbHelix>(id.openOrThrow(WzDb::kForWrite).get());
    };
    const auto same = [&](const WzDbHelix* p) {
        EXPECT_LT(p->axisPoint().distanceTo(pSource->axisPoint()), 1e-12);
        EXPECT_LT(p->startPoint().distanceTo(pSource->startPoint()), 1e-12);
        EXPECT_LT((p->axisVector() - pSource->axisVector()).length(), 1e-12);
        EXPECT_NEAR(p->radius(), pSource->radius(), 1e-12);
        EXPECT_NEAR(p->turns(), pSource->turns(), 1e-12);
        EXPECT_NEAR(p->turnHeight(), pSource->turnHeight(), 1e-12);
        EXPECT_EQ(p->isRightHanded(), pSource->isRightHanded());
        EXPECT_EQ(p->constraint(), pSource->constraint());
        EXPECT_EQ(p->numControlPoints(), pSource->numControlPoints());
    };
    for (const int version : {23, 27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        {
            common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb.get());
            w.openWrite(bytes);
            pSource->writeDwgFields(&w);
            w.closeWrite();
        }
        const WzDbHelixPtr pCopy = WzDbHelix::createObject();
        {
            common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, version, pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
        }
        same(pCopy.get());

        const std::string text = curve_test::CurveTest::writtenDxfText(pSource, version, false, pDb.get());
        EXPECT_NE(text.find("AcDbHelix"), std::string::npos);
        const WzDbHelixPtr pFromDxf = resident();
        ASSERT_EQ(curve_test::CurveTest::readDxfText(pFromDxf.get(), text, version, pDb.get()), eOk);
        same(pFromDxf.get());
        expectDumpedHelix(pFromDxf.get());

        // A parameter that is not a number is refused with a clear error.
        std::string hostile = text;
        const std::size_t code = hostile.find(" 41", hostile.find("AcDbHelix"));
        ASSERT_NE(code, std::string::npos);
        const std::size_t value = hostile.find('\n', code) + 1;
        hostile.replace(value, hostile.find_first_of("\r\n", value) - value, "nan");
        const WzDbHelixPtr pHostile = resident();
        WzResult hostileResult = eOk;
        const int thrown = wztest::thrownCode([&] {
            hostileResult = curve_test::CurveTest::readDxfText(pHostile.get(), hostile, version, pDb.get());
        });
        EXPECT_EQ(thrown, eBadDxfFile);
        EXPECT_EQ(hostileResult, eOk);
    }
}
} // namespace helix_test
