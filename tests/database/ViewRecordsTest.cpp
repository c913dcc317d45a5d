// Named views and tiled viewports: the shared view parameters (setters'
// rules, the saved UCS of every orthographic type, the width audit), the
// viewport's DXF groups and DWG version rules, its audit and round-trip
// "UCS" block, the named view's DXF groups, lens rule and round-trip
// entries, and the viewport table's active record.

#include "SysVarsFixture.h"

#include <cmath>

#include "CommonDataFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/fileio/WzDxfGroupFiler.h"
#include "database/objects/WzDbXrecord.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/WzResBuf.h"

namespace view_records_test
{
// Groups helpers for three ways of feeding a record: adding it to the drawing's tables, reading
// DXF groups held in memory, and hanging a round-trip xrecord on it. The tests reach the
// implementation object beside the public class, because several rules concern stored fields that
// the public getters translate.
class ViewRecordsTest : public SysVarsFixture
{
protected:
    // A drawing with its default tables and records.
    void SetUp() override
    {
        // The base set-up has to run first, since it starts the engine and attaches the event log.
        // Its drawing is then replaced by one that has default objects.
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        // The implementation pointer is raw and belonged to the drawing just replaced, so it is
        // taken again from the new one. Without this line the tests would write through a pointer
        // to the former drawing.
        m_pImpl = m_pDb->impl();
    }
    // Creates a record by its class row, names it, adds it to the table and returns it open for
    // write. The table is opened for write in here, so a caller that holds the same table open has
    // to release it first.
    template <class T>
    WzSmartPtr<T> addRecord(WzDbClass::Id row, const WzDbObjectId& tableId, const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(row)->createObject();
        WzSmartPtr<T> p = checkedCast<T>(pNew.get());
        // The name goes in before the record is added, because a table refuses a record without
        // one with eEmptyRecordName. It is assigned on the implementation object, which is how the
        // tests get names such as "*Active" into the table.
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
        // The pointer from creation is dropped before the record is opened again through its id,
        // so the caller works with a record obtained by the normal open.
        p = nullptr;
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
    // The cast is static and checks nothing, so the object passed must really be a viewport table
    // record. The same holds for view() and named view records.
    static WzDbViewportTableRecordImpl* vport(const WzDbObject* p)
    {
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
        // The filer is filled by hand with the subclass marker, the groups under test and a
        // closing group 0, which ends the record's data as the next object in a file would. The
        // resulting record belongs to no table. A failed read is reported, but the record is still
        // returned.
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.append(WzResBuf::newStringBuffer(100, WzString(marker)));
        for (const WzResBufPtr& g : groups) f.append(g);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"END")));
        WzSmartPtr<T> p = checkedCast<T>(wzDbClassDesc(row)->createObject().get());
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
    // Gives the groups a record writes at one file version, in the order written. The list holds
    // smart pointers, so the groups can still be used after the local filer is gone.
    static std::vector<WzResBufPtr> written(const WzDbObject* p, int version)
    {
        WzDxfGroupFiler out;
        out.setFileVersion(version);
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
    // Gives the first group with the code, or a null pointer when there is none. Tests use the
    // null result to prove that a group was not written, so a call that reads a value straight
    // from the result relies on the group being there.
    static WzResBufPtr group(const std::vector<WzResBufPtr>& groups, int code)
    {
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() == code) return g;
        return WzResBufPtr();
    }
    // Links the buffers in the order given and returns the first. An empty list gives a null
    // pointer.
    static WzResBufPtr chain(std::initializer_list<WzResBufPtr> items)
    {
        WzResBufPtr head, last;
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
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(v);
        return p;
    }
    // Stores a round-trip chain on the record (creating the extension dictionary).
    static void putRoundTrip(WzDbObject* p, const WzResBufPtr& data)
    {
        // ASSERT_TRUE needs a function returning void and leaves just this helper when it fails,
        // so the calling test would carry on without its round-trip data.
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        ASSERT_TRUE(pXrec);
        pXrec->setDataChain(data.get());
    }
    static WzResBufPtr roundTripLeft(WzDbObject* p)
    {
        // Creation is switched off here, unlike in putRoundTrip. Looking for leftovers must not
        // bring back the xrecord or the extension dictionary whose removal the tests check next.
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        return pXrec ? pXrec->dataChain() : WzResBufPtr();
    }
};

