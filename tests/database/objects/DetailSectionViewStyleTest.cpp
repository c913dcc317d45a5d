// The detail and section view styles made by hand: the database defaults by
// measurement system and the cutting-plane linetype they look up, storing a
// style in its dictionary, every filer bringing every field back, the DXF
// colours a 2000 file leaves out, and the records that are refused: another
// class version, a DXF sequence out of place, hostile angle counts.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <limits>
#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "database/objects/WzDbViewStyleDefaults.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "ViewStyleText.h"
#include "tests/database/CommonDataFixture.h"

namespace detail_section_view_style_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// The object handed in is const but its implementation comes back writable, so the tests can set
// fields directly. The cast is not checked: p must be a section view style.
WzDbSectionViewStyleImpl* sectionOf(const WzDbObject* p)
{
    return static_cast<WzDbSectionViewStyleImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDbDetailViewStyleImpl* detailOf(const WzDbObject* p)
{
    return static_cast<WzDbDetailViewStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

// Every field of the section style away from its constructor value.
void fillSection(WzDbSectionViewStyleImpl& r, const WzDbObjectId& someId, bool trueColours = true)
{
    r.m_styleFlags = 0x1234;
    r.m_identifierStyleId = someId;
    // An index is used where the format cannot carry a true colour: an RGB value would come back
    // as an index and fail the comparison, while index 27 comes back as it was.
    if (trueColours) r.m_identifierColor.setRGB(10, 20, 30);
    else r.m_identifierColor.setColorIndex(27);
    // One third has no exact finite form, binary or decimal, so a filer that shortened the number
    // would not give the same value back.
    r.m_identifierHeight = 1.0 / 3.0;
    r.m_identifierExcludeCharacters = WzString(u"A, B");
    r.m_arrowStartSymbolId = someId;
    r.m_arrowEndSymbolId = someId;
    r.m_arrowSymbolColor.setColorIndex(3);
    r.m_arrowSymbolSize = 7.25;
    r.m_arrowSymbolExtensionLength = 1e-9;
    r.m_planeLineweight = 211;
    r.m_planeColor.setColorIndex(200);
    r.m_planeLinetypeId = someId;
    if (trueColours) r.m_bendColor.setRGB(255, 0, 1);
    else r.m_bendColor.setColorIndex(21);
    r.m_bendLineweight = -1;
    r.m_bendLinetypeId = someId;
    r.m_bendLineLength = 123456.5;
    r.m_endLineLength = -0.5;
    r.m_viewLabelTextStyleId = someId;
    r.m_viewLabelTextColor.setColorIndex(7);
    r.m_viewLabelTextHeight = 2.5;
    r.m_viewLabelOffset = 9.0;
    r.m_viewLabelAttachment = 4;
    r.m_viewLabelAlignment = 2;
    r.m_viewLabelPattern = WzString(u"%<\\AcVar ViewSectionStartId>%");
    r.m_hatchPattern = WzString(u"NET");
    r.m_hatchColor.setColorIndex(1);
    r.m_hatchBackgroundColor.setColorIndex(5);
    r.m_hatchScale = 0.125;
    // The list is emptied first so that it holds exactly these three angles whatever the
    // constructor put there. The values reach below 0 and beyond a full turn of about 6.283, so a
    // reader that brought angles into one turn would be noticed.
    r.m_hatchAngles.setLogicalLength(0);
    for (const double a : {-3.0, 0.1, 6.5}) r.m_hatchAngles.append(a);
    r.m_hatchTransparency = 0x02000040;
    r.m_hatchSectionFlag1 = true;
    r.m_hatchSectionFlag2 = true;
    r.m_identifierPosition = 2;
    r.m_identifierOffset = 0.75;
    r.m_arrowPosition = 0;
    r.m_endLineOvershoot = 3.5;
}

// Every field of the detail style away from its constructor value.
void fillDetail(WzDbDetailViewStyleImpl& r, const WzDbObjectId& someId, bool trueColours = true)
{
    r.m_styleFlags = -7;
    r.m_identifierStyleId = someId;
    if (trueColours) r.m_identifierColor.setRGB(1, 2, 3);
    else r.m_identifierColor.setColorIndex(27);
    r.m_identifierHeight = 0.1;
    r.m_arrowSymbolId = someId;
    r.m_arrowSymbolColor.setColorIndex(250);
    r.m_arrowSymbolSize = 3.0;
    r.m_identifierExcludeCharacters = WzString(u"I, O");
    r.m_identifierOffset = 1e6;
    r.m_identifierPlacement = 255;
    r.m_boundaryLinetypeId = someId;
    r.m_boundaryLineweight = 100;
    r.m_boundaryColor.setColorIndex(4);
    r.m_viewLabelTextStyleId = someId;
    // Black as a true colour has all channels 0 but still differs from index 0, which means by
    // block.
    if (trueColours) r.m_viewLabelTextColor.setRGB(0, 0, 0);
    else r.m_viewLabelTextColor.setColorIndex(30);
    r.m_viewLabelTextHeight = 12.0;
    r.m_viewLabelAttachment = 0;
    r.m_viewLabelOffset = -1.5;
    r.m_viewLabelAlignment = 3;
    r.m_viewLabelPattern = WzString(u"%<\\AcVar ViewDetailId>%");
    r.m_connectionLinetypeId = someId;
    r.m_connectionLineweight = 35;
    r.m_connectionColor.setColorIndex(6);
    r.m_borderLinetypeId = someId;
    r.m_borderLineweight = 13;
    if (trueColours) r.m_borderColor.setRGB(200, 100, 50);
    else r.m_borderColor.setColorIndex(23);
    r.m_modelEdge = 1;
}

class DetailSectionViewStyleTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId addLinetype(const char16_t* name)
    {
        const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(m_pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
    // Writes pFrom through a DWG filer of the kind and version and reads it
    // into pTo; the bits the writer left behind the read.
    std::uint64_t throughDwg(WzDbFiler::Kind kind, int version, const WzDbObject* pFrom, WzDbObject* pTo,
                             WzResult& result)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pFrom->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        result = pTo->readDwgFields(&r);
        // A correct read leaves fewer than 8 bits, the padding of the last byte; more would mean
        // fields left unread.
        return r.bitsLeft();
    }
    WzResult throughDxf(int version, const WzDbObject* pFrom, WzDbObject* pTo)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        pFrom->writeDxfFields(&f);
        f.rewind();
        return pTo->readDxfFields(&f);
    }

    WzDbDatabasePtr m_pDb;
};

TEST_F(DetailSectionViewStyleTest, DatabaseDefaultsFollowTheMeasurementSystem)
{
    const WzDbObjectId continuous = m_pDb->continuousLinetypeId();
    const WzDbObjectId textStyle = m_pDb->firstTextStyleId();
    ASSERT_FALSE(continuous.isNull());
    for (const int measurement : {0, 1})
    {
        m_pDb->setMEASUREMENT(decltype(m_pDb->getMEASUREMENT())(measurement));
        const bool metric = measurement != 0;
        const WzSmartPtr<WzDbSectionViewStyle> pSection = WzDbSectionViewStyle::createObject();
        const WzSmartPtr<WzDbDetailViewStyle> pDetail = WzDbDetailViewStyle::createObject();
        // The fields are filled first so that a default which setDatabaseDefaults skipped leaves
        // the filled value behind. On a new style such a field could pass by already holding the
        // right constructor value.
        fillSection(*sectionOf(pSection.get()), WzDbObjectId());
        fillDetail(*detailOf(pDetail.get()), WzDbObjectId());
        const char16_t* name = metric ? u"Metric" : u"Imperial";
        // Posting comes before the defaults because setDatabaseDefaults without an argument takes
        // the database the style lives in and throws eNoDatabase when there is none.
        pSection->postViewStyleToDb(m_pDb.get(), WzString(name));
        pDetail->postViewStyleToDb(m_pDb.get(), WzString(name));
        pSection->setDatabaseDefaults();
        pDetail->setDatabaseDefaults();
        // An owned style takes the name of the measurement's standard style.
        EXPECT_EQ(wztest::narrow(pSection->getName()), metric ? "Metric50" : "Imperial24");

        const WzDbSectionViewStyleImpl& s = *sectionOf(pSection.get());
        EXPECT_EQ(s.m_styleFlags, metric ? 0x66 : 0x4C);
        EXPECT_EQ(s.m_identifierStyleId, textStyle);
        EXPECT_EQ(s.m_viewLabelTextStyleId, textStyle);
        EXPECT_EQ(s.m_bendLinetypeId, continuous);
        // The new drawing has no linetype called PHANTOM2, so the imperial plane falls back to
        // continuous as well; the next test covers the lookup.
        EXPECT_EQ(s.m_planeLinetypeId, continuous);
        EXPECT_EQ(s.m_identifierHeight, metric ? 5.0 : 0.24);
        EXPECT_EQ(s.m_arrowSymbolExtensionLength, metric ? 10.0 : 0.48);
        EXPECT_EQ(s.m_identifierPosition, metric ? 0 : 3);
        EXPECT_EQ(s.m_endLineOvershoot, metric ? 2.5 : 0.0);
        EXPECT_TRUE(s.m_identifierColor.isByLayer() && s.m_hatchColor.isByLayer());
        EXPECT_TRUE(s.m_hatchBackgroundColor.isNone());
        EXPECT_EQ(wztest::narrow(s.m_identifierExcludeCharacters), "I, O, Q, S, X, Z");
        ASSERT_EQ(s.m_hatchAngles.length(), 6u);
        // The angles are pi/2 and -pi/12 cut to six decimals. EXPECT_EQ compares exactly, so
        // defaults computed from a full-precision pi would fail here.
        EXPECT_EQ(s.m_hatchAngles[1], 1.570796);
        EXPECT_EQ(s.m_hatchAngles[4], -0.261799);
        // In the imperial text \P is the paragraph break of MText, so \PSCALE is a new line that
        // begins with the word SCALE. The metric text keeps the scale on the same line in
        // brackets.
        EXPECT_EQ(wztest::narrow(s.m_viewLabelPattern),
                  metric ? "%<\\AcVar ViewSectionStartId>%-%<\\AcVar ViewSectionEndId>% (%<\\AcVar ViewScale \\f "
                           "\"%sn\">%)"
                         : "%<\\AcVar ViewType \\f \"%tc1\">% %<\\AcVar ViewSectionStartId>%-%<\\AcVar "
                           "ViewSectionEndId>%\\PSCALE %<\\AcVar ViewScale \\f \"%sn\">%");

        const WzDbDetailViewStyleImpl& d = *detailOf(pDetail.get());
        EXPECT_EQ(d.m_styleFlags, 3);
        EXPECT_EQ(d.m_identifierPlacement, metric ? 1 : 3);
        EXPECT_EQ(d.m_viewLabelAttachment, metric ? 0 : 1);
        EXPECT_EQ(d.m_viewLabelOffset, metric ? 15.0 : 0.75);
        EXPECT_EQ(d.m_identifierOffset, 0.36);
        EXPECT_TRUE(d.m_arrowSymbolId.isNull());
        EXPECT_EQ(d.m_boundaryLinetypeId, continuous);
        EXPECT_EQ(d.m_borderLinetypeId, continuous);
        EXPECT_TRUE(d.m_borderColor.isByLayer() && d.m_arrowSymbolColor.isByLayer());
        EXPECT_EQ(wztest::narrow(d.m_viewLabelPattern),
                  metric ? "%<\\AcVar ViewDetailId>% (%<\\AcVar ViewScale \\f \"%sn\">%)"
                         : "%<\\AcVar ViewType \\f \"%tc1\">% %<\\AcVar ViewDetailId>%\\PSCALE %<\\AcVar ViewScale "
                           "\\f \"%sn\">%");
    }
}

// The imperial cutting plane takes the first linetype named exactly
// "PHANTOM2" that is not erased; the metric one stays continuous.
TEST_F(DetailSectionViewStyleTest, ImperialPlaneLinetypeIsTheFirstLivePhantom2)
{
    const WzDbObjectId continuous = m_pDb->continuousLinetypeId();
    // Each call makes a new style, so no linetype from an earlier call can remain in it. The style
    // is never posted, so the database has to be passed in.
    auto planeOf = [&](int measurement) {
        m_pDb->setMEASUREMENT(decltype(m_pDb->getMEASUREMENT())(measurement));
        const WzSmartPtr<WzDbSectionViewStyle> p = WzDbSectionViewStyle::createObject();
        p->setDatabaseDefaults(m_pDb.get());
        return sectionOf(p.get())->m_planeLinetypeId;
    };
    // Names are unique without regard to case: one record takes each name.
    const WzDbObjectId phantom = addLinetype(u"phantom2");
    // The lower-case name does not match, because the lookup compares case exactly, so the plane
    // stays continuous.
    EXPECT_EQ(planeOf(0), continuous);
    checkedCast<WzDbSymbolTableRecord>(phantom.openOrThrow(WzDb::kForWrite).get())->setName(WzString(u"PHANTOM2"));
    EXPECT_EQ(wzviewstyle::phantom2LinetypeId(m_pDb.get()), phantom);
    EXPECT_EQ(planeOf(0), phantom);
    EXPECT_EQ(planeOf(1), continuous);
    // The lookup passes over an erased record, so with no other PHANTOM2 the imperial plane falls
    // back to continuous.
    EXPECT_EQ(phantom.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_EQ(planeOf(0), continuous);
}

TEST_F(DetailSectionViewStyleTest, PostingNeedsANameAndKeepsAResidentStyle)
{
    const WzSmartPtr<WzDbDetailViewStyle> p = WzDbDetailViewStyle::createObject();
    EXPECT_EQ(thrownCode([&] { p->postViewStyleToDb(m_pDb.get(), WzString()); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { WzDbDetailViewStyle::createObject()->setDatabaseDefaults(); }), eNoDatabase);
    const WzDbObjectId id = p->postViewStyleToDb(m_pDb.get(), WzString(u"Mine"));
    EXPECT_EQ(p->ownerId(), m_pDb->detailViewStyleDictionaryId(false));
    // A style already in the database is not stored again: the call returns its first id and the
    // new name is ignored, which the two dictionary checks below confirm.
    EXPECT_EQ(p->postViewStyleToDb(m_pDb.get(), WzString(u"Other")), id);
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(m_pDb->detailViewStyleDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pDict->getAt(WzString(u"Mine")), id);
    EXPECT_FALSE(pDict->has(WzString(u"Other")));
}

// Every filer brings every field back, the internal ones with the value
// they carry after the last field; a DXF of 2000 carries no colour, so the
// colours read back by layer.
TEST_F(DetailSectionViewStyleTest, EveryFilerBringsEveryFieldBack)
{
    const WzDbObjectId someId = m_pDb->continuousLinetypeId();
    // dwg picks throughDwg or throughDxf; colours tells whether the format carries colours at all,
    // which is false only for the 2000 DXF. A 2000 DWG still carries them, as indexes.
    struct Case
    {
        const char* what;
        bool dwg;
        WzDbFiler::Kind kind;
        int version;
        bool colours;
    };
    const Case cases[] = {
        {"DWG file 2018", true, WzDbFiler::FileFiler, 33, true},
        {"DWG copy 2018", true, WzDbFiler::CopyFiler, 33, true},
        {"DWG undo 2004", true, WzDbFiler::UndoFiler, 25, true},
        {"DWG file 2000", true, WzDbFiler::FileFiler, 23, true},
        {"DXF 2018", false, WzDbFiler::FileFiler, 33, true},
        {"DXF 2004", false, WzDbFiler::FileFiler, 25, true},
        {"DXF 2000", false, WzDbFiler::FileFiler, 23, false},
    };
    for (const Case& c : cases)
    {
        // The second pass empties the angle list, so a count of 0 with nothing after it is filed
        // and read in each format too.
        for (const bool emptyAngles : {false, true})
        {
            const WzSmartPtr<WzDbSectionViewStyle> pSection = WzDbSectionViewStyle::createObject();
            const WzSmartPtr<WzDbDetailViewStyle> pDetail = WzDbDetailViewStyle::createObject();
            // A 2000 DWG files a colour as its index alone.
            const bool trueColours = !c.dwg || c.version >= 24;
            fillSection(*sectionOf(pSection.get()), someId, trueColours);
            fillDetail(*detailOf(pDetail.get()), someId, trueColours);
            if (emptyAngles) sectionOf(pSection.get())->m_hatchAngles.setLogicalLength(0);
            const WzSmartPtr<WzDbSectionViewStyle> pSectionBack = WzDbSectionViewStyle::createObject();
            const WzSmartPtr<WzDbDetailViewStyle> pDetailBack = WzDbDetailViewStyle::createObject();
            if (c.dwg)
            {
                WzResult result = eOk;
                EXPECT_LT(throughDwg(c.kind, c.version, pSection.get(), pSectionBack.get(), result), 8u) << c.what;
                EXPECT_EQ(result, eOk) << c.what;
                EXPECT_LT(throughDwg(c.kind, c.version, pDetail.get(), pDetailBack.get(), result), 8u) << c.what;
                EXPECT_EQ(result, eOk) << c.what;
            }
            else
            {
                EXPECT_EQ(throughDxf(c.version, pSection.get(), pSectionBack.get()), eOk) << c.what;
                EXPECT_EQ(throughDxf(c.version, pDetail.get(), pDetailBack.get()), eOk) << c.what;
            }
            // From here s and d, the originals, are turned into what is expected back. This must
            // follow the filing: cleared earlier, the fields would be filed empty and their loss
            // in older versions would not be tested.
            WzDbSectionViewStyleImpl& s = *sectionOf(pSection.get());
            WzDbDetailViewStyleImpl& d = *detailOf(pDetail.get());
            // The base's display name and flags are filed from 2018 on.
            if (c.version < 32)
            {
                s.m_displayName = d.m_displayName = WzString();
                s.m_flags = d.m_flags = 0;
            }
            if (!c.colours)
            {
                // The list has to name all the colour fields that the fill helpers set, seven of
                // the section style and six of the detail style. One left out would keep its
                // filled colour and fail against the by-layer value read back.
                for (WzCmColor* p : {&s.m_identifierColor, &s.m_arrowSymbolColor, &s.m_planeColor, &s.m_bendColor,
                                     &s.m_viewLabelTextColor, &s.m_hatchColor, &s.m_hatchBackgroundColor,
                                     &d.m_identifierColor, &d.m_arrowSymbolColor, &d.m_boundaryColor,
                                     &d.m_viewLabelTextColor, &d.m_connectionColor, &d.m_borderColor})
                    *p = WzCmColor();
            }
            // The comparison reaches only as far as describe does, so a field added to a style
            // needs a place there and in its fill helper before this test covers it.
            EXPECT_EQ(view_style_text::describe(*sectionOf(pSectionBack.get())), view_style_text::describe(s))
                << c.what << ' ' << emptyAngles;
            EXPECT_EQ(view_style_text::describe(*detailOf(pDetailBack.get())), view_style_text::describe(d))
                << c.what;
        }
    }
}

// A DXF record whose groups leave the written sequence makes the style a
// proxy: the subclass's class version, a section number, a group another.
TEST_F(DetailSectionViewStyleTest, DxfSequenceOutOfPlaceMakesAProxy)
{
    const WzSmartPtr<WzDbSectionViewStyle> pSection = WzDbSectionViewStyle::createObject();
    WzDxfGroupFiler written;
    written.setDatabase(m_pDb.get());
    written.setFileVersion(33);
    pSection->writeDxfFields(&written);
    written.rewind();
    // The written groups are copied out once, and each change below builds its own filer from
    // them, so one altered group never carries over to the next case.
    std::vector<WzResBufPtr> groups(written.groups().begin(), written.groups().end());
    // The groups after the subclass marker: 70 0, 71 0, 90 flags, 71 1, 340.
    std::size_t marker = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i]->typeCode() == 100 && wztest::narrow(groups[i]->stringValue()) == "AcDbSectionViewStyle")
            marker = i;
    // 0 also means that no marker was found, so this must hold before the offsets counted from it
    // mean anything.
    ASSERT_GT(marker, 0u);
    struct Change
    {
        const char* what;
        std::size_t at;
        int code;
        int value;
    };
    // Each case alters one group, counted from the marker: the sequence after it is 70, 71, 90,
    // 71, 340, so marker + 4 is the 71 that opens section 1 and marker + 5 the 340 that follows.
    const Change changes[] = {
        {"class version 1", marker + 1, 70, 1},
        {"second class version 2", marker + 2, 71, 2},
        {"section 2 where 1 goes", marker + 4, 71, 2},
        {"no group 340 after section 1", marker + 5, 90, 0},
    };
    for (const Change& c : changes)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        // Group 90 takes a 32-bit integer and groups 70 and 71 a 16-bit one, so the replacement is
        // built to fit its code. Without that a case could be refused for its value type and not
        // for the change.
        for (std::size_t i = 0; i < groups.size(); ++i)
            f.append(i == c.at ? (c.code == 90 ? WzResBuf::newInt32Buffer(c.code, c.value)
                                               : WzResBuf::newInt16Buffer(c.code, std::int16_t(c.value)))
                               : groups[i]);
        EXPECT_EQ(WzDbSectionViewStyle::createObject()->readDxfFields(&f), eMakeMeProxy) << c.what;
    }
}

