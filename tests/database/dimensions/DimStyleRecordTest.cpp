// Dimension style records made by hand: the setters' checks (names and
// bounds of the refusals), the change stamp, the arrowhead choice, erasing
// the current style, hand-written R14 DWG data (flag byte, DIMFIT, DIMUNIT),
// the DWG layouts written and read back for R14, R2000, R2007 and R2018, DXF
// groups (69 then 70, 176 = 300, defaults left out) and the audit of the
// variables with and without fixing.

#include "../SysVarsFixture.h"

#include <cmath>
#include <limits>

#include "database/audit/WzAuditInfo.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/leaders/WzDbFcf.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzResBuf.h"

namespace dim_style_record_test
{
// A DWG bit stream of a chosen version and filer kind.
class VersionedDimFiler : public WzDwgStream
{
public:
    VersionedDimFiler(int version, Kind kind) : m_version(version), m_kind(kind) {}
    Kind kind() const override { return m_kind; }
    // Layout code branches on this number, so a writing filer and the reading filer of the same
    // bytes must be given the same version; otherwise the fields would be read out of step. The
    // tests use 21, 23, 27 and 33. pMaint may be null; when it is given, the maintenance number is
    // 0.
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    int m_version;
    Kind m_kind;
};

// Starts from an empty buffer of the group code and then sets an 8-bit value, the form the DXF
// test uses for group 287.
WzResBufPtr int8Group(int code, std::int8_t value)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(value);
    return p;
}

// An unchecked static_cast: the object passed must be a dimension style record. Values assigned
// through the result go straight into the members, so no setter check runs and the change stamp
// stays as it is. The tests depend on this to plant values that the setters refuse.
WzDbDimStyleTableRecordImpl* implOf(const WzDbObject* p)
{
    return static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

// Works on one fresh drawing per test, built in SetUp. m_pImpl points into the database that m_pDb
// holds, so it must not be used once m_pDb is released or replaced.
class DimStyleRecordTest : public SysVarsFixture
{
protected:
    // A drawing with its default tables and records.
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        // The tests take layer zero, the standard text style, the by-layer linetype and the
        // dimension style table from these defaults. The drawing must also start out imperial: the
        // audits expect DIMDEC to be repaired to 4, and the one metric check switches
        // m_MEASUREMENT itself.
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    // Makes a record through the class registry that belongs to no database yet. Its change stamp
    // starts at 0 and its variables at the WzDimensionInfo defaults, which the layout and stamp
    // tests count on.
    WzDbDimStyleTableRecordPtr newRecord()
    {
        WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        return checkedCast<WzDbDimStyleTableRecord>(p.get());
    }
    // A style added to the drawing, open for write.
    WzDbDimStyleTableRecordPtr addStyle(const char16_t* name)
    {
        WzDbDimStyleTableRecordPtr p = newRecord();
        p->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->dimStyleTableId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
        // The creating reference is let go before the record is opened again through its id. What
        // the caller gets is therefore the database's own record, opened for write, and not the
        // pointer used to build it.
        p = nullptr;
        return checkedCast<WzDbDimStyleTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // Reads DXF groups (after the subclass marker) into a new record.
    WzDbDimStyleTableRecordPtr readGroups(std::initializer_list<WzResBufPtr> groups, int version = 33)
    {
        // Frames the groups as a DXF object would: the subclass marker 100 in front and a group 0
        // behind, which marks the start of the next object and so ends the fields. A failed read
        // is recorded as a test failure, but the record is still returned.
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDimStyleTableRecord")));
        for (const WzResBufPtr& g : groups) f.append(g);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"DIMSTYLE")));
        WzDbDimStyleTableRecordPtr p = newRecord();
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
};

