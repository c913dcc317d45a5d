// Named views and tiled viewports: the shared view parameters (setters'
// rules, the saved UCS of every orthographic type, the width audit), the
// viewport's DXF groups and DWG version rules, its audit and round-trip
// "UCS" block, the named view's DXF groups, lens rule and round-trip
// entries, and the viewport table's active record.

#include "database/SysVarsFixture.h"

#include <cmath>

#include "database/CommonDataFixture.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbSun.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "support/WzTestSupport.h"
#include "runtime/values/WzResBuf.h"

namespace view_records_test
{
// The tests reach a record in two ways: through its public setters, which enforce rules, and
// through vport() and view(), which give the implementation object so that a field can be set to a
// value the setters would refuse or have no call for. The helpers below build records, DXF group
// lists and round-trip chains for both ways.
class ViewRecordsTest : public SysVarsFixture
{
protected:
    // A drawing with its default tables and records.
    void SetUp() override
    {
        // The base set-up runs first; the drawing made afterwards takes the place of whatever
        // m_pDb held, and m_pImpl must be fetched again to match it.
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    template <class T>
    WzSmartPtr<T> addRecord(WzDbClass::Id row, const WzDbObjectId& tableId, const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(row)->createObject();
        WzSmartPtr<T> p = checkedCast<T>(pNew.get());
        // The name is assigned on the implementation object before the record is added, because
        // the table refuses a record without a name with eEmptyRecordName.
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
        p = nullptr;
        // The record comes back open for write. Work that is tied to closing a record, such as
        // passing on the active viewport's UCS, happens once the caller lets go of this pointer,
        // so several tests end a block at that point on purpose.
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    WzDbViewTableRecordPtr addView(const char16_t* name)
    {
        return addRecord<WzDbViewTableRecord>(WzDbClass::AcDbViewTableRecord, m_pDb->viewTableId(), name);
    }
    WzDbViewportTableRecordPtr addViewport(const char16_t* name)
    {
        return addRecord<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, m_pDb->viewportTableId(), name);
    }
    WzDbObjectId activeViewportId()
    {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    // A saved viewport that follows the UCS, looking along the direction.
    WzDbObjectId addFollower(const WzGeVector3d& direction)
    {
        // The pointer ends with this function, so the record is closed by the time the caller has
        // the id and can be opened again for read or write.
        WzDbViewportTableRecordPtr p = addViewport(u"Follows");
        p->setUcsFollowMode(true);
        p->setViewDirection(direction);
        return p->objectId();
    }
    static WzDbViewportTableRecordImpl* vport(const WzDbObject* p)
    {
        // The cast is unchecked: the caller must pass a viewport record, as view() below must be
        // given a named view.
        return static_cast<WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbViewTableRecordImpl* view(const WzDbObject* p)
    {
        return static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Reads DXF groups (after the subclass marker) into a new record.
    template <class T>
    WzSmartPtr<T> readGroups(WzDbClass::Id row, const char16_t* marker, std::initializer_list<WzResBufPtr> groups,
                             int version = 27)
    {
        // Builds the list a reader would meet in a file: the subclass marker, the given groups in
        // the given order, and a group 0 that ends the record. The record read into is fresh and
        // belongs to no table, so what the groups don't set shows the defaults of a new object.
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.append(WzResBuf::newStringBuffer(100, WzString(marker)));
        for (const WzResBufPtr& g : groups) f.append(g);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"END")));
        WzSmartPtr<T> p = checkedCast<T>(wzDbClassDesc(row)->createObject().get());
        // This is an EXPECT because the function returns a value, and an ASSERT can only be used
        // where the function returns void.
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
    static std::vector<WzResBufPtr> written(const WzDbObject* p, int version)
    {
        WzDxfGroupFiler out;
        out.setFileVersion(version);
        // The full writer runs whatever the version is. Asking for version 12 here is therefore
        // not the same as calling writeDxfFieldsR12.
        p->writeDxfFields(&out);
        std::vector<WzResBufPtr> groups;
        for (const WzResBufPtr& g : out.groups()) groups.push_back(g);
        return groups;
    }
    static std::vector<int> codes(const std::vector<WzResBufPtr>& groups)
    {
        std::vector<int> out;
        for (const WzResBufPtr& g : groups) out.push_back(g->typeCode());
        return out;
    }
    static WzResBufPtr group(const std::vector<WzResBufPtr>& groups, int code)
    {
        // The first group with the code wins, and a null pointer means there is none. Tests use
        // that null to state that a group was not written.
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() == code) return g;
        return WzResBufPtr();
    }
    static WzResBufPtr chain(std::initializer_list<WzResBufPtr> items)
    {
        WzResBufPtr head, last;
        // Links the items in the order given and returns the first. An empty list gives a null
        // chain.
        for (const WzResBufPtr& p : items)
        {
            if (last)
                last->setNextBuffer(p.get());
            else
                head = p;
            last = p;
        }
        return head;
    }
    static WzResBufPtr point(int code, double x, double y, double z) { return WzResBuf::newPointBuffer(code, x, y, z); }
    static WzResBufPtr text(int code, const char16_t* s) { return WzResBuf::newStringBuffer(code, WzString(s)); }
    static WzResBufPtr i16(int code, std::int16_t v) { return WzResBuf::newInt16Buffer(code, v); }
    static WzResBufPtr i8(int code, std::int8_t v)
    {
        // The buffer is made from the group code alone and its value set afterwards as 8 bits, as
        // the render mode group 281 needs in these tests.
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(v);
        return p;
    }
    // Stores a round-trip chain on the record (creating the extension dictionary).
    static void putRoundTrip(WzDbObject* p, const WzResBufPtr& data)
    {
        // The true asks for the xrecord to be created when it is not there. A failed ASSERT leaves
        // just this helper, and the calling test goes on.
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        ASSERT_TRUE(pXrec);
        pXrec->setDataChain(data.get());
    }
    static WzResBufPtr roundTripLeft(WzDbObject* p)
    {
        // With false the xrecord is looked up but not created, so asking for what is left can't
        // bring back an xrecord that the load step has removed.
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        return pXrec ? pXrec->dataChain() : WzResBufPtr();
    }
};

TEST_F(ViewRecordsTest, SharedViewParameterRules)
{
    WzDbViewTableRecordPtr p = addView(u"Rules");
    // Zero is the lowest height allowed: -1e-9 already throws, and so does a width that is no
    // number. The height is read again after the failures to show that a refused call changes
    // nothing.
    p->setHeight(0.0);
    EXPECT_EQ(p->height(), 0.0);
    EXPECT_THROW(p->setHeight(-1e-9), WzError);
    EXPECT_THROW(p->setWidth(std::nan("")), WzError);
    EXPECT_EQ(p->height(), 0.0);
    // Out of range is handled differently here: 7 raises no error and the mode reads 0, while 6,
    // the highest mode, is taken.
    p->setRenderMode(7);
    EXPECT_EQ(p->renderMode(), 0);
    p->setRenderMode(6);
    EXPECT_EQ(p->renderMode(), 6);
    // A view without saved UCS.
    EXPECT_TRUE(p->ucsName().isNull());
    std::int32_t type = -1;
    // The type is set behind the setters' back, while the view has no UCS. The call then answers
    // false but still hands out the stored 4, so a caller must look at the result before using the
    // type.
    view(p.get())->m_orthographicUcsType = 4;
    EXPECT_FALSE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 4);
    WzGePoint3d o;
    WzGeVector3d x, y;
    // The error code matters as well as the throw, so the error is caught by hand. ADD_FAILURE
    // covers the case in which nothing is thrown.
    try
    {
        p->getUcs(o, x, y);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eBadUCS);
    }
    // Axes are stored as unit vectors and must be perpendicular.
    EXPECT_THROW(p->setUcs(WzGePoint3d(), WzGeVector3d(1, 1, 0), WzGeVector3d(1, 0, 0)), WzError);
    // Both vectors have length 5 and their product is 3 * -4 + 4 * 3 = 0, so they are accepted and
    // stored as (0, 0.6, 0.8) and (0, -0.8, 0.6). The pair refused above has a product of 1.
    p->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 3, 4), WzGeVector3d(0, -4, 3));
    EXPECT_TRUE(p->isUcsAssociatedToView());
    p->getUcs(o, x, y);
    EXPECT_NEAR(x.y, 0.6, 1e-12);
    EXPECT_NEAR(x.z, 0.8, 1e-12);
    EXPECT_NEAR(y.y, -0.8, 1e-12);
}

TEST_F(ViewRecordsTest, OrthographicUcsOfEveryType)
{
    // Just the front origin is given a value of its own. The loop checks that type 3 picks it up,
    // which shows that the origin comes from the drawing's variable and not from the record.
    m_pImpl->m_UCSORGFRONT = WzGePoint3d(0, -5, 0);
    struct Case
    {
        std::int32_t type;
        WzGeVector3d x, y;
    };
    // The product X x Y of the six pairs runs along +Z, -Z, -Y, +Y, -X and +X. For type 2, for
    // example, (-1, 0, 0) x (0, 1, 0) is (0, 0, -1).
    const Case cases[] = {{1, {1, 0, 0}, {0, 1, 0}},  {2, {-1, 0, 0}, {0, 1, 0}}, {3, {1, 0, 0}, {0, 0, 1}},
                          {4, {-1, 0, 0}, {0, 0, 1}}, {5, {0, -1, 0}, {0, 0, 1}}, {6, {0, 1, 0}, {0, 0, 1}}};
    WzDbViewportTableRecordPtr p = addViewport(u"Ortho");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // One record goes through all six types, so each call also has to replace the axes and the
        // type left by the one before.
        p->setUcs(c.type);
        WzGePoint3d o;
        WzGeVector3d x, y;
        p->getUcs(o, x, y);
        EXPECT_TRUE(x.isEqualTo(c.x));
        EXPECT_TRUE(y.isEqualTo(c.y));
        // Right-handed: Z = X x Y is a unit axis too.
        EXPECT_NEAR(x.crossProduct(y).length(), 1.0, 1e-12);
        std::int32_t type = 0;
        EXPECT_TRUE(p->isUcsOrthographic(type));
        EXPECT_EQ(type, c.type);
        if (c.type == 3)
        {
            EXPECT_TRUE(o.isEqualTo(WzGePoint3d(0, -5, 0)));
        }
    }
    // The types end at 6; 7 throws and is not taken as a UCS without type.
    EXPECT_THROW(p->setUcs(std::int32_t(7)), WzError);
    // Plain axes reset the type and both ids.
    p->setUcs(WzGePoint3d(), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    std::int32_t type = -1;
    EXPECT_FALSE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 0);
}