TEST_F(ViewRecordsTest, SharedViewParameterRules)
{
    WzDbViewTableRecordPtr p = addView(u"Rules");
    // Zero is an accepted height, while a negative number, even one as small as -1e-9, and NaN are
    // refused with an exception. The height is still 0 afterwards, so a refused call stores
    // nothing.
    p->setHeight(0.0);
    EXPECT_EQ(p->height(), 0.0);
    EXPECT_THROW(p->setHeight(-1e-9), WzError);
    EXPECT_THROW(p->setWidth(std::nan("")), WzError);
    EXPECT_EQ(p->height(), 0.0);
    // An unknown render mode is no error, unlike a bad size: 7 gives mode 0, while 6 is kept as it
    // is.
    p->setRenderMode(7);
    EXPECT_EQ(p->renderMode(), 0);
    p->setRenderMode(6);
    EXPECT_EQ(p->renderMode(), 6);
    // A view without saved UCS.
    EXPECT_TRUE(p->ucsName().isNull());
    // Starting from -1 shows that the call fills in the type even when it answers false. The
    // stored type 4 is reported, but without a saved UCS the view does not count as orthographic.
    std::int32_t type = -1;
    view(p.get())->m_orthographicUcsType = 4;
    EXPECT_FALSE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 4);
    WzGePoint3d o;
    WzGeVector3d x, y;
    try
    {
        // The try block is used in place of EXPECT_THROW because the error code matters too.
        // ADD_FAILURE is reached only if getUcs returns normally.
        p->getUcs(o, x, y);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eBadUCS);
    }
    // Axes are stored as unit vectors and must be perpendicular.
    EXPECT_THROW(p->setUcs(WzGePoint3d(), WzGeVector3d(1, 1, 0), WzGeVector3d(1, 0, 0)), WzError);
    // Both vectors have length 5 and their dot product is -12 + 12 = 0, so they are accepted and
    // stored as (0, 0.6, 0.8) and (0, -0.8, 0.6). The pair refused above has a dot product of 1.
    // Setting a UCS also marks the view as having one.
    p->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 3, 4), WzGeVector3d(0, -4, 3));
    EXPECT_TRUE(p->isUcsAssociatedToView());
    p->getUcs(o, x, y);
    EXPECT_NEAR(x.y, 0.6, 1e-12);
    EXPECT_NEAR(x.z, 0.8, 1e-12);
    EXPECT_NEAR(y.y, -0.8, 1e-12);
}

