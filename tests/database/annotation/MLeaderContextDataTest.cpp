// Per-scale data of multileaders: the annotation context record (content,
// copies, overall scale) in both file forms, the data objects that carry it,
// the multileader's context extension and its annotative switch.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/leaders/WzDbLeader.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/values/WzResBuf.h"

namespace mleader_context_data_test
{
using wztest::thrownCode;

const WzGeTolerance kTight(1e-12, 1e-12);

class MLeaderContextDataTest : public per_class_data_test::PerClassDataTest
{
protected:
    static WzDbMLeaderImpl* rec(const WzDbMLeader* p)
    {
        return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbMLeaderObjectContextDataImpl* rec(const WzDbMLeaderObjectContextData* p)
    {
        return static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
    }

    // A record with every field away from its default: two roots (the
    // second without lines), a line with vertices, a break and its own
    // properties, and a text content with columns.
    void fill(WzDbMLeaderAnnotContextImpl& r)
    {
        r.m_contextScale = 2.5;
        r.m_contentBasePoint = WzGePoint3d(1.5, -2.0, 0.25);
        r.m_textHeight = 0.45;
        r.m_arrowheadSize = 0.3;
        r.m_landingGap = 0.1;
        r.m_textLeftAttachment = 1;
        r.m_textRightAttachment = 8;
        r.m_textAlignment = 2;
        r.m_blockConnectionType = 1;
        r.m_planeOrigin = WzGePoint3d(3.0, 4.0, 5.0);
        r.m_planeXAxis = WzGeVector3d(0.6, 0.8, 0.0);
        r.m_planeYAxis = WzGeVector3d(-0.8, 0.6, 0.0);
        r.m_planeNormalReversed = true;
        r.m_textTopAttachment = 10;
        r.m_textBottomAttachment = 2;

        WzMLeaderRoot root;
        root.m_leaderStateFlag = true;
        root.m_connectionPoint = WzGePoint3d(7.0, 1.0, 0.0);
        root.m_doglegDirection = WzGeVector3d(0.6, 0.8, 0.0);
        root.m_breakStartPoints.append(WzGePoint3d(1.0, 1.0, 0.0));
        root.m_breakEndPoints.append(WzGePoint3d(2.0, 2.0, 0.0));
        root.m_index = 3;
        root.m_landingDistance = 0.72;
        root.m_attachmentDirection = 1;
        WzMLeaderLine line;
        line.m_vertices.append(WzGePoint3d(9.0, 9.0, 0.0));
        line.m_vertices.append(WzGePoint3d(10.0, 12.0, -1.0));
        WzMLeaderLineBreak b;
        b.m_segmentIndex = 1;
        b.m_startPoints.append(WzGePoint3d(9.25, 9.75, 0.0));
        b.m_endPoints.append(WzGePoint3d(9.5, 10.5, 0.0));
        line.m_breaks.append(b);
        line.m_index = 5;
        line.m_rootIndex = 3;
        line.m_leaderType = 2;
        line.m_lineColor.setColorIndex(3);
        line.m_lineTypeId = m_pDb->continuousLinetypeId();
        line.m_lineWeight = 35;
        line.m_arrowheadSize = 0.2;
        line.m_overrideFlags = 0x3;
        root.m_leaderLines.append(line);
        r.m_leaderRoots.append(root);
        WzMLeaderRoot empty;
        empty.m_index = 4;
        empty.m_landingFlag = true;
        r.m_leaderRoots.append(empty);

        auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
        t->m_contents = WzString(u"Ab\\Pcd");
        t->m_textStyleId = m_pDb->standardTextStyleId();
        t->m_location = WzGePoint3d(2.0, 3.0, 0.0);
        t->m_direction = WzGeVector3d(0.6, 0.8, 0.0);
        t->m_rotation = 0.9272952180016122;
        t->m_width = 3.5;
        t->m_height = 1.25;
        t->m_lineSpacingFactor = 1.5;
        t->m_lineSpacingStyle = 2;
        t->m_color.setRGB(10, 20, 30);
        t->m_attachment = 3;
        t->m_flowDirection = 1;
        t->m_backgroundColor.setColorIndex(5);
        t->m_backgroundScaleFactor = 1.5;
        t->m_backgroundTransparency = 0x020000FF;
        t->m_backgroundEnabled = true;
        t->m_columnType = 2;
        t->m_autoHeight = true;
        t->m_columnWidth = 4.0;
        t->m_columnGutter = 0.5;
        t->m_columnFlowReversed = true;
        t->m_columnSizes.append(1.5);
        t->m_columnSizes.append(2.25);
        t->m_wordBreak = true;
        t->m_textFlag = true;
    }

    // Every field of fill's record (later: the fields of 2010 and newer).
    void expectFilled(const WzDbMLeaderAnnotContextImpl& r, bool later, bool dxf)
    {
        EXPECT_DOUBLE_EQ(r.m_contextScale, 2.5);
        EXPECT_TRUE(r.m_contentBasePoint.isEqualTo(WzGePoint3d(1.5, -2.0, 0.25)));
        EXPECT_DOUBLE_EQ(r.m_textHeight, 0.45);
        EXPECT_DOUBLE_EQ(r.m_arrowheadSize, 0.3);
        EXPECT_DOUBLE_EQ(r.m_landingGap, 0.1);
        EXPECT_EQ(r.m_textLeftAttachment, 1);
        EXPECT_EQ(r.m_textRightAttachment, 8);
        EXPECT_EQ(r.m_textAlignment, 2);
        EXPECT_EQ(r.m_blockConnectionType, 1);
        EXPECT_TRUE(r.m_planeOrigin.isEqualTo(WzGePoint3d(3.0, 4.0, 5.0)));
        EXPECT_TRUE(r.m_planeXAxis.isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
        EXPECT_TRUE(r.m_planeYAxis.isEqualTo(WzGeVector3d(-0.8, 0.6, 0.0)));
        EXPECT_TRUE(r.m_planeNormalReversed);
        EXPECT_EQ(r.m_textTopAttachment, later ? 10 : 9);
        EXPECT_EQ(r.m_textBottomAttachment, later ? 2 : 9);
        ASSERT_EQ(r.m_leaderRoots.length(), 2u);
        const WzMLeaderRoot& root = r.m_leaderRoots[0];
        EXPECT_TRUE(root.m_leaderStateFlag);
        EXPECT_FALSE(root.m_landingFlag);
        EXPECT_TRUE(root.m_connectionPoint.isEqualTo(WzGePoint3d(7.0, 1.0, 0.0)));
        EXPECT_TRUE(root.m_doglegDirection.isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
        // The landing's breaks come back from both forms (DXF reads them in pairs).
        EXPECT_EQ(root.m_breakStartPoints.length(), 1u);
        ASSERT_EQ(root.m_breakEndPoints.length(), 1u);
        EXPECT_TRUE(root.m_breakStartPoints[0].isEqualTo(WzGePoint3d(1.0, 1.0, 0.0)));
        EXPECT_TRUE(root.m_breakEndPoints[0].isEqualTo(WzGePoint3d(2.0, 2.0, 0.0)));
        EXPECT_EQ(root.m_index, 3);
        EXPECT_DOUBLE_EQ(root.m_landingDistance, 0.72);
        EXPECT_EQ(root.m_attachmentDirection, later ? 1 : 0);
        ASSERT_EQ(root.m_leaderLines.length(), 1u);
        const WzMLeaderLine& line = root.m_leaderLines[0];
        ASSERT_EQ(line.m_vertices.length(), 2u);
        EXPECT_TRUE(line.m_vertices[1].isEqualTo(WzGePoint3d(10.0, 12.0, -1.0)));
        ASSERT_EQ(line.m_breaks.length(), 1u);
        EXPECT_EQ(line.m_breaks[0].m_segmentIndex, 1u);
        ASSERT_EQ(line.m_breaks[0].m_startPoints.length(), 1u);
        ASSERT_EQ(line.m_breaks[0].m_endPoints.length(), 1u);
        EXPECT_TRUE(line.m_breaks[0].m_endPoints[0].isEqualTo(WzGePoint3d(9.5, 10.5, 0.0)));
        EXPECT_EQ(line.m_index, 5);
        EXPECT_EQ(line.m_rootIndex, 3);
        EXPECT_EQ(line.m_leaderType, later ? 2 : 1);
        EXPECT_EQ(line.m_lineColor.colorIndex(), later ? 3 : 0);
        EXPECT_EQ(line.m_lineColor.isByBlock(), !later);
        EXPECT_EQ(line.m_lineTypeId, later ? m_pDb->continuousLinetypeId() : WzDbObjectId());
        EXPECT_EQ(line.m_lineWeight, later ? 35 : -2);
        EXPECT_DOUBLE_EQ(line.m_arrowheadSize, later ? 0.2 : 0.0);
        EXPECT_EQ(line.m_overrideFlags, later ? 3u : 0u);
        const WzMLeaderRoot& empty = r.m_leaderRoots[1];
        EXPECT_EQ(empty.m_index, 4);
        EXPECT_TRUE(empty.m_landingFlag);
        EXPECT_TRUE(empty.m_leaderLines.isEmpty());

        EXPECT_TRUE(r.m_hasTextContent);
        EXPECT_FALSE(r.m_hasBlockContent);
        EXPECT_EQ(r.m_contentType, 2);
        const MLContent_Text* t = r.textContent();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->m_contents, WzString(u"Ab\\Pcd"));
        EXPECT_EQ(t->m_textStyleId, m_pDb->standardTextStyleId());
        EXPECT_TRUE(t->m_location.isEqualTo(WzGePoint3d(2.0, 3.0, 0.0)));
        EXPECT_TRUE(t->m_direction.isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
        EXPECT_DOUBLE_EQ(t->m_rotation, 0.9272952180016122);
        EXPECT_DOUBLE_EQ(t->m_width, 3.5);
        EXPECT_DOUBLE_EQ(t->m_height, 1.25);
        EXPECT_DOUBLE_EQ(t->m_lineSpacingFactor, 1.5);
        EXPECT_EQ(t->m_lineSpacingStyle, 2);
        EXPECT_EQ(t->m_color.red(), 10);
        EXPECT_EQ(t->m_color.blue(), 30);
        EXPECT_EQ(t->m_attachment, 3);
        EXPECT_EQ(t->m_flowDirection, 1);
        EXPECT_EQ(t->m_backgroundColor.colorIndex(), 5);
        EXPECT_DOUBLE_EQ(t->m_backgroundScaleFactor, 1.5);
        EXPECT_EQ(t->m_backgroundTransparency, 0x020000FFu);
        EXPECT_TRUE(t->m_backgroundEnabled);
        EXPECT_FALSE(t->m_backgroundMaskFill);
        EXPECT_EQ(t->m_columnType, 2);
        EXPECT_TRUE(t->m_autoHeight);
        EXPECT_DOUBLE_EQ(t->m_columnWidth, 4.0);
        EXPECT_DOUBLE_EQ(t->m_columnGutter, 0.5);
        EXPECT_TRUE(t->m_columnFlowReversed);
        ASSERT_EQ(t->m_columnSizes.length(), 2u);
        EXPECT_DOUBLE_EQ(t->m_columnSizes[1], 2.25);
        EXPECT_TRUE(t->m_wordBreak);
        // DWG only.
        EXPECT_EQ(t->m_textFlag, !dxf);
    }

    WzDbMLeaderObjectContextDataPtr filledData(const char16_t* scaleName)
    {
        const WzDbMLeaderObjectContextDataPtr p = WzDbMLeaderObjectContextData::createInstance();
        fill(*rec(p.get()));
        p->setContext(scale(scaleName).get());
        return p;
    }

    // A block content placed off the origin with a placement matrix.
    static MLContent_Block* giveBlock(WzDbMLeaderAnnotContextImpl& r, const WzDbObjectId& blockId)
    {
        auto* b = static_cast<MLContent_Block*>(r.setContentType(1));
        b->m_blockRecordId = blockId;
        b->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
        b->m_location = WzGePoint3d(4.0, -5.0, 6.0);
        b->m_scale = WzGeScale3d(2.0, 3.0, 0.5);
        b->m_rotation = 1.25;
        b->m_color.setColorIndex(1);
        b->m_transform = WzGeMatrix3d::rotation(1.25, WzGeVector3d::kZAxis) *
                         WzGeMatrix3d::translation(WzGeVector3d(4.0, -5.0, 6.0));
        return b;
    }

    WzSmartPtr<WzDbMLeader> newLeaderWithText()
    {
        const WzSmartPtr<WzDbMLeader> p = resident<WzDbMLeader>();
        WzDbMLeaderAnnotContextImpl& r = rec(p.get())->m_defaultContext;
        r.m_textHeight = 0.18;
        r.m_landingGap = 0.09;
        WzMLeaderRoot root;
        root.m_connectionPoint = WzGePoint3d(18.0, 14.5, 0.0);
        root.m_doglegDirection = WzGeVector3d(-1.0, 0.0, 0.0);
        root.m_landingDistance = 0.36;
        r.m_leaderRoots.append(root);
        auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
        t->m_contents = WzString(u"LEADER");
        t->m_location = WzGePoint3d(17.76, 14.63, 0.0);
        return p;
    }
};

TEST_F(MLeaderContextDataTest, NewRecordsAndContentRecords)
{
    // The multileader's own record against a bare one.
    const WzSmartPtr<WzDbMLeader> pLeader = WzDbMLeader::createObject();
    const WzDbMLeaderImpl* e = rec(pLeader.get());
    EXPECT_DOUBLE_EQ(e->m_arrowheadSize, 4.0);
    EXPECT_DOUBLE_EQ(e->m_defaultContext.m_arrowheadSize, 4.0);
    EXPECT_DOUBLE_EQ(e->m_scale, 1.0);
    EXPECT_EQ(e->m_contentType, 0);
    EXPECT_EQ(e->m_defaultContext.m_contentType, 0);
    EXPECT_TRUE(e->m_defaultContext.m_leaderRoots.isEmpty());
    EXPECT_TRUE(e->m_leaderLineColor.isByBlock() && e->m_textColor.isByBlock() && e->m_blockContentColor.isByBlock());
    EXPECT_TRUE(e->m_defaultContext.m_planeXAxis.isEqualTo(WzGeVector3d::kXAxis));
    EXPECT_FALSE(pLeader->isAnnotative());

    // A bare record keeps zero axes but lies in the plane of x and y.
    const WzDbMLeaderObjectContextDataPtr pData = WzDbMLeaderObjectContextData::createInstance();
    WzDbMLeaderAnnotContextImpl& r = *rec(pData.get());
    EXPECT_DOUBLE_EQ(r.m_contextScale, 1.0);
    EXPECT_DOUBLE_EQ(r.m_arrowheadSize, 0.0);
    EXPECT_EQ(r.m_textTopAttachment, 9);
    EXPECT_EQ(r.m_textBottomAttachment, 9);
    EXPECT_TRUE(r.m_planeXAxis.isZeroLength());
    EXPECT_TRUE(r.m_plane.normal().isEqualTo(WzGeVector3d::kZAxis));

    // The same kind keeps its content; another replaces it; an unknown kind
    // leaves none.
    CMLContent* pText = r.setContentType(2);
    static_cast<MLContent_Text*>(pText)->m_contents = WzString(u"kept");
    EXPECT_EQ(r.setContentType(2), pText);
    EXPECT_EQ(r.textContent()->m_contents, WzString(u"kept"));
    EXPECT_EQ(r.blockContent(), nullptr);
    CMLContent* pBlock = r.setContentType(1);
    ASSERT_TRUE(pBlock);
    EXPECT_TRUE(r.m_hasBlockContent);
    EXPECT_FALSE(r.m_hasTextContent);
    EXPECT_TRUE(static_cast<MLContent_Block*>(pBlock)->m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
    EXPECT_TRUE(static_cast<MLContent_Block*>(pBlock)->m_color.isByBlock());
    EXPECT_EQ(r.setContentType(5), nullptr);
    EXPECT_EQ(r.m_contentType, 0);
    EXPECT_FALSE(r.m_hasBlockContent || r.m_hasTextContent);

    // A copy owns its content and shares the roots until one side writes.
    const WzDbMLeaderObjectContextDataPtr pSource = filledData(u"1:4");
    WzDbMLeaderAnnotContextImpl& s = *rec(pSource.get());
    r.assign(s);
    EXPECT_EQ(r.m_leaderRoots.begin(), s.m_leaderRoots.begin());
    r.textContent()->m_contents = WzString(u"changed");
    r.m_leaderRoots[0].m_index = 99;
    EXPECT_EQ(s.textContent()->m_contents, WzString(u"Ab\\Pcd"));
    EXPECT_EQ(s.m_leaderRoots[0].m_index, 3);
    // The scale stays the record's own.
    EXPECT_TRUE(pData->scaleId().isNull());
    r.assign(r);
    EXPECT_EQ(r.textContent()->m_contents, WzString(u"changed"));
}

TEST_F(MLeaderContextDataTest, DataRecordsInBothFileForms)
{
    const WzDbMLeaderObjectContextDataPtr p = filledData(u"1:4");
    struct Case
    {
        const char* what;
        int version;
        bool dxf;
    };
    // 2013 and later, 2007 (no per-line properties, attachment direction
    // or top and bottom attachments), and the DXF groups.
    const Case cases[] = {{"DWG 2018", 33, false}, {"DWG 2007", 27, false}, {"DXF", 33, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbMLeaderObjectContextDataPtr pBack = c.dxf ? dxfRoundTrip(p.get()) : dwgRoundTrip(p.get(), c.version);
        expectFilled(*pBack->record(), c.version > 27, c.dxf);
        EXPECT_EQ(pBack->scaleId(), scale(u"1:4")->contextId());
    }

    // A block content comes back whole, its matrix row by row.
    const WzDbMLeaderObjectContextDataPtr pBlock = filledData(u"1:2");
    giveBlock(*rec(pBlock.get()), m_pDb->modelSpaceBlockId());
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form == 0 ? "DWG" : "DXF");
        const WzDbMLeaderObjectContextDataPtr pBack = form == 0 ? dwgRoundTrip(pBlock.get()) : dxfRoundTrip(pBlock.get());
        const WzDbMLeaderAnnotContextImpl* r = pBack->record();
        EXPECT_FALSE(r->m_hasTextContent);
        EXPECT_TRUE(r->m_hasBlockContent);
        const MLContent_Block* b = r->blockContent();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->m_blockRecordId, m_pDb->modelSpaceBlockId());
        EXPECT_TRUE(b->m_normal.isEqualTo(WzGeVector3d(0.0, 0.0, -1.0)));
        EXPECT_TRUE(b->m_location.isEqualTo(WzGePoint3d(4.0, -5.0, 6.0)));
        EXPECT_DOUBLE_EQ(b->m_scale.sy, 3.0);
        EXPECT_DOUBLE_EQ(b->m_rotation, 1.25);
        EXPECT_EQ(b->m_color.colorIndex(), 1);
        EXPECT_TRUE(b->m_transform.isEqualTo(rec(pBlock.get())->blockContent()->m_transform, kTight));
        EXPECT_FALSE(b->m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
    }

    // Without content, and a record flagged text that holds a block: 25.
    const WzDbMLeaderObjectContextDataPtr pNone = WzDbMLeaderObjectContextData::createInstance();
    pNone->setContext(scale(u"1:2").get());
    const WzDbMLeaderObjectContextDataPtr pBackNone = dwgRoundTrip(pNone.get());
    EXPECT_EQ(pBackNone->record()->m_pContent, nullptr);
    EXPECT_EQ(pBackNone->record()->m_contentType, 0);
    rec(pBlock.get())->m_hasTextContent = true;
    EXPECT_EQ(thrownCode([&] { dwgBits(pBlock.get()); }), eIllegalEntityType);
}

TEST_F(MLeaderContextDataTest, DxfGroupsOfTheDataAndOfTheEntityBlock)
{
    const WzDbMLeaderObjectContextDataPtr p = filledData(u"1:4");
    WzDbMLeaderAnnotContextImpl& r = *rec(p.get());
    // A line with every property at the value the reader gives a new one
    // writes only its vertices, breaks and index.
    WzMLeaderLine plain;
    plain.m_vertices.append(WzGePoint3d(1.0, 2.0, 3.0));
    plain.m_index = 6;
    r.m_leaderRoots[1].m_leaderLines.append(plain);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    p->writeDxfFields(&f);
    const WzArray<int> codes = f.codes();
    std::uint32_t lastLine = 0;
    for (std::uint32_t i = 0; i < codes.length(); ++i)
    {
        // The data carry no wrapping groups.
        EXPECT_NE(codes[i], 300);
        EXPECT_NE(codes[i], 301);
        if (codes[i] == 304 && f.groups()[i]->stringValue() == WzString(u"LEADER_LINE{")) lastLine = i;
    }
    std::vector<int> plainLine;
    for (std::uint32_t i = lastLine; i < codes.length() && (plainLine.empty() || plainLine.back() != 305); ++i)
        plainLine.push_back(codes[i]);
    EXPECT_EQ(plainLine, (std::vector<int>{304, 10, 91, 305}));
    f.rewind();
    const WzDbMLeaderObjectContextDataPtr pBack = WzDbMLeaderObjectContextData::createInstance();
    ASSERT_EQ(pBack->readDxfFields(&f), eOk);
    ASSERT_EQ(pBack->record()->m_leaderRoots[1].m_leaderLines.length(), 1u);
    const WzMLeaderLine& line = pBack->record()->m_leaderRoots[1].m_leaderLines[0];
    EXPECT_EQ(line.m_index, 6);
    EXPECT_EQ(line.m_rootIndex, 4);
    EXPECT_TRUE(line.m_lineColor.isByBlock());
    EXPECT_EQ(line.m_lineWeight, -2);

    // The entity's form of the block: opened by 300, closed by 301; what
    // follows the close is the entity's.
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    WzDbMLeaderAnnotContextImpl source;
    fill(source);
    source.writeDxfBlock(&g, false);
    g.append(WzResBuf::newInt16Buffer(272, 3));
    EXPECT_EQ(g.codes()[0], 300);
    g.rewind();
    WzDbMLeaderAnnotContextImpl back;
    ASSERT_EQ(back.readDxfBlock(&g, false), eOk);
    EXPECT_EQ(g.nextGroupCode(), 272);
    expectFilled(back, true, true);
}

TEST_F(MLeaderContextDataTest, DxfReadingOfDamagedOrUnusualBlocks)
{
    auto groups = [&](std::initializer_list<WzResBufPtr> list) {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        for (const WzResBufPtr& g : list) f->append(g);
        return f;
    };
    auto str = [](int code, const char16_t* text) { return WzResBuf::newStringBuffer(code, WzString(text)); };
    auto i32 = [](int code, std::uint32_t value) {
        const WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt32Value(std::int32_t(value));
        return p;
    };
    auto real = [](int code, double value) {
        const WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setDoubleValue(value);
        return p;
    };
    auto pt = [](int code, double x) { return WzResBuf::newPointBuffer(code, x, 0.0, 0.0); };

    // A block that starts with neither 300 nor 40: 5, nothing read.
    {
        auto f = groups({real(41, 2.0)});
        WzDbMLeaderAnnotContextImpl r;
        EXPECT_EQ(r.readDxfBlock(f.get(), false), eInvalidInput);
        EXPECT_DOUBLE_EQ(r.m_textHeight, 0.0);
    }
    // Starting with 40 (no opening group) reads the scale.
    {
        auto f = groups({real(40, 3.0), real(41, 2.0)});
        WzDbMLeaderAnnotContextImpl r;
        EXPECT_EQ(r.readDxfBlock(f.get(), false), eOk);
        EXPECT_DOUBLE_EQ(r.m_contextScale, 3.0);
        EXPECT_DOUBLE_EQ(r.m_textHeight, 2.0);
    }
    // Break points before any break have no place: passed over and counted,
    // and the vertex after them still read.
    {
        auto f = groups({str(302, u"LEADER{"), str(304, u"LEADER_LINE{"), pt(11, 1.0), pt(12, 2.0), pt(10, 3.0)});
        WzDbMLeaderAnnotContextImpl r;
        EXPECT_EQ(r.readDxfBlock(f.get(), true), eOk);
        EXPECT_EQ(f->groupsPassedOver(), 2u);
        ASSERT_EQ(r.m_leaderRoots.length(), 1u);
        ASSERT_EQ(r.m_leaderRoots[0].m_leaderLines.length(), 1u);
        const WzMLeaderLine& line = r.m_leaderRoots[0].m_leaderLines[0];
        EXPECT_TRUE(line.m_breaks.isEmpty());
        ASSERT_EQ(line.m_vertices.length(), 1u);
        EXPECT_DOUBLE_EQ(line.m_vertices[0].x, 3.0);
    }
    // Text without a following 296 takes every group as a text group (the
    // root groups are ignored); a background scale past the float range
    // reads as none; colours outside the methods read by layer.
    {
        auto f = groups({WzResBuf::newBoolBuffer(290, true), real(141, 1e39), i32(90, 0x00000005u),
                         i32(91, 0xC2102030u), str(302, u"LEADER{"), pt(10, 4.0), str(304, u"words")});
        WzDbMLeaderAnnotContextImpl r;
        EXPECT_EQ(r.readDxfBlock(f.get(), true), eOk);
        ASSERT_TRUE(r.textContent());
        EXPECT_TRUE(r.m_leaderRoots.isEmpty());
        EXPECT_DOUBLE_EQ(r.textContent()->m_backgroundScaleFactor, 0.0);
        EXPECT_TRUE(r.textContent()->m_color.isByLayer());
        EXPECT_TRUE(r.textContent()->m_backgroundColor.isByColor());
        EXPECT_EQ(r.textContent()->m_backgroundColor.green(), 0x20);
        EXPECT_EQ(r.textContent()->m_contents, WzString(u"words"));
        EXPECT_TRUE(r.m_contentBasePoint.isEqualTo(WzGePoint3d::kOrigin));
    }
    // A block content takes at most its 22 groups: the seventeenth 47 is
    // dropped and counts, so the group after the 22nd is the record's again.
    {
        std::initializer_list<WzResBufPtr> none{};
        auto f = groups(none);
        f->append(WzResBuf::newBoolBuffer(290, false));
        f->append(WzResBuf::newBoolBuffer(296, true));
        f->append(pt(15, 7.0));
        f->append(real(46, 0.5));
        for (int i = 0; i < 17; ++i) f->append(real(47, i == 3 ? 9.0 : (i % 5 == 0 ? 1.0 : 0.0)));
        f->append(real(46, 0.75));
        f->append(WzResBuf::newPointBuffer(14, 0.0, 1.0, 0.0));
        f->append(WzResBuf::newPointBuffer(16, 2.0, 2.0, 2.0));
        f->append(real(41, 0.125));
        WzDbMLeaderAnnotContextImpl r;
        EXPECT_EQ(r.readDxfBlock(f.get(), true), eOk);
        const MLContent_Block* b = r.blockContent();
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->m_location.isEqualTo(WzGePoint3d(7.0, 0.0, 0.0)));
        EXPECT_DOUBLE_EQ(b->m_rotation, 0.75);
        EXPECT_DOUBLE_EQ(b->m_transform.entry[0][3], 9.0);
        EXPECT_DOUBLE_EQ(b->m_transform.entry[3][3], 1.0);
        EXPECT_DOUBLE_EQ(r.m_textHeight, 0.125);
    }
}

TEST_F(MLeaderContextDataTest, OverallScaleCarriesSizesAndTheLastLanding)
{
    WzDbMLeaderAnnotContextImpl r;
    r.m_textHeight = 0.18;
    r.m_arrowheadSize = 0.5;
    r.m_landingGap = 0.09;
    const WzGeVector3d dogleg(0.6, 0.8, 0.0);
    for (int i = 0; i < 2; ++i)
    {
        WzMLeaderRoot root;
        root.m_connectionPoint = WzGePoint3d(10.0 * i, 5.0, 0.0);
        root.m_doglegDirection = dogleg;
        root.m_landingDistance = 0.36 * (i + 1);
        r.m_leaderRoots.append(root);
    }
    auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
    t->m_location = WzGePoint3d(1.0, 1.0, 0.0);
    t->m_direction = WzGeVector3d(0.0, 1.0, 0.0);

    r.setScale(2.0);
    EXPECT_DOUBLE_EQ(r.m_contextScale, 2.0);
    EXPECT_DOUBLE_EQ(r.m_textHeight, 0.36);
    EXPECT_DOUBLE_EQ(r.m_arrowheadSize, 1.0);
    EXPECT_DOUBLE_EQ(r.m_landingGap, 0.18);
    EXPECT_DOUBLE_EQ(r.m_leaderRoots[0].m_landingDistance, 0.72);
    EXPECT_DOUBLE_EQ(r.m_leaderRoots[1].m_landingDistance, 1.44);
    // Only the last root moves: by (landing + gap) x (1 - 1/2) along its
    // dogleg; the text with it, and by half the height x (1 - 1/2) along the
    // text's up direction (normal x direction = -x).
    EXPECT_TRUE(r.m_leaderRoots[0].m_connectionPoint.isEqualTo(WzGePoint3d(0.0, 5.0, 0.0)));
    const double along = (1.44 + 0.18) * 0.5;
    EXPECT_TRUE(r.m_leaderRoots[1].m_connectionPoint.isEqualTo(WzGePoint3d(10.0, 5.0, 0.0) + dogleg * along, kTight));
    const WzGePoint3d expected = WzGePoint3d(1.0, 1.0, 0.0) + dogleg * along + WzGeVector3d(-1.0, 0.0, 0.0) * (0.5 * 0.36 * 0.5);
    EXPECT_TRUE(t->m_location.isEqualTo(expected, kTight));

    // The same scale again changes nothing.
    const WzGePoint3d before = t->m_location;
    r.setScale(2.0);
    EXPECT_TRUE(t->m_location.isEqualTo(before));
    EXPECT_DOUBLE_EQ(r.m_textHeight, 0.36);

    // A block content scales its factors; nothing moves without text.
    WzDbMLeaderAnnotContextImpl b;
    giveBlock(b, WzDbObjectId());
    WzMLeaderRoot root;
    root.m_connectionPoint = WzGePoint3d(3.0, 3.0, 0.0);
    root.m_doglegDirection = dogleg;
    b.m_leaderRoots.append(root);
    b.setScale(0.5);
    EXPECT_DOUBLE_EQ(b.blockContent()->m_scale.sx, 1.0);
    EXPECT_DOUBLE_EQ(b.blockContent()->m_scale.sz, 0.25);
    EXPECT_TRUE(b.m_leaderRoots[0].m_connectionPoint.isEqualTo(WzGePoint3d(3.0, 3.0, 0.0)));

    // A record with no scale to carry from (read as 0, or not finite) takes
    // the new one and keeps its sizes finite.
    for (double bad : {0.0, std::nan("")})
    {
        WzDbMLeaderAnnotContextImpl z;
        z.assign(r);
        z.m_contextScale = bad;
        z.setScale(4.0);
        EXPECT_DOUBLE_EQ(z.m_contextScale, 4.0);
        EXPECT_DOUBLE_EQ(z.m_textHeight, 0.36);
        EXPECT_TRUE(std::isfinite(z.textContent()->m_location.x));
        EXPECT_DOUBLE_EQ(z.m_leaderRoots[1].m_landingDistance, 1.44);
    }
}

TEST_F(MLeaderContextDataTest, ExtensionMakesDataAtTheScalesOverallScale)
{
    const WzSmartPtr<WzDbMLeader> pLeader = newLeaderWithText();
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pLeader.get());
    const WzDbObjectContextPEPtr pPE = tryCast<WzDbObjectContextPE>(pInterface.get());
    ASSERT_TRUE(pPE);
    EXPECT_EQ(pPE->dynamicClass()->className(), WzString(u"WzDbObjectContextMLeaderPE"));
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pLeader.get());
    pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);