// Runs accepted and refused values through the setters of one record and compares the exact
// refusal text. An accepted value must raise the change stamp by exactly one; a refused one must
// leave it alone.
TEST_F(DimStyleRecordTest, SettersCheckTheirValuesAndRaiseTheStamp)
{
    WzDbDimStyleTableRecordPtr p = addStyle(u"Checked");
    const WzDbObjectId layerId = m_pDb->layerZeroId();
    // Comparisons with NaN are false, so a setter that only asked whether the value is <= 0 would
    // let it through. The DIMTXT NaN case holds the setter to refusing it like 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<void()> set;
        // Empty where the setter must accept the value; otherwise the full text of the refusal.
        std::string refusal;
    };
    // The cases share one record and run in order. 0.0872664625 lies about 1e-10 below 5 degrees
    // (0.08726646260) and still passes, so the lower bound has a small tolerance, while 0.087 is
    // refused; the message shows the bound rounded to six digits. DIMLWD takes listed values, not
    // a range: -3 and 211 pass, 12 does not. Zero is refused for DIMTXT but allowed for DIMSCALE,
    // and DIMGAP may be negative.
    const Case cases[] = {
        {"DIMADEC 9", [&] { p->setDIMADEC(9); }, "Requires an integer between 0 and 8."},
        {"DIMADEC -1", [&] { p->setDIMADEC(-1); }, "Requires an integer between 0 and 8."},
        {"DIMADEC 8", [&] { p->setDIMADEC(8); }, ""},
        {"DIMFXLON 2", [&] { p->setDIMFXLON(2); }, "Requires 0 or 1 only."},
        {"DIMTXTDIRECTION 1", [&] { p->setDIMTXTDIRECTION(1); }, ""},
        {"DIMJOGANG within", [&] { p->setDIMJOGANG(0.0872664625); }, ""},
        {"DIMJOGANG 0.087", [&] { p->setDIMJOGANG(0.087); },
         "Requires a real between 0.0872665 and 1.5708."},
        {"DIMALTF 0", [&] { p->setDIMALTF(0.0); }, "Requires a real between 2.22507e-308 and 1.79769e+308."},
        {"DIMTXT 0", [&] { p->setDIMTXT(0.0); }, "Cannot set Dimtxt to that value."},
        {"DIMTXT NaN", [&] { p->setDIMTXT(nan); }, "Cannot set Dimtxt to that value."},
        {"DIMSCALE 0", [&] { p->setDIMSCALE(0.0); }, ""},
        {"DIMGAP -0.5", [&] { p->setDIMGAP(-0.5); }, ""},
        {"DIMLWD -3", [&] { p->setDIMLWD(-3); }, ""},
        {"DIMLWD 211", [&] { p->setDIMLWD(211); }, ""},
        {"DIMLWD 12", [&] { p->setDIMLWD(12); }, "Cannot set Dimlwd to that value."},
        {"DIMZIN 16", [&] { p->setDIMZIN(16); }, "Requires an integer between 0 and 15."},
        {"DIMBLK layer", [&] { p->setDIMBLK(layerId); }, "Cannot set Dimblk to that value."},
        {"DIMBLK null", [&] { p->setDIMBLK(WzDbObjectId()); }, ""},
        {"DIMTXSTY layer", [&] { p->setDIMTXSTY(layerId); }, "Cannot set Dimtxsty to that value."},
        {"DIMTXSTY standard", [&] { p->setDIMTXSTY(m_pDb->standardTextStyleId()); }, ""},
        {"DIMLTYPE bylayer", [&] { p->setDIMLTYPE(m_pDb->byLayerLinetypeId()); }, ""},
    };
    for (const Case& c : cases)
    {
        // Read anew for each case, so the check is on the step made by this one call and does not
        // depend on how many earlier cases were accepted.
        const std::int32_t before = p->changeStamp();
        EXPECT_EQ(sysVarRefusal(c.set), c.refusal) << c.what;
        EXPECT_EQ(p->changeStamp(), before + (c.refusal.empty() ? 1 : 0)) << c.what;
    }
    // 9 and -1 were refused before 8 was accepted, so 8 shows that the accepted value was really
    // stored.
    EXPECT_EQ(p->dimadec(), 8);
    EXPECT_TRUE(WzDbDimStyleTableRecord::isDimStyleChanged(p.get()));
    // Clearing the modified state forgets the change but keeps the stamp.
    const std::int32_t stamp = p->changeStamp();
    implOf(p.get())->setModified(false);
    EXPECT_FALSE(WzDbDimStyleTableRecord::isDimStyleChanged(p.get()));
    EXPECT_EQ(p->changeStamp(), stamp);

    // A temporary record outside any database: a null text style cannot be
    // checked, a null arrowhead needs no check.
    WzDbDimStyleTableRecordPtr pTemp = newRecord();
    EXPECT_EQ(sysVarRefusal([&] { pTemp->setDIMTXSTY(WzDbObjectId()); }), "Cannot set Dimtxsty to that value.");
    EXPECT_EQ(sysVarRefusal([&] { pTemp->setDIMBLK(WzDbObjectId()); }), "");
}

TEST_F(DimStyleRecordTest, ArrowheadChoiceAndErasingTheCurrentStyle)
{
    WzDbDimStyleTableRecordPtr p = addStyle(u"Arrows");
    // Assigned past setDIMBLK, which refuses a layer id. The choice of arrowhead only has to tell
    // the two ids apart.
    implOf(p.get())->m_DIMBLK = m_pDb->layerZeroId();  // any distinct ids serve
    implOf(p.get())->m_DIMBLK1 = m_pDb->standardTextStyleId();
    const WzDbObjectId blk = implOf(p.get())->m_DIMBLK, blk1 = implOf(p.get())->m_DIMBLK1;
    struct Case
    {
        bool sah;
        int which;
        WzDbObjectId want;
    };
    // With DIMSAH on, index 0 gives DIMBLK1. Index 1 falls to DIMBLK here, where only DIMBLK and
    // DIMBLK1 have been set, and so does the out-of-range index 5. With DIMSAH off, index 0 gives
    // DIMBLK although DIMBLK1 is set.
    for (const Case& c : {Case{true, 0, blk1}, Case{true, 1, blk}, Case{false, 0, blk}, Case{true, 5, blk}})
    {
        implOf(p.get())->m_DIMSAH = c.sah;
        EXPECT_EQ(p->arrowBlockId(c.which), c.want) << c.sah << " " << c.which;
    }
    // The id is kept and the pointer released, so that the record is no longer held when it is
    // opened for write again further down to be erased.
    const WzDbObjectId otherId = p->objectId();
    p = nullptr;
    // The drawing's current style refuses erasing; another one erases.
    WzDbObjectPtr pCurrent = m_pImpl->m_DIMSTYLE.openOrThrow(WzDb::kForWrite);
    // The refusal must come back as a status and leave the object as it was, which is why the
    // erased flag is checked as well as the result.
    EXPECT_EQ(pCurrent->erase(), eObjectCantBeErased);
    EXPECT_FALSE(pCurrent->isErased());
    pCurrent = nullptr;
    WzDbObjectPtr pOther = otherId.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(pOther->erase(), eOk);
}