TEST_F(ViewRecordsTest, OrthographicUcsOfEveryType)
{
    // The origin of an orthographic UCS comes from a drawing variable, not from the record. This
    // value is what type 3 has to return further down.
    m_pImpl->m_UCSORGFRONT = WzGePoint3d(0, -5, 0);
    struct Case
    {
        std::int32_t type;
        WzGeVector3d x, y;
    };
    // The types come in opposite pairs. X x Y gives +Z and -Z for types 1 and 2, -Y and +Y for 3
    // and 4, and -X and +X for 5 and 6. For type 3, (1,0,0) x (0,0,1) is (0,-1,0).
    const Case cases[] = {{1, {1, 0, 0}, {0, 1, 0}},  {2, {-1, 0, 0}, {0, 1, 0}}, {3, {1, 0, 0}, {0, 0, 1}},
                          {4, {-1, 0, 0}, {0, 0, 1}}, {5, {0, -1, 0}, {0, 0, 1}}, {6, {0, 1, 0}, {0, 0, 1}}};
    WzDbViewportTableRecordPtr p = addViewport(u"Ortho");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The same record takes all six types in turn, so each call has to replace the axes and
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
    EXPECT_THROW(p->setUcs(std::int32_t(7)), WzError);
    // Plain axes reset the type and both ids.
    p->setUcs(WzGePoint3d(), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    // The type starts at -1, so the 0 checked below must have been written by the call.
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
    // Group 41 is a ratio, so the width becomes 2.0 x 9 = 18 as soon as it is read. Group 40 then
    // sets the height to 4 and leaves the width alone, which is why writing gives 18 / 4 = 4.5 for
    // 41.
    EXPECT_EQ(p->width(), 18.0);
    EXPECT_EQ(p->height(), 4.0);
    // The 9 in group 281 lies outside the known render modes and reads as 0 without failing the
    // load.
    EXPECT_EQ(p->renderMode(), 0);
    // Bit 16 of group 71 means the front clip is not at the eye, so the getter answers the
    // opposite of the bit. The record read below with 71 as 0 answers true.
    EXPECT_FALSE(p->frontClipAtEye());
    EXPECT_TRUE(p->iconEnabled());
    EXPECT_FALSE(p->iconAtOrigin());
    // Group 74 holds 5, which is 4 + 1: bits 1 and 4 are set and bit 2 is clear, matching the
    // true, false and true of the three icon settings.
    EXPECT_TRUE(vport(p.get())->m_ucsIconThirdFlag);
    // Writing restores the file's 71; 41 is width over height.
    auto groups = written(p.get(), 27);
    EXPECT_EQ(group(groups, 71)->int16Value(), 16);
    EXPECT_EQ(group(groups, 41)->doubleValue(), 4.5);
    EXPECT_EQ(group(groups, 74)->int16Value(), 5);
    auto q = readGroups<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
                                                 {text(2, u"V"), i16(71, 0)});
    EXPECT_TRUE(q->frontClipAtEye());
    // A zero height writes 41 as 0 in both layouts; 346 only with a type.
    vport(q.get())->m_height = 0.0;
    // The layer's id serves merely as an id that is not null. With the orthographic type still 0,
    // group 346 has to stay out even though there is an id to write.
    vport(q.get())->m_baseUcsId = m_pImpl->m_layerZeroId;
    for (int version : {12, 27})
    {
        groups = written(q.get(), version);
        EXPECT_EQ(group(groups, 41)->doubleValue(), 0.0);
        EXPECT_FALSE(group(groups, 346));
    }
    // With a type set, 346 appears at version 27 but still not at 21, so both the type and the
    // file version decide.
    vport(q.get())->m_orthographicUcsType = 2;
    EXPECT_TRUE(group(written(q.get(), 27), 346));
    EXPECT_FALSE(group(written(q.get(), 21), 346));
    // Corners outside the unit square become the whole area.
    auto r = readGroups<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, u"AcDbViewportTableRecord",
                                                 {text(2, u"W"), WzResBuf::newPointBuffer(10, 0.5, 0.5, 0),
                                                  WzResBuf::newPointBuffer(11, 0.25, 1.5, 0)});
    // The lower left corner (0.5, 0.5) is valid by itself. The 1.5 in the upper right corner is
    // enough to reset both, so the record does not end up with a mix of read and default corners.
    EXPECT_TRUE(r->lowerLeftCorner().isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_TRUE(r->upperRightCorner().isEqualTo(WzGePoint2d(1, 1)));
}

