// The dispatchers of the DXF records VERTEX, POLYLINE, INSERT and DIMENSION:
// the class each record turns into, by subclass markers (2000 form) and by
// group 70/71 (R12), the owner they choose, the VERTEX class a polyline sets
// for its loader, and the real entity reading the record from its start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../SysVarsFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/filing/dxf/WzDbDxfDispatch.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"

namespace dxf_dispatch_test
{
// One group of a hand-made record.
struct Group
{
    int code;
    std::u16string text;  // string groups
    int value = 0;        // 16-bit groups
};

// str and i16 each leave the other field at its default. That matters because fill tells a 16-bit
// group from a string by its empty text.
Group str(int code, const char16_t* text) { return Group{code, text, 0}; }
Group i16(int code, int value) { return Group{code, u"", value}; }

// A test passes a row and its groups to dispatch, which fills a filer, adds a new dispatcher to
// the database, lets it read and then looks at what its id holds. Tests that need the dispatcher
// itself call fill and dispatcher directly.
class DxfDispatchTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb->createDefaultObjects(0);
    }

    // The groups of one record (after its 0 group) and a following 0 SEQEND.
    void fill(WzDxfGroupFiler& f, const std::vector<Group>& groups, int version)
    {
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        for (const Group& g : groups)
        {
            // The value given with a 330 is ignored: m_ownerOf330 is written instead, so it must
            // be set before fill runs. For other codes an empty text means a 16-bit group, except
            // for 1, 2, 3, 8 and 100, which stay strings even when empty. So i16(70, 192) goes out
            // as the number 192 and str(8, u"0") as text. A test with an empty string under a
            // further code needs that code added to this list.
            if (g.code == 330)
                f.writeObjectId(330, m_ownerOf330);
            else if (g.text.empty() && g.code != 1 && g.code != 2 && g.code != 3 && g.code != 8 && g.code != 100)
                f.writeInt16(g.code, std::int16_t(g.value));
            else
                f.writeString(g.code, WzString(g.text.c_str()));
        }
        // This 0 group bounds the record: a read that stops where the record stops finds code 0
        // next, even when the record has no groups at all.
        f.writeString(0, WzString(u"SEQEND"));
        f.rewind();
    }

    // A resident dispatcher of the row, open for write.
    WzSmartPtr<WzDbDxfBase> dispatcher(WzDbClass::Id row)
    {
        WzRxObjectPtr p = wzDbClassDesc(row)->createObject();
        // The cast gives null for a class not derived from WzDbDxfBase, so the row must be one of
        // the dispatcher rows.
        WzSmartPtr<WzDbDxfBase> d(dynamic_cast<WzDbDxfBase*>(p.get()));
        // The dispatcher gets its object id here; dispatch reads that id before the record is
        // read.
        m_pDb->addObject(d.get());
        return d;
    }

    // Reads the record through a new dispatcher of the row; the class name
    // the id then holds ("" when the read failed), the result in *pResult.
    std::string dispatch(WzDbClass::Id row, const std::vector<Group>& groups, int version,
                         WzResult* pResult = nullptr, WzDbDxfLoader* pLoader = nullptr)
    {
        WzDxfGroupFiler f;
        if (pLoader) f.setController(pLoader);
        fill(f, groups, version);
        WzSmartPtr<WzDbDxfBase> d = dispatcher(row);
        // Taken before the read, since a successful readDxf passes the id to the real entity and
        // leaves the dispatcher with a null one.
        const WzDbObjectId id = d->objectId();
        WzResult r = eOk;
        try
        {
            r = d->readDxf(&f);
        }
        catch (const WzError& e)
        {
            // A thrown error comes back as text that matches no expected class name, so the
            // comparison fails and prints the reason. *pResult and m_lastCode keep their earlier
            // values on this path.
            return "error " + std::to_string(e.code()) + " " + wztest::narrow(e.description());
        }
        if (pResult) *pResult = r;
        // Taking the next code shows where the read stopped: 0 is the SEQEND after the record, -1
        // the end of the groups.
        m_lastCode = f.atEndOfFile() ? -1 : f.nextGroupCode();
        WzDbObject* pNow = id.stub()->realObject();
        // After a failed read the answer tells whether the id still holds the dispatcher or
        // already something else.
        if (r != eOk) return pNow == d.get() ? "dispatcher" : "moved";
        return pNow ? wztest::narrow(pNow->dynamicClass()->className()) : "none";
    }

    // Stands in for the value of each 330 group that fill writes.
    WzDbObjectId m_ownerOf330;
    // -2 means that no dispatch has yet come back from its read without an error thrown.
    int m_lastCode = -2;
};