TEST_F(ViewRecordsTest, ViewportDxfGroups)
{
    // 41 before 40 takes the height held before (the new record's 9).
    auto p = readGroups<WzDbViewportTableRecord>(
        WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
        {text(2, u"*Active"), WzResBuf::newDoubleBuffer(41, 2.0), WzResBuf::newDoubleBuffer(40, 4.0), i16(71, 16),
         i16(74, 5), i8(281, 9)});
    // Groups are applied as they arrive. Group 41 is a ratio, so 2.0 times the height of 9 held at
    // that moment gives 18, and the 40 that follows changes the height to 4 without touching the
    // width.
    EXPECT_EQ(p->width(), 18.0);
    EXPECT_EQ(p->height(), 4.0);
    // The file's 281 of 9 lies past the last mode, 6, so the mode stays at 0 and reading goes on
    // without an error.
    EXPECT_EQ(p->renderMode(), 0);
    // Bit 16 of group 71 has the opposite sense of the getter: set, it means the front clip is not
    // at the eye. The record read from a 71 of 0 further down answers true.
    EXPECT_FALSE(p->frontClipAtEye());
    // The 5 in group 74 is 4 + 1: bit 1 switches the icon on, bit 2, clear here, would put it at
    // the origin, and bit 4 goes to the third flag.
    EXPECT_TRUE(p->iconEnabled());
    EXPECT_FALSE(p->iconAtOrigin());
    EXPECT_TRUE(vport(p.get())->m_ucsIconThirdFlag);
    // Writing restores the file's 71; 41 is width over height.
    auto groups = written(p.get(), 27);
    EXPECT_EQ(group(groups, 71)->int16Value(), 16);
    // The ratio is worked out anew from the fields, 18 / 4 = 4.5, and so differs from the 2.0 that
    // was read.
    EXPECT_EQ(group(groups, 41)->doubleValue(), 4.5);
    EXPECT_EQ(group(groups, 74)->int16Value(), 5);
    auto q = readGroups<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
                                                 {text(2, u"V"), i16(71, 0)});
    EXPECT_TRUE(q->frontClipAtEye());
    // A zero height writes 41 as 0 in both layouts; 346 only with a type.
    vport(q.get())->m_height = 0.0;
    // A base UCS id alone is not enough to write 346 while the orthographic type is 0. The layer's
    // id is used merely because it is not null.
    vport(q.get())->m_baseUcsId = m_pImpl->m_layerZeroId;
    for (int version : {12, 27})
    {
        // The height is 0 here, so the ratio can't be a plain division; both versions have to
        // write a 0 in its place.
        groups = written(q.get(), version);
        EXPECT_EQ(group(groups, 41)->doubleValue(), 0.0);
        EXPECT_FALSE(group(groups, 346));
    }
    // With a type and a base id the group appears at version 27, but version 21 has no place for
    // it whatever the record holds.
    vport(q.get())->m_orthographicUcsType = 2;
    EXPECT_TRUE(group(written(q.get(), 27), 346));
    EXPECT_FALSE(group(written(q.get(), 21), 346));
    // Corners outside the unit square become the whole area.
    auto r = readGroups<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
                                                 {text(2, u"W"), WzResBuf::newPointBuffer(10, 0.5, 0.5, 0),
                                                  WzResBuf::newPointBuffer(11, 0.25, 1.5, 0)});
    // The 1.5 in the upper corner is out of range. The lower corner (0.5, 0.5) would be valid by
    // itself, yet both are replaced, since the two describe one area.
    EXPECT_TRUE(r->lowerLeftCorner().isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_TRUE(r->upperRightCorner().isEqualTo(WzGePoint2d(1, 1)));
}

TEST_F(ViewRecordsTest, ViewportSettersNamesAndKeys)
{
    WzDbViewportTableRecordPtr p = addViewport(u"*Active");
    // A corner coordinate outside 0 to 1, or one that is no number, is refused with an error. That
    // is stricter than the DXF reader, which puts the whole area in place of bad corners.
    EXPECT_THROW(p->setLowerLeftCorner(WzGePoint2d(-0.1, 0.5)), WzError);
    EXPECT_THROW(p->setUpperRightCorner(WzGePoint2d(0.5, std::nan(""))), WzError);
    p->setLowerLeftCorner(WzGePoint2d(0.25, 0));
    p->setUpperRightCorner(WzGePoint2d(1, 0.5));
    // The key is built from the two corners with three decimals and an underscore after each
    // number. The viewport table puts such keys in front of its round-trip entry names, so a
    // changed format would no longer find entries stored earlier.
    EXPECT_EQ(viewportRecordKeyName(p->lowerLeftCorner(), p->upperRightCorner()),
              WzString(u"VTR_0.250_0.000_1.000_0.500_"));
    EXPECT_EQ(viewportRecordKeyName(WzGePoint2d(0, 0), WzGePoint2d(1, 1)), WzString(u"VTR_0.000_0.000_1.000_1.000_"));
    // Grid flags 1 and 4 read inverted.
    vport(p.get())->m_gridFlags = 3;
    // The stored 3 has bits 1 and 2 set. Flag 1 is inverted and reads false, flag 2 reads true,
    // flag 4 is inverted and clear and so reads true, and flag 8 reads false.
    EXPECT_FALSE(p->gridFlag(1));
    EXPECT_TRUE(p->gridFlag(2));
    EXPECT_TRUE(p->gridFlag(4));
    EXPECT_FALSE(p->gridFlag(8));
    // Switching the inverted flag 4 off sets its bit: 3 + 4 = 7.
    p->setGridFlag(4, false);
    EXPECT_EQ(vport(p.get())->m_gridFlags, 7);
    // "*Active" in any case is a valid name; other names follow the rule.
    EXPECT_EQ(vport(p.get())->firstInvalidCharacter(WzString(u"*ACTIVE"), false), -1);
    EXPECT_EQ(vport(p.get())->firstInvalidCharacter(WzString(u"*Other"), true), 0);
}

TEST_F(ViewRecordsTest, ViewportDwgVersionRules)
{
    WzDbViewportTableRecordPtr p = addViewport(u"Dwg");
    p->setSnapAngle(0.5);
    p->setSnapBase(WzGePoint2d(3, 4));
    // This value differs from the 3 of a new record, so a version that doesn't carry the flags can
    // be told from one that does.
    vport(p.get())->m_gridFlags = 6;
    for (int version : {21, 26, 27})
    {
        SCOPED_TRACE(version);
        // Only the record's own fields: a loose copy reads them back.
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        // Writes the fields of this record kind without the data common to all objects. The read
        // below must use the matching readDwgKindFields, or the two would be out of step in the
        // stream.
        vport(p.get())->writeDwgKindFields(p.get(), &w);
        w.closeWrite();
        WzDbViewportTableRecordPtr q =
            checkedCast<WzDbViewportTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject().get());
        // The copy starts from an angle that is neither the default nor the one written. If 0.25
        // is still there after the read, the stream held no snap angle.
        vport(q.get())->m_snapAngle = 0.25;
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        vport(q.get())->readDwgKindFields(q.get(), &r);
        // Of the three versions, 26 alone leaves the snap angle out. The grid flags start after
        // 25, so at 21 the copy keeps its 3 while 26 and 27 bring back 6.
        EXPECT_EQ(q->snapAngle(), version == 26 ? 0.25 : 0.5);
        EXPECT_EQ(vport(q.get())->m_gridFlags, version > 25 ? 6 : 3);
    }
}

TEST_F(ViewRecordsTest, NonFiniteValuesReadFromFilesBecomeDefaultsAndAreReported)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    // One lambda serves points and vectors of two and three dimensions: the requires test adds z
    // where the type has one. Comparing plain lists also makes the checks exact, without the
    // tolerance that isEqualTo may bring.
    auto coords = [](const auto& v) {
        std::vector<double> out{v.x, v.y};
        if constexpr (requires { v.z; }) out.push_back(v.z);
        return out;
    };
    // Every point and vector of both kinds holds one coordinate that is no number.
    WzDbViewportTableRecordPtr pPort = addViewport(u"Hostile");
    WzDbViewTableRecordPtr pView = addView(u"Hostile");
    // Both kinds share one implementation base, so a single loop can damage the shared fields of
    // both. They are set directly, past the setters.
    for (WzDbAbstractViewTableRecordImpl* p :
         {static_cast<WzDbAbstractViewTableRecordImpl*>(vport(pPort.get())),
          static_cast<WzDbAbstractViewTableRecordImpl*>(view(pView.get()))})
    {
        p->m_center = WzGePoint2d(1.0, nan);
        p->m_target = WzGePoint3d(2.0, 3.0, -inf);
        p->m_viewDirection = WzGeVector3d(nan, 0.0, 1.0);
        p->m_ucsOrigin = WzGePoint3d(inf, 0.0, 0.0);
        p->m_ucsXAxis = WzGeVector3d(1.0, nan, 0.0);
        p->m_ucsYAxis = WzGeVector3d(0.0, 1.0, nan);
        // Marks the UCS as belonging to the record, so that its damaged origin and axes are part
        // of what gets written.
        p->m_ucsAssociated = true;
    }
    vport(pPort.get())->m_snapBase = WzGePoint2d(nan, 0.0);
    vport(pPort.get())->m_snapIncrements = WzGeVector2d(0.25, inf);
    vport(pPort.get())->m_gridIncrements = WzGeVector2d(-inf, 0.25);
    // These are the values of a new record: a centre, target and origin of zero, a view from +Z
    // and the world axes. Both DXF reads below must end here although their group codes differ.
    auto expectDefaults = [&](const WzDbAbstractViewTableRecordImpl* p) {
        EXPECT_EQ(coords(p->m_center), (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(coords(p->m_target), (std::vector<double>{0.0, 0.0, 0.0}));
        EXPECT_EQ(coords(p->m_viewDirection), (std::vector<double>{0.0, 0.0, 1.0}));
        EXPECT_EQ(coords(p->m_ucsOrigin), (std::vector<double>{0.0, 0.0, 0.0}));
        EXPECT_EQ(coords(p->m_ucsXAxis), (std::vector<double>{1.0, 0.0, 0.0}));
        EXPECT_EQ(coords(p->m_ucsYAxis), (std::vector<double>{0.0, 1.0, 0.0}));
    };
    // DWG files carry no such numbers: the stream gives every coordinate
    // that is no finite number as 0.
    for (const bool viewport : {true, false})
    {
        SCOPED_TRACE(viewport);
        // The conditional needs both sides to have one type, hence the cast of the viewport
        // pointer to the common object class.
        const WzDbObject* pSource = viewport ? static_cast<const WzDbObject*>(pPort.get()) : pView.get();
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pSource))->writeDwgKindFields(pSource, &w);
        w.closeWrite();
        const WzDbClass::Id row = viewport ? WzDbClass::AcDbViewportTableRecord : WzDbClass::AcDbViewTableRecord;
        // The copy is a loose object without owner or table entry, since only the fields of its
        // kind are read back.
        const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(wzDbClassDesc(row)->createObject().get());
        auto* pImpl = static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pCopy.get()));
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        pImpl->readDwgKindFields(pCopy.get(), &r);
        // Gathers the coordinates into one list. The check asks just for finite numbers and not
        // for the defaults: a coordinate turned into 0 in the stream may leave a vector that is
        // not the default one.
        std::vector<double> all;
        for (const auto& v : {coords(pImpl->m_center), coords(pImpl->m_target), coords(pImpl->m_viewDirection),
                              coords(pImpl->m_ucsOrigin), coords(pImpl->m_ucsXAxis), coords(pImpl->m_ucsYAxis)})
            all.insert(all.end(), v.begin(), v.end());
        if (viewport)
        {
            const auto* pPortImpl = static_cast<const WzDbViewportTableRecordImpl*>(pImpl);
            for (const auto& v : {coords(pPortImpl->m_snapBase), coords(pPortImpl->m_snapIncrements),
                                  coords(pPortImpl->m_gridIncrements)})
                all.insert(all.end(), v.begin(), v.end());
        }
        for (const double v : all) EXPECT_TRUE(std::isfinite(v));
    }
    // DXF groups the same way, and an aspect ratio whose width overflows.
    const WzDbViewportTableRecordPtr pRead = readGroups<WzDbViewportTableRecord>(
        WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
        {WzResBuf::newPointBuffer(12, 1.0, nan, 0.0), point(16, nan, 0, 1), point(17, 0, inf, 0),
         WzResBuf::newPointBuffer(13, inf, 0.0, 0.0), WzResBuf::newPointBuffer(14, nan, 1.0, 0.0),
         WzResBuf::newPointBuffer(15, 1.0, -inf, 0.0), point(110, nan, 0, 0), point(111, 1, inf, 0),
         point(112, 0, 1, nan), WzResBuf::newDoubleBuffer(40, 1e300), WzResBuf::newDoubleBuffer(41, 1e300),
         WzResBuf::newDoubleBuffer(43, nan), WzResBuf::newDoubleBuffer(44, inf), WzResBuf::newDoubleBuffer(51, nan),
         WzResBuf::newDoubleBuffer(141, nan), WzResBuf::newDoubleBuffer(142, -inf),
         WzResBuf::newDoubleBuffer(146, nan)});
    // The read must succeed despite the bad groups; readGroups has already checked its result.
    const auto* pReadImpl = vport(pRead.get());
    expectDefaults(pReadImpl);
    EXPECT_EQ(coords(pReadImpl->m_snapBase), (std::vector<double>{0.0, 0.0}));
    // A vector with one bad coordinate is replaced as a whole. Group 14 gave (no number, 1.0), and
    // the good 1.0 is dropped as well in favour of the default (0.5, 0.5).
    EXPECT_EQ(coords(pReadImpl->m_snapIncrements), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(coords(pReadImpl->m_gridIncrements), (std::vector<double>{0.5, 0.5}));
    // The width is the ratio times the height, 1e300 * 1e300, which goes past the largest double
    // of about 1.8e308 and would be infinite. The reader has to notice this although each group by
    // itself is a finite number.
    EXPECT_TRUE(std::isfinite(pReadImpl->m_width));
    // Single numbers are treated one by one: groups 43, 44, 51, 141, 142 and 146 held no finite
    // value, and each of these fields ends at 0.
    for (const double v : {pReadImpl->m_frontClip, pReadImpl->m_backClip, pReadImpl->m_twist,
                           pReadImpl->m_brightness, pReadImpl->m_contrast, pReadImpl->m_elevation})
        EXPECT_EQ(v, 0.0);
    const WzDbViewTableRecordPtr pReadView = readGroups<WzDbViewTableRecord>(
        WzDbClass::AcDbViewTableRecord, u"AcDbViewTableRecord",
        {WzResBuf::newPointBuffer(10, 1.0, nan, 0.0), point(11, nan, 0, 1), point(12, 0, inf, 0),
         point(110, nan, 0, 0), point(111, 1, inf, 0), point(112, 0, 1, nan), WzResBuf::newDoubleBuffer(43, nan),
         WzResBuf::newDoubleBuffer(44, inf), WzResBuf::newDoubleBuffer(50, nan),
         WzResBuf::newDoubleBuffer(146, nan)});
    const auto* pReadViewImpl = view(pReadView.get());
    // The named view reads the same fields from other codes, 10, 11 and 12 for centre, direction
    // and target where the viewport has 12, 16 and 17, so the replacement has to work in both
    // readers.
    expectDefaults(pReadViewImpl);
    for (const double v : {pReadViewImpl->m_frontClip, pReadViewImpl->m_backClip, pReadViewImpl->m_twist,
                           pReadViewImpl->m_elevation})
        EXPECT_EQ(v, 0.0);
}

