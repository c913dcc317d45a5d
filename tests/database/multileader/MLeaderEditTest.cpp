// Editing multileaders: transform (translation, scaling, mirroring of text
// and block content, refused matrices), moves and landing sides, the layout
// of roots against the content, the style update, rescaling, the close step
// and the audit.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace mleader_edit_test
{
WzDbMLeaderImpl* impl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }
bool near(const WzGeVector3d& a, const WzGeVector3d& b, double tol = 1e-9) { return (a - b).length() <= tol; }

class MLeaderEditTest : public DwgLoadFixture
{
protected:
    // A text multileader outside any database: one root at (10,5,0) whose
    // landing (length 2) points along +x to a left-attached text "ABC" of
    // height 1 at (12.5,5.5,0), with gap 0.5, and one leader line from
    // (2,1,0) to (6,4,0).
    static WzSmartPtr<WzDbMLeader> textLeader()
    {
        WzSmartPtr<WzDbMLeader> p = WzDbMLeader::createObject();
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_contentType = 2;
        m->m_doglegLength = 2.0;
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        r.m_textHeight = 1.0;
        r.m_landingGap = 0.5;
        r.m_arrowheadSize = 0.25;
        r.m_textLeftAttachment = 1;
        r.m_textRightAttachment = 1;
        r.m_contentBasePoint = WzGePoint3d(12.0, 5.0, 0.0);
        auto* pText = static_cast<MLContent_Text*>(r.setContentType(2));
        pText->m_contents = WzString(u"ABC");
        pText->m_location = WzGePoint3d(12.5, 5.5, 0.0);
        pText->m_attachment = 1;
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        root.m_connectionPoint = WzGePoint3d(10.0, 5.0, 0.0);
        root.m_doglegDirection = WzGeVector3d::kXAxis;
        root.m_landingDistance = 2.0;
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        line.m_vertices.append(WzGePoint3d(2.0, 1.0, 0.0));
        line.m_vertices.append(WzGePoint3d(6.0, 4.0, 0.0));
        line.m_arrowheadSize = 0.3;
        return p;
    }

    // A drawing with the text style and multileader style of a real file.
    WzDbDatabasePtr fontDrawing() { return read(testdata() + "/drawings/2013/Leader.dwg"); }

    // Appends to model space; the text takes the drawing's text style, so
    // that it has a font to be measured with.
    static void addToModelSpace(WzDbDatabase* pDb, WzDbMLeader* p)
    {
        {
            WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
            checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p);
        }
        if (MLContent_Text* pText = impl(p)->m_defaultContext.textContent()) pText->m_textStyleId = pDb->getTEXTSTYLE();
    }

    // A block in the drawing holding one line from (-1,-1) to (1,1).
    static WzDbObjectId squareBlock(WzDbDatabase* pDb)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        const WzDbObjectId id = pDb->addObject(pBlock.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(-1.0, -1.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(1.0, 1.0, 0.0));
        pBlock->appendEntity(pLine.get());
        return id;
    }

    // A block multileader: the block at (20,0,0), connection type 1, one
    // root at (17,0,0) with a landing of 2 along +x.
    static WzSmartPtr<WzDbMLeader> blockLeader(const WzDbObjectId& blockId)
    {
        WzSmartPtr<WzDbMLeader> p = WzDbMLeader::createObject();
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_contentType = 1;
        m->m_doglegLength = 2.0;
        m->m_enableDogleg = false;
        m->m_overrideFlags = 0x1000000u | 0x200000u | 0x400000u;
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        r.m_blockConnectionType = 1;
        auto* pBlock = static_cast<MLContent_Block*>(r.setContentType(1));
        pBlock->m_blockRecordId = blockId;
        pBlock->m_location = WzGePoint3d(20.0, 0.0, 0.0);
        pBlock->m_transform = WzGeMatrix3d::translation(WzGeVector3d(20.0, 0.0, 0.0));
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        root.m_connectionPoint = WzGePoint3d(17.0, 0.0, 0.0);
        root.m_doglegDirection = WzGeVector3d::kXAxis;
        root.m_landingDistance = 2.0;
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        line.m_vertices.append(WzGePoint3d(10.0, -3.0, 0.0));
        return p;
    }
};

// ---------------------------------------------------------------- transform

TEST_F(MLeaderEditTest, TranslationAndUniformScalingMoveEveryPointAndScaleEveryLength)
{
    struct Case
    {
        const char* name;
        WzGeMatrix3d m;
        double s;
    };
    const WzGeVector3d shift(3.0, -7.0, 0.0);
    const Case cases[] = {
        {"translation", WzGeMatrix3d::translation(shift), 1.0},
        {"scale 2 about (1,2,0)", WzGeMatrix3d().setToScaling(2.0, WzGePoint3d(1.0, 2.0, 0.0)), 2.0},
        {"rotation 30 degrees", WzGeMatrix3d::rotation(0.5235987755982988, WzGeVector3d::kZAxis, WzGePoint3d(4.0, 4.0, 0.0)),
         1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto p = textLeader();
        ASSERT_EQ(p->transformBy(c.m), eOk);
        const WzDbMLeaderImpl* m = impl(p.get());
        const WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        const WzMLeaderRoot& root = r.m_leaderRoots[0];
        EXPECT_TRUE(near(root.m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0).transformBy(c.m)));
        EXPECT_TRUE(near(root.m_leaderLines[0].m_vertices[0], WzGePoint3d(2.0, 1.0, 0.0).transformBy(c.m)));
        EXPECT_TRUE(near(root.m_doglegDirection, WzGeVector3d(WzGeVector3d::kXAxis).transformBy(c.m).normal()));
        EXPECT_NEAR(root.m_landingDistance, 2.0 * c.s, 1e-12);
        EXPECT_NEAR(root.m_leaderLines[0].m_arrowheadSize, 0.3 * c.s, 1e-12);
        EXPECT_NEAR(m->m_doglegLength, 2.0 * c.s, 1e-12);
        EXPECT_NEAR(r.m_textHeight, 1.0 * c.s, 1e-12);
        EXPECT_NEAR(r.m_landingGap, 0.5 * c.s, 1e-12);
        EXPECT_NEAR(r.m_arrowheadSize, 0.25 * c.s, 1e-12);
        EXPECT_EQ(m->m_overrideFlags, c.s == 1.0 ? 0u : 0x1000000u);
        EXPECT_EQ(r.m_textAlignment, 0);
        EXPECT_TRUE(near(r.textContent()->m_location, WzGePoint3d(12.5, 5.5, 0.0).transformBy(c.m)));
        EXPECT_TRUE(near(r.textContent()->m_direction, WzGeVector3d(WzGeVector3d::kXAxis).transformBy(c.m).normal()));
        EXPECT_TRUE(near(r.m_contentBasePoint, WzGePoint3d(12.0, 5.0, 0.0).transformBy(c.m)));
    }
}