TEST_F(ViewRecordsTest, ViewportSettersNamesAndKeys)
{
    WzDbViewportTableRecordPtr p = addViewport(u"*Active");
    // The setters are stricter than the DXF reader: a coordinate below 0 or a NaN throws here,
    // where the reader falls back to the whole area.
    EXPECT_THROW(p->setLowerLeftCorner(WzGePoint2d(-0.1, 0.5)), WzError);
    EXPECT_THROW(p->setUpperRightCorner(WzGePoint2d(0.5, std::nan(""))), WzError);
    p->setLowerLeftCorner(WzGePoint2d(0.25, 0));
    p->setUpperRightCorner(WzGePoint2d(1, 0.5));
    // The key is made of the four corner coordinates with three decimals each, lower left first,
    // and ends in an underscore.
    EXPECT_EQ(viewportRecordKeyName(p->lowerLeftCorner(), p->upperRightCorner()),
              WzString(u"VTR_0.250_0.000_1.000_0.500_"));
    EXPECT_EQ(viewportRecordKeyName(WzGePoint2d(0, 0), WzGePoint2d(1, 1)), WzString(u"VTR_0.000_0.000_1.000_1.000_"));
    // Grid flags 1 and 4 read inverted.
    vport(p.get())->m_gridFlags = 3;
    // The stored 3 has bits 1 and 2 set. Flag 1 reads false because its set bit means off, flag 2
    // reads true directly, flag 4 reads true because its bit is clear, and flag 8 reads false.
    // Turning flag 4 off therefore sets its bit, and 3 becomes 3 + 4 = 7.
    EXPECT_FALSE(p->gridFlag(1));
    EXPECT_TRUE(p->gridFlag(2));
    EXPECT_TRUE(p->gridFlag(4));
    EXPECT_FALSE(p->gridFlag(8));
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
    vport(p.get())->m_gridFlags = 6;
    for (int version : {21, 26, 27})
    {
        SCOPED_TRACE(version);
        // Only the record's own fields: a loose copy reads them back.
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        vport(p.get())->writeDwgKindFields(p.get(), &w);
        w.closeWrite();
        WzDbViewportTableRecordPtr q =
            checkedCast<WzDbViewportTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject().get());
        // The angle is preset to a value other than the 0.5 written, so a version that leaves the
        // field out shows up as 0.25. That happens at 26, while 21 and 27 bring back 0.5.
        vport(q.get())->m_snapAngle = 0.25;
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        // Reader and writer must be given the same version, because the fields carry no tags and
        // the version alone tells which ones are in the stream.
        vport(q.get())->readDwgKindFields(q.get(), &r);
        EXPECT_EQ(q->snapAngle(), version == 26 ? 0.25 : 0.5);
        // The grid flags are carried from version 26 on. At 21 the copy ends with 3, not the 6 set
        // on the source.
        EXPECT_EQ(vport(q.get())->m_gridFlags, version > 25 ? 6 : 3);
    }
}

TEST_F(ViewRecordsTest, ViewportAuditTable)
{
    // Each fault is audited twice, first just reported and then repaired. The error counts must
    // agree between the passes, and without fixing the record must keep its bad values.
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        m_pImpl->m_MEASUREMENT = 1;
        WzDbViewportTableRecordPtr p = addViewport(fix ? u"Fix" : u"Look");
        p->setSnapIncrements(WzGeVector2d(0, 0));
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        vport(p.get())->audit(p.get(), &audit);
        EXPECT_EQ(audit.errorCount(), 2);
        // With m_MEASUREMENT at 1 the zero increments are repaired to 10 by 10.
        EXPECT_TRUE(p->snapIncrements().isEqualTo(fix ? WzGeVector2d(10, 10) : WzGeVector2d(0, 0)));
        // A long X axis is resized, a zero Y axis set to the unit one.
        vport(p.get())->m_ucsXAxis = WzGeVector3d(2, 0, 0);
        vport(p.get())->m_ucsYAxis = WzGeVector3d(0, 0, 0);
        vport(p.get())->m_center = WzGePoint2d(2e100, 0);
        WzAuditInfo axes;
        axes.setFixErrors(fix);
        vport(p.get())->audit(p.get(), &axes);
        // The two axes and the centre account for three errors. The check is a lower bound because
        // in the pass without fixing the zero snap increments from above are still there and are
        // reported again.
        EXPECT_GE(axes.errorCount(), 3);
        if (fix)
        {
            EXPECT_TRUE(vport(p.get())->m_ucsXAxis.isEqualTo(WzGeVector3d(1, 0, 0)));
            EXPECT_TRUE(vport(p.get())->m_ucsYAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
            EXPECT_TRUE(p->centerPoint().isEqualTo(WzGePoint2d(0, 0)));
            EXPECT_TRUE(axes.viewResetNoted());
        }
        // A width of 0 or 1e-11 is reported once and set to 1.
        for (double width : {0.0, 1e-11})
        {
            // A fresh record is used for each width so that no earlier fault adds to the count.
            // The 1e-11 case shows that a width is treated as zero below a tolerance, not just
            // when it equals 0.
            p = addViewport(u"Width");
            vport(p.get())->m_width = width;
            WzAuditInfo widths;
            widths.setFixErrors(fix);
            vport(p.get())->audit(p.get(), &widths);
            EXPECT_EQ(widths.errorCount(), 1);
            EXPECT_EQ(p->width(), fix ? 1.0 : width);
        }
    }
}