TEST_F(ViewRecordsTest, AViewportAspectRatioThatOverflowsIsWrittenAsNone)
{
    // Width over height of these overflows (and of a height 0 has none):
    // group 41 is 0 for both, as a number every reader takes.
    for (const double height : {1e-300, 0.0})
    {
        SCOPED_TRACE(height);
        WzDbViewportTableRecordPtr p = addViewport(u"Thin");
        // For the first height the ratio is 1e300 / 1e-300, or 1e600, beyond the range of a
        // double. A test for a height of zero alone would let that infinity through to the file.
        vport(p.get())->m_height = height;
        vport(p.get())->m_width = 1e300;
        for (const int version : {12, 27})
        {
            const WzResBufPtr g = group(written(p.get(), version), 41);
            // The group has to be there even without a usable ratio. The ASSERT also guards the
            // access to its value below.
            ASSERT_TRUE(g);
            EXPECT_EQ(g->doubleValue(), 0.0);
        }
    }
}

TEST_F(ViewRecordsTest, ViewportAuditTable)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // The replacement for a zero snap increment depends on this variable: with 1 the audit
        // puts in 10.
        m_pImpl->m_MEASUREMENT = 1;
        WzDbViewportTableRecordPtr p = addViewport(fix ? u"Fix" : u"Look");
        p->setSnapIncrements(WzGeVector2d(0, 0));
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        vport(p.get())->audit(p.get(), &audit);
        // Each of the two zero components counts as an error of its own, whether or not they are
        // fixed.
        EXPECT_EQ(audit.errorCount(), 2);
        EXPECT_TRUE(p->snapIncrements().isEqualTo(fix ? WzGeVector2d(10, 10) : WzGeVector2d(0, 0)));
        // A long X axis is resized, a zero Y axis set to the unit one.
        vport(p.get())->m_ucsXAxis = WzGeVector3d(2, 0, 0);
        vport(p.get())->m_ucsYAxis = WzGeVector3d(0, 0, 0);
        vport(p.get())->m_center = WzGePoint2d(2e100, 0);
        WzAuditInfo axes;
        axes.setFixErrors(fix);
        vport(p.get())->audit(p.get(), &axes);
        // At least three, for the X axis, the Y axis and the centre. In the round without fixing,
        // the two snap errors from before are still in the record and add to the count.
        EXPECT_GE(axes.errorCount(), 3);
        if (fix)
        {
            EXPECT_TRUE(vport(p.get())->m_ucsXAxis.isEqualTo(WzGeVector3d(1, 0, 0)));
            EXPECT_TRUE(vport(p.get())->m_ucsYAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
            EXPECT_TRUE(p->centerPoint().isEqualTo(WzGePoint2d(0, 0)));
            // After a repair the audit also notes that the view was reset, a mark that is checked
            // just for the fixing round.
            EXPECT_TRUE(axes.viewResetNoted());
        }
        // A width of 0 or 1e-11 is reported once and set to 1.
        for (double width : {0.0, 1e-11})
        {
            // Each width gets a fresh record, so that no error left by an earlier value is counted
            // again. The table accepts several viewports of one name.
            p = addViewport(u"Width");
            vport(p.get())->m_width = width;
            WzAuditInfo widths;
            widths.setFixErrors(fix);
            vport(p.get())->audit(p.get(), &widths);
            // The width 1e-11 is tested beside 0 because a value that small is as useless as zero.
            // Without fixing, the odd width has to survive the audit unchanged.
            EXPECT_EQ(widths.errorCount(), 1);
            EXPECT_EQ(p->width(), fix ? 1.0 : width);
        }
    }
}

TEST_F(ViewRecordsTest, ViewportRoundTripUcsBlock)
{
    // The whole block: values taken, xrecord and extension dictionary gone.
    WzDbViewportTableRecordPtr p = addViewport(u"Trip");
    // The load step takes the block by position: the icon's third flag, the switch for an own UCS,
    // the origin, the X and Y axes, the elevation and the orthographic type. The three points all
    // carry code 10, so nothing but their order tells them apart. "VIEW" with the render mode
    // closes the block.
    putRoundTrip(p.get(), chain({text(102, u"UCS"), i16(74, 1), i16(71, 0), point(10, 1, 2, 3), point(10, 0, 1, 0),
                                 point(10, -1, 0, 0), WzResBuf::newDoubleBuffer(146, 7.5), i16(79, 2),
                                 text(102, u"VIEW"), i8(281, 3)}));
    vport(p.get())->restoreAfterLoad(p.get(), 0, 21);
    EXPECT_TRUE(vport(p.get())->m_ucsIconThirdFlag);
    // The 71 of 0 in the block says that the viewport has no UCS of its own, and the flag must be
    // switched off accordingly.
    EXPECT_FALSE(p->isUcsSavedWithViewport());
    EXPECT_EQ(p->elevation(), 7.5);
    EXPECT_EQ(vport(p.get())->m_orthographicUcsType, 2);
    EXPECT_EQ(p->renderMode(), 3);
    // Since the chain held nothing but this block, an empty xrecord would serve no purpose. It
    // goes, and then so does the dictionary that was made for it.
    EXPECT_FALSE(roundTripLeft(p.get()));
    EXPECT_TRUE(p->extensionDictionaryId().isNull());
    // Without "VIEW": the block and all after it go, the values before stay.
    WzDbViewportTableRecordPtr q = addViewport(u"Cut");
    // After the type, group 79, comes a stray 70 where "VIEW" should stand. The values of the
    // block are still taken, as the elevation of 2.0 shows, but the end of the block can't be
    // found.
    putRoundTrip(q.get(), chain({text(102, u"KEEP"), i16(70, 4), text(102, u"UCS"), i16(74, 0), i16(71, 1),
                                 point(10, 5, 5, 5), point(10, 1, 0, 0), point(10, 0, 1, 0),
                                 WzResBuf::newDoubleBuffer(146, 2.0), i16(79, 0), i16(70, 9)}));
    vport(q.get())->restoreAfterLoad(q.get(), 0, 21);
    EXPECT_EQ(q->elevation(), 2.0);
    // What stays is the entry in front of the block, the name "KEEP" and its 70. The stray 70 at
    // the end must be gone, so the chain has exactly two buffers.
    const WzResBufPtr left = roundTripLeft(q.get());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->stringValue(), WzString(u"KEEP"));
    ASSERT_TRUE(left->next());
    EXPECT_FALSE(left->next()->next());
}

TEST_F(ViewRecordsTest, NamedViewDxfGroups)
{
    auto p = readGroups<WzDbViewTableRecord>(WzDbClass::AcDbViewTableRecord, u"AcDbViewTableRecord",
                                             {text(2, u"Named"), i16(71, 0)});
    // As with viewports, a clear bit 16 in group 71 means that the front clip is at the eye.
    EXPECT_TRUE(p->frontClipAtEye());
    view(p.get())->m_viewMode = 0x13;
    auto groups = written(p.get(), 27);
    // The stored 0x13 is 16 + 2 + 1. Its bit 16 goes out clear, the reverse of the reading rule,
    // which leaves 2 + 1 = 3.
    EXPECT_EQ(group(groups, 71)->int16Value(), 3);
    // No UCS: 72 is 0 and no 110..346.
    EXPECT_EQ(group(groups, 72)->int16Value(), 0);
    // The codes are the origin, the axes, the type, the elevation and the two UCS ids. A reader
    // that finds 72 at 0 expects none of them.
    for (int code : {110, 111, 112, 79, 146, 345, 346}) EXPECT_FALSE(group(groups, code)) << code;
    // 27 writes 73, 332, 334, 348 but not 361; 29 also 361 before 71.
    view(p.get())->m_backgroundId = m_pImpl->m_layerZeroId;
    // The layer's id stands in for background, section, visual style and sun alike: the writer
    // gives such a group for an id that is not null, whatever it refers to.
    view(p.get())->m_liveSectionId = m_pImpl->m_layerZeroId;
    view(p.get())->m_visualStyleId = m_pImpl->m_layerZeroId;
    view(p.get())->m_sunId = m_pImpl->m_layerZeroId;
    for (int code : {73, 332, 334, 348}) EXPECT_TRUE(group(written(p.get(), 27), code)) << code;
    EXPECT_FALSE(group(written(p.get(), 27), 361));
    const std::vector<int> later = codes(written(p.get(), 29));
    // The position counts as well as the presence: the sun's 361 has to come before the view
    // mode's 71 in the list.
    const auto sun = std::find(later.begin(), later.end(), 361), mode = std::find(later.begin(), later.end(), 71);
    EXPECT_TRUE(sun != later.end() && sun < mode);
}