TEST_F(MLeaderEditTest, NonUniformMatricesAreRefusedAndChangeNothing)
{
    const auto p = textLeader();
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(2.0, 1.0, 1.0));
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    WzSmartPtr<WzDbEntity> pCopy;
    EXPECT_EQ(p->getTransformedCopy(stretch, pCopy), eExplodeBeforeTransform);
    EXPECT_FALSE(pCopy);
    const WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0)));
    EXPECT_EQ(r.m_textHeight, 1.0);
    EXPECT_EQ(impl(p.get())->m_overrideFlags, 0u);
}

TEST_F(MLeaderEditTest, TransformedCopyLeavesTheSourceAsItWas)
{
    const auto p = textLeader();
    const WzGeMatrix3d m = WzGeMatrix3d().setToScaling(3.0);
    WzSmartPtr<WzDbEntity> pCopy;
    ASSERT_EQ(p->getTransformedCopy(m, pCopy), eOk);
    const auto pLeader = tryCast<WzDbMLeader>(pCopy.get());
    ASSERT_TRUE(pLeader);
    EXPECT_NEAR(impl(pLeader.get())->m_defaultContext.m_textHeight, 3.0, 1e-12);
    EXPECT_TRUE(near(impl(pLeader.get())->m_defaultContext.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(30.0, 15.0, 0.0)));
    EXPECT_EQ(impl(p.get())->m_defaultContext.m_textHeight, 1.0);
    EXPECT_TRUE(near(impl(p.get())->m_defaultContext.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0)));
}

// A landing of length 0 keeps 0 and still turns; a vector stored as zero
// stays zero, so the rest of the record is transformed too.
TEST_F(MLeaderEditTest, ZeroLandingsAndZeroVectorsStayZero)
{
    const auto p = textLeader();
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    r.m_leaderRoots[0].m_landingDistance = 0.0;
    WzMLeaderRoot& zero = appendRoot(r.m_leaderRoots);
    zero.m_doglegDirection = WzGeVector3d();
    zero.m_connectionPoint = WzGePoint3d(1.0, 1.0, 0.0);
    zero.m_landingDistance = 1.5;
    const WzGeMatrix3d m = WzGeMatrix3d::rotation(1.2, WzGeVector3d::kZAxis) * WzGeMatrix3d().setToScaling(2.0);
    ASSERT_EQ(p->transformBy(m), eOk);
    EXPECT_EQ(r.m_leaderRoots[0].m_landingDistance, 0.0);
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, WzGeVector3d(std::cos(1.2), std::sin(1.2), 0.0)));
    EXPECT_TRUE(near(r.m_leaderRoots[1].m_doglegDirection, WzGeVector3d()));
    EXPECT_TRUE(near(r.m_leaderRoots[1].m_connectionPoint, WzGePoint3d(1.0, 1.0, 0.0).transformBy(m)));
    EXPECT_NEAR(r.m_leaderRoots[1].m_landingDistance, 0.0, 1e-12);
    EXPECT_NEAR(r.m_textHeight, 2.0, 1e-12);
}

// Mirroring about the y axis: with MIRRTEXT on (no database) the text is
// turned over and hung on the first root again; with MIRRTEXT off it keeps
// reading along +x and becomes right-aligned beside the mirrored landing.
TEST_F(MLeaderEditTest, MirroredTextFollowsMirrText)
{
    const WzGeMatrix3d mirror = WzGeMatrix3d().setToMirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis));
    {
        const auto p = textLeader();
        ASSERT_EQ(p->transformBy(mirror), eOk);
        const WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
        EXPECT_TRUE(near(r.textContent()->m_normal, -WzGeVector3d::kZAxis));
        EXPECT_TRUE(near(r.textContent()->m_direction, -WzGeVector3d::kXAxis));
        EXPECT_EQ(r.m_textAlignment, 0);
        EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, -WzGeVector3d::kXAxis));
    }
    const WzDbDatabasePtr pDb = fontDrawing();
    pDb->impl()->m_MIRRTEXT = false;
    const auto p = textLeader();
    addToModelSpace(pDb.get(), p.get());
    const WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    const double width = measureMLeaderText(makeMLeaderMText(p.get(), impl(p.get())->m_defaultContext, false).get(),
                                            pDb.get()).width;
    // (The database library measures no glyphs: a text is as wide as the
    // measurer registered by the render library makes it, 0 here.)
    ASSERT_EQ(impl(p.get())->transformBy(p.get(), mirror), eOk);
    EXPECT_TRUE(near(r.textContent()->m_normal, WzGeVector3d::kZAxis));
    EXPECT_TRUE(near(r.textContent()->m_direction, WzGeVector3d::kXAxis));
    EXPECT_EQ(r.m_textAlignment, 2);
    EXPECT_EQ(r.textContent()->m_attachment & 0x2u, 0x2u);
    EXPECT_TRUE(near(r.m_contentBasePoint, WzGePoint3d(-12.0, 5.0, 0.0) - WzGeVector3d::kXAxis * (width + 1.0), 1e-9));
}