    // 1:2 (ratio 0.5) is the overall scale 2; 1:4 is made from the
    // multileader's own record (scale 1), not from the 1:2 data; a scale
    // present already adds nothing and marks nothing.
    ASSERT_EQ(pInterface->addContext(pLeader.get(), scale(u"1:2").get()), eOk);
    EXPECT_TRUE(pImpl->isSet(WzDbObjectImpl::kGraphicsChanged));
    ASSERT_EQ(pInterface->addContext(pLeader.get(), scale(u"1:4").get()), eOk);
    pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    ASSERT_EQ(pInterface->addContext(pLeader.get(), scale(u"1:4").get()), eOk);
    EXPECT_TRUE(pImpl->isSet(WzDbObjectImpl::kGraphicsChanged));
    const WzDbContextDataList* pList =
        wzContextDataSet(pLeader.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_EQ(pList->size(), 2u);
    struct Expect
    {
        double scale, height;
    };
    const Expect expect[] = {{2.0, 0.36}, {4.0, 0.72}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const WzDbMLeaderObjectContextDataPtr pData =
            checkedCast<WzDbMLeaderObjectContextData>(pList->entry(i).m_pData.get());
        ASSERT_TRUE(pData);
        EXPECT_EQ(pData->isDefault(), i == 0);
        EXPECT_DOUBLE_EQ(pData->record()->m_contextScale, expect[i].scale);
        EXPECT_DOUBLE_EQ(pData->record()->m_textHeight, expect[i].height);
        EXPECT_EQ(pData->record()->textContent()->m_contents, WzString(u"LEADER"));
    }
    // The multileader's own record is left as it was.
    EXPECT_DOUBLE_EQ(rec(pLeader.get())->m_defaultContext.m_textHeight, 0.18);
    EXPECT_DOUBLE_EQ(rec(pLeader.get())->m_defaultContext.m_contextScale, 1.0);

    // The data class of the set is the multileader's; other objects copy
    // nothing into multileader data.
    EXPECT_EQ(pPE->contextDataClass(WzString(kWzAnnotationScalesCollection)), WzDbMLeaderObjectContextData::desc());
    const WzDbMLeaderObjectContextDataPtr pOther = WzDbMLeaderObjectContextData::createInstance();
    pOther->copyContentsFrom(resident<WzDbLeader>().get());
    EXPECT_DOUBLE_EQ(pOther->record()->m_textHeight, 0.0);
}

TEST_F(MLeaderContextDataTest, AnnotativeSwitchOfTheMultileader)
{
    const WzSmartPtr<WzDbMLeader> pLeader = newLeaderWithText();
    const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pLeader.get());
    ASSERT_TRUE(pPE);
    const auto* pOwn = dynamic_cast<const WzDbAnnotativeMLeaderPEImpl*>(pPE.get());
    ASSERT_TRUE(pOwn);
    EXPECT_EQ(pPE.get(), wzAnnotativeMLeaderPE());
    bool force = true;
    EXPECT_EQ(pPE->forceAnnotativeInBlock(pLeader.get(), force), eNotImplementedYet);
    EXPECT_FALSE(force);
    EXPECT_FALSE(pPE->annotativeDataFlag(pLeader.get()));
    EXPECT_EQ(pPE->setAnnotativeDataFlag(pLeader.get(), true), eNotImplementedYet);
    EXPECT_EQ(pPE->resetContextData(pLeader.get()), eNotImplementedYet);
    EXPECT_EQ(pOwn->reservedOperation(pLeader.get()), eOk);
    // The flag is the multileader's own: no extended data are written.
    EXPECT_FALSE(pPE->annotative(pLeader.get()));
    EXPECT_FALSE(pPE->annotative(resident<WzDbLeader>().get()));