// Feeds the R14 reader a stream whose field order is spelled out here and not produced by the
// matching writer, so an error made alike in reader and writer cannot cancel out. The values are
// then written by the real writer and read into a second record.
TEST_F(DimStyleRecordTest, HandWrittenR14DataReadsFlagsFitAndUnits)
{
    // The R13/R14 layout written field by field.
    WzUInt8Array bytes;
    VersionedDimFiler w(21, WzDbFiler::FileFiler);
    w.openWrite(bytes);
    // 0xA0 is binary 1010 0000, two bits of a byte that packs eight flags. After the read DIMTOL
    // and DIMTIH must be 1 and the six other flags, checked in a loop, 0.
    w.writeUInt8(0xA0);  // DIMTOL and DIMTIH
    w.writeBool(true);   // DIMSAH
    w.writeBool(false);
    w.writeBool(true);   // DIMSOXD
    w.writeUInt8(3);     // DIMALTD
    w.writeUInt8(12);    // DIMZIN
    w.writeBool(false);
    w.writeBool(true);   // DIMSD2
    w.writeUInt8(2);     // DIMTOLJ
    w.writeUInt8(4);     // DIMJUST
    // The older single fit value is split on reading: 4 becomes DIMATFIT 3 with DIMTMOVE 1.
    w.writeUInt8(4);     // DIMFIT
    w.writeBool(true);   // DIMUPT
    for (std::uint8_t v : {1, 2, 3, 4}) w.writeUInt8(v);  // DIMTZIN, DIMALTZ, DIMALTTZ, DIMTAD
    // One old unit number carries two newer variables: 6 becomes DIMLUNIT 4 (the unit) with
    // DIMFRAC 2.
    w.writeInt16(6);     // DIMUNIT
    // Distinct numbers make a shifted field visible. The last of the five, 8, is expected in
    // DIMALTTD.
    for (std::int16_t v : {1, 5, 6, 7, 8}) w.writeInt16(v);
    // Writes 0.5, 1.5 and so on up to 16.5. The first must land in DIMSCALE and the seventeenth in
    // DIMGAP, so a missing or extra real between them shows. These values are exact in binary,
    // which allows comparison without a tolerance.
    for (int i = 0; i < 17; ++i) w.writeDouble(0.5 + i);
    w.writeString(WzString(u"<> mm"));
    w.writeString(WzString(u"[]"));
    for (int i = 0; i < 3; ++i) w.writeString(WzString());
    // The three colours in the order DIMCLRD, DIMCLRE, DIMCLRT. The negative -4 must be read as
    // index 0, while 7 and 256 are kept.
    for (std::int16_t v : {-4, 7, 256}) w.writeInt16(v);
    w.writeBool(false);
    w.writeHardPointerId(WzDbObjectId());
    w.closeWrite();

    WzDbDimStyleTableRecordPtr p = newRecord();
    WzDbDimStyleTableRecordImpl* pImpl = implOf(p.get());
    VersionedDimFiler r(21, WzDbFiler::FileFiler);
    r.openRead(bytes);
    // Reads only the dimension style's own fields. The stream therefore starts at the flag byte,
    // with no name or other record data ahead of it.
    pImpl->readDwgKindFields(p.get(), &r);
    EXPECT_EQ(pImpl->m_DIMTOL, 1);
    EXPECT_EQ(pImpl->m_DIMTIH, 1);
    for (std::uint8_t flag : {pImpl->m_DIMLIM, pImpl->m_DIMTOH, pImpl->m_DIMSE1, pImpl->m_DIMSE2, pImpl->m_DIMALT,
                              pImpl->m_DIMTOFL})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(pImpl->m_DIMATFIT, 3);
    EXPECT_EQ(pImpl->m_DIMTMOVE, 1);
    EXPECT_EQ(pImpl->m_DIMLUNIT, 4);
    EXPECT_EQ(pImpl->m_DIMFRAC, 2);
    EXPECT_EQ(pImpl->m_DIMZIN, 12);
    EXPECT_EQ(pImpl->m_DIMJUST, 4);
    EXPECT_EQ(pImpl->m_DIMTAD, 4);
    EXPECT_EQ(pImpl->m_DIMALTTD, 8);
    EXPECT_EQ(pImpl->m_DIMSCALE, 0.5);
    EXPECT_EQ(pImpl->m_DIMGAP, 16.5);
    EXPECT_EQ(wztest::narrow(pImpl->m_DIMPOST), "<> mm");
    EXPECT_EQ(pImpl->m_DIMCLRD.colorIndex(), 0);  // a negative index is by block
    EXPECT_EQ(pImpl->m_DIMCLRE.colorIndex(), 7);
    EXPECT_EQ(pImpl->m_DIMCLRT.colorIndex(), 256);
    EXPECT_EQ(pImpl->m_changeStamp, 1);
    // Written back, the bits are the same.
    WzUInt8Array again;
    VersionedDimFiler w2(21, WzDbFiler::FileFiler);
    w2.openWrite(again);
    pImpl->m_DIMCLRD.setColorIndex(0);
    // The writer has to fold the split variables back into the single R14 values: DIMATFIT 3 with
    // DIMTMOVE 1 into a fit value, DIMLUNIT 4 with DIMFRAC 2 into a unit number. The second record
    // shows whether those read as the same pairs again.
    pImpl->writeDwgKindFields(p.get(), &w2);
    w2.closeWrite();
    WzDbDimStyleTableRecordPtr pBack = newRecord();
    VersionedDimFiler r2(21, WzDbFiler::FileFiler);
    r2.openRead(again);
    implOf(pBack.get())->readDwgKindFields(pBack.get(), &r2);
    const WzDbDimStyleTableRecordImpl* b = implOf(pBack.get());
    EXPECT_EQ(b->m_DIMTOL, 1);
    EXPECT_EQ(b->m_DIMATFIT, 3);
    EXPECT_EQ(b->m_DIMTMOVE, 1);
    EXPECT_EQ(b->m_DIMLUNIT, 4);
    EXPECT_EQ(b->m_DIMFRAC, 2);
    EXPECT_EQ(b->m_DIMGAP, 16.5);
    EXPECT_EQ(wztest::narrow(b->m_DIMAPOST), "[]");
}