// A block whose x scale changes sign swaps left and right alignment (and
// marks it overridden); a centred one stays without the mark.
TEST_F(MLeaderEditTest, MirroredBlockSwapsItsSideAlignment)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId blockId = squareBlock(pDb.get());
    const WzGeMatrix3d mirror = WzGeMatrix3d().setToMirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis));
    for (const std::uint16_t alignment : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(2)})
    {
        SCOPED_TRACE(alignment);
        const auto p = blockLeader(blockId);
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_defaultContext.m_textAlignment = alignment;
        ASSERT_EQ(p->transformBy(mirror), eOk);
        const MLContent_Block* pBlock = m->m_defaultContext.blockContent();
        EXPECT_LT(pBlock->m_scale.sx * pBlock->m_scale.sy * pBlock->m_scale.sz, 0.0);
        EXPECT_TRUE(near(pBlock->m_location, WzGePoint3d(-20.0, 0.0, 0.0)));
        EXPECT_EQ(m->m_defaultContext.m_textAlignment, alignment == 1 ? 1 : 2 - alignment);
        EXPECT_EQ((m->m_overrideFlags & 0x4000u) != 0, alignment != 1);
    }
}

// ---------------------------------------------------------------- move

TEST_F(MLeaderEditTest, MoveTypesMoveWhatTheyName)
{
    const WzGeVector3d offset(1.0, 2.0, 5.0);  // the z part is dropped
    const WzGeVector3d inPlane(1.0, 2.0, 0.0);
    for (int type : {0, 1, 2, 3})
    {
        SCOPED_TRACE(type);
        const auto p = textLeader();
        ASSERT_EQ(p->moveMLeader(offset, type, false), eOk);
        const WzDbMLeaderImpl* m = impl(p.get());
        const WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        const bool moves = type <= 2;
        const WzGeVector3d d = moves ? inPlane : WzGeVector3d();
        EXPECT_EQ(m->m_editFlags, 2u);
        EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0) + d));
        EXPECT_TRUE(near(r.textContent()->m_location, WzGePoint3d(12.5, 5.5, 0.0) + d));
        EXPECT_TRUE(near(r.m_contentBasePoint, WzGePoint3d(12.0, 5.0, 0.0) + d));
        const WzArray<WzGePoint3d>& v = r.m_leaderRoots[0].m_leaderLines[0].m_vertices;
        EXPECT_TRUE(near(v[0], WzGePoint3d(2.0, 1.0, 0.0) + (type == 0 ? inPlane : WzGeVector3d())));
        EXPECT_TRUE(near(v[1], WzGePoint3d(6.0, 4.0, 0.0) + (type <= 1 ? inPlane : WzGeVector3d())));
    }
    // Along the normal only: nothing moves.
    const auto p = textLeader();
    ASSERT_EQ(p->moveMLeader(WzGeVector3d(0.0, 0.0, 4.0), 0, false), eOk);
    EXPECT_TRUE(near(impl(p.get())->m_defaultContext.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0)));
}

TEST_F(MLeaderEditTest, ConnectionPointOfAMultileaderWithoutRootsAndTextIsTheOrigin)
{
    const auto p = WzDbMLeader::createObject();
    impl(p.get())->m_contentType = 2;
    impl(p.get())->m_defaultContext.setContentType(2);
    WzGePoint3d point(1.0, 1.0, 1.0);
    ASSERT_EQ(p->connectionPoint(WzGeVector3d::kXAxis, point), eOk);
    EXPECT_TRUE(near(point, WzGePoint3d::kOrigin));
}

// Moving the text of a single leader past its leader line turns the landing
// round: it points the other way and the text becomes right-aligned.
TEST_F(MLeaderEditTest, MovingTheTextPastItsLeaderTurnsTheLanding)
{
    const WzDbDatabasePtr pDb = fontDrawing();
    const auto p = textLeader();
    addToModelSpace(pDb.get(), p.get());
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    const WzMLeaderTextMeasures before = m->measureText(p.get(), r, false, nullptr);
    // Test-only mode answers without changing anything.
    ASSERT_EQ(p->moveMLeader(WzGeVector3d(-20.0, 0.0, 0.0), 2, false), eOk);
    EXPECT_TRUE(m->updateLandingSides(p.get(), r, true));
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, WzGeVector3d::kXAxis));
    const WzGePoint3d connection = r.m_leaderRoots[0].m_connectionPoint;
    EXPECT_TRUE(m->updateLandingSides(p.get(), r, false));
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, -WzGeVector3d::kXAxis));
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, connection + WzGeVector3d::kXAxis * before.width, 1e-9));
    EXPECT_EQ(r.m_textAlignment, 2);
    EXPECT_EQ(r.textContent()->m_attachment & 0x2u, 0x2u);
    EXPECT_FALSE(m->updateLandingSides(p.get(), r, true));
}

TEST_F(MLeaderEditTest, CentredTextReportsASwitchButKeepsItsLanding)
{
    const auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    r.m_textAlignment = 1;
    r.textContent()->m_location += WzGeVector3d(-20.0, 0.0, 0.0);
    EXPECT_TRUE(m->updateLandingSides(p.get(), r, false));
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, WzGeVector3d::kXAxis));
    EXPECT_EQ(r.m_textAlignment, 1);
}