// Every field of a named view away from its default, through DWG streams of
// R14, 2000, 2007 and 2018 (file kind) and the copy kind, and through R12,
// 2000 and 2018 DXF: what a filer carries comes back, what it does not keeps
// the default of the record read into.
TEST_F(ViewRecordsTest, NamedViewFieldsThroughEveryFilerKind)
{
    WzDbViewTableRecordPtr pFrom = addView(u"Filed");
    WzDbViewTableRecordImpl* a = view(pFrom.get());
    // One existing id is enough for the five references, because what is tested is whether an id
    // gets through and not which object it names.
    const WzDbObjectId someId = m_pImpl->m_layerZeroId;
    a->m_height = 7.5;
    a->m_width = 3.25;
    a->m_center = WzGePoint2d(1.5, -2.0);
    a->m_target = WzGePoint3d(1.0, 2.0, -3.0);
    // The direction has length 1, as 0.1296 + 0.2304 + 0.64 = 1, so a reader that makes it a unit
    // vector would not change the value compared below.
    a->m_viewDirection = WzGeVector3d(0.36, -0.48, 0.8);
    a->m_twist = 0.7;
    a->m_lensLength = 35.0;
    a->m_frontClip = 2.0;
    a->m_backClip = -3.0;
    a->m_viewMode = 0x05;
    a->m_renderMode = 4;
    a->m_ucsAssociated = true;
    a->m_ucsOrigin = WzGePoint3d(5.0, 6.0, 7.0);
    a->m_ucsXAxis = WzGeVector3d(0.0, 1.0, 0.0);
    a->m_ucsYAxis = WzGeVector3d(-1.0, 0.0, 0.0);
    a->m_elevation = 2.5;
    a->m_orthographicUcsType = 3;
    a->m_namedUcsId = someId;
    a->m_baseUcsId = someId;
    a->m_bCameraPlottable = true;
    a->m_liveSectionId = someId;
    a->m_backgroundId = someId;
    a->m_visualStyleId = someId;

    // Each value is one bit and covers the fields that come in together with a release. A case
    // lists its parts with |, and the comparison at the end asks for each field whether its part
    // is among them.
    enum Carries
    {
        kBase = 1,      // height, width, centre, direction
        kCamera = 2,    // target, lens, clipping, twist, view mode
        kRender = 4,    // render mode, the UCS
        kContext = 8,   // camera plottable, live section, background, visual style
    };
    struct Case
    {
        const char* name;
        bool dxf;
        int version;
        WzDbFiler::Kind kind;
        int carries;
    };
    // The steps show when each part appears: version 21 has the camera, 23 adds render mode and
    // UCS, and 27 the context fields. The copy kind has to carry them all. R12 DXF stops at the
    // camera.
    const Case cases[] = {
        {"R14 file stream", false, 21, WzDbFiler::FileFiler, kBase | kCamera},
        {"2000 file stream", false, 23, WzDbFiler::FileFiler, kBase | kCamera | kRender},
        {"2007 file stream", false, 27, WzDbFiler::FileFiler, kBase | kCamera | kRender | kContext},
        {"2018 file stream", false, 33, WzDbFiler::FileFiler, kBase | kCamera | kRender | kContext},
        {"copy-kind stream", false, 33, WzDbFiler::CopyFiler, kBase | kCamera | kRender | kContext},
        {"R12 DXF", true, 12, WzDbFiler::FileFiler, kBase | kCamera},
        {"2000 DXF", true, 23, WzDbFiler::FileFiler, kBase | kCamera | kRender},
        {"2018 DXF", true, 33, WzDbFiler::FileFiler, kBase | kCamera | kRender | kContext},
    };
    // An untouched record gives the expected values for what a filer doesn't carry, so no default
    // has to be written out in this test.
    WzDbViewTableRecordPtr pDefaults = addView(u"Defaults");
    char16_t index = u'A';
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Builds the names "ReadA", "ReadB" and so on, one per case; the 0 at the end closes the
        // string.
        const char16_t name[] = {u'R', u'e', u'a', u'd', index++, 0};
        WzDbViewTableRecordPtr pTo = addView(name);
        if (c.dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(c.version);
            // A throw is turned into its code here, so a failing writer stops this test with the
            // case named by SCOPED_TRACE and doesn't end it as an unknown exception.
            ASSERT_EQ(wztest::thrownCode([&] {
                          if (c.version <= 16)
                              pFrom->writeDxfFieldsR12(&f);
                          else
                              pFrom->writeDxfFields(&f);
                      }),
                      eOk);
            // The same filer is written and then read, so its position has to go back to the first
            // group.
            f.seek(0, 0);
            WzResult result = eOk;
            ASSERT_EQ(wztest::thrownCode([&] {
                          result = c.version <= 16 ? pTo->readDxfFieldsR12(&f) : pTo->readDxfFields(&f);
                      }),
                      eOk);
            // The reader can report trouble in two ways, by throwing or by its result. Both have
            // to be clean before the fields are compared.
            ASSERT_EQ(result, eOk);
        }
        else
        {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(c.kind, c.version, m_pDb.get());
            w.openWrite(bytes);
            ASSERT_EQ(wztest::thrownCode([&] { pFrom->writeDwgFields(&w); }), eOk);
            w.closeWrite();
            common_data_test::KindDwgFiler r(c.kind, c.version, m_pDb.get());
            r.openRead(bytes);
            WzResult result = eOk;
            ASSERT_EQ(wztest::thrownCode([&] { result = pTo->readDwgFields(&r); }), eOk);
            ASSERT_EQ(result, eOk);
            // Less than one byte may remain, which is the padding of the last byte. More would
            // mean that the reader had skipped something the writer put out.
            EXPECT_LT(r.bitsLeft(), 8u);
        }
        const WzDbViewTableRecordImpl* b = view(pTo.get());
        const WzDbViewTableRecordImpl* d = view(pDefaults.get());
        // Picks the record to compare with: the source when the case carries the part, else the
        // defaults. For version 21, for example, the render mode must be that of the new record
        // and not the 4 of the source.
        auto want = [&](int part) { return (c.carries & part) ? a : d; };
        EXPECT_EQ(b->m_height, want(kBase)->m_height);
        EXPECT_EQ(b->m_width, want(kBase)->m_width);
        EXPECT_EQ(b->m_center.x, want(kBase)->m_center.x);
        EXPECT_EQ(b->m_center.y, want(kBase)->m_center.y);
        EXPECT_EQ(b->m_viewDirection.y, want(kBase)->m_viewDirection.y);
        EXPECT_EQ(b->m_target.z, want(kCamera)->m_target.z);
        EXPECT_EQ(b->m_lensLength, want(kCamera)->m_lensLength);
        EXPECT_EQ(b->m_frontClip, want(kCamera)->m_frontClip);
        EXPECT_EQ(b->m_backClip, want(kCamera)->m_backClip);
        // DXF files give angles in degrees, and 0.7 radians may come back from that conversion
        // with its last bit changed. The other numbers pass through unconverted and are compared
        // exactly.
        EXPECT_NEAR(b->m_twist, want(kCamera)->m_twist, 1e-15);
        EXPECT_EQ(b->m_viewMode, want(kCamera)->m_viewMode);
        EXPECT_EQ(b->m_renderMode, want(kRender)->m_renderMode);
        EXPECT_EQ(b->m_ucsAssociated, want(kRender)->m_ucsAssociated);
        EXPECT_EQ(b->m_ucsOrigin.z, want(kRender)->m_ucsOrigin.z);
        EXPECT_EQ(b->m_ucsXAxis.y, want(kRender)->m_ucsXAxis.y);
        EXPECT_EQ(b->m_ucsYAxis.x, want(kRender)->m_ucsYAxis.x);
        EXPECT_EQ(b->m_elevation, want(kRender)->m_elevation);
        EXPECT_EQ(b->m_orthographicUcsType, want(kRender)->m_orthographicUcsType);
        EXPECT_EQ(b->m_namedUcsId, want(kRender)->m_namedUcsId);
        EXPECT_EQ(b->m_baseUcsId, want(kRender)->m_baseUcsId);
        EXPECT_EQ(b->m_bCameraPlottable, want(kContext)->m_bCameraPlottable);
        EXPECT_EQ(b->m_liveSectionId, want(kContext)->m_liveSectionId);
        EXPECT_EQ(b->m_backgroundId, want(kContext)->m_backgroundId);
        EXPECT_EQ(b->m_visualStyleId, want(kContext)->m_visualStyleId);
    }
}

// The R12 writer gives the ten groups of the camera whatever the version; the
// full writer of the same old release gives only the first four, and 2000 on
// add the render mode, the UCS switch and (with a UCS) its groups in order.
TEST_F(ViewRecordsTest, NamedViewDxfGroupOrderByWriterAndRelease)
{
    WzDbViewTableRecordPtr p = addView(u"Order");
    // Makes the UCS groups 110 to 146 appear. The named and base UCS ids stay null, which is why
    // 345 and 346 are missing from the expected lists.
    view(p.get())->m_ucsAssociated = true;
    view(p.get())->m_ucsOrigin = WzGePoint3d(1.0, 0.0, 0.0);
    // Height, centre, width, direction, target, lens, front and back clip, twist and view mode, in
    // the order in which they are written.
    const std::vector<int> camera = {40, 10, 41, 11, 12, 42, 43, 44, 50, 71};
    struct Case
    {
        int version;
        bool r12;
        std::vector<int> own;
    };
    // Versions 10 and 12 go through both writers, which agree at 12 and differ at 10. At 27 the
    // camera's 73 slips in between the UCS switch 72 and the groups of the UCS.
    const Case cases[] = {
        {10, true, camera},
        {12, true, camera},
        {10, false, {40, 10, 41, 11}},
        {12, false, camera},
        {23, false, {40, 10, 41, 11, 12, 42, 43, 44, 50, 71, 281, 72, 110, 111, 112, 79, 146}},
        {27, false, {40, 10, 41, 11, 12, 42, 43, 44, 50, 71, 281, 72, 73, 110, 111, 112, 79, 146}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << (c.r12 ? " R12" : ""));
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        if (c.r12)
            p->writeDxfFieldsR12(&f);
        else
            p->writeDxfFields(&f);
        std::vector<int> own;
        bool started = false;
        for (const WzResBufPtr& g : f.groups())
        {
            // What the writer gives ahead of the record's own groups is left out by waiting for
            // the first 40, the height. From there on the whole list is compared, so an extra
            // group at the end would be noticed too.
            started = started || g->typeCode() == 40;
            if (started) own.push_back(g->typeCode());
        }
        EXPECT_EQ(own, c.own);
    }
}

TEST_F(ViewRecordsTest, PaperSpaceViewLensLength)
{
    WzDbViewTableRecordPtr p = addView(u"Sheet");
    p->setIsPaperspaceView(true);
    p->setLensLength(35.0);
    // The writer gives a lens length of 50 for a paper space view and leaves the field alone,
    // which still reads 35 afterwards.
    EXPECT_EQ(group(written(p.get(), 27), 42)->doubleValue(), 50.0);
    EXPECT_EQ(p->lensLength(), 35.0);
    // The round without fixing has to come first. It shows that the error is counted while the 35
    // stays, so that the second round still finds something to repair.
    for (bool fix : {false, true})
    {
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        view(p.get())->audit(p.get(), &audit);
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(p->lensLength(), fix ? 50.0 : 35.0);
    }
}

TEST_F(ViewRecordsTest, NamedViewRoundTripEntries)
{
    WzDbViewTableRecordPtr p = addView(u"Trip");
    // A recognised name with a value of another group loses both; a name in
    // lower case is not recognised.
    putRoundTrip(p.get(), chain({text(102, u"CAMERAPLOTTABLE"), WzResBuf::newInt32Buffer(90, 1), text(102, u"ucs"),
                                 i16(72, 1), text(102, u"VIEW"), i8(281, 4)}));
    // "CAMERAPLOTTABLE" expects a 70 but is followed by a 90. The pair is dropped without effect,
    // and the entries behind it are still read, so "VIEW" sets the mode to 4.
    view(p.get())->restoreAfterLoad(p.get(), 0, 21);
    EXPECT_FALSE(p->isCameraPlottable());
    EXPECT_EQ(p->renderMode(), 4);
    // The unknown "ucs" keeps its 72 in the chain, so data that this step doesn't understand
    // survives the load.
    WzResBufPtr left = roundTripLeft(p.get());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->stringValue(), WzString(u"ucs"));
    EXPECT_EQ(left->next()->typeCode(), 72);
    EXPECT_FALSE(left->next()->next());
    // A malformed "UCS" entry is cut out with what follows; the load goes on.
    WzDbViewTableRecordPtr q = addView(u"Bad");
    // The "UCS" entry breaks off after its origin: a 70 stands where the next point is due. The
    // entry in front of it is complete and must still take effect.
    putRoundTrip(q.get(), chain({text(102, u"CAMERAPLOTTABLE"), i16(70, 1), text(102, u"UCS"), i16(72, 1),
                                 point(10, 0, 0, 0), i16(70, 5)}));
    view(q.get())->restoreAfterLoad(q.get(), 0, 21);
    EXPECT_TRUE(q->isCameraPlottable());
    // The broken entry is not put back, and the good one was used up, so nothing is left to keep
    // the xrecord for.
    EXPECT_FALSE(roundTripLeft(q.get()));
    // Only view entries: neither the xrecord nor the dictionary stays.
    EXPECT_TRUE(q->extensionDictionaryId().isNull());
}