TEST_F(DxfDispatchTest, RecordsOfTheNewFormTakeTheClassTheirMarkersName)
{
    // A marker outranks the flags: 70 = 192 under AcDb2dVertex still gives a 2D vertex, though the
    // same number picks a polyface mesh vertex in the R12 table. For dimensions the marker only
    // allows the search, and the low bits of group 70 give the type: 38 is 32 + 6, so type 6,
    // ordinate; 128 | 3 is type 3, diametric.
    const struct
    {
        WzDbClass::Id row;
        std::vector<Group> groups;
        const char* expected;
    } cases[] = {
        {WzDbClass::WzDbDxfVertex,
         {str(100, u"AcDbEntity"), str(8, u"0"), str(100, u"AcDbVertex"), str(100, u"AcDbPolyFaceMeshVertex")},
         "AcDbPolyFaceMeshVertex"},
        {WzDbClass::WzDbDxfVertex,
         {str(100, u"AcDbEntity"), str(8, u"0"), str(100, u"AcDbVertex"), str(100, u"AcDbFaceRecord")},
         "AcDbFaceRecord"},
        {WzDbClass::WzDbDxfVertex, {str(100, u"AcDbVertex"), str(100, u"AcDbPolygonMeshVertex")}, "AcDbPolygonMeshVertex"},
        {WzDbClass::WzDbDxfVertex, {str(100, u"AcDbVertex"), str(100, u"AcDb3dPolylineVertex")}, "AcDb3dPolylineVertex"},
        {WzDbClass::WzDbDxfVertex, {str(100, u"AcDbVertex"), str(100, u"AcDb2dVertex"), i16(70, 192)}, "AcDb2dVertex"},
        // In the new form a 70 among the common groups or the AcDbEntity
        // groups is not a class verdict.
        {WzDbClass::WzDbDxfVertex, {str(100, u"AcDbEntity"), str(8, u"0"), i16(70, 192)}, "AcDb2dVertex"},
        {WzDbClass::WzDbDxfVertex, {str(100, u"AcDbEntity"), str(100, u"AcDbOther"), i16(70, 64)}, "AcDb2dVertex"},
        {WzDbClass::WzDbDxfPolyline, {str(100, u"AcDbEntity"), str(100, u"AcDb2dPolyline"), i16(70, 8)}, "AcDb2dPolyline"},
        {WzDbClass::WzDbDxfPolyline, {str(100, u"AcDb3dPolyline")}, "AcDb3dPolyline"},
        {WzDbClass::WzDbDxfPolyline, {str(100, u"AcDbPolyFaceMesh")}, "AcDbPolyFaceMesh"},
        {WzDbClass::WzDbDxfPolyline, {str(100, u"AcDbPolygonMesh")}, "AcDbPolygonMesh"},
        {WzDbClass::WzDbDxfPolyline, {i16(70, 16)}, "AcDb2dPolyline"},
        {WzDbClass::WzDbDxfInsert, {str(100, u"AcDbEntity"), str(100, u"AcDbBlockReference"), i16(70, 3)}, "AcDbBlockReference"},
        {WzDbClass::WzDbDxfInsert, {str(100, u"AcDbEntity"), str(100, u"AcDbMInsertBlock"), i16(70, 3)}, "AcDbMInsertBlock"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbEntity"), str(100, u"AcDbDimension"), str(2, u"*D1"), i16(70, 38)}, "AcDbOrdinateDimension"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, 32 | 5)}, "AcDb3PointAngularDimension"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, 2)}, "AcDb2LineAngularDimension"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, 128 | 3)}, "AcDbDiametricDimension"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, 4)}, "AcDbRadialDimension"},
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, 1)}, "AcDbAlignedDimension"},
        // No dimension marker: the type is not looked for.
        {WzDbClass::WzDbDxfDimension, {str(100, u"AcDbEntity"), i16(70, 6)}, "AcDbRotatedDimension"},
    };
    for (const auto& c : cases)
    {
        // Starts at -1 so that a dispatch that throws, and so never stores a result, also fails
        // the eOk check.
        WzResult r = -1;
        EXPECT_EQ(dispatch(c.row, c.groups, 23, &r), c.expected) << c.expected;
        EXPECT_EQ(r, eOk) << c.expected;
    }
}