// Of two lines on one root only the one on the wrong side moves: to a new
// root of the lowest free index with the multileader's dogleg length, or to
// a root that already points that way.
TEST_F(MLeaderEditTest, OnlyTheLineOnTheWrongSideMovesToAnotherRoot)
{
    for (const bool existing : {false, true})
    {
        SCOPED_TRACE(existing);
        const auto p = textLeader();
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_doglegLength = 3.0;
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        r.m_leaderRoots[0].m_index = 1;
        WzMLeaderLine& second = appendLeaderLine(r.m_leaderRoots[0].m_leaderLines);
        second.m_index = 1;
        second.m_vertices.append(WzGePoint3d(40.0, 9.0, 0.0));
        if (existing)
        {
            WzMLeaderRoot& other = appendRoot(r.m_leaderRoots);
            other.m_index = 0;
            other.m_doglegDirection = -WzGeVector3d::kXAxis;
            other.m_connectionPoint = WzGePoint3d(30.0, 5.0, 0.0);
            WzMLeaderLine& line = appendLeaderLine(other.m_leaderLines);
            line.m_index = 2;
            line.m_vertices.append(WzGePoint3d(45.0, 2.0, 0.0));
        }
        EXPECT_TRUE(m->updateLandingSides(p.get(), r, false));
        ASSERT_EQ(r.m_leaderRoots.length(), 2u);
        EXPECT_EQ(r.m_leaderRoots[0].m_leaderLines.length(), 1u);
        EXPECT_TRUE(near(r.m_leaderRoots[0].m_doglegDirection, WzGeVector3d::kXAxis));
        const WzMLeaderRoot& moved = r.m_leaderRoots[1];
        EXPECT_TRUE(near(moved.m_doglegDirection, -WzGeVector3d::kXAxis));
        EXPECT_EQ(moved.m_index, 0);
        ASSERT_EQ(moved.m_leaderLines.length(), existing ? 2u : 1u);
        EXPECT_EQ(moved.m_leaderLines[existing ? 1 : 0].m_index, 1);
        for (const WzMLeaderLine& line : moved.m_leaderLines) EXPECT_EQ(line.m_rootIndex, 0);
        if (!existing)
        {
            EXPECT_EQ(moved.m_landingDistance, 3.0);
        }
    }
}

// ---------------------------------------------------------------- layout

TEST_F(MLeaderEditTest, SplitAttachAndRemoveEmptyRoots)
{
    const auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_doglegLength = 1.25;
    WzDbMLeaderAnnotContextImpl r;
    WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
    root.m_index = 3;
    root.m_doglegDirection = WzGeVector3d::kXAxis;
    WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
    line.m_vertices.append(WzGePoint3d(5.0, 0.0, 0.0));
    line.m_rootIndex = 3;
    WzMLeaderRoot& keep = appendRoot(r.m_leaderRoots);
    keep.m_index = 0;
    keep.m_doglegDirection = WzGeVector3d::kXAxis;
    appendLeaderLine(keep.m_leaderLines).m_vertices.append(WzGePoint3d(-5.0, 0.0, 0.0));
    WzArray<WzMLeaderLine> first, second;
    splitLinesBySide(r, WzGeVector3d::kXAxis, WzGePoint3d::kOrigin, first, second);
    EXPECT_EQ(first.length(), 0u);
    ASSERT_EQ(second.length(), 1u);
    EXPECT_TRUE(r.m_leaderRoots[0].m_leaderLines.isEmpty());
    m->attachLinesToSide(second, r, WzGeVector3d::kXAxis);
    ASSERT_EQ(r.m_leaderRoots.length(), 3u);
    const WzMLeaderRoot& added = r.m_leaderRoots[2];
    EXPECT_EQ(added.m_index, 1);
    EXPECT_TRUE(near(added.m_doglegDirection, -WzGeVector3d::kXAxis));
    EXPECT_EQ(added.m_landingDistance, 1.25);
    EXPECT_EQ(added.m_leaderLines[0].m_rootIndex, 1);
    removeEmptyRoots(r);
    ASSERT_EQ(r.m_leaderRoots.length(), 2u);
    EXPECT_EQ(r.m_leaderRoots[0].m_index, 0);
    EXPECT_EQ(r.m_leaderRoots[1].m_index, 1);
    // A lone root with a lone line is numbered 0.
    r.m_leaderRoots.removeAt(0);
    removeEmptyRoots(r);
    EXPECT_EQ(r.m_leaderRoots[0].m_index, 0);
    EXPECT_EQ(r.m_leaderRoots[0].m_leaderLines[0].m_rootIndex, 0);
}

TEST_F(MLeaderEditTest, LayoutPlacesTextRootsAtTheTextAndLeavesClonesAlone)
{
    const auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    m->recomputeLayout(p.get(), r, 0x1000u);
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0)));
    // Left attachment 1 hangs the landing half a line (with descent) below
    // the top left corner, one gap and one landing away.
    const WzMLeaderTextMeasures text = m->measureText(p.get(), r, false, nullptr);
    m->recomputeLayout(p.get(), r, 2);
    const WzGePoint3d expected =
        text.corners[0] - WzGeVector3d::kXAxis * 2.5 - WzGeVector3d::kYAxis * ((text.textHeight + text.firstDescent) / 2.0);
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, expected));
}

TEST_F(MLeaderEditTest, BlockRootsWithoutDoglegHangALandingFromTheBlock)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const auto p = blockLeader(squareBlock(pDb.get()));
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    r.m_leaderRoots[0].m_doglegDirection = WzGeVector3d(3.0, 4.0, 0.0) / 5.0;
    m->recomputeLayout(p.get(), r, 2);
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(20.0, 0.0, 0.0) - WzGeVector3d(1.2, 1.6, 0.0)));
    EXPECT_TRUE(near(WzGePoint3d(WzGePoint3d::kOrigin).transformBy(r.blockContent()->m_transform), WzGePoint3d(20.0, 0.0, 0.0)));
}

TEST_F(MLeaderEditTest, TextFromMTextNeedsATextRecord)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const auto p = blockLeader(squareBlock(pDb.get()));
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    try
    {
        impl(p.get())->setTextFromMText(p.get(), impl(p.get())->m_defaultContext, pText.get(), nullptr);
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
    }
}

// ---------------------------------------------------------------- scales

TEST_F(MLeaderEditTest, RescaleCarriesSizesAndRefusesUnusableScales)
{
    struct Case
    {
        double to;
        double ratio;  // expected growth
    };
    const Case cases[] = {{2.0, 2.0}, {0.0, 1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0},
                          {std::numeric_limits<double>::infinity(), 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        const auto p = textLeader();
        WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
        r.setScale(c.to, p.get());
        EXPECT_EQ(r.m_contextScale, c.ratio == 1.0 ? 1.0 : c.to);
        EXPECT_NEAR(r.m_textHeight, c.ratio, 1e-12);
        EXPECT_NEAR(r.m_landingGap, 0.5 * c.ratio, 1e-12);
        EXPECT_NEAR(r.m_leaderRoots[0].m_landingDistance, 2.0 * c.ratio, 1e-12);
        // The last root's landing moves by (new landing + new gap) x (1 - 1/ratio).
        const double h = 1.0 - 1.0 / c.ratio;
        EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0 + (4.0 + 1.0) * h, 5.0, 0.0)));
    }
}