TEST_F(ViewRecordsTest, ActiveViewportAndMakeActive)
{
    WzDbObjectPtr pTableObject = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
    auto* pTable = checkedCast<WzDbViewportTable>(pTableObject.get()).get();
    const WzDbObjectId first = pTable->activeRecordId();
    ASSERT_FALSE(first.isNull());
    // The table has to be closed here because addViewport opens it for write itself. pTable is a
    // plain pointer into it and is fetched anew after the second open.
    pTableObject = nullptr;
    const WzDbObjectId second = addViewport(u"*ACTIVE")->objectId();
    const WzDbObjectId other = addViewport(u"Saved")->objectId();
    pTableObject = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
    pTable = checkedCast<WzDbViewportTable>(pTableObject.get()).get();
    // Neither the second "*Active" record nor a saved one takes over by being added. The active
    // record changes through makeActive alone in this test.
    EXPECT_EQ(pTable->activeRecordId(), first);
    pTable->makeActive(second);
    EXPECT_EQ(pTable->activeRecordId(), second);
    // Both "*Active" records are found by name, the first as the table's entry.
    EXPECT_FALSE(pTable->getAt(WzString(u"*Active")).isNull());
    try
    {
        // A layer exists in the drawing but is no entry of this table, so the id is refused with
        // eKeyNotFound rather than stored.
        pTable->makeActive(m_pImpl->m_layerZeroId);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eKeyNotFound);
    }
    WzDbViewportTableRecordPtr pNameless =
        checkedCast<WzDbViewportTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject().get());
    try
    {
        // An object just made has an empty name, and the table must not take it: it could not be
        // found by name later.
        pTable->add(pNameless.get());
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eEmptyRecordName);
    }
    (void)other;
}
// Settings go both ways through the abstract viewport data, which offers one interface for two
// kinds of record. The first part copies from viewport to view, the second back, and the last one
// passes on a UCS. The order matters, since the second copy wipes the viewport's values set at the
// start.
TEST_F(ViewRecordsTest, ViewportSettingsCopyBetweenViewAndViewportRecords)
{
    WzDbViewportTableRecordPtr pVport = addViewport(u"Source");
    pVport->setCircleSides(250);
    pVport->setSnapIncrements(WzGeVector2d(2, 3));
    pVport->setGridMajor(10);
    pVport->setGridEnabled(true);
    pVport->setBrightness(40.0);
    WzDbViewTableRecordPtr pView = addView(u"Target");
    const WzDbAbstractViewportData* pViewData = abstractViewportDataOf(pView.get());
    const WzDbAbstractViewportData* pVportData = abstractViewportDataOf(pVport.get());
    ASSERT_TRUE(pViewData && pVportData);
    // A view keeps none of the viewport settings, only the shared ones.
    pViewData->copyViewportSettings(pView.get(), pVport.get());
    // A view has no field for circle sides, major grid lines or snap spacing. The answers 100, 5
    // and (1, 1) are fixed and ignore the 250, 10 and (2, 3) of the source, while the brightness
    // is stored in both kinds and arrives.
    EXPECT_EQ(pViewData->circleSides(pView.get()), 100);
    EXPECT_EQ(pViewData->gridMajor(pView.get()), 5);
    EXPECT_TRUE(pViewData->snapIncrement(pView.get()).isEqualTo(WzGeVector2d(1, 1)));
    EXPECT_EQ(pView->brightness(), 40.0);
    // The other way the viewport takes the view's fixed answers.
    pVportData->copyViewportSettings(pVport.get(), pView.get());
    // The 250, 10 and (2, 3) set above are now overwritten, which proves that the viewport really
    // took the view's answers.
    EXPECT_EQ(pVport->circleSides(), 100);
    EXPECT_EQ(pVport->gridMajor(), 5);
    EXPECT_FALSE(pVport->gridEnabled());
    EXPECT_TRUE(pVport->snapIncrements().isEqualTo(WzGeVector2d(1, 1)));
    // With a value of 2 the flags 1, 2 and 4 all read as on: bit 2 is set, and the inverted bits 1
    // and 4 are clear.
    EXPECT_EQ(vport(pVport.get())->m_gridFlags, 2);
    // Something that is no view record has no settings to give.
    WzDbObjectPtr pLayer = m_pImpl->m_layerZeroId.openOrThrow(WzDb::kForRead);
    EXPECT_FALSE(abstractViewportDataOf(pLayer.get()));
    // As a source, a layer has no such data object, and the copy throws instead of leaving the
    // settings as they are without a word.
    EXPECT_THROW(pVportData->copyViewportSettings(pVport.get(), pLayer.get()), WzError);
    // The UCS of the viewport goes to the view, which then has one (a
    // viewport record that keeps its own UCS gives that one).
    pVport->setUcsPerViewport(true);
    // The axes are turned by 90 degrees about Z, so that the view's X axis of (0, 1, 0) below
    // can't be mistaken for the default.
    pVport->setUcs(WzGePoint3d(1, 1, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    pVport->setElevation(3.0);
    pViewData->setUcs(pView.get(), pVport.get());
    EXPECT_TRUE(pView->isUcsAssociatedToView());
    EXPECT_EQ(pView->elevation(), 3.0);
    EXPECT_TRUE(view(pView.get())->m_ucsXAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
}

TEST_F(ViewRecordsTest, NavigationDisplaySettingAndTemporaryWriteAccess)
{
    // The view is closed again in this line, since its pointer is not kept, and can then be opened
    // by id.
    const WzDbObjectId id = addView(u"Nav")->objectId();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(p.get());
    ASSERT_TRUE(pData);
    // The setting runs from 0 to 3 and starts at 3. Values just outside on both sides are reported
    // by return code, not by a throw, and leave the stored value alone. The refusal is repeated
    // from 1, so that a reset to the default would show.
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 3);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 4), eOutOfRange);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), -1), eOutOfRange);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 3);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 1), eOk);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 1);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), -1), eOutOfRange);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 1);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 0), eOk);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 0);
    p = nullptr;
    // A record open for read is written through temporary access and is
    // open for read again afterwards.
    WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
    // The setter gets a record that is open for read. It has to gain write access for the change
    // and give it up afterwards, or the caller would be left holding a writable object it never
    // asked for.
    abstractViewportDataOf(pRead.get())->setContrast(pRead.get(), 25.0);
    EXPECT_FALSE(pRead->isWriteEnabled());
    EXPECT_EQ(static_cast<WzDbViewTableRecord*>(pRead.get())->contrast(), 25.0);
}

// --- save conversions ------------------------------------------------------------------

namespace
{
// Gives the group codes of a chain in order, so that a test can compare the whole layout in one
// step. A null chain gives an empty list.
std::vector<int> chainCodes(const WzResBufPtr& head)
{
    std::vector<int> out;
    for (WzResBufPtr p = head; p; p = p->next()) out.push_back(p->typeCode());
    return out;
}
// Keeps just the entry names, which are the texts of code 102, and passes over the values between
// them.
std::vector<std::u16string> chainNames(const WzResBufPtr& head)
{
    std::vector<std::u16string> out;
    for (WzResBufPtr p = head; p; p = p->next())
        if (p->typeCode() == 102) out.emplace_back(p->stringValue().chars());
    return out;
}
} // namespace

TEST_F(ViewRecordsTest, ViewportUcsBlockIsKeptForVersions17To21AndComesBack)
{
    struct Case
    {
        int format, version;
        bool kept;
    };
    // The versions sit on both sides of the limits: 16 and 22 keep nothing, 17 and 21 do. Version
    // 21 with format 1 shows that the format decides as well as the version.
    for (const Case& c : {Case{0, 16, false}, Case{0, 17, true}, Case{0, 21, true}, Case{0, 22, false},
                          Case{1, 21, false}})
    {
        // Joins both numbers into one trace value: version 21 is 210 with format 0 and 211 with
        // format 1.
        SCOPED_TRACE(c.version * 10 + c.format);
        // A name release 14 holds as it is: no "EXTNAMES" entry joins the block.
        WzDbViewportTableRecordPtr p = addViewport(u"SAVED");
        WzDbViewportTableRecordImpl* r = vport(p.get());
        r->m_ucsIconThirdFlag = true;
        r->m_ucsAssociated = false;
        r->m_ucsOrigin = WzGePoint3d(1, -2, 3.5);
        r->m_ucsXAxis = WzGeVector3d(0, 1, 0);
        r->m_ucsYAxis = WzGeVector3d(-1, 0, 0);
        r->m_elevation = -4.25;
        r->m_orthographicUcsType = 5;
        r->m_renderMode = 6;
        r->decomposeForSave(p.get(), c.format, c.version);
        const WzResBufPtr kept = roundTripLeft(p.get());
        if (!c.kept)
        {
            EXPECT_FALSE(kept);
            continue;
        }
        // This is the layout that the load step reads by position: the block name, two switches,
        // three points, elevation and type, then "VIEW" with the render mode.
        EXPECT_EQ(chainCodes(kept), (std::vector<int>{102, 74, 71, 10, 10, 10, 146, 79, 102, 281}));
        // What an older release would have read back.
        r->m_ucsIconThirdFlag = false;
        // Each field is set to something other than the saved value. Without this the checks below
        // would pass even if the load step did nothing.
        r->m_ucsAssociated = true;
        r->m_ucsOrigin = WzGePoint3d();
        r->m_ucsXAxis = WzGeVector3d(1, 0, 0);
        r->m_ucsYAxis = WzGeVector3d(0, 1, 0);
        r->m_elevation = 0;
        r->m_orthographicUcsType = 0;
        r->m_renderMode = 0;
        // The load step gets the version the record was saved for, and the chain it finds is the
        // one written by the save step above.
        r->restoreAfterLoad(p.get(), 0, c.version);
        EXPECT_TRUE(r->m_ucsIconThirdFlag);
        EXPECT_FALSE(r->m_ucsAssociated);
        EXPECT_TRUE(r->m_ucsOrigin.isEqualTo(WzGePoint3d(1, -2, 3.5)));
        EXPECT_TRUE(r->m_ucsXAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
        EXPECT_TRUE(r->m_ucsYAxis.isEqualTo(WzGeVector3d(-1, 0, 0)));
        EXPECT_EQ(r->m_elevation, -4.25);
        EXPECT_EQ(r->m_orthographicUcsType, 5);
        EXPECT_EQ(r->m_renderMode, 6);
        EXPECT_FALSE(roundTripLeft(p.get()));
        // Saving created the extension dictionary, so loading has to remove it too and leave the
        // record as it was before the save.
        EXPECT_TRUE(p->extensionDictionaryId().isNull());
    }
}

TEST_F(ViewRecordsTest, ViewportAmbientColourOfOlderDrawingsBecomes250OnlyForA2007Save)
{
    // Of the four pairs only 23 to 27 changes the colour. A drawing that came from 27 keeps its
    // own, and a target of 25 is left alone too.
    for (int source : {23, 27})
        for (int target : {25, 27})
        {
            SCOPED_TRACE(source * 100 + target);
            // The decision rests on the version the drawing was read from, so it is set by hand
            // here in place of loading a file.
            m_pImpl->m_originalFileVersion = source;
            WzDbViewportTableRecordPtr p = addViewport(u"Ambient");
            WzCmColor colour;
            colour.setColorIndex(3);
            p->setAmbientLightColor(colour);
            vport(p.get())->decomposeForSave(p.get(), 0, target);
            EXPECT_EQ(p->ambientLightColor().colorIndex(), source < 27 && target == 27 ? 250 : 3);
        }
}

TEST_F(ViewRecordsTest, ViewportTableKeepsNewerFieldsUnderCornerKeysAndTakesThemBack)
{
    // The drawing's own "*Active" record (full screen) comes first; B has
    // the same corners (no entries of its own); C is a quarter.
    WzDbViewportTableRecordPtr b = addViewport(u"*Active");
    WzDbViewportTableRecordPtr cq = addViewport(u"Quarter");
    cq->setLowerLeftCorner(WzGePoint2d(0.25, 0));
    cq->setUpperRightCorner(WzGePoint2d(1, 0.5));
    // Both records are closed before the table is walked, so that set() below can open them for
    // write by id.
    b = nullptr;
    cq = nullptr;
    const WzDbObjectId tableId = m_pDb->viewportTableId();
    // The table's order gives the index used from here on: 0 is the drawing's own active record, 1
    // is the second one with the same corners and 2 is the quarter.
    WzDbObjectIdArray ids;
    {
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead);
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            ids.append(it->getRecordId());
    }
    ASSERT_EQ(ids.length(), 3u);
    // Any object that opens stands for a visual style; one that opens
    // nothing gets no entry.
    const WzDbObjectId style = m_pDb->layerZeroId();
    struct Values
    {
        std::int16_t flags;
        std::uint16_t major;
        double light;
        WzDbObjectId style;
    };
    // Several fields are derived from a few numbers. For the record at index 2 a major of 12 and a
    // light of -15 give default lighting on, type 12 % 3 = 0, brightness -15 and contrast 15.
    auto set = [&](std::uint32_t i, const Values& v) {
        WzDbObjectPtr p = ids[i].openOrThrow(WzDb::kForWrite);
        WzDbViewportTableRecordImpl* r = vport(p.get());
        r->m_gridFlags = v.flags;
        r->m_gridMajor = v.major;
        r->m_defaultLightingOn = v.light < 0;
        r->m_defaultLightingType = std::uint8_t(v.major % 3);
        r->m_brightness = v.light;
        r->m_contrast = -v.light;
        r->m_visualStyleId = v.style;
    };
    auto expectValues = [&](std::uint32_t i, const Values& v) {
        SCOPED_TRACE(i);
        WzDbObjectPtr p = ids[i].openOrThrow(WzDb::kForRead);
        const WzDbViewportTableRecordImpl* r = vport(p.get());
        EXPECT_EQ(r->m_gridFlags, v.flags);
        EXPECT_EQ(r->m_gridMajor, v.major);
        EXPECT_EQ(r->m_defaultLightingOn, v.light < 0);
        EXPECT_EQ(r->m_defaultLightingType, v.major % 3);
        EXPECT_EQ(r->m_brightness, v.light);
        EXPECT_EQ(r->m_contrast, -v.light);
        EXPECT_EQ(r->m_visualStyleId, v.style);
    };
    // The set for index 1 differs from the other two, so if it were stored or given back to a
    // wrong record, the checks at the end would notice.
    const Values a{5, 7, 30, style}, bv{9, 9, 90, WzDbObjectId()}, c{0, 12, -15, style};
    set(0, a);
    set(1, bv);
    set(2, c);

    // Runs the save or the load step on the table itself and returns the chain found on the table
    // afterwards. The table is opened for write and closed again within each call.
    auto convert = [&](int version, bool load) {
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbViewportTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        if (load)
            pImpl->restoreAfterLoad(pTable.get(), 0, version);
        else
            pImpl->decomposeForSave(pTable.get(), 0, version);
        return roundTripLeft(pTable.get());
    };
    // Neither 20 nor 26 stores anything, while 25 below does. These calls come first so that no
    // chain of an earlier save is in the way.
    for (int version : {20, 26}) EXPECT_FALSE(convert(version, false)) << version;

    const WzResBufPtr kept = convert(25, false);
    ASSERT_TRUE(kept);
    std::vector<std::u16string> expected;
    // The entries are grouped by record, with the corner key in front of each word. The two
    // records with equal corners share a key, so the key for the whole screen occurs once and
    // stands for the first of them.
    for (const std::u16string key : {u"VTR_0.000_0.000_1.000_1.000_", u"VTR_0.250_0.000_1.000_0.500_"})
    {
        for (const char16_t* word : {u"VISUALSTYLE", u"GRIDDISPLAY", u"GRIDMAJOR", u"DEFAULTLIGHTING",
                                     u"DEFAULTLIGHTINGTYPE", u"BRIGHTNESS", u"CONTRAST"})
            expected.push_back(key + word);
        // The active record was given a sun when it closed.
        if (key == u"VTR_0.000_0.000_1.000_1.000_") expected.push_back(key + u"SUNID");
    }
    EXPECT_EQ(chainNames(kept), expected);

    // An older release reads defaults; loading gives the kept values back to
    // the first record of each key only.
    const Values defaults{3, 5, 0, WzDbObjectId()};
    // Puts the records in the state an older file would give, so that the values expected below
    // can come only from the kept entries.
    for (std::uint32_t i = 0; i < 3; ++i) set(i, defaults);
    // The load uses up all entries, hence the null chain.
    EXPECT_FALSE(convert(25, true));
    expectValues(0, a);
    // The record at index 1 has the same key as the first but gets nothing. Its own values from
    // before the save are lost with the older format.
    expectValues(1, defaults);
    expectValues(2, c);
}