// Writes the same filled record in four layouts and reads each into a fresh one. The expected
// value is the filled one where the layout has the field and the default where it has not.
TEST_F(DimStyleRecordTest, DwgLayoutsOfEachVersionKeepWhatTheyHold)
{
    // Values unlike every default; each version keeps those it has fields
    // for, the others stay at their defaults.
    auto fill = [](WzDbDimStyleTableRecordImpl* p) {
        // Members are set directly, so the fill needs no database and leaves the change stamp
        // alone. A value equal to its default would prove nothing, since a lost field would look
        // the same as a kept one.
        p->m_DIMFXL = 2.5;
        p->m_DIMJOGANG = 0.5;
        p->m_DIMTFILL = 2;
        p->m_DIMTFILLCLR.setColorIndex(5);
        p->m_DIMARCSYM = 1;
        p->m_DIMFXLON = 1;
        p->m_DIMTXTDIRECTION = 1;
        p->m_DIMMZS = WzString(u"cm");
        p->m_DIMALTMZF = 10.0;
        p->m_DIMALTRND = 0.25;
        p->m_DIMLWD = 30;
        p->m_DIMDSEP = 44;
        p->m_DIMAZIN = 2;
        p->m_DIMTOLJ = 2;
        p->m_DIMTXT = 3.5;
        p->m_DIMTOL = 1;
        p->m_DIMCLRT.setColorIndex(3);
    };
    struct Case
    {
        int version;
        // Tell which groups of later fields the version carries. They build on each other: 23 adds
        // the first, 27 the second and 33 the third, while 21 has none of them.
        bool r2000, r2007, r2010;
    };
    for (const Case& c : {Case{21, false, false, false}, Case{23, true, false, false}, Case{27, true, true, false},
                          Case{33, true, true, true}})
    {
        SCOPED_TRACE(c.version);
        WzDbDimStyleTableRecordPtr pSource = newRecord();
        fill(implOf(pSource.get()));
        WzUInt8Array bytes;
        VersionedDimFiler w(c.version, WzDbFiler::FileFiler);
        w.openWrite(bytes);
        implOf(pSource.get())->writeDwgKindFields(pSource.get(), &w);
        w.closeWrite();
        WzDbDimStyleTableRecordPtr pBack = newRecord();
        // Taken before the read, yet it shows the values read, because it points at the record's
        // own data and is not a copy.
        const WzDbDimStyleTableRecordImpl* b = implOf(pBack.get());
        const WzDimensionInfo d;
        VersionedDimFiler r(c.version, WzDbFiler::FileFiler);
        r.openRead(bytes);
        implOf(pBack.get())->readDwgKindFields(pBack.get(), &r);
        // DIMTXT, DIMTOL, DIMTOLJ and DIMCLRT are held by all four layouts, so no condition is
        // needed. They also show that the fields stay in step: with a wrong layout for the version
        // these would be misread too.
        EXPECT_EQ(b->m_DIMTXT, 3.5);
        EXPECT_EQ(b->m_DIMTOL, 1);
        EXPECT_EQ(b->m_DIMTOLJ, 2);
        EXPECT_EQ(b->m_DIMCLRT.colorIndex(), 3);
        // For version 23, for example, DIMALTRND comes back as 0.25 while DIMFXL further down
        // stays at its default.
        EXPECT_EQ(b->m_DIMALTRND, c.r2000 ? 0.25 : d.m_DIMALTRND);
        EXPECT_EQ(b->m_DIMLWD, c.r2000 ? 30 : d.m_DIMLWD);
        EXPECT_EQ(b->m_DIMDSEP, c.r2000 ? 44 : d.m_DIMDSEP);
        EXPECT_EQ(b->m_DIMAZIN, c.r2000 ? 2 : d.m_DIMAZIN);
        EXPECT_EQ(b->m_DIMFXL, c.r2007 ? 2.5 : d.m_DIMFXL);
        EXPECT_EQ(b->m_DIMJOGANG, c.r2007 ? 0.5 : d.m_DIMJOGANG);
        EXPECT_EQ(b->m_DIMTFILL, c.r2007 ? 2 : d.m_DIMTFILL);
        EXPECT_EQ(b->m_DIMTFILLCLR.colorIndex(), c.r2007 ? 5 : d.m_DIMTFILLCLR.colorIndex());
        EXPECT_EQ(b->m_DIMARCSYM, c.r2007 ? 1 : d.m_DIMARCSYM);
        EXPECT_EQ(b->m_DIMFXLON, c.r2007 ? 1 : d.m_DIMFXLON);
        EXPECT_EQ(b->m_DIMTXTDIRECTION, c.r2010 ? 1 : d.m_DIMTXTDIRECTION);
        EXPECT_EQ(wztest::narrow(b->m_DIMMZS), c.r2010 ? "cm" : "");
        EXPECT_EQ(b->m_DIMALTMZF, c.r2010 ? 10.0 : d.m_DIMALTMZF);
    }
}

// Reading through a copy, undo or bag filer counts as a change of the style and raises the stamp;
// id translation and the two cloning kinds do not.
TEST_F(DimStyleRecordTest, ChangeStampFollowsTheFilerKind)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int raise;
    };
    for (const Case& c : {Case{WzDbFiler::CopyFiler, 1}, Case{WzDbFiler::UndoFiler, 1}, Case{WzDbFiler::BagFiler, 1},
                          Case{WzDbFiler::IdTranslationFiler, 0}, Case{WzDbFiler::DeepCloneFiler, 0},
                          Case{WzDbFiler::WblockCloneFiler, 0}})
    {
        WzDbDimStyleTableRecordPtr p = newRecord();
        WzUInt8Array bytes;
        VersionedDimFiler w(33, c.kind);
        w.openWrite(bytes);
        implOf(p.get())->writeDwgKindFields(p.get(), &w);
        w.closeWrite();
        VersionedDimFiler r(33, c.kind);
        r.openRead(bytes);
        implOf(p.get())->readDwgKindFields(p.get(), &r);
        // The record starts at 0 and is written and read exactly once, so the stamp equals the
        // raise. Writing must not raise it, or the cases expecting 0 would fail.
        EXPECT_EQ(implOf(p.get())->m_changeStamp, c.raise) << c.kind;
    }
}