TEST_F(ViewRecordsTest, ViewportRoundTripUcsBlock)
{
    // The whole block: values taken, xrecord and extension dictionary gone.
    WzDbViewportTableRecordPtr p = addViewport(u"Trip");
    // Position decides the meaning inside the block, since three points share code 10: origin, X
    // axis, Y axis. Before them come the icon flag (74) and the saved-with-viewport flag (71),
    // after them the elevation (146) and the orthographic type (79). "VIEW" then carries the
    // render mode.
    putRoundTrip(p.get(), chain({text(102, u"UCS"), i16(74, 1), i16(71, 0), point(10, 1, 2, 3), point(10, 0, 1, 0),
                                 point(10, -1, 0, 0), WzResBuf::newDoubleBuffer(146, 7.5), i16(79, 2),
                                 text(102, u"VIEW"), i8(281, 3)}));
    vport(p.get())->restoreAfterLoad(p.get(), 0, 21);
    EXPECT_TRUE(vport(p.get())->m_ucsIconThirdFlag);
    EXPECT_FALSE(p->isUcsSavedWithViewport());
    EXPECT_EQ(p->elevation(), 7.5);
    EXPECT_EQ(vport(p.get())->m_orthographicUcsType, 2);
    EXPECT_EQ(p->renderMode(), 3);
    EXPECT_FALSE(roundTripLeft(p.get()));
    EXPECT_TRUE(p->extensionDictionaryId().isNull());
    // Without "VIEW": the block and all after it go, the values before stay.
    WzDbViewportTableRecordPtr q = addViewport(u"Cut");
    putRoundTrip(q.get(), chain({text(102, u"KEEP"), i16(70, 4), text(102, u"UCS"), i16(74, 0), i16(71, 1),
                                 point(10, 5, 5, 5), point(10, 1, 0, 0), point(10, 0, 1, 0),
                                 WzResBuf::newDoubleBuffer(146, 2.0), i16(79, 0), i16(70, 9)}));
    vport(q.get())->restoreAfterLoad(q.get(), 0, 21);
    // The elevation was read before the missing "VIEW" was noticed, and it is kept.
    EXPECT_EQ(q->elevation(), 2.0);
    const WzResBufPtr left = roundTripLeft(q.get());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->stringValue(), WzString(u"KEEP"));
    // Two buffers remain, "KEEP" and its 70 with 4. The trailing 70 with 9 stood after the block
    // and went with it.
    ASSERT_TRUE(left->next());
    EXPECT_FALSE(left->next()->next());
}

TEST_F(ViewRecordsTest, NamedViewDxfGroups)
{
    auto p = readGroups<WzDbViewTableRecord>(WzDbClass::AcDbViewTableRecord, u"AcDbViewTableRecord",
                                             {text(2, u"Named"), i16(71, 0)});
    EXPECT_TRUE(p->frontClipAtEye());
    view(p.get())->m_viewMode = 0x13;
    auto groups = written(p.get(), 27);
    // The mode 0x13 is 16 + 2 + 1 and 71 comes out as 3, so bit 16 is left out here, whereas the
    // viewport record writes it back.
    EXPECT_EQ(group(groups, 71)->int16Value(), 3);
    // No UCS: 72 is 0 and no 110..346.
    EXPECT_EQ(group(groups, 72)->int16Value(), 0);
    for (int code : {110, 111, 112, 79, 146, 345, 346}) EXPECT_FALSE(group(groups, code)) << code;
    // 27 writes 73, 332, 334, 348 but not 361; 29 also 361 before 71.
    view(p.get())->m_backgroundId = m_pImpl->m_layerZeroId;
    view(p.get())->m_liveSectionId = m_pImpl->m_layerZeroId;
    view(p.get())->m_visualStyleId = m_pImpl->m_layerZeroId;
    view(p.get())->m_sunId = m_pImpl->m_layerZeroId;
    for (int code : {73, 332, 334, 348}) EXPECT_TRUE(group(written(p.get(), 27), code)) << code;
    EXPECT_FALSE(group(written(p.get(), 27), 361));
    const std::vector<int> later = codes(written(p.get(), 29));
    const auto sun = std::find(later.begin(), later.end(), 361), mode = std::find(later.begin(), later.end(), 71);
    EXPECT_TRUE(sun != later.end() && sun < mode);
}