// ---------------------------------------------------------------- style, close, audit

TEST_F(MLeaderEditTest, StyleUpdateTakesWhatIsNotOverridden)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId styleId = pDb->currentMLeaderStyleId();
    ASSERT_FALSE(styleId.isNull());
    {
        WzDbObjectPtr pObject = styleId.open(WzDb::kForWrite);
        const auto pStyle = checkedCast<WzDbMLeaderStyle>(pObject.get());
        pStyle->setEnableLanding(false);
        WzCmColor green;
        green.setColorIndex(3);
        pStyle->setTextColor(green);
    }
    for (const bool colourOverridden : {false, true})
    {
        SCOPED_TRACE(colourOverridden);
        const auto p = textLeader();
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_styleId = styleId;
        m->m_overrideFlags = 0x400u | 0x40000u | 0x1000000u | (colourOverridden ? 0x8000u : 0u);
        m->updateFromStyle(p.get(), true, false);
        EXPECT_FALSE(m->m_enableLanding);
        EXPECT_EQ(m->m_overrideFlags & 0x10u, 0x10u);
        EXPECT_EQ(m->m_textColor.colorIndex() == 3, !colourOverridden);
        EXPECT_EQ(m->m_defaultContext.textContent()->m_color.colorIndex() == 3, !colourOverridden);
    }
}

TEST_F(MLeaderEditTest, CloseLaysOutNewAndChangedMultileadersOnly)
{
    const WzDbDatabasePtr pDb = newDrawing();
    auto p = textLeader();
    WzDbObjectId id;
    const std::uint64_t before = mleaderLayoutRuns();
    {
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        id = checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
    }
    p.release();
    EXPECT_EQ(mleaderLayoutRuns(), before + 1);
    // Opened for read and closed: no layout.
    {
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    }
    EXPECT_EQ(mleaderLayoutRuns(), before + 1);
    // Changed: laid out again.
    {
        WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
        checkedCast<WzDbMLeader>(pObject.get())->moveMLeader(WzGeVector3d(1.0, 0.0, 0.0), 2, false);
    }
    EXPECT_EQ(mleaderLayoutRuns(), before + 2);
}

TEST_F(MLeaderEditTest, AuditFindsTextContentWithoutTextAndABadLinetype)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const auto p = textLeader();
    impl(p.get())->m_defaultContext.clearContent();
    WzDbAuditInfo info;
    info.setFixErrors(true);
    p->audit(&info);
    EXPECT_EQ(info.errorCount(), 2);
    EXPECT_EQ(info.fixCount(), 1);  // outside a database the linetype has none to take
    EXPECT_EQ(impl(p.get())->m_contentType, 0);
}

// ---------------------------------------------------------------- subentities

TEST_F(MLeaderEditTest, MarkersNameTheLeaderPartsAndTheContent)
{
    const auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    WzMLeaderRoot& second = appendRoot(r.m_leaderRoots);
    second.m_index = 1;
    second.m_doglegDirection = -WzGeVector3d::kXAxis;
    second.m_landingDistance = 2.0;
    appendLeaderLine(second.m_leaderLines).m_index = 1;
    struct Case
    {
        std::int64_t marker;
        bool straight, spline;
    };
    const Case cases[] = {{0, false, false},     {1, true, true},          {2, true, true},
                          {3, false, false},     {5001, true, true},       {5002, true, true},
                          {10001, true, false},  {10002, true, false},     {10003, false, false},
                          {15001, true, true},   {15002, true, true},      {15003, false, false},
                          {15004, false, false}, {-4, false, false}};
    for (const std::uint16_t type : {std::uint16_t(1), std::uint16_t(2)})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(c.marker));
            m->m_leaderType = type;
            EXPECT_EQ(m->isValidGsMarker(p.get(), c.marker), type == 1 ? c.straight : c.spline);
        }
    m->m_leaderType = 1;
    WzDbSubentityPathArray paths;
    EXPECT_EQ(p->getSubentPathsAtGsMarker(4, 5001, WzGePoint3d(), WzGeMatrix3d(), paths), eWrongSubentityType);
    EXPECT_EQ(p->getSubentPathsAtGsMarker(5, 3, WzGePoint3d(), WzGeMatrix3d(), paths), eInvalidInput);
    EXPECT_EQ(p->getSubentPathsAtGsMarker(5, 0, WzGePoint3d(), WzGeMatrix3d(), paths), eOk);
    EXPECT_TRUE(paths.isEmpty());
    ASSERT_EQ(p->getSubentPathsAtGsMarker(5, 10002, WzGePoint3d(), WzGeMatrix3d(), paths), eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].subentId().index(), 10002);
    WzArray<std::int64_t> markers;
    ASSERT_EQ(p->getGsMarkersAtSubentPath(paths[0], markers), eOk);
    ASSERT_EQ(markers.length(), 1u);
    EXPECT_EQ(markers[0], 10002);
}