TEST_F(DimStyleRecordTest, DxfGroupsFillColourFlagsAndDefaultsLeftOut)
{
    // A 70 after a 69 is the fill colour; the earlier 70 stays the flag byte.
    WzDbDimStyleTableRecordPtr p = readGroups({WzResBuf::newStringBuffer(2, WzString(u"Fill")),
                                               WzResBuf::newInt16Buffer(70, 0x10), WzResBuf::newInt16Buffer(69, 2),
                                               WzResBuf::newInt16Buffer(70, 5), WzResBuf::newInt16Buffer(176, 300),
                                               int8Group(287, 4), WzResBuf::newInt32Buffer(90, 2),
                                               WzResBuf::newDoubleBuffer(140, 0.25)});
    const WzDbDimStyleTableRecordImpl* pImpl = implOf(p.get());
    // 0x10 comes from the 70 ahead of group 69. Had the later 70 been taken for the flags as well,
    // this would be 5.
    EXPECT_EQ(pImpl->flags(), 0x10);
    EXPECT_EQ(pImpl->m_DIMTFILL, 2);
    EXPECT_EQ(pImpl->m_DIMTFILLCLR.colorIndex(), 5);
    EXPECT_EQ(pImpl->m_DIMCLRD.colorIndex(), 256);  // an index past 257 is by layer
    // Group 287 holds the old fit value and is split just as in the R14 DWG data: 4 gives DIMATFIT
    // 3 and DIMTMOVE 1.
    EXPECT_EQ(pImpl->m_DIMATFIT, 3);
    EXPECT_EQ(pImpl->m_DIMTMOVE, 1);
    EXPECT_EQ(pImpl->m_DIMARCSYM, 2);
    EXPECT_EQ(pImpl->m_DIMTXT, 0.25);
    EXPECT_EQ(pImpl->m_changeStamp, 1);

    // R2000 with every default: 178 and 340 are written, none of 40 to 48.
    WzDbDimStyleTableRecordPtr pDefault = addStyle(u"Plain");
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    out.setFileVersion(23);
    implOf(pDefault.get())->writeDxfKindFields(pDefault.get(), &out);
    std::vector<int> codes;
    // The filer stands at the end of what was written; reading has to start again from the first
    // group.
    out.rewind();
    while (!out.atEndOfFile()) codes.push_back(out.readResBuf()->typeCode());
    // The whole list is compared, order included, so a default that should have been left out
    // fails the test as an extra code.
    EXPECT_EQ(codes, (std::vector<int>{178, 340}));
}