TEST_F(ViewRecordsTest, PaperSpaceViewLensLength)
{
    WzDbViewTableRecordPtr p = addView(u"Sheet");
    p->setIsPaperspaceView(true);
    p->setLensLength(35.0);
    // The lens setter accepts 35 on a paper space view, and the rule of 50 is applied when the
    // group is written. Writing does not touch the record, which still holds 35; an audit with
    // fixing is what changes the stored value.
    EXPECT_EQ(group(written(p.get(), 27), 42)->doubleValue(), 50.0);
    EXPECT_EQ(p->lensLength(), 35.0);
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
    view(p.get())->restoreAfterLoad(p.get(), 0, 21);
    // The flag is expected under code 70, as in the second chain below, so the 90 is not taken and
    // the flag stays false. Reading goes on after the bad pair, which is why the render mode 4
    // from "VIEW" still arrives.
    EXPECT_FALSE(p->isCameraPlottable());
    EXPECT_EQ(p->renderMode(), 4);
    WzResBufPtr left = roundTripLeft(p.get());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->stringValue(), WzString(u"ucs"));
    EXPECT_EQ(left->next()->typeCode(), 72);
    EXPECT_FALSE(left->next()->next());
    // A malformed "UCS" entry is cut out with what follows; the load goes on.
    WzDbViewTableRecordPtr q = addView(u"Bad");
    // The valid entry stands before the broken one, so its value is already taken when the block
    // is cut. The "UCS" block breaks off after its first point, where a 70 follows in place of
    // another point.
    putRoundTrip(q.get(), chain({text(102, u"CAMERAPLOTTABLE"), i16(70, 1), text(102, u"UCS"), i16(72, 1),
                                 point(10, 0, 0, 0), i16(70, 5)}));
    view(q.get())->restoreAfterLoad(q.get(), 0, 21);
    EXPECT_TRUE(q->isCameraPlottable());
    EXPECT_FALSE(roundTripLeft(q.get()));
    // Only view entries: neither the xrecord nor the dictionary stays.
    EXPECT_TRUE(q->extensionDictionaryId().isNull());
}