TEST_F(MLeaderEditTest, SubentitiesBecomeLinesPolylinesAndTheText)
{
    const auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    const auto path = [](std::int64_t marker) { return WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(5, marker)); };
    // A line of two stored vertices with a shown landing ends at the
    // connection point: a polyline through three points.
    const WzSmartPtr<WzDbEntity> pLine = p->getSubentity(path(5001));
    const WzSmartPtr<WzDb2dPolyline> pPolyline = tryCast<WzDb2dPolyline>(pLine.get());
    ASSERT_TRUE(pPolyline);
    // The landing: a line from the connection point along the dogleg.
    const WzSmartPtr<WzDbLine> pLanding = tryCast<WzDbLine>(p->getSubentity(path(10001)).get());
    ASSERT_TRUE(pLanding);
    EXPECT_TRUE(near(pLanding->startPoint(), WzGePoint3d(10.0, 5.0, 0.0)));
    EXPECT_TRUE(near(pLanding->endPoint(), WzGePoint3d(12.0, 5.0, 0.0)));
    // Without a dogleg the line runs to the landing's end: one vertex gives a line.
    m->m_enableDogleg = false;
    m->m_defaultContext.m_leaderRoots[0].m_leaderLines[0].m_vertices.removeLast();
    const WzSmartPtr<WzDbLine> pStraight = tryCast<WzDbLine>(p->getSubentity(path(5001)).get());
    ASSERT_TRUE(pStraight);
    EXPECT_TRUE(near(pStraight->endPoint(), WzGePoint3d(12.0, 5.0, 0.0)));
    EXPECT_FALSE(p->getSubentity(path(10001)));
    // The text content gives its multiline text; its frame gives nothing.
    const WzSmartPtr<WzDbMText> pText = tryCast<WzDbMText>(p->getSubentity(path(15001)).get());
    ASSERT_TRUE(pText);
    EXPECT_EQ(pText->contents(), WzString(u"ABC"));
    EXPECT_FALSE(p->getSubentity(path(15002)));
}

// Deleting a leader line removes that line, and its root only when no line
// is left on it.
TEST_F(MLeaderEditTest, DeletingALeaderLineRemovesItsRootOnlyWhenEmpty)
{
    const auto p = textLeader();
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    appendLeaderLine(r.m_leaderRoots[0].m_leaderLines).m_index = 4;
    WzDbSubentityPathArray paths;
    paths.append(WzDbSubentityPath(p->objectId(), WzDbSubentityId(5, 5005)));
    ASSERT_EQ(p->subentityOperation1(paths), eOk);
    ASSERT_EQ(r.m_leaderRoots.length(), 1u);
    ASSERT_EQ(r.m_leaderRoots[0].m_leaderLines.length(), 1u);
    EXPECT_EQ(r.m_leaderRoots[0].m_leaderLines[0].m_index, 0);
    paths[0].subentId().setIndex(5001);
    ASSERT_EQ(p->subentityOperation1(paths), eOk);
    EXPECT_TRUE(r.m_leaderRoots.isEmpty());
}

// ---------------------------------------------------------------- round trip

// Saved for 2007 with vertical attachment, leader-line overrides and the
// 2012 flag, and loaded back: the multileader comes back as it was, the
// xrecord and version xdata gone.
TEST_F(MLeaderEditTest, RoundTripDataForOlderVersionsComeBack)
{
    struct Case
    {
        const char* name;
        int version;
        bool vertical;
        bool extend;
    };
    const Case cases[] = {
        {"2000, nothing to keep", dwgCode(WzDwgVersion::AC1015), false, false},
        {"2007, vertical", dwgCode(WzDwgVersion::AC1021), true, true},
        {"2010, the 2012 flag", dwgCode(WzDwgVersion::AC1024), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbDatabasePtr pDb = newDrawing();
        auto p = textLeader();
        WzDbMLeaderImpl* m = impl(p.get());
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        m->m_extendLeaderToText = c.extend;
        if (c.vertical)
        {
            m->m_textAttachmentDirection = 1;
            r.m_leaderRoots[0].m_attachmentDirection = 1;
            r.m_textTopAttachment = 10;
            r.m_textBottomAttachment = 10;
        }
        WzMLeaderLine& line = r.m_leaderRoots[0].m_leaderLines[0];
        line.m_overrideFlags = 0x3u;
        line.m_leaderType = 2;
        line.m_lineColor.setColorIndex(5);
        WzDbObjectId id;
        {
            WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
            id = checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
        }
        const WzGePoint3d base = r.m_contentBasePoint;
        const double landing = r.m_leaderRoots[0].m_landingDistance;
        m->decomposeForSave(p.get(), 0, c.version);
        EXPECT_TRUE(p->xData(WzString(u"ACAD_MLEADERVER")) || c.version >= dwgCode(WzDwgVersion::AC1024));
        // What the version holds of the line is lost, then read back.
        line.m_leaderType = 1;
        line.m_lineColor.setColorIndex(1);
        m->m_extendLeaderToText = false;
        if (c.vertical)
        {
            EXPECT_EQ(r.m_leaderRoots[0].m_landingDistance, 0.0);
            m->m_textAttachmentDirection = 0;
            r.m_textTopAttachment = 9;
            r.m_textBottomAttachment = 9;
        }
        // 2010 holds the line's own properties; older versions keep them.
        const bool lineKept = c.version < dwgCode(WzDwgVersion::AC1024);
        EXPECT_EQ(!p->extensionDictionary().isNull(), c.extend || c.vertical || lineKept);
        m->restoreAfterLoad(p.get(), 0, c.version);
        EXPECT_EQ(m->m_extendLeaderToText, c.extend);
        EXPECT_FALSE(p->xData(WzString(u"ACAD_MLEADERVER")));
        EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
        EXPECT_EQ(line.m_leaderType, lineKept ? 2 : 1);
        EXPECT_EQ(line.m_lineColor.colorIndex(), lineKept ? 5 : 1);
        if (c.vertical)
        {
            EXPECT_EQ(m->m_textAttachmentDirection, 1);
            EXPECT_EQ(r.m_textTopAttachment, 10);
            EXPECT_EQ(r.m_textBottomAttachment, 10);
            EXPECT_EQ(r.m_leaderRoots[0].m_landingDistance, landing);
            EXPECT_TRUE(near(r.m_contentBasePoint, base));
        }
    }
}

// A hostile round-trip record: unknown sections are passed over, groups of
// the wrong kind are skipped, a line position past the last line ends the
// walk; the record goes in every case, and nothing hangs.
TEST_F(MLeaderEditTest, HostileRoundTripRecordsEndTheWalk)
{
    const WzDbDatabasePtr pDb = newDrawing();
    auto p = textLeader();
    {
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
    }
    WzDbMLeaderImpl* m = impl(p.get());
    const auto chain = [](std::initializer_list<WzResBufPtr> items) {
        WzResBufPtr head, tail;
        for (const WzResBufPtr& item : items)
        {
            if (!head)
                head = tail = item;
            else
                tail = tail->insertChain(item.get());
        }
        return head;
    };
    const auto s = [](int code, const char16_t* text) { return WzResBuf::newStringBuffer(code, WzString(text)); };
    // An unknown section, a wrong kind for 295 (a string under 1 is no group
    // of the section), then the 2012 flag.
    const WzResBufPtr pFirst = chain({s(102, u"ZZ_UNKNOWN"), WzResBuf::newInt16Buffer(70, 3), s(102, u"ACAD_ROUNDTRIP_2012_MLEADER"),
                                      s(1, u"x"), WzResBuf::newBoolBuffer(295, true)});
    {
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        ASSERT_TRUE(pRecord);
        pRecord->setDataChain(pFirst.get());
    }
    m->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1015));
    EXPECT_TRUE(m->m_extendLeaderToText);
    EXPECT_TRUE(p->extensionDictionary().isErased());
    // A line past the last one: the walk ends, the later section is not
    // applied, and the record still goes.
    m->m_extendLeaderToText = false;
    const WzResBufPtr pSecond = chain({s(102, u"Leaderline0"), WzResBuf::newInt32Buffer(91, 7), WzResBuf::newInt16Buffer(170, 2),
                                       s(102, u"ACAD_ROUNDTRIP_2012_MLEADER"), WzResBuf::newBoolBuffer(295, true)});
    {
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        pRecord->setDataChain(pSecond.get());
    }
    m->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1015));
    EXPECT_FALSE(m->m_extendLeaderToText);
    EXPECT_TRUE(p->extensionDictionary().isErased());
    // A section of a later release leaves everything in place.
    const WzResBufPtr pThird = chain({s(102, u"ACAD_ROUNDTRIP_2030_MLEADER"), s(102, u"ACAD_ROUNDTRIP_2012_MLEADER"),
                                      WzResBuf::newBoolBuffer(295, true)});
    {
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        pRecord->setDataChain(pThird.get());
    }
    m->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1015));
    EXPECT_FALSE(m->m_extendLeaderToText);
    EXPECT_FALSE(p->extensionDictionary().isErased());
}