TEST_F(ViewRecordsTest, ViewRoundTripEntriesByTargetVersionComeBackOnLoad)
{
    const WzDbObjectId live = m_pDb->layerZeroId();
    // This id differs from the one for section, background and style, so a base UCS mixed up with
    // one of them would be caught.
    const WzDbObjectId base = m_pDb->ucsTableId();
    struct Case
    {
        int format, version;
        std::vector<std::u16string> names;
    };
    // These four names are stored for targets 22 to 25. Targets up to 21 have no place for the UCS
    // and the render mode either and get two more entries, in this order.
    const std::vector<std::u16string> newer{u"CAMERAPLOTTABLE", u"LIVESECTIONID", u"BACKGROUND", u"VISUALSTYLE"};
    std::vector<std::u16string> older = newer;
    older.push_back(u"UCS");
    older.push_back(u"VIEW");
    for (const Case& c : {Case{0, 26, {}}, Case{1, 21, {}}, Case{0, 25, newer}, Case{0, 22, newer},
                          Case{0, 21, older}})
    {
        SCOPED_TRACE(c.version * 10 + c.format);
        WzString name;
        name.format(u"VIEW%d", c.version * 10 + c.format);  // kept as it is by release 14
        WzDbViewTableRecordPtr p = addView(name.chars());
        WzDbViewTableRecordImpl* v = view(p.get());
        v->m_bCameraPlottable = true;
        v->m_liveSectionId = live;
        v->m_backgroundId = live;
        v->m_visualStyleId = live;
        v->m_ucsAssociated = true;
        v->m_ucsOrigin = WzGePoint3d(5, 6, 7);
        v->m_ucsXAxis = WzGeVector3d(0, 0, 1);
        v->m_ucsYAxis = WzGeVector3d(1, 0, 0);
        v->m_elevation = 2.5;
        v->m_baseUcsId = base;
        v->m_orthographicUcsType = 4;
        v->m_renderMode = 3;
        v->decomposeForSave(p.get(), c.format, c.version);
        const WzResBufPtr kept = roundTripLeft(p.get());
        EXPECT_EQ(chainNames(kept), c.names);
        // With nothing stored there is nothing to bring back, so these cases end here.
        if (c.names.empty()) continue;
        // Clears the fields to what an older file would hand over; the values checked next must
        // then come from the stored entries.
        v->m_bCameraPlottable = false;
        v->m_liveSectionId = v->m_backgroundId = v->m_visualStyleId = v->m_baseUcsId = WzDbObjectId();
        v->m_ucsAssociated = false;
        v->m_ucsOrigin = WzGePoint3d();
        v->m_elevation = 0;
        v->m_orthographicUcsType = 0;
        v->m_renderMode = 0;
        v->restoreAfterLoad(p.get(), 0, c.version);
        EXPECT_TRUE(v->m_bCameraPlottable);
        EXPECT_EQ(v->m_liveSectionId, live);
        EXPECT_EQ(v->m_backgroundId, live);
        EXPECT_EQ(v->m_visualStyleId, live);
        // For 22 and 25 the UCS and the render mode were not among the entries, so the cleared
        // values have to stay. The load step must not invent them.
        const bool older21 = c.version <= 21;
        EXPECT_EQ(v->m_ucsAssociated, older21);
        EXPECT_EQ(v->m_elevation, older21 ? 2.5 : 0.0);
        EXPECT_EQ(v->m_baseUcsId, older21 ? base : WzDbObjectId());
        EXPECT_EQ(v->m_orthographicUcsType, older21 ? 4 : 0);
        EXPECT_EQ(v->m_renderMode, older21 ? 3 : 0);
        if (older21)
        {
            EXPECT_TRUE(v->m_ucsOrigin.isEqualTo(WzGePoint3d(5, 6, 7)));
        }
        EXPECT_FALSE(roundTripLeft(p.get()));
    }
}

TEST_F(ViewRecordsTest, ASunGoesToTheRoundTripXrecordOnSaveAndBackOnLoad)
{
    // Any resident object stands for the sun the record owns.
    WzDbViewTableRecordPtr p = addView(u"Sunny");
    WzDbObjectId sunId;
    {
        const WzDbXrecordPtr pSun = WzDbXrecord::createObject();
        // The new object is owned by the view at first. Both steps below move that ownership, and
        // a sun left with the wrong owner would no longer hang together with its record.
        sunId = m_pDb->addObject(pSun.get(), p->objectId());
    }
    view(p.get())->m_sunId = sunId;
    // Version 25 can't hold a sun in the record itself. The save step gives the object to the
    // xrecord and stores its id under "SUNID".
    view(p.get())->decomposeForSave(p.get(), 0, 25);
    const WzDbXrecordPtr pXrecord = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
    ASSERT_TRUE(pXrecord);
    EXPECT_EQ(sunId.openOrThrow(WzDb::kForRead)->ownerId(), pXrecord->objectId());
    EXPECT_EQ(chainNames(pXrecord->dataChain()), (std::vector<std::u16string>{u"CAMERAPLOTTABLE", u"SUNID"}));
    // The record read back from an older file knows no sun, so the id is cleared to make the load
    // step find it through the entry.
    view(p.get())->m_sunId = WzDbObjectId();
    view(p.get())->restoreAfterLoad(p.get(), 0, 25);
    // The id is the same as before: the sun has changed its owner twice but was neither copied nor
    // made anew.
    EXPECT_EQ(view(p.get())->m_sunId, sunId);
    EXPECT_EQ(sunId.openOrThrow(WzDb::kForRead)->ownerId(), p->objectId());
}

TEST_F(ViewRecordsTest, AnOwnedSunConvertsItselfWithItsRecordForOlderTargets)
{
    // format, version: whether the sun survives, and whether it carries the
    // older releases' version marker.
    struct Case
    {
        int format, version;
        bool kept, marked;
    };
    // Looks through the "ACAD" extended data for the marker, a text of code 1000. A sun without
    // such data gives a null chain and so false.
    auto marked = [](const WzDbObject* pSun) {
        for (WzResBufPtr g = pSun->xData(WzString(u"ACAD")); g; g = g->next())
            if (g->typeCode() == 1000 && g->stringValue() == WzString(u"AcDbSavedByObjectVersion")) return true;
        return false;
    };
    int n = 0;
    // Format 0 keeps the sun at 21 and 25 with a marker and at 27 without one, but not at 16.
    // Format 1 keeps it at 27 alone of the two versions tried.
    for (const Case& c : {Case{0, 27, true, false}, Case{0, 25, true, true}, Case{0, 21, true, true},
                          Case{1, 25, false, false}, Case{1, 27, true, false}, Case{0, 16, false, false}})
    {
        SCOPED_TRACE(c.format * 100 + c.version);
        // Each case gets names of its own, "LitA", "LitB" and so on, because the records stay in
        // the drawing for the whole test.
        const std::u16string name = u"Lit" + std::u16string(1, char16_t(u'A' + n++));
        // A view and a viewport record, each owning a real sun.
        for (const bool viewport : {false, true})
        {
            SCOPED_TRACE(viewport);
            const WzDbAbstractViewTableRecordPtr p =
                viewport ? WzDbAbstractViewTableRecordPtr(addViewport(name.c_str()).get())
                         : WzDbAbstractViewTableRecordPtr(addView(name.c_str()).get());
            const WzDbSunPtr pSun = WzDbSun::createObject();
            pSun->setIntensity(0.75);
            const WzDbObjectId sunId = p->setSun(pSun.get());
            // The cast goes to the implementation base of both kinds, so one piece of code can
            // save and load either record.
            auto* pImpl = static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
            pImpl->decomposeForSave(p.get(), c.format, c.version);
            WzDbObjectPtr pAfter;
            // A sun that goes is erased (or already dropped, without undo).
            const bool opens = sunId.openObject(pAfter, WzDb::kForRead, true) == eOk && pAfter;
            // The true in the open call above lets an erased object be opened as well, which is
            // why being opened is not enough and isErased is asked too.
            EXPECT_EQ(opens && !pAfter->isErased(), c.kept);
            if (!c.kept) continue;
            EXPECT_EQ(marked(pAfter.get()), c.marked);
            pAfter = nullptr;
            // The load step of the same version takes the marker away again
            // from a sun read with its record.
            pImpl->m_sunId = sunId;
            // The flag marks an object as already converted. It is cleared because the load step
            // has to treat the sun as one just read; together with the id set above this imitates
            // a fresh load.
            sunId.stub()->clearFlags(WzDbStub::kConverted);
            pImpl->restoreAfterLoad(p.get(), c.format, c.version);
            const WzDbObjectPtr pLoaded = sunId.openOrThrow(WzDb::kForRead);
            EXPECT_FALSE(marked(pLoaded.get()));
            // The intensity shows that it is still the same sun with its data and not a new one
            // with defaults.
            EXPECT_EQ(checkedCast<WzDbSun>(pLoaded.get())->intensity(), 0.75);
        }
    }
}