TEST_F(ViewRecordsTest, ActiveViewportAndMakeActive)
{
    WzDbObjectPtr pTableObject = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
    // The raw pointer stays usable as long as pTableObject holds the table open, since the smart
    // pointer made by the cast ends with this statement.
    auto* pTable = checkedCast<WzDbViewportTable>(pTableObject.get()).get();
    const WzDbObjectId first = pTable->activeRecordId();
    ASSERT_FALSE(first.isNull());
    // The table is released here because addViewport opens it for write itself. The raw table
    // pointer is fetched again after reopening, while the ids can be kept across the gap.
    pTableObject = nullptr;
    const WzDbObjectId second = addViewport(u"*ACTIVE")->objectId();
    const WzDbObjectId other = addViewport(u"Saved")->objectId();
    pTableObject = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
    pTable = checkedCast<WzDbViewportTable>(pTableObject.get()).get();
    // Adding a second active record, whose name differs only in case, does not move the active
    // one. That takes the explicit makeActive call.
    EXPECT_EQ(pTable->activeRecordId(), first);
    pTable->makeActive(second);
    EXPECT_EQ(pTable->activeRecordId(), second);
    // Both "*Active" records are found by name, the first as the table's entry.
    EXPECT_FALSE(pTable->getAt(WzString(u"*Active")).isNull());
    try
    {
        // A valid id is not enough: the layer's record is not in this table, so the call ends with
        // eKeyNotFound.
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
        pTable->add(pNameless.get());
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eEmptyRecordName);
    }
    (void)other;
}
TEST_F(ViewRecordsTest, ViewportSettingsCopyBetweenViewAndViewportRecords)
{
    WzDbViewportTableRecordPtr pVport = addViewport(u"Source");
    pVport->setCircleSides(250);
    pVport->setSnapIncrements(WzGeVector2d(2, 3));
    pVport->setGridMajor(10);
    pVport->setGridEnabled(true);
    pVport->setBrightness(40.0);
    WzDbViewTableRecordPtr pView = addView(u"Target");
    // The accessor holds no record of its own here; the record is passed to each call. The
    // accessor therefore has to be the one obtained for that kind of record.
    const WzDbAbstractViewportData* pViewData = abstractViewportDataOf(pView.get());
    const WzDbAbstractViewportData* pVportData = abstractViewportDataOf(pVport.get());
    ASSERT_TRUE(pViewData && pVportData);
    // A view keeps none of the viewport settings, only the shared ones.
    pViewData->copyViewportSettings(pView.get(), pVport.get());
    // The view answers with fixed values, 100 sides, 5 and (1, 1), although the source had 250, 10
    // and (2, 3). The brightness of 40 is a shared setting and does arrive.
    EXPECT_EQ(pViewData->circleSides(pView.get()), 100);
    EXPECT_EQ(pViewData->gridMajor(pView.get()), 5);
    EXPECT_TRUE(pViewData->snapIncrement(pView.get()).isEqualTo(WzGeVector2d(1, 1)));
    EXPECT_EQ(pView->brightness(), 40.0);
    // The other way the viewport takes the view's fixed answers.
    pVportData->copyViewportSettings(pVport.get(), pView.get());
    EXPECT_EQ(pVport->circleSides(), 100);
    EXPECT_EQ(pVport->gridMajor(), 5);
    EXPECT_FALSE(pVport->gridEnabled());
    EXPECT_TRUE(pVport->snapIncrements().isEqualTo(WzGeVector2d(1, 1)));
    // With the inverted reading of bits 1 and 4, a stored 2 means that flags 1, 2 and 4 are on and
    // flag 8 is off.
    EXPECT_EQ(vport(pVport.get())->m_gridFlags, 2);
    // Something that is no view record has no settings to give.
    WzDbObjectPtr pLayer = m_pImpl->m_layerZeroId.openOrThrow(WzDb::kForRead);
    EXPECT_FALSE(abstractViewportDataOf(pLayer.get()));
    EXPECT_THROW(pVportData->copyViewportSettings(pVport.get(), pLayer.get()), WzError);
    // The UCS of the viewport goes to the view, which then has one (a
    // viewport record that keeps its own UCS gives that one).
    pVport->setUcsPerViewport(true);
    pVport->setUcs(WzGePoint3d(1, 1, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    pVport->setElevation(3.0);
    pViewData->setUcs(pView.get(), pVport.get());
    EXPECT_TRUE(pView->isUcsAssociatedToView());
    EXPECT_EQ(pView->elevation(), 3.0);
    EXPECT_TRUE(view(pView.get())->m_ucsXAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
}

TEST_F(ViewRecordsTest, NavigationDisplaySettingAndTemporaryWriteAccess)
{
    // The record is closed at the end of this statement, as nothing keeps the returned pointer.
    // Only the id is kept, so the test can choose the open mode itself.
    const WzDbObjectId id = addView(u"Nav")->objectId();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(p.get());
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 3);
    // Values outside the range are answered with eOutOfRange, not an exception, and leave the
    // setting alone. The later -1 is tried after 1 was stored, which shows that a refusal does not
    // fall back to the initial 3.
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 4), eOutOfRange);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), -1), eOutOfRange);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 3);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 1), eOk);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 1);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), -1), eOutOfRange);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 1);
    EXPECT_EQ(pData->setNavCubeDisplay(p.get(), 0), eOk);
    EXPECT_EQ(pData->navCubeDisplay(p.get()), 0);
    // The write access is given up before the same record is opened for read, since otherwise the
    // check on temporary access would start from a record that is already writable.
    p = nullptr;
    // A record open for read is written through temporary access and is
    // open for read again afterwards.
    WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
    abstractViewportDataOf(pRead.get())->setContrast(pRead.get(), 25.0);
    EXPECT_FALSE(pRead->isWriteEnabled());
    EXPECT_EQ(static_cast<WzDbViewTableRecord*>(pRead.get())->contrast(), 25.0);
}
} // namespace view_records_test
