// Reactive text: its source in DXF chunks (250 characters a group, the last
// as group 1) and its fields through DWG, the text of an expression and of a
// file (missing files show the error text), a height of 0 taking the text
// style's, the extents of the last layout, and the transform.

#include "../dimrecompute/DimRebuildFixture.h"
#include "../curves/CurveFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../text/FixedBoxesMeasurer.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/RText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDummyDraw.h"
#include "tests/support/WzTestSupport.h"

namespace rtext_test
{
using curve_test::CurveTest;

// The number of groups of a code in written DXF text.
int groupCount(const std::string& text, int code)
{
    int n = 0, line = 0;
    std::size_t from = 0;
    while (from < text.size())
    {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        if (line % 2 == 0)
        {
            const std::string s = text.substr(from, to - from);
            const std::size_t start = s.find_first_not_of(' ');
            if (start != std::string::npos && std::stoi(s.substr(start)) == code) ++n;
        }
        ++line;
        from = to + 1;
    }
    return n;
}

class RTextTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    RTextPtr inModel()
    {
        RTextPtr p = RText::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        return p;
    }
    static WzGeExtents3d extentsOf(RText* p)
    {
        WzGeExtents3d box;
        EXPECT_EQ(p->getGeomExtents(box), eOk);
        return box;
    }
};

TEST_F(RTextTest, LongSourcesTravelInDxfChunksAndComeBackWhole)
{
    const struct
    {
        int length, threes;
    } cases[] = {{600, 2}, {250, 0}, {251, 1}, {10, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        const RTextPtr p = inModel();
        std::u16string source;
        for (int i = 0; i < c.length; ++i) source += char16_t(u'a' + i % 26);
        p->setSource(WzString(source.data(), int(source.size())));
        p->setPosition({1, 2, 3});
        p->setNormal({0, 1, 1});
        p->setRotation(0.5);
        p->setHeight(0.75);
        p->setFlags(RText::kDieselSource);
        const std::string text = CurveTest::writtenDxfText(p.get(), 33, false, m_pDb.get());
        EXPECT_EQ(groupCount(text, 3), c.threes);
        EXPECT_EQ(groupCount(text, 1), 1);
        EXPECT_EQ(groupCount(text, 7), 1);
        const RTextPtr pBack = inModel();
        ASSERT_EQ(CurveTest::readDxfText(pBack.get(), text, 33, m_pDb.get()), eOk);
        EXPECT_EQ(pBack->source(), p->source());
        EXPECT_TRUE(pBack->position().isEqualTo({1, 2, 3}));
        EXPECT_TRUE(pBack->normal().isEqualTo(WzGeVector3d(0, 1, 1).normal()));
        EXPECT_NEAR(pBack->rotation(), 0.5, 1e-12);
        EXPECT_EQ(pBack->height(), 0.75);
        EXPECT_EQ(pBack->flags(), RText::kDieselSource);
        EXPECT_EQ(pBack->textStyle(), m_pDb->firstTextStyleId());
    }
}

TEST_F(RTextTest, FieldsComeBackThroughDwg)
{
    const RTextPtr p = inModel();
    p->setSource(WzString(u"$(getvar,clayer)"));
    p->setPosition({-4, 5, 0.5});
    p->setRotation(1.25);
    p->setHeight(0.0);
    p->setFlags(3);
    WzUInt8Array bytes;
    common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    w.closeWrite();
    const RTextPtr pBack = inModel();
    common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pBack->readDwgFields(&r), eOk);
    EXPECT_EQ(pBack->source(), p->source());
    EXPECT_TRUE(pBack->position().isEqualTo({-4, 5, 0.5}));
    EXPECT_EQ(pBack->rotation(), 1.25);
    EXPECT_EQ(pBack->height(), 0.0);
    EXPECT_EQ(pBack->flags(), 3);
    // The null style was written as the first text style.
    EXPECT_EQ(pBack->textStyle(), m_pDb->firstTextStyleId());
}

TEST_F(RTextTest, ExpressionsAndFilesGiveTheText)
{
    const RTextPtr p = inModel();
    p->setFlags(RText::kDieselSource);
    p->setSource(WzString(u"$(+,1,2)"));
    EXPECT_EQ(p->evaluateText(), WzString(u"3"));
    p->setFlags(0);
    p->setSource(WzString(u"no-such-rtext-source.txt"));
    EXPECT_EQ(p->evaluateText(), WzString(u"RTEXT: file open error"));
    // A file in a support folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rtext-test-folder";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "rtext-source.txt", std::ios::binary);
        out << "first line";
    }
    m_recording.setSupportFolders({folder.string()});
    p->setSource(WzString(u"rtext-source.txt"));
    EXPECT_EQ(p->evaluateText(), WzString(u"first line"));
    std::filesystem::remove_all(folder);
}

TEST_F(RTextTest, HeightZeroTakesTheStylesHeightAndExtentsAreTheLastLayout)
{
    const text_test::FixedBoxesInUse boxes;
    const RTextPtr p = inModel();
    p->setFlags(RText::kDieselSource);
    p->setSource(WzString(u"ABC"));
    p->setPosition({10, 20, 0});
    p->setHeight(2.5);
    const WzGeExtents3d fixed = extentsOf(p.get());
    ASSERT_GT(fixed.maxPoint().x - fixed.minPoint().x, 0.0);
    // The box hangs from the insertion point, the top left corner.
    EXPECT_NEAR(fixed.minPoint().x, 10.0, 1e-9);
    EXPECT_NEAR(fixed.maxPoint().y, 20.0, 1e-9);
    {
        const WzDbObjectPtr pStyle = m_pDb->firstTextStyleId().open(WzDb::kForWrite);
        checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setTextHeight(2.5);
    }
    p->setHeight(0.0);
    const WzGeExtents3d byStyle = extentsOf(p.get());
    EXPECT_TRUE(byStyle.minPoint().isEqualTo(fixed.minPoint()));
    EXPECT_TRUE(byStyle.maxPoint().isEqualTo(fixed.maxPoint()));
}