TEST_F(DxfDispatchTest, R12RecordsTakeTheClassTheirFlagsName)
{
    // Flags are tested in combination and in order. For a vertex, 192 is 128 + 64 and names a
    // polyface mesh vertex, while 128 alone is a face record and 64 alone a polygon mesh vertex.
    // For a polyline, 64 wins over 16, so 64 | 16 gives a polyface mesh. In a dimension the 64 bit
    // is no part of the type: 70 is 64 + 6, again ordinate.
    const struct
    {
        WzDbClass::Id row;
        std::vector<Group> groups;
        const char* expected;
    } cases[] = {
        {WzDbClass::WzDbDxfVertex, {str(8, u"0"), i16(70, 192)}, "AcDbPolyFaceMeshVertex"},
        {WzDbClass::WzDbDxfVertex, {str(8, u"0"), i16(70, 128)}, "AcDbFaceRecord"},
        {WzDbClass::WzDbDxfVertex, {i16(70, 64)}, "AcDbPolygonMeshVertex"},
        {WzDbClass::WzDbDxfVertex, {i16(70, 32)}, "AcDb3dPolylineVertex"},
        {WzDbClass::WzDbDxfVertex, {i16(70, 0)}, "AcDb2dVertex"},
        {WzDbClass::WzDbDxfVertex, {str(8, u"0")}, "AcDb2dVertex"},
        {WzDbClass::WzDbDxfVertex, {}, "AcDb2dVertex"},
        // The first 70 counts for a vertex.
        {WzDbClass::WzDbDxfVertex, {i16(70, 32), i16(70, 192)}, "AcDb3dPolylineVertex"},
        // The last 70 counts for a polyline.
        {WzDbClass::WzDbDxfPolyline, {i16(70, 64), i16(70, 8)}, "AcDb3dPolyline"},
        {WzDbClass::WzDbDxfPolyline, {i16(70, 16 | 1)}, "AcDbPolygonMesh"},
        {WzDbClass::WzDbDxfPolyline, {i16(70, 64 | 16)}, "AcDbPolyFaceMesh"},
        {WzDbClass::WzDbDxfPolyline, {}, "AcDb2dPolyline"},
        {WzDbClass::WzDbDxfInsert, {str(2, u"B"), i16(71, 3)}, "AcDbMInsertBlock"},
        {WzDbClass::WzDbDxfInsert, {str(2, u"B"), i16(70, 2)}, "AcDbMInsertBlock"},
        {WzDbClass::WzDbDxfInsert, {str(2, u"B"), i16(66, 1)}, "AcDbBlockReference"},
        {WzDbClass::WzDbDxfDimension, {str(2, u"*D1"), i16(70, 70)}, "AcDbOrdinateDimension"},
        {WzDbClass::WzDbDxfDimension, {str(2, u"*D1")}, "AcDbRotatedDimension"},
    };
    // Version 16 makes the dispatcher go by the flags; the tests use 23 for records with subclass
    // markers.
    for (const auto& c : cases) EXPECT_EQ(dispatch(c.row, c.groups, 16), c.expected) << c.expected;
}

TEST_F(DxfDispatchTest, DimensionTypesPastSixFailAndLeaveTheIdWithTheDispatcher)
{
    // 32 | 9 is 41, whose low three bits alone would read as type 1, aligned. Its refusal shows
    // that the 8 bit belongs to the type, which is 9 here, while the 32 bit does not.
    for (int seventy : {7, 15, 32 | 9})
    {
        WzResult r = 0;
        EXPECT_EQ(dispatch(WzDbClass::WzDbDxfDimension, {str(100, u"AcDbDimension"), i16(70, seventy)}, 23, &r),
                  "dispatcher");
        EXPECT_EQ(r, eBadDxfSequence);
        // The same type without a marker, in an old version, must be refused in the same way.
        EXPECT_EQ(dispatch(WzDbClass::WzDbDxfDimension, {i16(70, seventy)}, 12, &r), "dispatcher");
        EXPECT_EQ(r, eBadDxfSequence);
    }
}

TEST_F(DxfDispatchTest, OwnerComesFromGroup330ElseFromTheSpaceFlag)
{
    const WzDbObjectId model = m_pDb->modelSpaceBlockId();
    const WzDbObjectId paper = m_pDb->paperSpaceBlockId();
    ASSERT_FALSE(model.isNull());
    ASSERT_FALSE(paper.isNull());
    // Were the two spaces the same block, the cases below could not tell which rule chose the
    // owner.
    ASSERT_NE(model, paper);
    // The dimension case pairs its 330 with a 67 of 0, which alone would choose model space, so an
    // owner of paper space can come only from the 330.
    m_ownerOf330 = paper;
    const struct
    {
        WzDbClass::Id row;
        std::vector<Group> groups;
        WzDbObjectId expected;
    } cases[] = {
        {WzDbClass::WzDbDxfInsert, {i16(67, 1), str(100, u"AcDbEntity")}, paper},
        {WzDbClass::WzDbDxfInsert, {str(100, u"AcDbEntity"), i16(67, 1)}, model},  // 67 after the marker is not seen
        {WzDbClass::WzDbDxfPolyline, {str(100, u"AcDbEntity")}, model},
        {WzDbClass::WzDbDxfDimension, {i16(330, 0), i16(67, 0)}, paper},
        {WzDbClass::WzDbDxfVertex, {i16(67, 1)}, WzDbObjectId()},  // a vertex keeps no owner
    };
    for (const auto& c : cases)
    {
        WzDxfGroupFiler f;
        fill(f, c.groups, 23);
        WzSmartPtr<WzDbDxfBase> d = dispatcher(c.row);
        // Only the dispatcher's own field step runs here, not the whole readDxf, so the dispatcher
        // keeps its id and can be asked for the owner it chose.
        EXPECT_EQ(d->readDxfFields(&f), eOk);
        EXPECT_EQ(d->ownerId(), c.expected) << int(c.row);
        // The common step passes over the whole AcDbEntity subclass.
        EXPECT_TRUE(f.atEndOfSubclass());
    }
}