// Spoils one variable at a time and checks the report line, first without and then with fixing.
// The header's own set of variables follows, with its different naming and metric defaults.
TEST_F(DimStyleRecordTest, AuditFindsAndFixesVariables)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbDimStyleTableRecordImpl*)> spoil;
        // Expected texts of the report line: the variable, the rule it broke and the replacement.
        // The replacement is named even when nothing is fixed.
        std::string value, validation, fix;
        // Tells whether the member holds the replacement value. It must be false after a pass that
        // only reports.
        std::function<bool(const WzDbDimStyleTableRecordImpl*)> fixed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rules differ in kind. DIMTXT must be above 0, whereas the range of DIMASZ includes 0,
    // and NaN fails both. DIMJOGANG 1.6 is past a right angle (1.5708) and goes to pi/4. DIMLWD 7
    // is not one of the allowed lineweights and goes to -2.
    const Case cases[] = {
        {"DIMDEC 9", [](auto* p) { p->m_DIMDEC = 9; }, "Dimdec", "Not 0..8", "Set to 4",
         [](auto* p) { return p->m_DIMDEC == 4; }},
        {"DIMALTD -1", [](auto* p) { p->m_DIMALTD = -1; }, "Dimaltd", "Not 0..8", "Set to 2",
         [](auto* p) { return p->m_DIMALTD == 2; }},
        {"DIMTXT 0", [](auto* p) { p->m_DIMTXT = 0.0; }, "Dimtxt", "Not >0", "Set to 0.18",
         [](auto* p) { return p->m_DIMTXT == 0.18; }},
        {"DIMTXT NaN", [&](auto* p) { p->m_DIMTXT = nan; }, "Dimtxt", "Not >0", "Set to 0.18",
         [](auto* p) { return p->m_DIMTXT == 0.18; }},
        {"DIMASZ NaN", [&](auto* p) { p->m_DIMASZ = nan; }, "Dimasz", "Not 0..1.79769e+308", "Set to 0.18",
         [](auto* p) { return p->m_DIMASZ == 0.18; }},
        {"DIMJOGANG 1.6", [](auto* p) { p->m_DIMJOGANG = 1.6; }, "Dimjogang", "Not 0.0872665..1.5708",
         "Set to 0.785398", [](auto* p) { return p->m_DIMJOGANG == 0.7853981633974483; }},
        {"DIMLWD 7", [](auto* p) { p->m_DIMLWD = 7; }, "Dimlwd", "Invalid", "Set to -2",
         [](auto* p) { return p->m_DIMLWD == -2; }},
        {"DIMFXLON 3", [](auto* p) { p->m_DIMFXLON = 3; }, "Dimfxlon", "Invalid", "Set to False",
         [](auto* p) { return p->m_DIMFXLON == 0; }},
        {"DIMLFAC 0", [](auto* p) { p->m_DIMLFAC = 0.0; }, "Dimlfac", "Not >0", "Set to 1",
         [](auto* p) { return p->m_DIMLFAC == 1.0; }},
    };
    WzDbObjectId layerId = m_pDb->layerZeroId();
    for (bool fix : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // The same name serves all cases of a pass. That works because the style is erased at
            // the end of the turn, before the next one is added.
            WzDbDimStyleTableRecordPtr p = addStyle(fix ? u"Fixed" : u"Found");
            WzDbDimStyleTableRecordImpl* pImpl = implOf(p.get());
            c.spoil(pImpl);
            WzAuditInfo audit;
            audit.setFixErrors(fix);
            pImpl->audit(p.get(), &audit);
            EXPECT_EQ(audit.errorCount(), 1);
            EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
            // An ASSERT, since the first line is read right after it and an empty list must stop
            // the test here.
            ASSERT_EQ(audit.reportLines().size(), 1u);
            const WzAuditReportLine& line = audit.reportLines()[0];
            EXPECT_EQ(wztest::narrow(line.value), c.value);
            EXPECT_EQ(wztest::narrow(line.validation), c.validation);
            EXPECT_EQ(wztest::narrow(line.defaultValue), c.fix);
            // Compares with the mode itself: with fixing the replacement must be stored, without
            // it the spoiled value must still be there.
            EXPECT_EQ(c.fixed(pImpl), fix);
            p->erase();
        }
    // Passing values: the widened angle bound, the lineweight -3.
    WzDbDimStyleTableRecordPtr p = addStyle(u"Passes");
    // Slightly above pi/2 (1.5707963267949), by about 5e-12, so it passes only because the audit
    // allows a small tolerance at the upper bound.
    implOf(p.get())->m_DIMJOGANG = 1.5707963268;
    implOf(p.get())->m_DIMLWD = -3;
    WzAuditInfo clean;
    implOf(p.get())->audit(p.get(), &clean);
    EXPECT_EQ(clean.errorCount(), 0) << (clean.reportLines().empty() ? std::string()
                                                                       : wztest::narrow(clean.reportLines()[0].name) + "|" +
                                                                             wztest::narrow(clean.reportLines()[0].value) + "|" +
                                                                             wztest::narrow(clean.reportLines()[0].validation));

    // The header's variables are named by the system variable text; a block
    // id that names a layer is set to null.
    WzDimensionInfo header;
    header.m_DIMBLK = layerId;
    header.m_DIMDEC = 9;
    WzAuditInfo headerAudit;
    headerAudit.setFixErrors(true);
    // Must be set before the audit, as the replacement depends on it: DIMDEC 9 becomes 2 in a
    // metric drawing, where the imperial cases above gave 4.
    m_pImpl->m_MEASUREMENT = 1;
    // No record is passed, and the report then names the database header as the owner. Variables
    // are reported in the audit's own order, DIMBLK before DIMDEC.
    auditDimensionVariables(header, &headerAudit, m_pDb.get(), nullptr);
    ASSERT_EQ(headerAudit.reportLines().size(), 2u);
    EXPECT_EQ(wztest::narrow(headerAudit.reportLines()[0].name), "Database header");
    EXPECT_EQ(wztest::narrow(headerAudit.reportLines()[0].value), "System Variable \"Dimblk\"");
    EXPECT_EQ(wztest::narrow(headerAudit.reportLines()[0].defaultValue), "Set to Null");
    EXPECT_EQ(wztest::narrow(headerAudit.reportLines()[1].defaultValue), "Set to 2");  // metric
    EXPECT_TRUE(header.m_DIMBLK.isNull());
    EXPECT_EQ(header.m_DIMDEC, 2);
}

TEST_F(DimStyleRecordTest, OverrideGroupsAreCheckedValueByValue)
{
    // An object with "ACAD" data: the DSTYLE group of (code, value) pairs.
    int holders = 0;
    // Builds the chain 1001 "ACAD", 1000 "DSTYLE", 1002 "{", the pairs, 1002 "}" and attaches it
    // to a new style. The counter gives Holder1, Holder2 and so on: the holders are not erased, so
    // the names have to differ. An id is returned and the record released, because the audit opens
    // the object itself.
    auto withOverrides = [&](std::initializer_list<WzResBufPtr> pairs) {
        const std::string digits = std::to_string(++holders);
        const std::u16string name = u"Holder" + std::u16string(digits.begin(), digits.end());
        WzDbDimStyleTableRecordPtr p = addStyle(name.c_str());
        m_pDb->registerAppName(WzString(u"ACAD"));
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBufPtr pTail = pHead;
        // Appends behind the last buffer and moves the tail on, while pHead keeps the start of the
        // chain for setXData.
        auto add = [&](const WzResBufPtr& q) {
            pTail->setNextBuffer(q.get());
            pTail = q;
        };
        add(WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE")));
        add(WzResBuf::newStringBuffer(1002, WzString(u"{")));
        for (const WzResBufPtr& q : pairs) add(q);
        add(WzResBuf::newStringBuffer(1002, WzString(u"}")));
        p->setXData(pHead.get());
        const WzDbObjectId id = p->objectId();
        p = nullptr;
        return id;
    };
    // Lists the type codes of the "ACAD" data in order. The list is empty when the object has no
    // such data, since the loop then does not run.
    auto acadItems = [&](const WzDbObjectId& id) {
        std::vector<int> codes;
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        for (WzResBufPtr q = p->xData(WzString(u"ACAD")); q; q = q->next()) codes.push_back(q->typeCode());
        return codes;
    };
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // DIMTDEC 12 is out of range: set to the default 4 when fixing.
        const WzDbObjectId a = withOverrides({WzResBuf::newInt16Buffer(1070, 272), WzResBuf::newInt16Buffer(1070, 12),
                                              WzResBuf::newInt16Buffer(1070, 287), WzResBuf::newInt16Buffer(1070, 9)});
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        auditDimVarOverrides(&audit, a);
        // Only the first pair counts as an error; 287 with the value 9 passes.
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
        ASSERT_EQ(audit.reportLines().size(), 1u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "Dimension overrides data with group code 272");
        // An override is reported with the same sentence a setter uses to refuse a value, not with
        // the short "Not 0..8" of a record's own variable.
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].validation), "Requires an integer between 0 and 8.");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].defaultValue), "Set to Default");
        WzDbObjectPtr pA = a.openOrThrow(WzDb::kForRead);
        WzResBufPtr q = pA->xData(WzString(u"ACAD"));
        // Item 0 is the application name, 1 is DSTYLE, 2 the brace, 3 the code 272 and 4 its
        // value, so four steps reach the value.
        for (int k = 0; k < 4 && q; ++k) q = q->next();
        ASSERT_TRUE(q);
        EXPECT_EQ(q->int16Value(), fix ? 4 : 12);
        pA = nullptr;

        // A real code with a string value: the whole group goes when fixing.
        const WzDbObjectId b = withOverrides({WzResBuf::newInt16Buffer(1070, 41),
                                              WzResBuf::newStringBuffer(1000, WzString(u"big"))});
        WzAuditInfo removal;
        removal.setFixErrors(fix);
        auditDimVarOverrides(&removal, b);
        // Untouched, this data has six items: the application name, DSTYLE, the opening brace, the
        // code 41, the string and the closing brace. A value of the wrong type cannot be set to a
        // default, so the fix is removal.
        EXPECT_EQ(removal.errorCount(), 1);
        ASSERT_EQ(removal.reportLines().size(), 1u);
        EXPECT_EQ(wztest::narrow(removal.reportLines()[0].value), "Dimension overrides");
        EXPECT_EQ(wztest::narrow(removal.reportLines()[0].defaultValue), "Removed");
        // Cut back to the application item: no "ACAD" data is left.
        EXPECT_EQ(acadItems(b).size(), fix ? 0u : 6u);
    }
}