TEST_F(RTextTest, TransformTurnsTheNormalAndScalesTheHeight)
{
    const RTextPtr p = inModel();
    p->setPosition({1, 0, 0});
    p->setHeight(0.5);
    const WzGeMatrix3d xform = WzGeMatrix3d::translation({0, 0, 5}) *
                               WzGeMatrix3d::rotation(1.5707963267948966, WzGeVector3d::kXAxis) *
                               WzGeMatrix3d().setToScaling(2.0);
    ASSERT_EQ(p->transformBy(xform), eOk);
    EXPECT_TRUE(p->position().isEqualTo({2, 0, 5}));
    EXPECT_NEAR(p->height(), 1.0, 1e-12);
    EXPECT_TRUE(p->normal().isEqualTo({0, -1, 0}));
    WzGeMatrix3d squash;
    squash.setToScaling(WzGeScale3d(1, 2, 1));
    WzSmartPtr<WzDbEntity> pCopy;
    EXPECT_EQ(p->getTransformedCopy(squash, pCopy), eCannotTransformByNonUniformScaling);
    EXPECT_EQ(p->getTransformedCopy(WzGeMatrix3d::translation({1, 1, 1}), pCopy), eOk);
    ASSERT_TRUE(pCopy);
    EXPECT_TRUE(checkedCast<RText>(pCopy.get())->position().isEqualTo({3, 1, 6}));
    EXPECT_EQ(wztest::thrownCode([&] { p->setNormal({0, 0, 0}); }), eInvalidInput);
}

// The reading direction turns with the text: a turn about the normal adds to
// the rotation, a mirror across the text's y reverses it, a turn of the
// plane about the reading direction keeps it.
TEST_F(RTextTest, TransformTurnsTheReadingDirection)
{
    struct Case
    {
        WzGeMatrix3d xform;
        double rotation;
    };
    WzGeMatrix3d mirror;
    mirror.setToMirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kYAxis));
    const double turn = 6.283185307179586;
    const Case cases[] = {
        {WzGeMatrix3d::rotation(0.5, WzGeVector3d::kZAxis), 0.7},
        {WzGeMatrix3d::rotation(-0.3, WzGeVector3d::kZAxis, {4, 4, 0}), turn - 0.1},
        {WzGeMatrix3d::rotation(1.5707963267948966, WzGeVector3d::kXAxis), 0.2},
        {mirror, turn - 0.2},
    };
    for (const Case& c : cases)
    {
        const RTextPtr p = inModel();
        p->setRotation(0.2);
        ASSERT_EQ(p->transformBy(c.xform), eOk);
        EXPECT_NEAR(p->rotation(), c.rotation, 1e-9);
    }
}
} // namespace rtext_test

namespace rtext_test
{
// An expression is expanded for every drawing: a variable changed between two
// drawings shows its new value, and the extents pass follows the last one.
TEST_F(RTextTest, AnExpressionIsLaidOutAfreshAtEveryDrawing)
{
    const text_test::FixedBoxesInUse boxes;
    const RTextPtr p = inModel();
    p->setFlags(RText::kDieselSource);
    p->setSource(WzString(u"$(getvar,textsize)"));
    p->setHeight(1.0);
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    m_pDb->setTEXTSIZE(0.5);
    p->worldDraw(&draw);
    const double first = p->laidOutWidth();
    m_pDb->setTEXTSIZE(12.5);
    p->worldDraw(&draw);
    EXPECT_NEAR(p->laidOutWidth() - first, 1.0, 1e-9);
    const WzGeExtents3d box = extentsOf(p.get());
    EXPECT_NEAR(box.maxPoint().x - box.minPoint().x, p->laidOutWidth(), 1e-9);
}
} // namespace rtext_test

namespace rtext_test
{
// A rotation far past a turn (a file may hold any finite angle) draws as the
// same angle reduced to one turn, as the other texts draw it.
TEST_F(RTextTest, ARotationOfManyTurnsDrawsAsItsReducedAngle)
{
    const text_test::FixedBoxesInUse boxes;
    const RTextPtr p = inModel();
    p->setFlags(RText::kDieselSource);
    p->setSource(WzString(u"ABC"));
    p->setPosition({3, -2, 0});
    p->setHeight(1.5);
    for (const double turns : {1e12, -3e15, 1e300})
    {
        SCOPED_TRACE(turns);
        const double reduced = std::remainder(turns, 2.0 * 3.14159265358979323846);
        p->setRotation(reduced);
        const WzGeExtents3d expected = extentsOf(p.get());
        ASSERT_GT(expected.maxPoint().x - expected.minPoint().x, 0.0);
        p->setRotation(turns);
        WzGeExtents3d box;
        ASSERT_EQ(wztest::thrownCode([&] { EXPECT_EQ(p->getGeomExtents(box), eOk); }), eOk);
        EXPECT_TRUE(box.minPoint().isEqualTo(expected.minPoint(), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(box.maxPoint().isEqualTo(expected.maxPoint(), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_EQ(p->rotation(), turns);
    }
}
} // namespace rtext_test