// --- exposure settings and sun ------------------------------------------------------------

TEST_F(ViewRecordsTest, ExposureSettingRangesRefuseOutsideValuesAndNaN)
{
    WzGiPhotographicExposureParameters p;
    const WzGiPhotographicExposureParameters defaults;
    // A plain function pointer suffices because the lambdas below capture nothing and convert to
    // it. It lets one table drive five different setters.
    struct Case
    {
        bool (*set)(WzGiPhotographicExposureParameters&, double);
        double value;
        bool accepted;
    };
    auto brightness = [](WzGiPhotographicExposureParameters& q, double v) { return q.setBrightness(v); };
    auto level = [](WzGiPhotographicExposureParameters& q, double v) { return q.setToneLevel(v); };
    auto scale = [](WzGiPhotographicExposureParameters& q, double v) { return q.setToneScale(v); };
    auto exposure = [](WzGiPhotographicExposureParameters& q, double v) { return q.setExposure(v); };
    auto white = [](WzGiPhotographicExposureParameters& q, double v) { return q.setWhitePoint(v); };
    const double nan = std::nan("");
    // The values lie on or just past the limits. The scale, for example, takes 0.01 but refuses
    // 0.0099 and 20.0001. A value that is no number needs its own rows, since comparisons with it
    // are false and a careless range test would let it pass.
    const Case cases[] = {{brightness, 0, true},    {brightness, 200, true},   {brightness, -1e-9, false},
                          {brightness, nan, false}, {level, 100, true},        {level, 100.5, false},
                          {scale, 0.01, true},      {scale, 0.0099, false},    {scale, 20.0001, false},
                          {exposure, -6, true},     {exposure, 21.5, false},   {exposure, nan, false},
                          {white, 1000, true},      {white, 999.9, false},     {white, 20000.1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        WzGiPhotographicExposureParameters q;
        EXPECT_EQ(c.set(q, c.value), c.accepted);
        if (!c.accepted)
        {
            // A refused value must leave the whole set of parameters as it was, not just the one
            // field.
            EXPECT_TRUE(q == defaults);
        }
    }
    // The tone mode is a whole number and is tested apart: 3 is past its range, while 0 is valid.
    EXPECT_FALSE(p.setToneMode(3));
    EXPECT_TRUE(p.setToneMode(0));
    EXPECT_EQ(p.toneMode(), 0u);
}

TEST_F(ViewRecordsTest, ExposureSettingsGoThroughTheirXrecordsAndBack)
{
    WzDbViewportTableRecordPtr p = addViewport(u"Lit");
    // Without xrecords: the defaults; a photographic caller keeps its own
    // photographic values.
    WzGiPhotographicExposureParameters got;
    // (The photographic brightness sets the exposure it stands for.)
    got.setBrightness(10);
    // The exposure has to be set after the brightness, which would otherwise replace the 3 with a
    // value of its own.
    got.setExposure(3);
    p->toneOperatorParameters(got);
    // The brightness of 10 gives way to the default 65, as it belongs to the tone values that are
    // filled in. The exposure of 3 is a photographic value and stays.
    EXPECT_EQ(got.brightness(), 65.0);
    EXPECT_EQ(got.exposure(), 3.0);

    WzGiPhotographicExposureParameters set;
    set.setToneFlag1(false);
    set.setToneFlag2(true);
    set.setToneFlag4(true);
    set.setToneColor(WzCmEntityColor(0xC2123456u));
    set.setBrightness(120);
    set.setToneLevel(12.5);
    set.setToneScale(0.5);
    set.setToneMode(1);
    // Again set after the brightness, for the reason given above, so that -2.5 is what gets
    // stored.
    set.setExposure(-2.5);
    set.setWhitePoint(4200);
    p->setToneOperatorParameters(set);
    const WzResBufPtr tone = getOrCreateXrecord(p.get(), WzString(u"ADSK_XREC_TONE_OPERATOR_INFO"), false, 1)->dataChain();
    // The order of the codes is the stored layout of the first xrecord. Code 62 with 420 and 291
    // describes the colour, 41 the brightness, 42 the tone level and 74 the tone mode.
    EXPECT_EQ(chainCodes(tone), (std::vector<int>{70, 40, 71, 72, 62, 420, 291, 73, 41, 42, 43, 74}));
    const WzResBufPtr photo =
        getOrCreateXrecord(p.get(), WzString(u"ADSK_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO"), false, 1)->dataChain();
    // Code 41 appears twice here, first for the brightness and then for the white point, so a
    // reader has to go by the position and not by the code alone.
    EXPECT_EQ(chainCodes(photo), (std::vector<int>{70, 41, 40, 41, 42, 43}));

    WzGiPhotographicExposureParameters back;
    // Reads into a new object, so that equality with the set above has to come from the two
    // xrecords.
    p->toneOperatorParameters(back);
    EXPECT_TRUE(back == set);
    // A plain caller takes the tone values only.
    WzGiToneOperatorParameters plain;
    p->toneOperatorParameters(plain);
    // The cast takes the tone part of the set, because a plain caller has no room for the
    // photographic values.
    EXPECT_TRUE(plain == static_cast<const WzGiToneOperatorParameters&>(set));
    EXPECT_EQ(plain.toneColor().color(), 0xC2123456u);
}

TEST_F(ViewRecordsTest, APhotographicXrecordAloneGivesBrightnessAndFlagFromIt)
{
    WzDbViewportTableRecordPtr p = addViewport(u"Photo");
    const WzDbXrecordPtr pX = getOrCreateXrecord(p.get(), WzString(u"ADSK_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO"), true, 1);
    // The second 41, after the exposure's 40, is the white point of 9000. The last two values are
    // not meant to reach the tone level, which would otherwise read 7 and not its default 50.
    pX->setDataChain(chain({i16(70, 0), WzResBuf::newDoubleBuffer(41, 150), WzResBuf::newDoubleBuffer(40, 12),
                            WzResBuf::newDoubleBuffer(41, 9000), WzResBuf::newDoubleBuffer(42, 7),
                            WzResBuf::newDoubleBuffer(43, 7)})
                          .get());
    WzGiPhotographicExposureParameters got;
    p->toneOperatorParameters(got);
    EXPECT_FALSE(got.toneFlag1());
    EXPECT_EQ(got.brightness(), 150.0);
    EXPECT_EQ(got.exposure(), 12.0);
    EXPECT_EQ(got.whitePoint(), 9000.0);
    EXPECT_EQ(got.toneLevel(), 50.0);
}

TEST_F(ViewRecordsTest, DamagedExposureXrecordsKeepTheDefaultsOfWhatTheyCannotGive)
{
    WzDbViewportTableRecordPtr p = addViewport(u"Damaged");
    // The xrecord is made by hand, without the setter, because the setters would refuse most of
    // these values.
    const WzDbXrecordPtr pX = getOrCreateXrecord(p.get(), WzString(u"ADSK_XREC_TONE_OPERATOR_INFO"), true, 1);
    // A brightness out of range, a colour index past the table (the colour
    // applied by 291 stays the default), a mode of 7, a 420 at the very end,
    // and a good switch and contrast.
    pX->setDataChain(chain({i16(70, 0), WzResBuf::newDoubleBuffer(41, 500), i16(62, 300), WzResBuf::newBoolBuffer(291, true),
                            i16(74, 7), WzResBuf::newDoubleBuffer(42, 80), WzResBuf::newInt32Buffer(420, 0x00FF00)})
                          .get());
    WzGiToneOperatorParameters got;
    EXPECT_NO_THROW(p->toneOperatorParameters(got));
    // The good values around the bad ones count: the 70 of 0 switches the flag off and the 42 sets
    // the level to 80, while the brightness of 500 and the mode of 7 leave 65 and 2.
    EXPECT_FALSE(got.toneFlag1());
    EXPECT_EQ(got.brightness(), 65.0);
    EXPECT_EQ(got.toneMode(), 2u);
    EXPECT_EQ(got.toneLevel(), 80.0);
    // The 420 is used although it is the last group and comes after 291. Its 0x00FF00 gets the top
    // byte 0xC2, which marks a colour given as red, green and blue.
    EXPECT_EQ(got.toneColor().color(), 0xC200FF00u);
}

TEST_F(ViewRecordsTest, SetSunMakesTheSunResidentAndOwnedByTheRecord)
{
    WzDbViewTableRecordPtr loose =
        checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
    {
        const WzDbXrecordPtr pSun = WzDbXrecord::createObject();
        // A record outside a drawing has no database to put the sun into, so the call fails with
        // eNoDatabase.
        EXPECT_EQ(wztest::thrownCode([&] { loose->setSun(pSun.get()); }), eNoDatabase);
    }
    WzDbViewTableRecordPtr p = addView(u"Sun");
    const WzDbXrecordPtr pSun = WzDbXrecord::createObject();
    // The sun has to be added to the drawing and linked in both directions: the record knows its
    // id, and the sun names the record as its owner.
    const WzDbObjectId id = p->setSun(pSun.get());
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(p->sunId(), id);
    EXPECT_EQ(pSun->ownerId(), p->objectId());
}

// --- the active viewport's UCS and the views that follow it -------------------------------

TEST_F(ViewRecordsTest, ClosingTheActiveViewportTurnsFollowersToThePlanViewOfItsUcs)
{
    WzDbObjectId activeId;
    {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    ASSERT_FALSE(activeId.isNull());
    // A saved viewport that follows the UCS and one that does not.
    auto addSaved = [&](const char16_t* name, bool follow) {
        // These values are far from those of a plan view, so each field that the push changes, or
        // leaves alone, can be seen later.
        WzDbViewportTableRecordPtr p = addViewport(name);
        p->setTarget(WzGePoint3d(5, 5, 5));
        p->setCenterPoint(WzGePoint2d(3, 4));
        p->setViewDirection(WzGeVector3d(1, 1, 1));
        p->setViewTwist(0.25);
        p->setUcsFollowMode(follow);
        return p->objectId();
    };
    const WzDbObjectId follower = addSaved(u"Follows", true);
    const WzDbObjectId still = addSaved(u"Stays", false);
    {
        // The block matters: the UCS goes to the drawing when the active record closes at its end,
        // and the checks come after that.
        WzDbViewportTableRecordPtr pActive = checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
        pActive->setUcsPerViewport(true);
        // X along world Z, Y along world Y: the UCS's Z is world -X.
        pActive->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 2), WzGeVector3d(0, 3, 0));
        pActive->setElevation(4.5);
    }
    // The drawing takes the origin as it is and the axes as unit vectors, so the lengths 2 and 3
    // given above are gone.
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_TRUE(m_pDb->getUCSXDIR().isEqualTo(WzGeVector3d(0, 0, 1)));
    EXPECT_TRUE(m_pDb->getUCSYDIR().isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_EQ(m_pDb->getELEVATION(), 4.5);
    {
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(follower.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(p->target().isEqualTo(WzGePoint3d(0, 0, 0)));
        EXPECT_TRUE(p->centerPoint().isEqualTo(WzGePoint2d(0, 0)));
        // The direction is the UCS's Z: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). The target goes to the
        // world origin and not to the UCS origin of (1, 2, 3).
        EXPECT_TRUE(p->viewDirection().isEqualTo(WzGeVector3d(-1, 0, 0)));
        // The twist turns the UCS X axis onto the arbitrary-axis X of the
        // plan view, (0, -1, 0) for a view along -X: three quarter turns
        // about the view direction.
        EXPECT_NEAR(p->viewTwist(), 1.5 * 3.14159265358979323846, 1e-12);
    }
    {
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(still.openOrThrow(WzDb::kForRead).get());
        // A viewport that doesn't follow the UCS must keep its view, although it belongs to the
        // same table.
        EXPECT_TRUE(p->target().isEqualTo(WzGePoint3d(5, 5, 5)));
        EXPECT_EQ(p->viewTwist(), 0.25);
    }
    // Keeping views changes the drawing's UCS only.
    {
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(follower.openOrThrow(WzDb::kForWrite).get());
        // Gives the follower a target of its own, which another turn to the plan view would set
        // back to zero.
        p->setTarget(WzGePoint3d(9, 9, 9));
    }
    {
        WzDbViewportTableRecordPtr pActive = checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
        vport(pActive.get())->m_ucsOrigin = WzGePoint3d(-1, 0, 0);
        // The second argument asks for the views to be kept. The call works at once, without
        // waiting for the record to close, and the drawing's origin is checked while it is still
        // open.
        WzDbViewportTableRecord::syncActiveViewportToDatabase(pActive.get(), true);
        EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(-1, 0, 0)));
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(follower.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(p->target().isEqualTo(WzGePoint3d(9, 9, 9)));
    }
}

TEST_F(ViewRecordsTest, FollowersOfAnArbitraryUcsLookAlongItsZWithTheTwistOfTheArbitraryAxis)
{
    const WzDbObjectId activeId = activeViewportId();
    ASSERT_FALSE(activeId.isNull());
    const WzDbObjectId follower = addFollower(WzGeVector3d(1, 2, 3));
    const double kTwoPi = 2.0 * 3.14159265358979323846;
    // The expected values are worked out with plain arithmetic here and in the lambdas below,
    // independent of the vector functions that the tested code may use.
    auto unit = [](double x, double y, double z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        return WzGeVector3d(x / l, y / l, z / l);
    };
    auto cross = [](const WzGeVector3d& a, const WzGeVector3d& b) {
        return WzGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    auto dot = [](const WzGeVector3d& a, const WzGeVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // UCS normals: a slanted one, one within 1/64 of world Z (its X comes
    // from world Y), world -Z, one along world X, one just outside the
    // near-Z limit.
    const WzGeVector3d normals[] = {unit(0.3, -0.5, 0.8), unit(0.01, 0.005, 1.0), WzGeVector3d(0, 0, -1),
                                    WzGeVector3d(1, 0, 0), unit(0.02, 0.0, 1.0)};
    int n = 0;
    for (const WzGeVector3d& z : normals)
    {
        SCOPED_TRACE(n);
        // A UCS X axis of no special direction in the plane.
        const WzGeVector3d rough(0.2 + 0.1 * n, 0.7, -0.4);
        // The product of the normal with any vector not parallel to it lies in the UCS plane,
        // which gives a valid X axis at an odd angle. Y is then Z x X, so that X x Y is the normal
        // again.
        const WzGeVector3d x = unit(cross(z, rough).x, cross(z, rough).y, cross(z, rough).z);
        const WzGeVector3d y = cross(z, x);
        {
            WzDbViewportTableRecordPtr pActive =
                checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
            // The record has to close at the end of this block, before the follower is read:
            // closing is what turns the views.
            pActive->setUcsPerViewport(true);
            pActive->setUcs(WzGePoint3d(n, 0, 0), x, y);
        }
        ++n;
        // The arbitrary-axis X of the plan view, then the turn from the UCS X
        // axis onto it about Z, in [0, 2pi).
        const WzGeVector3d w = std::fabs(z.x) < 1.0 / 64 && std::fabs(z.y) < 1.0 / 64 ? WzGeVector3d(0, 1, 0)
                                                                                        : WzGeVector3d(0, 0, 1);
        // For a normal of (0, 0, -1) both x and y are below 1/64, so the start is world Y, and (0,
        // 1, 0) x (0, 0, -1) gives (-1, 0, 0). With world Z the product would have no length.
        const WzGeVector3d c = cross(w, z);
        const WzGeVector3d ax = unit(c.x, c.y, c.z);
        // The sine part is measured along the normal, which gives the turn its sign. atan2 answers
        // between -pi and pi, and negative turns are moved up by one full turn.
        double twist = std::atan2(dot(cross(x, ax), z), dot(x, ax));
        if (twist < 0) twist += kTwoPi;
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(follower.openOrThrow(WzDb::kForRead).get());
        EXPECT_NEAR(p->viewDirection().x, z.x, 1e-12);
        EXPECT_NEAR(p->viewDirection().y, z.y, 1e-12);
        EXPECT_NEAR(p->viewDirection().z, z.z, 1e-12);
        // The stored twist has to lie in the range itself, from 0 up to but not including 2 pi.
        // The comparison below would not notice a value that is one turn too large.
        EXPECT_GE(p->viewTwist(), 0.0);
        EXPECT_LT(p->viewTwist(), kTwoPi);
        // Compared as a turn, so that 0 and 2pi meet.
        EXPECT_NEAR(std::remainder(p->viewTwist() - twist, kTwoPi), 0.0, 1e-9);
    }
}

TEST_F(ViewRecordsTest, AnActiveViewportWithoutAUsableUcsLeavesTheDrawingsUcsAndItsFollowers)
{
    const WzDbObjectId activeId = activeViewportId();
    ASSERT_FALSE(activeId.isNull());
    const WzDbObjectId follower = addFollower(WzGeVector3d(1, 2, 3));
    // Axes as a damaged file may leave them: none, one without length, two
    // at an angle. Then a good frame whose orthographic type is no type.
    struct Case
    {
        // The last field says whether the drawing is expected to take the UCS.
        WzGeVector3d x, y;
        std::int16_t type;
        bool pushed;
    };
    const Case cases[] = {
        {WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 0), 0, false},
        {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 0), 0, false},
        {WzGeVector3d(1, 0, 0), WzGeVector3d(1, 1, 0), 0, false},
        {WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1), 99, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        {
            WzDbViewportTableRecordPtr pActive =
                checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
            pActive->setUcsPerViewport(true);
            // Each round uses a new origin, 1, 2, 3 and 4, so the drawing's origin equals n just
            // when this round's UCS was pushed. The fields are set directly because setUcs throws
            // for such axes.
            vport(pActive.get())->m_ucsOrigin = WzGePoint3d(++n, 0, 0);
            vport(pActive.get())->m_ucsXAxis = c.x;
            vport(pActive.get())->m_ucsYAxis = c.y;
            vport(pActive.get())->m_orthographicUcsType = c.type;
        }
        EXPECT_EQ(m_pDb->getUCSORG().x == double(n), c.pushed);
        // The type 99 is not passed on: the drawing's variable stays 0 although the frame of that
        // round is used.
        EXPECT_EQ(m_pDb->impl()->m_UCSORTHOVIEW, 0);
        const WzGeVector3d x = m_pDb->getUCSXDIR(), y = m_pDb->getUCSYDIR();
        // In the refused rounds the drawing keeps the unit axes it had before, so no axis without
        // length gets into it.
        EXPECT_NEAR(x.length(), 1.0, 1e-12);
        EXPECT_NEAR(y.length(), 1.0, 1e-12);
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(follower.openOrThrow(WzDb::kForRead).get());
        // A follower must never end up with a view direction of no length, whatever the active
        // viewport holds.
        EXPECT_GT(p->viewDirection().length(), 0.5);
    }
}

TEST_F(ViewRecordsTest, MakingAnotherViewportActivePushesItsUcsWhenTheTableCloses)
{
    WzDbObjectId second;
    {
        // The name alone doesn't make this record the active one, so closing it pushes nothing.
        WzDbViewportTableRecordPtr p = addViewport(u"*Active");
        p->setUcsPerViewport(true);
        p->setUcs(WzGePoint3d(7, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
        second = p->objectId();
    }
    // Adding a second "*Active" record leaves the drawing's UCS alone.
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(0, 0, 0)));
    {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
        // The push waits until the table closes at the end of this block; that is why the check
        // stands outside it.
        checkedCast<WzDbViewportTable>(pTable.get())->makeActive(second);
    }
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(7, 0, 0)));
}