TEST_F(DxfDispatchTest, PolylineSetsTheClassOfTheFollowingVertexRecords)
{
    // One loader serves all the cases, and neighbouring cases expect different classes, so a
    // polyline that failed to set its class would show the one left by the case before.
    WzStaticRxObject<WzDbDxfLoader> loader;
    loader.setDatabase(m_pDb.get());
    const struct
    {
        std::vector<Group> groups;
        int version;
        // For a polyface mesh this is the vertex dispatcher itself: such a mesh is followed by
        // both mesh vertices and face records, so each record must still be decided on its own.
        // The other polylines have one vertex class, which is set directly.
        WzRxClass* expected;
    } cases[] = {
        {{i16(70, 16)}, 12, wzDbClassDesc(WzDbClass::AcDbPolygonMeshVertex)},
        {{i16(70, 64)}, 12, WzDbDxfVertex::desc()},
        {{i16(70, 8)}, 12, wzDbClassDesc(WzDbClass::AcDb3dPolylineVertex)},
        {{i16(70, 1)}, 12, wzDbClassDesc(WzDbClass::AcDb2dVertex)},
        {{str(100, u"AcDbPolyFaceMesh")}, 23, WzDbDxfVertex::desc()},
        {{str(100, u"AcDb3dPolyline")}, 23, wzDbClassDesc(WzDbClass::AcDb3dPolylineVertex)},
    };
    for (const auto& c : cases)
    {
        // The returned class name is not needed here; what counts is what the read leaves in the
        // loader.
        dispatch(WzDbClass::WzDbDxfPolyline, c.groups, c.version, nullptr, &loader);
        EXPECT_EQ(loader.classForDxfName(WzString(u"vertex")), c.expected);
    }
}

TEST_F(DxfDispatchTest, RealEntityReadsTheRecordFromItsStart)
{
    // Layer and colour sit in the AcDbEntity subclass the dispatcher passes
    // over: the real entity sees them only when it starts where the record
    // starts. The record's last group is read once: the next code is 0.
    for (int version : {23, 12})
    {
        std::vector<Group> groups;
        // Only the newer form has markers; in version 12 the same groups follow each other without
        // them.
        if (version > 16) groups.push_back(str(100, u"AcDbEntity"));
        groups.push_back(str(8, u"0"));
        groups.push_back(i16(62, 3));
        if (version > 16) groups.push_back(str(100, u"AcDbBlockReference"));
        groups.push_back(str(2, u"*Model_Space"));
        WzResult r = -1;
        EXPECT_EQ(dispatch(WzDbClass::WzDbDxfInsert, groups, version, &r), "AcDbBlockReference");
        EXPECT_EQ(r, eOk);
        EXPECT_EQ(m_lastCode, 0) << version;
    }
    // The second half keeps hold of the dispatcher, which dispatch does not hand out, to check how
    // the id passes to the created entity.
    WzDxfGroupFiler f;
    fill(f, {str(100, u"AcDbEntity"), str(8, u"0"), i16(62, 5), str(100, u"AcDbVertex"), str(100, u"AcDb2dVertex")}, 23);
    WzSmartPtr<WzDbDxfBase> d = dispatcher(WzDbClass::WzDbDxfVertex);
    const WzDbObjectId id = d->objectId();
    ASSERT_EQ(d->readDxf(&f), eOk);
    // The id and its handle now belong to the real entity.
    EXPECT_TRUE(d->objectId().isNull());
    WzDbEntity* pReal = d->createdEntity();
    ASSERT_NE(pReal, nullptr);
    // Checked from both sides: the stub leads to the new entity, and the entity carries the id the
    // dispatcher had.
    EXPECT_EQ(id.stub()->realObject(), pReal);
    EXPECT_EQ(pReal->objectId(), id);
    EXPECT_EQ(pReal->colorIndex(), 5);
}
} // namespace dxf_dispatch_test