TEST_F(DimStyleRecordTest, FeatureControlFrameAuditChecksItsOverrides)
{
    // The frame's own audit checks its DSTYLE group: DIMALTU 0 (1..8) and
    // DIMJOGANG 2 (5 to 90 degrees) are refused and, when fixing, set to the
    // imperial defaults 2 and pi/4; DIMTFAC 0.5 passes.
    m_pDb->registerAppName(WzString(u"ACAD"));
    WzSmartPtr<WzDbFcf> pNew = WzDbFcf::createObject();
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    // Released so that the frame can be opened again through its id, first for write and later in
    // the mode the audit needs.
    pNew = nullptr;
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBufPtr pTail = pHead;
        for (const WzResBufPtr& q :
             {WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE")), WzResBuf::newStringBuffer(1002, WzString(u"{")),
              WzResBuf::newInt16Buffer(1070, 273), WzResBuf::newInt16Buffer(1070, 0),
              WzResBuf::newInt16Buffer(1070, 50), WzResBuf::newDoubleBuffer(1040, 2.0),
              WzResBuf::newInt16Buffer(1070, 146), WzResBuf::newDoubleBuffer(1040, 0.5),
              WzResBuf::newStringBuffer(1002, WzString(u"}"))})
        {
            pTail->setNextBuffer(q.get());
            pTail = q;
        }
        p->setXData(pHead.get());
    }
    // Picks the three override values by position. Items 0 to 2 are the application name, DSTYLE
    // and the brace; codes and values then alternate, which puts the values at 4, 6 and 8. The one
    // at 4 is a 16-bit integer, the other two are reals.
    auto values = [&] {
        std::vector<double> out;
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        int k = 0;
        for (WzResBufPtr q = p->xData(WzString(u"ACAD")); q; q = q->next(), ++k)
            if (k == 4) out.push_back(q->int16Value());
            else if (k == 6 || k == 8) out.push_back(q->doubleValue());
        return out;
    };
    // Both passes work on the same frame, so the order matters: the reporting pass must leave the
    // three errors in place for the fixing pass to find.
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        {
            // The database audit opens each object for write when fixing.
            WzDbObjectPtr p = id.openOrThrow(fix ? WzDb::kForWrite : WzDb::kForRead);
            p->audit(&audit);
        }
        // The frame names no dimension style: that is reported first and,
        // when fixing, the drawing's first dimension style is given.
        EXPECT_EQ(audit.errorCount(), 3);
        EXPECT_EQ(audit.fixCount(), fix ? 3 : 0);
        ASSERT_EQ(audit.reportLines().size(), 3u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "DimensionStyle (0)");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[1].value), "Dimension overrides data with group code 273");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[2].value), "Dimension overrides data with group code 50");
        const std::vector<double> v = values();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0], fix ? 2.0 : 0.0);
        // The replacement is pi/4, computed here as atan(1); the small tolerance covers rounding
        // in the last digits.
        EXPECT_NEAR(v[1], fix ? std::atan(1.0) : 2.0, 1e-12);
        EXPECT_EQ(v[2], 0.5);
    }
    // A further audit of the same frame shows that the fixes were stored: neither the missing
    // style nor the two overrides is reported again.
    WzAuditInfo clean;
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
    p->audit(&clean);
    EXPECT_EQ(clean.errorCount(), 0);
}