    // Turning on at 1:50: the geometry as it stands is the data of that
    // scale (its overall scale 50), sizes unchanged; counted once.
    setCurrentScale(u"1:50");
    ASSERT_EQ(pPE->setAnnotative(pLeader.get(), true), eOk);
    ASSERT_EQ(pPE->setAnnotative(pLeader.get(), true), eOk);
    EXPECT_TRUE(pPE->annotative(pLeader.get()));
    EXPECT_TRUE(pLeader->isAnnotative());
    EXPECT_FALSE(pLeader->xData(WzString(u"AcadAnnotative")));
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    const WzDbContextDataList* pList =
        wzContextDataSet(pLeader.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_EQ(pList->size(), 1u);
    const WzDbMLeaderObjectContextDataPtr pData = checkedCast<WzDbMLeaderObjectContextData>(pList->entry(0).m_pData.get());
    EXPECT_TRUE(pData->isDefault());
    EXPECT_EQ(pData->scaleId(), scale(u"1:50")->contextId());
    EXPECT_DOUBLE_EQ(pData->record()->m_contextScale, 50.0);
    EXPECT_DOUBLE_EQ(pData->record()->m_textHeight, 0.18);
    EXPECT_DOUBLE_EQ(pData->record()->m_leaderRoots[0].m_landingDistance, 0.36);
    // The record in force is now the scale's.
    EXPECT_EQ(rec(pLeader.get())->currentContextData(pLeader.get()), pData->record());

    // Turning off keeps the geometry of the record in force in the own record.
    rec(pData.get())->m_textHeight = 0.25;
    rec(pData.get())->textContent()->m_contents = WzString(u"edited");
    ASSERT_EQ(pPE->setAnnotative(pLeader.get(), false), eOk);
    EXPECT_FALSE(pLeader->isAnnotative());
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    EXPECT_TRUE(pList->isEmpty());
    const WzDbMLeaderAnnotContextImpl& own = rec(pLeader.get())->m_defaultContext;
    EXPECT_DOUBLE_EQ(own.m_textHeight, 0.25);
    EXPECT_EQ(own.textContent()->m_contents, WzString(u"edited"));
    EXPECT_EQ(rec(pLeader.get())->currentContextData(pLeader.get()), &own);

    // Outside a database the first scale cannot be made: 122.
    const WzSmartPtr<WzDbMLeader> pFree = WzDbMLeader::createObject();
    EXPECT_EQ(thrownCode([&] { pPE->setAnnotative(pFree.get(), true); }), eNoDatabase);
    EXPECT_FALSE(pFree->isAnnotative());
    EXPECT_EQ(thrownCode([&] { pPE->setAnnotative(resident<WzDbLeader>().get(), true); }), eNotThatKindOfClass);

    // Erasing an annotative multileader takes it out of the count, un-erasing
    // brings it back.
    m_pDb->startUndoRecord();
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbMLeader> pErased = newLeaderWithText();
        pErased->setAnnotative(true);
        EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
        id = pErased->objectId();
        ASSERT_EQ(pErased->erase(true), eOk);
    }
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    {
        const WzDbObjectPtr pBack = id.openOrThrow(WzDb::kForWrite, true);
        ASSERT_EQ(pBack->erase(false), eOk);
    }
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
}