// A DWG record of another class version makes the style a proxy; a hatch
// angle count beyond what the record holds, or negative, is refused before
// the list grows.
TEST_F(DetailSectionViewStyleTest, DwgClassVersionAndHostileAngleCounts)
{
    const WzSmartPtr<WzDbSectionViewStyle> p = WzDbSectionViewStyle::createObject();
    // With no angles the count is the last thing in the record, so cutting it off leaves all else
    // whole.
    sectionOf(p.get())->m_hatchAngles.setLogicalLength(0);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    w.closeWrite();
    // The record's bits: the empty angle list is its last value, a bit long
    // of 0 (two bits).
    KindDwgFiler measure(WzDbFiler::FileFiler, 33, m_pDb.get());
    measure.openRead(bytes);
    WzResult result = p->readDwgFields(&measure);
    ASSERT_EQ(result, eOk);
    // bytes holds whole bytes, so the bits left unread are taken off: 100 bytes with 3 bits left,
    // for instance, make a record of 797 bits.
    const std::uint64_t recordBits = std::uint64_t(bytes.length()) * 8 - measure.bitsLeft();
    // The smallest int and -1 catch a count used as unsigned or checked only from above; 1 << 20
    // is 1048576 angles, far more than the one double that follows can supply.
    for (const std::int32_t count : {std::numeric_limits<std::int32_t>::min(), -1, 1 << 20})
    {
        KindDwgFiler from(WzDbFiler::FileFiler, 33, m_pDb.get());
        from.openRead(bytes);
        WzUInt8Array hostile;
        KindDwgFiler to(WzDbFiler::FileFiler, 33, m_pDb.get());
        to.openWrite(hostile);
        // The copy goes bit by bit because the count need not start on a byte boundary. It stops
        // two bits short: of 797 bits, 795 are copied and the count is left out.
        for (std::uint64_t i = 0; i + 2 < recordBits; ++i) to.writeBool(from.readBool());
        to.writeInt32(count);
        to.writeDouble(1.0);
        to.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(hostile);
        const WzSmartPtr<WzDbSectionViewStyle> pBack = WzDbSectionViewStyle::createObject();
        EXPECT_EQ(thrownCode([&] { pBack->readDwgFields(&r); }), eObjectImproperlyRead) << count;
        // The throw alone is not enough: the list must not have grown toward the stated count
        // before it, and the one angle present is the most it may hold.
        EXPECT_LE(sectionOf(pBack.get())->m_hatchAngles.length(), 1u) << count;
    }
}

class CountingServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    // Takes the place of the base's reporting: the message is dropped and only counted. The using
    // line keeps the base's other overloads of warning visible, which this declaration would
    // otherwise hide.
    void warning(const void*, const WzString&) override { ++count; }
    int count = 0;
};

// A hatch angle that is not finite reads as 0 and is reported, as the
// style's other numbers take their defaults: the style itself is kept, and
// the angles beside it too.
TEST_F(DetailSectionViewStyleTest, HatchAngleNotFiniteReadsAsZero)
{
    WzStaticRxObject<CountingServices> services;
    WzDbHostAppServices* pServices = m_pDb->appServices();
    // services lives on this function's stack and the drawing lasts until TearDown, so the former
    // pointer is kept and put back at the end.
    m_pDb->setAppServices(&services);
    // NaN and the infinities need separate cases: a check such as x != x finds NaN but lets both
    // infinities through.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
    {
        const WzSmartPtr<WzDbSectionViewStyle> pFrom = WzDbSectionViewStyle::createObject();
        WzArray<double>& angles = sectionOf(pFrom.get())->m_hatchAngles;
        angles.setLogicalLength(0);
        // The bad value stands between two good ones, so the test shows that the angles before and
        // after it are still read in their places.
        for (const double a : {0.5, bad, -1.25}) angles.append(a);
        services.count = 0;
        const WzSmartPtr<WzDbSectionViewStyle> pBack = WzDbSectionViewStyle::createObject();
        EXPECT_EQ(throughDxf(33, pFrom.get(), pBack.get()), eOk) << bad;
        const WzArray<double>& back = sectionOf(pBack.get())->m_hatchAngles;
        ASSERT_EQ(back.length(), 3u) << bad;
        EXPECT_EQ(back[0], 0.5);
        EXPECT_EQ(back[1], 0.0);
        EXPECT_EQ(back[2], -1.25);
        EXPECT_EQ(services.count, 1) << bad;
    }
    m_pDb->setAppServices(pServices);
}
} // namespace detail_section_view_style_test