// --- named views' cameras ---------------------------------------------------------------

TEST_F(ViewRecordsTest, CameraIdsStayWithSwappedIdsAndAnErasedViewTakesItsCamera)
{
    // Resident objects stand for the camera entities.
    auto newCamera = [&] {
        // Returns the id and closes the object, so that erasing the view later can reach the
        // camera.
        const WzDbXrecordPtr pCamera = WzDbXrecord::createObject();
        return m_pDb->addObject(pCamera.get(), m_pDb->namedObjectsDictionaryId());
    };
    // Two cameras are needed to see which id stays with which view after the swap.
    const WzDbObjectId cameraA = newCamera(), cameraB = newCamera();
    WzDbObjectId a, b;
    {
        WzDbViewTableRecordPtr p = addView(u"A");
        p->setCameraId(cameraA);
        a = p->objectId();
    }
    {
        WzDbViewTableRecordPtr p = addView(u"B");
        p->setCameraId(cameraB);
        b = p->objectId();
    }
    {
        WzDbObjectPtr p = a.openOrThrow(WzDb::kForWrite);
        // From here on the id a opens the object named "B" and the other way round. The camera ids
        // have to be traded back within the swap.
        p->swapIdWith(b);
    }
    // The objects traded ids; a camera names its view by id, so the camera
    // ids stay with the ids.
    {
        WzDbViewTableRecordPtr pA = checkedCast<WzDbViewTableRecord>(a.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pA->getName(), WzString(u"B"));
        EXPECT_EQ(pA->cameraId(), cameraA);
    }
    {
        WzDbViewTableRecordPtr pB = checkedCast<WzDbViewTableRecord>(b.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pB->getName(), WzString(u"A"));
        EXPECT_EQ(pB->cameraId(), cameraB);
    }
    // Erases the object now behind a, the one named "B". It must take cameraA with it, the camera
    // belonging to that id, and leave the other alone.
    checkedCast<WzDbViewTableRecord>(a.openOrThrow(WzDb::kForWrite).get())->erase(true);
    EXPECT_TRUE(cameraA.isErased());
    EXPECT_FALSE(cameraB.isErased());
}

// Runs the same wrong sun through an audit that reports and one that repairs. The record has to be
// changed by the second alone, though both must report the same single line.
TEST_F(ViewRecordsTest, AViewportSunOfAnotherClassIsReportedAndDroppedWhenFixing)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbViewportTableRecordPtr p = addViewport(fix ? u"SunFix" : u"SunLook");
        WzDbObjectId notASun;
        {
            const WzDbXrecordPtr pX = WzDbXrecord::createObject();
            // The object has the right owner but the wrong class, so the class is the one thing
            // for the audit to find.
            notASun = m_pDb->addObject(pX.get(), p->objectId());
        }
        vport(p.get())->m_sunId = notASun;
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        vport(p.get())->audit(p.get(), &audit);
        EXPECT_EQ(audit.errorCount(), 1);
        ASSERT_EQ(audit.reportLines().size(), 1u);
        // Just the start of the text is compared, up to the bracket, as what follows it varies
        // with the object.
        const WzString expected(u"Invalid class type of AcDbXrecord(");
        EXPECT_EQ(audit.reportLines()[0].value.left(expected.getLength()), expected);
        EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Created"));
        EXPECT_EQ(notASun.isErased(), fix);
        // Fixing drops the wrong object and the record gets a sun of its own.
        EXPECT_EQ(p->sunId() == notASun, !fix);
        // A repair does more than clear the id: afterwards the record refers to an object that
        // passes as a sun.
        if (fix)
        {
            ASSERT_FALSE(p->sunId().isNull());
            EXPECT_TRUE(isSunObject(p->sunId().openOrThrow(WzDb::kForRead).get()));
        }
        // A sun id that opens nothing is no finding.
        vport(p.get())->m_sunId = WzDbObjectId();
        // This audit uses the settings of a new object, and a null id must give no error in either
        // round.
        WzAuditInfo again;
        vport(p.get())->audit(p.get(), &again);
        EXPECT_EQ(again.errorCount(), 0);
    }
}

TEST_F(ViewRecordsTest, ClosingTheActiveViewportMakesNoPlaceholderSun)
{
    WzDbObjectId activeId;
    {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    {
        WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
        // Changes the record, which then closes at the end of the block. That close is the moment
        // at which the active viewport is given a sun.
        p->setBrightness(12);
    }
    WzDbViewportTableRecordPtr p = checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForRead).get());
    // The sun class makes real suns: the record gets one, never a placeholder.
    ASSERT_FALSE(p->sunId().isNull());
    // The record stays open for read while its sun is opened; these are two separate objects.
    const WzDbObjectPtr pSun = p->sunId().openOrThrow(WzDb::kForRead);
    EXPECT_TRUE(isSunObject(pSun.get()));
    EXPECT_FALSE(dynamic_cast<const WzDbPlaceholderObject*>(pSun.get()));
    // The sun has to belong to the active record and not to the table or the drawing.
    EXPECT_EQ(pSun->ownerId(), activeId);
}
} // namespace view_records_test