// Group 293 read by the result-buffer filer into a multileader of the
// drawing switches the flag as the setter does: the drawing's count of
// annotative objects follows it (an erase afterwards takes back what the
// read added, no more), the current scale gets data made from the record
// read, and switched off the scale's data read become the own record. A
// read that leaves the flag as it was changes nothing.
TEST_F(MLeaderContextDataTest, Group293SwitchesTheFlagWithItsCountAndScaleData)
{
    setCurrentScale(u"1:50");
    const WzSmartPtr<WzDbMLeader> pLeader = newLeaderWithText();
    // The bag groups of the multileader with 293 set and the text height
    // replaced, read back into it.
    const auto readWith = [&](bool annotative, double textHeight) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(WzDbFiler::BagFiler);
        f.setFileVersion(33);
        pLeader->writeDxfFields(&f);
        // The multileader's 293 is the last (the text content's comes in
        // the context block before it), the block's text height the first 41.
        WzResBuf* pFlag = nullptr;
        WzResBuf* pHeight = nullptr;
        for (std::uint32_t i = 0; i < f.groups().length(); ++i)
        {
            if (f.groups()[i]->typeCode() == 293) pFlag = f.groups()[i].get();
            if (f.groups()[i]->typeCode() == 41 && !pHeight) pHeight = f.groups()[i].get();
        }
        EXPECT_TRUE(pFlag && pHeight);
        if (!pFlag || !pHeight) return WzResult(eInvalidInput);
        pFlag->setBoolValue(annotative);
        pHeight->setDoubleValue(textHeight);
        f.rewind();
        return pLeader->readDxfFields(&f);
    };
    const auto scaleData = [&] {
        return wzContextDataSet(pLeader.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    };
    ASSERT_EQ(readWith(false, 0.18), eOk);
    EXPECT_FALSE(pLeader->isAnnotative());
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);

    ASSERT_EQ(readWith(true, 0.25), eOk);
    EXPECT_TRUE(pLeader->isAnnotative());
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    const WzDbContextDataList* pList = scaleData();
    ASSERT_TRUE(pList);
    ASSERT_EQ(pList->size(), 1u);
    const WzDbMLeaderObjectContextDataPtr pData = checkedCast<WzDbMLeaderObjectContextData>(pList->entry(0).m_pData.get());
    EXPECT_EQ(pData->scaleId(), scale(u"1:50")->contextId());
    EXPECT_DOUBLE_EQ(pData->record()->m_textHeight, 0.25);
    EXPECT_EQ(rec(pLeader.get())->currentContextData(pLeader.get()), pData->record());
    // Read again annotative: counted once.
    ASSERT_EQ(readWith(true, 0.25), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);

    // Off: the record of the scale, as read, is the own record now.
    ASSERT_EQ(readWith(false, 0.3), eOk);
    EXPECT_FALSE(pLeader->isAnnotative());
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    EXPECT_TRUE(scaleData()->isEmpty());
    EXPECT_DOUBLE_EQ(rec(pLeader.get())->m_defaultContext.m_textHeight, 0.3);

    // On by a read, then erased: the count goes back to none.
    ASSERT_EQ(readWith(true, 0.3), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    ASSERT_EQ(pLeader->erase(true), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
}

TEST_F(MLeaderContextDataTest, EntityRecordsOfOtherFormatsOrDamaged)
{
    const WzSmartPtr<WzDbMLeader> pLeader = newLeaderWithText();
    WzDbMLeaderImpl* e = rec(pLeader.get());
    e->m_arrowheads.append(WzMLeaderArrowheadEntry{true, m_pDb->continuousLinetypeId()});
    WzMLeaderBlockAttribute attribute;
    attribute.m_text = WzString(u"value");
    attribute.m_index = 2;
    attribute.m_width = 1.5;
    e->m_blockAttributes.append(attribute);
    e->m_extendLeaderToText = true;
    e->m_textAttachmentDirection = 1;

    // By version: the 2007 record has the arrowhead list and no direction;
    // 2010 drops the list; 2013 adds the extension flag.
    struct Case
    {
        int version;
        std::size_t arrowheads;
        std::uint16_t direction;
        bool extend;
    };
    for (const Case& c : {Case{27, 1, 0, false}, Case{29, 0, 1, false}, Case{33, 0, 1, true}})
    {
        SCOPED_TRACE(c.version);
        const WzSmartPtr<WzDbMLeader> pBack = dwgRoundTrip(pLeader.get(), c.version);
        const WzDbMLeaderImpl* b = rec(pBack.get());
        EXPECT_EQ(b->m_arrowheads.length(), c.arrowheads);
        EXPECT_EQ(b->m_textAttachmentDirection, c.direction);
        EXPECT_EQ(b->m_extendLeaderToText, c.extend);
        ASSERT_EQ(b->m_blockAttributes.length(), 1u);
        EXPECT_EQ(b->m_blockAttributes[0].m_text, WzString(u"value"));
        EXPECT_EQ(b->m_defaultContext.textContent()->m_contents, WzString(u"LEADER"));
    }

    // A later format of the record: kept as a proxy (1), nothing else read.
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        pLeader->WzDbEntity::writeDwgFields(&w);
        w.writeInt16(3);
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbMLeader> pBack = WzDbMLeader::createObject();
        EXPECT_EQ(pBack->readDwgFields(&r), eMakeMeProxy);
        EXPECT_TRUE(rec(pBack.get())->m_defaultContext.m_leaderRoots.isEmpty());
    }
    // Cut short: the filer's error, never a read past the record.
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        pLeader->writeDwgFields(&w);
        w.closeWrite();
        bytes.setLogicalLength(bytes.length() / 2);
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbMLeader> pBack = WzDbMLeader::createObject();
        EXPECT_EQ(thrownCode([&] { pBack->readDwgFields(&r); }), eObjectImproperlyRead);
    }

    // DXF: a 2010 or later subclass without its 270 (5) or with another
    // format (1); an arrowhead before its entry (28); an attribute entry
    // short of a value takes the groups after it, so the next entry goes.
    auto entityGroups = [&](int version, std::initializer_list<WzResBufPtr> after) {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        f->setFileVersion(version);
        pLeader->WzDbEntity::writeDxfFields(f.get());
        f->append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMLeader")));
        for (const WzResBufPtr& g : after) f->append(g);
        f->rewind();
        return f;
    };
    const WzResBufPtr scaleGroup = WzResBuf::newDoubleBuffer(40, 1.0);
    {
        auto f = entityGroups(33, {scaleGroup});
        EXPECT_EQ(resident<WzDbMLeader>()->readDxfFields(f.get()), eInvalidInput);
    }
    {
        auto f = entityGroups(33, {WzResBuf::newInt16Buffer(270, 3), scaleGroup});
        EXPECT_EQ(resident<WzDbMLeader>()->readDxfFields(f.get()), eMakeMeProxy);
    }
    const WzResBufPtr closeGroup = WzResBuf::newStringBuffer(301, WzString(u"}"));
    {
        auto f = entityGroups(27, {scaleGroup, closeGroup, WzResBuf::newInt32Buffer(94, 1), WzResBuf::newDoubleBuffer(43, 0.5)});
        const WzSmartPtr<WzDbMLeader> pBack = resident<WzDbMLeader>();
        ASSERT_EQ(pBack->readDxfFields(f.get()), eOk);
        EXPECT_EQ(rec(pBack.get())->m_arrowheads.length(), 1u);
        EXPECT_TRUE(rec(pBack.get())->m_arrowheads[0].m_isDefault);
        EXPECT_DOUBLE_EQ(rec(pBack.get())->m_blockContentRotation, 0.5);
    }
    {
        // An arrowhead before its entry: passed over and counted.
        auto f = entityGroups(27, {scaleGroup, closeGroup, WzResBuf::newBuffer(345), WzResBuf::newDoubleBuffer(43, 0.25)});
        const WzSmartPtr<WzDbMLeader> pBack = resident<WzDbMLeader>();
        ASSERT_EQ(pBack->readDxfFields(f.get()), eOk);
        EXPECT_EQ(f->groupsPassedOver(), 1u);
        EXPECT_TRUE(rec(pBack.get())->m_arrowheads.isEmpty());
        EXPECT_DOUBLE_EQ(rec(pBack.get())->m_blockContentRotation, 0.25);
    }
    {
        auto f = entityGroups(27, {scaleGroup});
        f->append(WzResBuf::newStringBuffer(301, WzString(u"}")));
        for (const WzResBufPtr& g : {WzResBuf::newBuffer(330), WzResBuf::newInt16Buffer(177, 1),
                                     WzResBuf::newStringBuffer(302, WzString(u"first")), WzResBuf::newBuffer(330),
                                     WzResBuf::newDoubleBuffer(44, 2.0), WzResBuf::newInt16Buffer(177, 2),
                                     WzResBuf::newStringBuffer(302, WzString(u"second"))})
            f->append(g);
        const WzSmartPtr<WzDbMLeader> pBack = resident<WzDbMLeader>();
        ASSERT_EQ(pBack->readDxfFields(f.get()), eOk);
        // The entry that lacks its width ends at the next 330, which opens
        // the second entry whole.
        ASSERT_EQ(rec(pBack.get())->m_blockAttributes.length(), 2u);
        EXPECT_EQ(rec(pBack.get())->m_blockAttributes[0].m_text, WzString(u"first"));
        EXPECT_DOUBLE_EQ(rec(pBack.get())->m_blockAttributes[0].m_width, 0.0);
        EXPECT_EQ(rec(pBack.get())->m_blockAttributes[0].m_index, 1);
        EXPECT_EQ(rec(pBack.get())->m_blockAttributes[1].m_text, WzString(u"second"));
        EXPECT_DOUBLE_EQ(rec(pBack.get())->m_blockAttributes[1].m_width, 2.0);
        EXPECT_EQ(rec(pBack.get())->m_blockAttributes[1].m_index, 2);
    }
}