TEST_F(MLeaderEditTest, SavingForR14ErasesOrMakesAProxyAndR13KeepsWithoutACollector)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const int version : {dwgCode(WzDwgVersion::AC1014), dwgCode(WzDwgVersion::AC1012)})
    {
        SCOPED_TRACE(version);
        auto p = textLeader();
        addToModelSpace(pDb.get(), p.get());
        const WzDbObjectId id = p->objectId();
        const bool saved = m_services.getSAVEROUNDTRIP();
        m_services.setSAVEROUNDTRIP(false);
        impl(p.get())->decomposeForSave(p.get(), 0, version);
        m_services.setSAVEROUNDTRIP(saved);
        // R14 without round trip: erased. R13: exploded when a collector is
        // registered (none in this library's tests), else kept.
        EXPECT_EQ(id.isErased(), version == dwgCode(WzDwgVersion::AC1014));
        EXPECT_TRUE(p->objectId().isNull() || p->extensionDictionary().isNull());
    }
    // R14 with round trip, saved as DXF: a proxy takes the multileader's id.
    auto p = textLeader();
    addToModelSpace(pDb.get(), p.get());
    const WzDbObjectId id = p->objectId();
    impl(p.get())->decomposeForSave(p.get(), 1, dwgCode(WzDwgVersion::AC1014));
    p.release();
    const WzDbObjectPtr pNow = id.open(WzDb::kForRead);
    EXPECT_TRUE(tryCast<WzDbProxyEntity>(pNow.get()));
}

// A deep clone keeps its copied geometry through its first close; the source,
// changed, is laid out again.
TEST_F(MLeaderEditTest, ADeepCloneKeepsItsCopiedRootsWhenFirstClosed)
{
    const WzDbDatabasePtr pDb = newDrawing();
    auto p = textLeader();
    addToModelSpace(pDb.get(), p.get());
    const WzDbObjectId source = p->objectId();
    p.release();
    // A connection point far from where the layout puts it (set behind the
    // open state, so that nothing lays the source out again).
    {
        const WzDbObjectPtr pObject = source.open(WzDb::kForRead);
        impl(static_cast<WzDbMLeader*>(pObject.get()))->m_defaultContext.m_leaderRoots[0].m_connectionPoint =
            WzGePoint3d(100.0, 100.0, 0.0);
    }
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    WzDbObjectId cloneId;
    {
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        WzDbObjectPtr pSource = source.open(WzDb::kForRead);
        WzDbObjectPtr pClone = pSource->deepClone(mapping, pSpace.get(), true);
        ASSERT_TRUE(pClone);
        EXPECT_EQ(impl(static_cast<WzDbMLeader*>(pClone.get()))->m_editFlags & 0x1000u, 0x1000u);
        EXPECT_EQ(impl(static_cast<WzDbMLeader*>(pSource.get()))->m_editFlags & 0x1000u, 0u);
        cloneId = pClone->objectId();
    }
    ASSERT_FALSE(cloneId.isNull());
    const WzDbObjectPtr pClone = cloneId.open(WzDb::kForRead);
    const WzDbMLeaderImpl* m = impl(static_cast<WzDbMLeader*>(pClone.get()));
    EXPECT_TRUE(near(m->m_defaultContext.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(100.0, 100.0, 0.0)));
    EXPECT_EQ(m->m_editFlags, 0u);
}