TEST_F(DimStyleRecordTest, HeaderAuditChecksTheDrawingsVariables)
{
    // A sound header passes; DIMDEC 9 and a DIMLFAC of almost nothing are
    // found and, when fixing, set to 4 (imperial) and 1.
    // (The hand-made drawing's handle seed is repaired first.)
    WzAuditInfo prime;
    prime.setFixErrors(true);
    m_pDb->auditHeader(&prime);
    WzAuditInfo clean;
    m_pDb->auditHeader(&clean);
    // With nothing reported at this point, the two errors counted below can only come from the two
    // variables spoiled next.
    EXPECT_EQ(clean.errorCount(), 0);
    m_pImpl->m_DIMDEC = 9;
    // Not zero, yet it is reported as "Not >0": the audit treats a scale this close to zero as
    // zero.
    m_pImpl->m_DIMLFAC = 1e-8;
    // Reporting comes first and must leave 9 and 1e-8 untouched, since the fixing pass needs the
    // same errors again.
    for (bool fix : {false, true})
    {
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        m_pDb->auditHeader(&audit);
        EXPECT_EQ(audit.errorCount(), 2);
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0);
        ASSERT_EQ(audit.reportLines().size(), 2u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "System Variable \"Dimdec\"");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[1].value), "System Variable \"Dimlfac\"");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[1].validation), "Not >0");
        EXPECT_EQ(m_pImpl->m_DIMDEC, fix ? 4 : 9);
        EXPECT_EQ(m_pImpl->m_DIMLFAC, fix ? 1.0 : 1e-8);
    }
}

// Saves to an older version, wipes the variables as that file would, and restores them. Checked
// are where the data is kept in between, which variables return, and that nothing is left behind.
TEST_F(DimStyleRecordTest, RoundTripDataOfOlderVersionsComesBack)
{
    // All defaults to R14, under a name R14 can hold: nothing written.
    WzDbDimStyleTableRecordPtr pPlain = addStyle(u"PLAIN14");
    implOf(pPlain.get())->decomposeForSave(pPlain.get(), 0, 21);
    EXPECT_TRUE(pPlain->extensionDictionary().isNull());

    // R14 keeps DIMLUNIT 4 and the 2010 texts in blocks of the round-trip
    // xrecord; R2000 keeps the jog angle and a linetype in extended data.
    struct Case
    {
        int version;
        // Where the version keeps the extra data: in the round-trip xrecord under the extension
        // dictionary, in extended data, or in both.
        bool xrecord, xdata;
    };
    // 27 needs no extended data for the jog angle because its own layout has that field. 21 does
    // not keep the angle at all, so after the restore it is expected at the default.
    for (const Case& c : {Case{21, true, false}, Case{23, true, true}, Case{27, true, false}})
    {
        SCOPED_TRACE(c.version);
        const std::string digits = std::to_string(c.version);
        WzDbDimStyleTableRecordPtr p = addStyle((u"Kept" + std::u16string(digits.begin(), digits.end())).c_str());
        WzDbDimStyleTableRecordImpl* pImpl = implOf(p.get());
        pImpl->m_DIMLUNIT = 4;
        pImpl->m_DIMMZS = WzString(u"cm");
        pImpl->m_DIMTXTDIRECTION = 1;
        pImpl->m_DIMJOGANG = 0.5;
        pImpl->m_DIMLTYPE = m_pDb->byLayerLinetypeId();
        pImpl->m_DIMTFILL = 2;
        pImpl->m_DIMTFILLCLR.setColorIndex(5);
        // Must run while the variables still hold their values, and with the same version as the
        // restore below, since the version decides what is stored and what is looked for.
        pImpl->decomposeForSave(p.get(), 0, c.version);
        EXPECT_EQ(!p->extensionDictionary().isNull(), c.xrecord);
        EXPECT_EQ(p->xData(WzString(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL")) != nullptr, c.xdata);
        // What the older file lacks is lost on the way and comes back on load.
        const WzDimensionInfo d;
        pImpl->m_DIMLUNIT = d.m_DIMLUNIT;
        pImpl->m_DIMMZS = WzString();
        pImpl->m_DIMTXTDIRECTION = 0;
        pImpl->m_DIMJOGANG = d.m_DIMJOGANG;
        pImpl->m_DIMLTYPE = WzDbObjectId();
        pImpl->m_DIMTFILL = 0;
        pImpl->m_DIMTFILLCLR = d.m_DIMTFILLCLR;
        pImpl->restoreAfterLoad(p.get(), 0, c.version);
        // Only 21 brings DIMLUNIT back from the round-trip data. For 23 and 27 the wiped default
        // stays, so the restore must not touch it.
        EXPECT_EQ(pImpl->m_DIMLUNIT, c.version <= 21 ? 4 : d.m_DIMLUNIT);
        EXPECT_EQ(wztest::narrow(pImpl->m_DIMMZS), c.xrecord ? "cm" : "");
        EXPECT_EQ(pImpl->m_DIMTXTDIRECTION, c.xrecord ? 1 : 0);
        EXPECT_EQ(pImpl->m_DIMJOGANG, c.xdata ? 0.5 : d.m_DIMJOGANG);
        EXPECT_EQ(pImpl->m_DIMLTYPE, c.xdata ? m_pDb->byLayerLinetypeId() : WzDbObjectId());
        EXPECT_EQ(pImpl->m_DIMTFILL, c.xdata ? 2 : 0);
        EXPECT_EQ(pImpl->m_DIMTFILLCLR.colorIndex(), c.xdata ? 5 : d.m_DIMTFILLCLR.colorIndex());
        // The round-trip data is gone again, and its emptied dictionary.
        const WzDbObjectId dictionaryId = p->extensionDictionary();
        EXPECT_TRUE(dictionaryId.isNull() || dictionaryId.isErased());
        const WzResBufPtr pLeft = p->xData(WzString(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL"));
        // The application item alone may remain; anything behind it would be round-trip data that
        // was not cleared.
        EXPECT_TRUE(!pLeft || !pLeft->next());
    }
}

} // namespace dim_style_record_test