// Damaged DWG records: counts past the record's end give the filer's error
// without growing towards them; negative counts read as none and leave the
// fields after them in place.
TEST_F(MLeaderContextDataTest, DwgRecordCountsAreBoundedByTheRecord)
{
    // The counts of one root with one line holding one break: 1 writes the
    // element, a negative count none, kHuge nothing more (the record ends).
    const std::int32_t kHuge = 0x7FFFFFFF;
    struct Case
    {
        const char* name;
        std::int32_t roots, pairs, lines, vertices, breaks, breakPairs;
    };
    const Case cases[] = {
        {"huge root count", kHuge, 0, 0, 0, 0, 0},
        {"huge landing break count", 1, kHuge, 0, 0, 0, 0},
        {"huge line count", 1, 0, kHuge, 0, 0, 0},
        {"huge vertex count", 1, 0, 1, kHuge, 0, 0},
        {"huge break count", 1, 0, 1, 0, kHuge, 0},
        {"huge break point count", 1, 0, 1, 0, 1, kHuge},
        {"negative root count", -7, 0, 0, 0, 0, 0},
        {"negative counts inside", 1, -1, 1, -2, 1, -3},
        {"negative line count", 1, 1, INT32_MIN, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        // Writes a count; false when it is the huge one (nothing follows).
        auto count = [&](std::int32_t n) {
            w.writeInt32(n);
            return n != kHuge;
        };
        const bool whole = [&] {
            if (!count(c.roots)) return false;
            if (c.roots != 1) return true;
            w.writeBool(true);
            w.writeBool(false);
            w.writePoint3d(WzGePoint3d(1.0, 1.0, 0.0));
            w.writeVector3d(WzGeVector3d::kXAxis);
            if (!count(c.pairs)) return false;
            if (c.pairs == 1)
            {
                w.writePoint3d(WzGePoint3d(2.0, 2.0, 0.0));
                w.writePoint3d(WzGePoint3d(3.0, 3.0, 0.0));
            }
            w.writeInt32(4);
            w.writeDouble(0.36);
            if (!count(c.lines)) return false;
            if (c.lines == 1)
            {
                if (!count(c.vertices)) return false;
                if (!count(c.breaks)) return false;
                if (c.breaks == 1)
                {
                    w.writeInt32(0);
                    if (!count(c.breakPairs)) return false;
                }
                w.writeInt32(5);
                w.writeInt16(1);
                mleaderByBlockColor().writeDwg(&w);
                w.writeHardPointerId(WzDbObjectId());
                w.writeInt32(-2);
                w.writeDouble(0.0);
                w.writeHardPointerId(WzDbObjectId());
                w.writeInt32(0);
            }
            w.writeInt16(1);
            return true;
        }();
        if (whole)
        {
            // The fields after the roots, without content.
            w.writeDouble(2.5);
            w.writePoint3d(WzGePoint3d(1.0, 2.0, 3.0));
            for (double v : {0.18, 0.5, 0.09}) w.writeDouble(v);
            for (int i = 0; i < 4; ++i) w.writeInt16(std::int16_t(i + 1));
            w.writeBool(false);
            w.writeBool(false);
            w.writePoint3d(WzGePoint3d(4.0, 5.0, 6.0));
            w.writeVector3d(WzGeVector3d::kYAxis);
            w.writeVector3d(WzGeVector3d(-1.0, 0.0, 0.0));
            w.writeBool(true);
            w.writeInt16(7);
            w.writeInt16(8);
        }
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(bytes);
        WzDbMLeaderAnnotContextImpl record;
        EXPECT_EQ(thrownCode([&] { record.readDwgData(&r); }), whole ? eOk : eObjectImproperlyRead);
        if (!whole) continue;
        EXPECT_DOUBLE_EQ(record.m_contextScale, 2.5);
        EXPECT_TRUE(record.m_planeOrigin.isEqualTo(WzGePoint3d(4.0, 5.0, 6.0)));
        EXPECT_TRUE(record.m_planeNormalReversed);
        EXPECT_EQ(record.m_textTopAttachment, 7);
        EXPECT_EQ(record.m_textBottomAttachment, 8);
        ASSERT_EQ(record.m_leaderRoots.length(), c.roots == 1 ? 1u : 0u);
        if (c.roots != 1) continue;
        const WzMLeaderRoot& root = record.m_leaderRoots[0];
        EXPECT_EQ(root.m_index, 4);
        EXPECT_EQ(root.m_breakStartPoints.length(), c.pairs == 1 ? 1u : 0u);
        ASSERT_EQ(root.m_leaderLines.length(), c.lines == 1 ? 1u : 0u);
        if (c.lines != 1) continue;
        EXPECT_TRUE(root.m_leaderLines[0].m_vertices.isEmpty());
        ASSERT_EQ(root.m_leaderLines[0].m_breaks.length(), 1u);
        EXPECT_TRUE(root.m_leaderLines[0].m_breaks[0].m_startPoints.isEmpty());
        EXPECT_EQ(root.m_leaderLines[0].m_index, 5);
    }
}

// A content block that names block content before its text: the text
// replaces the block, and what is written of it reads back whole.
TEST_F(MLeaderContextDataTest, DxfContentFlagsInEitherOrderReadBackWhole)
{
    auto f = std::make_unique<WzDxfGroupFiler>();
    f->setDatabase(m_pDb.get());
    f->setFileVersion(33);
    f->append(WzResBuf::newDoubleBuffer(40, 1.0));
    // A whole block content (its 22 groups), then a text.
    f->append(WzResBuf::newBoolBuffer(296, true));
    f->append(WzResBuf::newBuffer(341));
    f->append(WzResBuf::newPointBuffer(14, 0.0, 0.0, 1.0));
    f->append(WzResBuf::newPointBuffer(15, 7.0, 0.0, 0.0));
    f->append(WzResBuf::newPointBuffer(16, 1.0, 1.0, 1.0));
    f->append(WzResBuf::newDoubleBuffer(46, 0.0));
    f->append(WzResBuf::newInt32Buffer(93, std::int32_t(0xC1000000u)));
    for (int i = 0; i < 16; ++i) f->append(WzResBuf::newDoubleBuffer(47, i % 5 == 0 ? 1.0 : 0.0));
    f->append(WzResBuf::newBoolBuffer(290, true));
    f->append(WzResBuf::newStringBuffer(304, WzString(u"words")));
    f->append(WzResBuf::newBoolBuffer(296, false));
    f->append(WzResBuf::newStringBuffer(302, WzString(u"LEADER{")));
    f->append(WzResBuf::newDoubleBuffer(40, 0.36));
    f->append(WzResBuf::newStringBuffer(304, WzString(u"LEADER_LINE{")));
    f->append(WzResBuf::newPointBuffer(10, 1.0, 2.0, 0.0));
    f->append(WzResBuf::newStringBuffer(305, WzString(u"}")));
    f->append(WzResBuf::newStringBuffer(303, WzString(u"}")));
    f->rewind();
    WzDbMLeaderAnnotContextImpl r;
    ASSERT_EQ(r.readDxfBlock(f.get(), true), eOk);
    ASSERT_TRUE(r.textContent());
    EXPECT_TRUE(r.m_hasTextContent);
    EXPECT_FALSE(r.m_hasBlockContent);
    ASSERT_EQ(r.m_leaderRoots.length(), 1u);

    // The record's groups read into another.
    auto reread = [&](const WzDbMLeaderAnnotContextImpl& from, WzDbMLeaderAnnotContextImpl& into) {
        WzDxfGroupFiler out;
        out.setDatabase(m_pDb.get());
        out.setFileVersion(33);
        from.writeDxfBlock(&out, true);
        out.rewind();
        return into.readDxfBlock(&out, true);
    };
    WzDbMLeaderAnnotContextImpl back;
    ASSERT_EQ(reread(r, back), eOk);
    ASSERT_EQ(back.m_leaderRoots.length(), 1u);
    ASSERT_EQ(back.m_leaderRoots[0].m_leaderLines.length(), 1u);
    EXPECT_EQ(back.m_leaderRoots[0].m_leaderLines[0].m_vertices.length(), 1u);
    ASSERT_TRUE(back.textContent());
    EXPECT_EQ(back.textContent()->m_contents, WzString(u"words"));

    // A record flagged block that holds no block writes a default one, so
    // that the roots after it still read back.
    back.m_hasTextContent = false;
    back.m_hasBlockContent = true;
    WzDbMLeaderAnnotContextImpl third;
    ASSERT_EQ(reread(back, third), eOk);
    ASSERT_TRUE(third.blockContent());
    EXPECT_TRUE(third.blockContent()->m_transform.isEqualTo(WzGeMatrix3d::kIdentity));
    ASSERT_EQ(third.m_leaderRoots.length(), 1u);
    EXPECT_EQ(third.m_leaderRoots[0].m_leaderLines.length(), 1u);
}

TEST_F(MLeaderContextDataTest, ResultBufferFilerShowsTheCurrentScalesRecord)
{
    const WzSmartPtr<WzDbMLeader> pLeader = newLeaderWithText();
    rec(pLeader.get())->m_defaultContext.m_textLeftAttachment = 3;
    pLeader->setAnnotative(true);
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pLeader.get());
    ASSERT_EQ(pInterface->addContext(pLeader.get(), scale(u"1:2").get()), eOk);
    setCurrentScale(u"1:2");
    // The file filer shows the own record, the bag the record of 1:2 (its
    // scale 2); the left attachment at entity level stays the own record's.
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::BagFiler})
    {
        SCOPED_TRACE(int(kind));
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(kind);
        pLeader->writeDxfFields(&f);
        double contextScale = 0.0;
        int left = -1;
        bool inBlock = false;
        for (const WzResBufPtr& g : f.groups())
        {
            if (g->typeCode() == 300) inBlock = true;
            if (g->typeCode() == 301) inBlock = false;
            if (inBlock && g->typeCode() == 40 && contextScale == 0.0) contextScale = g->doubleValue();
            if (!inBlock && g->typeCode() == 173) left = g->int16Value();
        }
        EXPECT_DOUBLE_EQ(contextScale, kind == WzDbFiler::BagFiler ? 2.0 : 1.0);
        EXPECT_EQ(left, 3);
    }
}
} // namespace mleader_context_data_test