// A change of the style reaches the multileaders that follow it, not while
// it is only given another reactor.
TEST_F(MLeaderEditTest, AStyleChangeReachesItsMultileaders)
{
    const WzDbDatabasePtr pDb = fontDrawing();
    const WzDbObjectId styleId = pDb->currentMLeaderStyleId();
    auto p = textLeader();
    impl(p.get())->m_styleId = styleId;
    impl(p.get())->m_overrideFlags = 0x400u | 0x40000u | 0x1000000u | 0x10000u | 0x20u | 0x80u | 0x200u;
    addToModelSpace(pDb.get(), p.get());
    const WzDbObjectId id = p->objectId();
    p.release();
    // A second multileader of the style closes as new: the first keeps its
    // colour.
    WzCmColor red;
    red.setColorIndex(1);
    {
        WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
        impl(static_cast<WzDbMLeader*>(pObject.get()))->m_textColor = red;
    }
    auto q = textLeader();
    impl(q.get())->m_styleId = styleId;
    addToModelSpace(pDb.get(), q.get());
    q.release();
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        EXPECT_EQ(impl(static_cast<WzDbMLeader*>(pObject.get()))->m_textColor.colorIndex(), 1);
    }
    // The style's text colour changes: it reaches the multileader.
    {
        WzDbObjectPtr pObject = styleId.open(WzDb::kForWrite);
        WzCmColor blue;
        blue.setColorIndex(5);
        checkedCast<WzDbMLeaderStyle>(pObject.get())->setTextColor(blue);
    }
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    EXPECT_EQ(impl(static_cast<WzDbMLeader*>(pObject.get()))->m_textColor.colorIndex(), 5);
}
} // namespace mleader_edit_test

namespace mleader_edit_test
{
// A style change that the multileader cannot follow (its block content names
// a layer, not a block) is the multileader's trouble: the style still closes
// and the host is told, nothing is thrown out of the style's close.
TEST_F(MLeaderEditTest, AStyleChangeAMultileaderCannotFollowLeavesTheStyleClosing)
{
    const WzDbDatabasePtr pDb = fontDrawing();
    const WzDbObjectId styleId = pDb->currentMLeaderStyleId();
    auto p = blockLeader(pDb->layerZeroId());
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_styleId = styleId;
    m->m_overrideFlags |= 0x400u | 0x1000u | 0x2000000u;
    addToModelSpace(pDb.get(), p.get());
    const WzDbObjectId id = p->objectId();
    p.release();
    std::int16_t direction = 0;
    {
        const WzDbObjectPtr pObject = styleId.open(WzDb::kForRead);
        direction = checkedCast<WzDbMLeaderStyle>(pObject.get())->textAttachmentDirection();
    }
    EXPECT_NO_THROW({
        WzDbObjectPtr pObject = styleId.open(WzDb::kForWrite);
        checkedCast<WzDbMLeaderStyle>(pObject.get())->setTextAttachmentDirection(direction == 0 ? 1 : 0);
        pObject.release();
    });
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    EXPECT_EQ(impl(static_cast<WzDbMLeader*>(pObject.get()))->m_textAttachmentDirection, direction == 0 ? 1 : 0);
}

// A vertically attached multileader saved for 2007 is rewritten for that
// version (horizontal attachments, no dogleg); loading it back gives the
// attachments and the dogleg length it had, not the rewritten ones.
TEST_F(MLeaderEditTest, VerticalAttachmentSavedFor2007ComesBackWithItsSideAttachmentsAndDogleg)
{
    const WzDbDatabasePtr pDb = newDrawing();
    auto p = textLeader();
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    m->m_textAttachmentDirection = 1;
    r.m_leaderRoots[0].m_attachmentDirection = 1;
    r.m_textTopAttachment = 10;
    r.m_textBottomAttachment = 10;
    r.m_textLeftAttachment = 3;
    r.m_textRightAttachment = 7;
    addToModelSpace(pDb.get(), p.get());
    m->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1021));
    // What the 2007 file holds of the multileader itself is the rewrite.
    EXPECT_EQ(m->m_doglegLength, 0.0);
    EXPECT_NE(r.m_textLeftAttachment, 3);
    m->m_textAttachmentDirection = 0;
    r.m_textTopAttachment = 9;
    r.m_textBottomAttachment = 9;
    m->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1021));
    EXPECT_EQ(m->m_textAttachmentDirection, 1);
    EXPECT_EQ(r.m_textTopAttachment, 10);
    EXPECT_EQ(r.m_textBottomAttachment, 10);
    EXPECT_EQ(r.m_textLeftAttachment, 3);
    EXPECT_EQ(r.m_textRightAttachment, 7);
    EXPECT_EQ(m->m_doglegLength, 2.0);
    EXPECT_EQ(r.m_leaderRoots[0].m_landingDistance, 2.0);
    EXPECT_TRUE(near(r.m_leaderRoots[0].m_connectionPoint, WzGePoint3d(10.0, 5.0, 0.0)));
}
} // namespace mleader_edit_test

namespace mleader_edit_test
{
// The save for 2007 overrides both side attachments; loading back, a side
// whose value is its style's follows the style again, one that differs
// keeps its override, and without a style both stay overridden.
TEST_F(MLeaderEditTest, SideOverridesOfThe2007RewriteAreDroppedWhereTheStyleGivesTheValue)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const auto pStyle = WzDbMLeaderStyle::createObject();
    pStyle->setTextAttachmentType(3, 1);
    pStyle->setTextAttachmentType(1, 2);
    const WzDbObjectId style = pDb->addObject(pStyle.get());
    for (const bool withStyle : {true, false})
    {
        SCOPED_TRACE(withStyle);
        auto p = textLeader();
        WzDbMLeaderImpl* m = impl(p.get());
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        if (withStyle) m->m_styleId = style;
        m->m_textAttachmentDirection = 1;
        r.m_leaderRoots[0].m_attachmentDirection = 1;
        r.m_textTopAttachment = 10;
        r.m_textBottomAttachment = 10;
        r.m_textLeftAttachment = 3;
        r.m_textRightAttachment = 7;
        m->m_overrideFlags = 0x40u;
        addToModelSpace(pDb.get(), p.get());
        m->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1021));
        EXPECT_EQ(m->m_overrideFlags & 0x2001000u, 0x2001000u);
        m->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1021));
        EXPECT_EQ(r.m_textLeftAttachment, 3);
        EXPECT_EQ(r.m_textRightAttachment, 7);
        EXPECT_EQ((m->m_overrideFlags & 0x1000u) != 0, !withStyle);
        EXPECT_NE(m->m_overrideFlags & 0x2000000u, 0u);
        EXPECT_NE(m->m_overrideFlags & 0x40u, 0u);
    }
}
} // namespace mleader_edit_test