namespace mleader_context_data_test
{
// Undo brings a multileader back whole: the switch and its context data are
// as they were before it was turned on.
TEST_F(MLeaderContextDataTest, UndoneSwitchRestoresTheMultileader)
{
    setCurrentScale(u"1:50");
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbMLeader> p = newLeaderWithText();
        id = p->objectId();
    }
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    double before = 0.0;
    {
        const WzSmartPtr<WzDbMLeader> p = checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForRead).get());
        ASSERT_TRUE(p->filesWholeState());
        before = rec(p.get())->currentContextData(p.get())->m_textHeight;
    }
    m_pDb->startUndoRecord();
    {
        const WzSmartPtr<WzDbMLeader> p = checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForWrite).get());
        p->setAnnotative(true);
    }
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    m_pDb->undo();
    const WzSmartPtr<WzDbMLeader> p = checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_FALSE(p->isAnnotative());
    EXPECT_DOUBLE_EQ(rec(p.get())->currentContextData(p.get())->m_textHeight, before);
}
} // namespace mleader_context_data_test

namespace mleader_context_data_test
{
// The drawing's annotative count follows the state undo brings back: undoing
// the switch on lowers it again, undoing the switch off raises it again.
TEST_F(MLeaderContextDataTest, UndoneSwitchTakesTheAnnotativeCountBack)
{
    setCurrentScale(u"1:50");
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbMLeader> p = newLeaderWithText();
        id = p->objectId();
    }
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    auto undoneSwitch = [&](bool on) {
        m_pDb->startUndoRecord();
        checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForWrite).get())->setAnnotative(on);
        EXPECT_EQ(m_pImpl->m_annotationCounter, on ? 1 : 0);
        m_pDb->undo();
        EXPECT_EQ(checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForRead).get())->isAnnotative(), !on);
    };
    undoneSwitch(true);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    // Switched on for good, then the switch off undone.
    m_pDb->startUndoRecord();
    checkedCast<WzDbMLeader>(id.openOrThrow(WzDb::kForWrite).get())->setAnnotative(true);
    ASSERT_EQ(m_pImpl->m_annotationCounter, 1);
    undoneSwitch(false);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
}
} // namespace mleader_context_data_test

namespace mleader_context_data_test
{
// Redo replays the switch the undo took back, and an aborted transaction
// takes it back like an undo: the drawing's annotative count follows both.
TEST_F(MLeaderContextDataTest, RedoneAndAbortedSwitchesKeepTheAnnotativeCount)
{
    setCurrentScale(u"1:50");
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbMLeader> p = newLeaderWithText();
        id = p->objectId();
    }
    auto leader = [&](WzDb::OpenMode mode) { return checkedCast<WzDbMLeader>(id.openOrThrow(mode).get()); };
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    m_pDb->startUndoRecord();
    leader(WzDb::kForWrite)->setAnnotative(true);
    ASSERT_EQ(m_pImpl->m_annotationCounter, 1);
    m_pDb->undo();
    ASSERT_EQ(m_pImpl->m_annotationCounter, 0);
    m_pDb->redo();
    EXPECT_TRUE(leader(WzDb::kForRead)->isAnnotative());
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);

    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        const int before = m_pImpl->m_annotationCounter;
        m_pDb->startTransaction();
        leader(WzDb::kForWrite)->setAnnotative(on);
        EXPECT_NE(m_pImpl->m_annotationCounter, before);
        m_pDb->abortTransaction();
        EXPECT_EQ(leader(WzDb::kForRead)->isAnnotative(), !on);
        EXPECT_EQ(m_pImpl->m_annotationCounter, before);
        // Switched for good for the next round.
        leader(WzDb::kForWrite)->setAnnotative(on);
    }
}
} // namespace mleader_context_data_test
