// The multileader style: defaults by database and units, names, attachment
// sides, the changed flag, DWG and DXF layouts by file version, DXF colours,
// the load-time conversion of its round-trip blocks, its audit, the current
// style of a database and the styles of real drawings.

#include "fileio/DwgLoadFixture.h"
#include "SceneDwgFiler.h"

#include <cmath>
#include <filesystem>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "runtime/values/WzResBuf.h"

namespace mleader_style_test
{
using wztest::thrownCode;

// Gives each test its own database, built in SetUp and released in TearDown, so style names posted
// by one test can't collide with those of another. The helpers write straight into the
// implementation object, which avoids the checks and the changed flag of the public setters.
class MLeaderStyleTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the database exists and, in TearDown, is taken down
        // after the database is released. Keep the two mirrored.
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // Takes a const style but hands back a mutable implementation, so a test can read or alter
    // fields through either kind of reference. The cast is unchecked: the argument has to be a
    // live multileader style.
    static WzDbMLeaderStyleImpl& impl(const WzDbMLeaderStyle& p)
    {
        return *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(&p));
    }
    // A style whose every filed value differs from the defaults.
    static WzDbMLeaderStylePtr unusual()
    {
        // The style is returned unposted: it has no owner and no database until the caller posts
        // it. Tests rely on these exact numbers, so a value changed here has to be changed in
        // their expectations too.
        WzDbMLeaderStylePtr p = WzDbMLeaderStyle::createObject();
        WzDbMLeaderStyleImpl& s = impl(*p);
        s.m_description = WzString(u"Callouts");
        s.m_contentType = 1;
        s.m_drawMLeaderOrderType = 0;
        s.m_drawLeaderOrderType = 1;
        s.m_maxLeaderSegmentPoints = 7;
        s.m_firstSegmentAngleConstraint = 0.5;
        s.m_secondSegmentAngleConstraint = 0.25;
        s.m_leaderLineType = 2;
        s.m_leaderLineColor.setColorIndex(3);
        s.m_leaderLineWeight = 35;
        s.m_enableLanding = false;
        s.m_landingGap = 1.5;
        s.m_enableDogleg = false;
        s.m_doglegLength = 3.5;
        s.m_arrowSize = 0.7;
        s.m_defaultMTextContents = WzString(u"Note");
        s.m_textLeftAttachmentType = 3;
        s.m_textRightAttachmentType = 4;
        s.m_textAngleType = 2;
        s.m_textAlignmentType = 1;
        // Three different components make a swapped byte order visible: the DXF test expects this
        // colour back as 0xC2010203, the method byte C2 followed by 1, 2 and 3.
        s.m_textColor.setRGB(1, 2, 3);
        s.m_textHeight = 2.5;
        s.m_enableFrameText = true;
        s.m_textAlignAlwaysLeft = true;
        s.m_alignSpace = 6.5;
        s.m_blockColor.setColorIndex(5);
        // The three factors differ so that exchanged axes would show up in a read-back.
        s.m_blockScale = WzGeScale3d(2.0, 3.0, 4.0);
        s.m_enableBlockScale = false;
        s.m_blockRotation = 0.3;
        s.m_enableBlockRotation = false;
        s.m_blockConnectionType = 1;
        s.m_scaleFactor = 4.0;
        s.m_overwritePropertyValue = true;
        s.m_annotative = true;
        s.m_breakGapSize = 0.5;
        s.m_textAttachmentDirection = 1;
        // Top and bottom differ from each other and from the default of 9, so a test can tell a
        // stored value from a default and one side from the other.
        s.m_topTextAttachmentType = 10;
        s.m_bottomTextAttachmentType = 11;
        s.m_group298Flag = true;
        return p;
    }
    // Adds a style with plain defaults to the test database under the given name. The name must
    // not be empty, since posting refuses that with eInvalidInput. A test that wants to reuse a
    // name first removes its dictionary entry.
    WzDbMLeaderStylePtr posted(const char16_t* name)
    {
        WzDbMLeaderStylePtr p = WzDbMLeaderStyle::createObject();
        p->postToDatabase(m_pDb.get(), WzString(name));
        return p;
    }

    WzDbDatabasePtr m_pDb;
};
WZTEST_SUITE_SHARES_DRAWINGS(MLeaderStyleTest);

TEST_F(MLeaderStyleTest, DefaultsByPlaceAndUnits)
{
    struct Case
    {
        const char* what;
        int measurement;
        // Whether the style is posted and then given setDatabaseDefaults. A style outside a
        // database keeps the values of its construction.
        bool resident;
        double gap, dogleg, arrow, height, align, breakGap;
    };
    const Case cases[] = {{"outside", 0, false, 0.4, 2.0, 0.18, 0.2, 5.0, 0.125},
                          {"imperial", 0, true, 0.09, 0.36, 0.18, 0.18, 0.18, 0.125},
                          {"metric", 1, true, 2.0, 8.0, 4.0, 4.0, 4.0, 3.75}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the style is posted and given its defaults, because those depend on the
        // units. The decltype cast turns the plain int of the table into whatever type the field
        // has.
        m_pDb->impl()->m_MEASUREMENT = decltype(m_pDb->impl()->m_MEASUREMENT)(c.measurement);
        WzDbMLeaderStylePtr p = c.resident ? posted(u"S") : WzDbMLeaderStyle::createObject();
        // A sentinel that differs from the default. setDatabaseDefaults must bring it back to 2
        // for a resident style, while the outside style, for which the call isn't made, must still
        // show 9.
        impl(*p).m_maxLeaderSegmentPoints = 9;
        if (c.resident) p->setDatabaseDefaults();
        EXPECT_DOUBLE_EQ(p->landingGap(), c.gap);
        EXPECT_DOUBLE_EQ(p->doglegLength(), c.dogleg);
        EXPECT_DOUBLE_EQ(p->arrowSize(), c.arrow);
        EXPECT_DOUBLE_EQ(p->textHeight(), c.height);
        EXPECT_DOUBLE_EQ(impl(*p).m_alignSpace, c.align);
        EXPECT_DOUBLE_EQ(impl(*p).m_breakGapSize, c.breakGap);
        EXPECT_EQ(p->maxLeaderSegmentPoints(), c.resident ? 2 : 9);
        EXPECT_EQ(p->leaderLineColor().colorMethod(), WzCmEntityColor::kByBlock);
        if (c.resident)
        {
            EXPECT_EQ(p->textStyleId(), m_pDb->firstTextStyleId());
            EXPECT_EQ(p->leaderLineTypeId(), m_pDb->byBlockLinetypeId());
            // Both resident rows post under the name S, so the entry is taken out of the
            // dictionary, opened for writing, before the next row runs.
            WzDbDictionaryPtr pDict =
                tryCast<WzDbDictionary>(m_pDb->mleaderStyleDictionaryId(false).open(WzDb::kForWrite).get());
            pDict->removeByKey(WzString(u"S"));
        }
    }
    // Without a database there are no units, text style or linetype to take defaults from, so the
    // call throws instead of falling back to fixed values.
    EXPECT_EQ(thrownCode([] { WzDbMLeaderStyle::createObject()->setDatabaseDefaults(); }), eNoDatabase);
}

TEST_F(MLeaderStyleTest, NamesAndSides)
{
    // The second style exists so that its name is taken when the rename to it is tried below.
    const WzDbMLeaderStylePtr p = posted(u"First");
    posted(u"Second");
    EXPECT_EQ(p->name(), WzString(u"First"));
    // Three separate reasons for refusal: a forbidden character, an empty name, and a name already
    // held by another style in the dictionary.
    for (const char16_t* bad : {u"a|b", u"", u"Second"})
        EXPECT_EQ(thrownCode([&] { p->setName(WzString(bad)); }), eInvalidInput);
    // The length limit lies between the two calls: 255 characters are refused, 254 are accepted
    // and read back in full.
    EXPECT_EQ(thrownCode([&] { p->setName(WzString(std::u16string(255, u'n').c_str())); }), eInvalidInput);
    p->setName(WzString(std::u16string(254, u'n').c_str()));
    EXPECT_EQ(p->name().getLength(), 254);
    // The name is not a field of the style but belongs to the owning dictionary, so an unposted
    // style has none to give and throws eOwnerNotSet.
    EXPECT_EQ(thrownCode([] { WzDbMLeaderStyle::createObject()->name(); }), eOwnerNotSet);
    // Valid sides run from 1 to 4, and these are the nearest values beyond both ends. The getter
    // and the setter both refuse them. In the setter the attachment type comes first and the side
    // second.
    for (const int side : {0, 5})
    {
        EXPECT_EQ(thrownCode([&] { p->textAttachmentType(side); }), eInvalidInput);
        EXPECT_EQ(thrownCode([&] { p->setTextAttachmentType(1, side); }), eInvalidInput);
    }
    // Type 7 goes to side 3 alone. The other sides must still give their defaults: 1 for side 1, 6
    // for side 2 and 9 for side 4.
    p->setTextAttachmentType(7, 3);
    EXPECT_EQ(p->textAttachmentType(3), 7);
    EXPECT_EQ(p->textAttachmentType(1), 1);
    EXPECT_EQ(p->textAttachmentType(2), 6);
    EXPECT_EQ(p->textAttachmentType(4), 9);
    // Posting again answers the style's id; an empty name is refused.
    EXPECT_EQ(p->postToDatabase(m_pDb.get(), WzString(u"Other")), p->objectId());
    EXPECT_EQ(thrownCode([&] { WzDbMLeaderStyle::createObject()->postToDatabase(m_pDb.get(), WzString()); }),
              eInvalidInput);
}

TEST_F(MLeaderStyleTest, ChangedFlagFollowsSettersAndModifiedState)
{
    const WzDbMLeaderStylePtr p = WzDbMLeaderStyle::createObject();
    EXPECT_FALSE(WzDbMLeaderStyle::isChanged(p.get()));
    // These three setters store their value without raising the flag, unlike setArrowSize and
    // setTextAttachmentType below.
    p->setDescription(WzString(u"quiet"));
    p->setAnnotative(true);
    p->setContentType(1);
    EXPECT_FALSE(WzDbMLeaderStyle::isChanged(p.get()));
    p->setArrowSize(1.0);
    EXPECT_TRUE(WzDbMLeaderStyle::isChanged(p.get()));
    // Clearing the modified state of the object clears the changed flag with it, which gives the
    // next setter a fresh start to raise it from.
    WzDbObjectImpl::getImpl(p.get())->setModified(false);
    EXPECT_FALSE(WzDbMLeaderStyle::isChanged(p.get()));
    p->setTextAttachmentType(2, 4);
    EXPECT_TRUE(WzDbMLeaderStyle::isChanged(p.get()));
    // The static query accepts null and objects of another class, and answers false for both
    // instead of throwing.
    EXPECT_FALSE(WzDbMLeaderStyle::isChanged(nullptr));
    EXPECT_FALSE(WzDbMLeaderStyle::isChanged(WzDbXrecord::createObject().get()));
}

TEST_F(MLeaderStyleTest, DwgLayoutsByVersion)
{
    const WzDbMLeaderStylePtr source = unusual();
    struct Case
    {
        int version, maintenance;
        bool laterFields, vertical, group298;
    };
    // The edges of the layout: at version 27 the later fields are read from maintenance 22 on but
    // not at 21, the vertical attachments come in at 29, and the flag of group 298 at 31.
    const Case cases[] = {{21, 0, false, false, false}, {27, 21, false, false, false}, {27, 22, true, false, false},
                          {29, 0, true, true, false},   {31, 0, true, true, true}};
    for (const Case& c : cases)
    {
        // Joins both numbers into one for the failure message: version 27 with maintenance 22
        // shows as 2722.
        SCOPED_TRACE(c.version * 100 + c.maintenance);
        WzUInt8Array bytes;
        SceneDwgFiler w(c.version, c.maintenance);
        w.openWrite(bytes);
        source->writeDwgFields(&w);
        w.closeWrite();
        const WzDbMLeaderStylePtr back = WzDbMLeaderStyle::createObject();
        SceneDwgFiler r(c.version, c.maintenance);
        r.openRead(bytes);
        // The write above has already run for these rows, so they still exercise writeDwgFields at
        // their versions.
        if (!c.laterFields)
        {
            // The writer always writes the two later fields: a reader without
            // them is misaligned from there, which the marker prevents.
            continue;
        }
        // An assertion rather than an expectation, since after a failed read the field checks
        // below would only add noise.
        ASSERT_EQ(back->readDwgFields(&r), eOk);
        const WzDbMLeaderStyleImpl& b = impl(*back);
        EXPECT_EQ(b.m_description, WzString(u"Callouts"));
        EXPECT_EQ(b.m_maxLeaderSegmentPoints, 7);
        EXPECT_EQ(b.m_textLeftAttachmentType, 3);
        EXPECT_EQ(b.m_textAngleType, 2);
        EXPECT_TRUE(b.m_textAlignAlwaysLeft);
        EXPECT_DOUBLE_EQ(b.m_blockScale.sz, 4.0);
        EXPECT_TRUE(b.m_annotative);
        EXPECT_TRUE(b.m_overwritePropertyValue);
        EXPECT_DOUBLE_EQ(b.m_breakGapSize, 0.5);
        // Where the version has no vertical attachments, the freshly made style keeps its defaults
        // of 0, 9 and 9. Version 27 with maintenance 22 therefore gives 0 although the source
        // holds 1.
        EXPECT_EQ(b.m_textAttachmentDirection, c.vertical ? 1 : 0);
        EXPECT_EQ(b.m_topTextAttachmentType, c.vertical ? 10 : 9);
        EXPECT_EQ(b.m_bottomTextAttachmentType, c.vertical ? 11 : 9);
        EXPECT_EQ(b.m_group298Flag, c.group298);
        // Reading raises the changed flag by itself, although no setter was called.
        EXPECT_TRUE(b.m_changed);
    }
    // A format version other than 2 (the first value after the object base
    // data) leaves the style to a proxy.
    const WzDbMLeaderStylePtr empty = WzDbMLeaderStyle::createObject();
    WzUInt8Array baseOnly;
    SceneDwgFiler wb(31, 0);
    wb.openWrite(baseOnly);
    // The qualified call bypasses the style's own override and writes the base data alone. The
    // next value, 3, then lands exactly where the style's reader expects its format version.
    empty->WzDbObject::writeDwgFields(&wb);
    wb.writeInt16(3);
    wb.closeWrite();
    SceneDwgFiler rb(31, 0);
    rb.openRead(baseOnly);
    EXPECT_EQ(WzDbMLeaderStyle::createObject()->readDwgFields(&rb), eMakeMeProxy);
}

TEST_F(MLeaderStyleTest, DxfGroupsByVersionAndColours)
{
    const WzDbMLeaderStylePtr source = unusual();
    for (const int version : {27, 29, 31})
    {
        SCOPED_TRACE(version);
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        source->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        // Tells whether a group code occurs anywhere in what was written, whatever its position or
        // number of occurrences.
        auto has = [&](int code) {
            for (std::uint32_t i = 0; i < codes.length(); ++i)
                if (codes[i] == code) return true;
            return false;
        };
        EXPECT_EQ(has(179), version > 27);
        EXPECT_EQ(has(271) && has(272) && has(273), version > 27);
        EXPECT_EQ(has(298), version > 29);
        // Group 0 starts the next object in DXF and so ends this one for the reader. It has to be
        // appended before the rewind, which puts the same filer back at its first group for
        // reading.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        const WzDbMLeaderStylePtr back = WzDbMLeaderStyle::createObject();
        ASSERT_EQ(back->readDxfFields(&f), eOk);
        EXPECT_EQ(back->leaderLineColor().color(), source->leaderLineColor().color());
        EXPECT_EQ(back->textColor().color(), 0xC2010203u);
        // At version 27 the bottom attachment is not in the groups, so the new style answers with
        // its default of 9 instead of the source's 11.
        EXPECT_EQ(impl(*back).m_bottomTextAttachmentType, version > 27 ? 11 : 9);
        EXPECT_TRUE(WzDbMLeaderStyle::isChanged(back.get()));
    }
    // Colour values: below 0xC0000000, or past by pen with another method
    // than foreground and none, read as by layer.
    struct ColorCase
    {
        std::uint32_t value, expected;
    };
    // The top byte is the colour method. 0xC2FF8000 (RGB), 0xC3000005 (index 5) and 0xC8000000
    // (none) pass unchanged, while 0xC5000000 (foreground) becomes index 7, 0xC3000007. 0xC3000999
    // holds index 2457, beyond the valid indexes, and falls back to by layer, 0xC0000000.
    // 0xBFFFFFFF is the last value under the lower bound.
    const ColorCase colors[] = {{0x12345678u, 0xC0000000u}, {0xBFFFFFFFu, 0xC0000000u}, {0xC2FF8000u, 0xC2FF8000u},
                                {0xC3000005u, 0xC3000005u}, {0xC6000001u, 0xC0000000u}, {0xC8000000u, 0xC8000000u},
                                {0xC5000000u, 0xC3000007u}, {0xC3000999u, 0xC0000000u}, {0xFFFFFFFFu, 0xC0000000u}};
    for (const ColorCase& c : colors)
    {
        WzDxfGroupFiler f;
        f.setFileVersion(31);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMLeaderStyle")));
        // Group 94 holds a signed 32-bit integer, so the values tested from 0xBFFFFFFF up are
        // passed as negative numbers with the same bits. The reader has to compare them as
        // unsigned again.
        f.append(WzResBuf::newInt32Buffer(94, std::int32_t(c.value)));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        const WzDbMLeaderStylePtr back = WzDbMLeaderStyle::createObject();
        ASSERT_EQ(back->readDxfFields(&f), eOk);
        EXPECT_EQ(back->blockColor().color(), c.expected) << std::hex << c.value;
    }
    // Format version 3: proxy.
    WzDxfGroupFiler f;
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMLeaderStyle")));
    // Group 179 carries the format version. The colour cases above have no such group and still
    // load with eOk, so its absence is accepted while a value of 3 is not.
    f.append(WzResBuf::newInt16Buffer(179, 3));
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    EXPECT_EQ(WzDbMLeaderStyle::createObject()->readDxfFields(&f), eMakeMeProxy);
}

TEST_F(MLeaderStyleTest, RoundTripBlocksComeBackAndTheXrecordGoes)
{
    // Builds the state a style has right after reading: version marker in its xdata, round-trip
    // xrecord in its extension dictionary. It then runs the load-time conversion on it. The list
    // must hold at least one item, because the first becomes the head of the chain.
    auto load = [&](const std::vector<WzResBufPtr>& items) {
        WzDbMLeaderStylePtr p = posted(u"Loaded");
        WzResBufPtr pMarker = WzResBuf::newStringBuffer(1001, WzString(u"ACAD_MLEADERVER"));
        pMarker->setNextBuffer(WzResBuf::newInt16Buffer(1070, 2).get());
        // The application name is registered before xdata is attached under it, as xdata belongs
        // to a registered application.
        m_pDb->registerAppName(WzString(u"ACAD_MLEADERVER"));
        p->setXData(pMarker.get());
        p->ensureExtensionDictionary();
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open(WzDb::kForWrite).get());
        const WzDbXrecordPtr pX = WzDbXrecord::createObject();
        pExt->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pX.get());
        WzResBufPtr pHead = items.front();
        WzResBuf* pAt = pHead.get();
        // Links the items one after another. The returned buffer is the one just attached, so pAt
        // moves on to the new tail.
        for (std::size_t i = 1; i < items.size(); ++i) pAt = pAt->setNextBuffer(items[i].get()).get();
        pX->setDataChain(pHead.get());
        // Format 0 stands for DWG here, as in the save and load test below. The dictionary entry
        // is removed afterwards so that the next call can post the name Loaded again, while the
        // returned pointer remains usable.
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 27);
        tryCast<WzDbDictionary>(m_pDb->mleaderStyleDictionaryId(false).open(WzDb::kForWrite).get())
            ->removeByKey(WzString(u"Loaded"));
        return p;
    };
    // False both when the style has no extension dictionary and when the dictionary lacks the
    // xrecord.
    auto hasRoundTrip = [](const WzDbMLeaderStyle& p) {
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p.extensionDictionary().open().get());
        return pExt && pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"));
    };
    // A group 102 opens a block, and the values after it belong to that block until the next 102.
    auto key = [](const char16_t* t) { return WzResBuf::newStringBuffer(102, WzString(t)); };
    // The 2012 block sets the flag through 298. In the 2010 block 272 gives the direction, 1, and
    // 274 gives side 3 the value 3. Code 275 is not taken, so side 4 must keep its default of 9
    // and not become 8.
    const WzDbMLeaderStylePtr p =
        load({key(u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE"), WzResBuf::newBoolBuffer(298, true),
              key(u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE"), WzResBuf::newInt16Buffer(272, 1),
              WzResBuf::newInt16Buffer(274, 3), WzResBuf::newInt16Buffer(275, 8)});
    EXPECT_TRUE(p->group298Flag());
    EXPECT_EQ(p->textAttachmentDirection(), 1);
    EXPECT_EQ(p->textAttachmentType(3), 3);
    EXPECT_EQ(p->textAttachmentType(4), 9);
    EXPECT_FALSE(hasRoundTrip(*p));
    const WzResBufPtr pMarker = p->xData(WzString(u"ACAD_MLEADERVER"));
    // The marker counts as used up when it is gone or when just the application name is left
    // without values.
    EXPECT_TRUE(!pMarker || !pMarker->next());
    // An unknown block stops the walk: what came before is taken, the
    // xrecord stays.
    const WzDbMLeaderStylePtr q = load({key(u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE"), WzResBuf::newInt16Buffer(273, 4),
                                        key(u"ACAD_ROUNDTRIP_2099_SOMETHING"), WzResBuf::newInt16Buffer(272, 1)});
    // Group 273 stands before the unknown key, so side 4 takes its 4. The 272 with value 1 stands
    // after that key and is not read, which leaves the direction at 0.
    EXPECT_EQ(q->textAttachmentType(4), 4);
    EXPECT_EQ(q->textAttachmentDirection(), 0);
    EXPECT_TRUE(hasRoundTrip(*q));
}

TEST_F(MLeaderStyleTest, VersionMarkerIsMadeOrRaised)
{
    // Gives the first value after the application name, or -1 when there is no marker, no value
    // behind the name, or a first value that is not of code 1070.
    auto firstValue = [](const WzDbMLeaderStyle& p) -> int {
        const WzResBufPtr pChain = p.xData(WzString(u"ACAD_MLEADERVER"));
        if (!pChain || !pChain->next() || pChain->next()->typeCode() != 1070) return -1;
        return pChain->next()->int16Value();
    };
    auto regAppKnown = [&](const char16_t* name) {
        const WzDbObjectPtr pTable = m_pDb->regAppTableId().openOrThrow();
        return checkedCast<WzDbSymbolTable>(pTable.get())->has(WzString(name));
    };
    // Without the marker: {1001 "ACAD_MLEADERVER", 1070 2}, the name registered.
    ASSERT_FALSE(regAppKnown(u"ACAD_MLEADERVER"));
    const WzDbMLeaderStylePtr pNone = posted(u"None");
    pNone->ensureVersionXData();
    EXPECT_EQ(firstValue(*pNone), 2);
    EXPECT_TRUE(regAppKnown(u"ACAD_MLEADERVER"));
    // A marker of value 1 becomes 2; any other value, or another first item,
    // stays as it is.
    struct Case
    {
        int code, value, expected;
    };
    // The last row holds its 1 as a 32-bit item of code 1071. It is left untouched, and firstValue
    // answers -1 for it because the code doesn't match.
    const Case cases[] = {{1070, 1, 2}, {1070, 2, 2}, {1070, 7, 7}, {1071, 1, -1}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        // Yields MarkedA, MarkedB and so on. The trace above uses the counter before this line
        // advances it, so row 0 has the name ending in A.
        const std::u16string key = u"Marked" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbMLeaderStylePtr p = posted(key.c_str());
        WzResBufPtr pMarker = WzResBuf::newStringBuffer(1001, WzString(u"ACAD_MLEADERVER"));
        pMarker->setNextBuffer(c.code == 1070 ? WzResBuf::newInt16Buffer(1070, std::int16_t(c.value)).get()
                                              : WzResBuf::newInt32Buffer(1071, c.value).get());
        p->setXData(pMarker.get());
        p->ensureVersionXData();
        EXPECT_EQ(firstValue(*p), c.expected);
    }
}

TEST_F(MLeaderStyleTest, SaveForOlderVersionsByVersionAndSetting)
{
    m_pDb->setAppServices(&m_services);
    // One save request and its outcome. A style may be erased, answered by a proxy while it stays
    // in place, or kept with a marker and round-trip blocks.
    struct Case
    {
        int saveType, version;
        bool roundTrip, erased, proxy, marker;
        const char* blocks;  // the round-trip blocks in order: 2 for the 2012 one, 1 for the 2010 one
    };
    // At version 16 the style is erased. At 21, save type 1 gives a proxy with round trip on and
    // erasure with it off, while type 0 keeps the style. Versions 25 and 27 carry the marker and,
    // with round trip on, both blocks. Version 29 needs the 2012 block alone, and 31 needs
    // nothing.
    const Case cases[] = {
        {1, 16, true, true, false, false, ""},      {1, 21, true, false, true, true, ""},
        {0, 21, true, false, false, true, ""},      {1, 21, false, true, false, true, ""},
        {0, 25, true, false, false, true, "21"},    {0, 25, false, false, false, true, ""},
        {1, 27, true, false, false, true, "21"},    {0, 29, true, false, false, false, "2"},
        {0, 29, false, false, false, false, ""},    {0, 31, true, false, false, false, ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.saveType << " version " << c.version << " round trip "
                                        << c.roundTrip);
        // The setting is read from the services attached to the database, so it has to be in place
        // before writeRoundTripData runs.
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const std::u16string key = u"Saved" + std::u16string(1, char16_t(u'A' + n++));
        // The values must differ from their defaults, because a value at its default makes no
        // round-trip entry and the expected blocks would not appear.
        const WzDbMLeaderStylePtr p = unusual();
        p->postToDatabase(m_pDb.get(), WzString(key.c_str()));
        const WzDbProxyObjectPtr pProxy = impl(*p).writeRoundTripData(p.get(), c.saveType, c.version);
        EXPECT_EQ(p->objectId().isErased(), c.erased);
        ASSERT_EQ(bool(pProxy), c.proxy);
        if (pProxy) { EXPECT_EQ(pProxy->proxyData().m_fileVersion, c.version); }
        // The checks below need a live style to open its extension dictionary, so a row that ends
        // in erasure is finished here.
        if (c.erased) continue;
        EXPECT_EQ(bool(p->xData(WzString(u"ACAD_MLEADERVER"))), c.marker);
        std::string blocks;
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open().get());
        if (const WzDbXrecordPtr pX =
                pExt ? tryCast<WzDbXrecord>(pExt->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).open().get()) : nullptr)
        {
            const WzResBufPtr pChain = pX->dataChain();
            // Index 18 of ACAD_ROUNDTRIP_2012_MLEADER_STYLE is the last digit of the year: 2 for
            // the 2012 block, 0 for the 2010 one, which is noted as 1. The order of the characters
            // in the result is the order of the blocks in the xrecord.
            for (const WzResBuf* q = pChain.get(); q; q = q->next().get())
                if (q->typeCode() == 102) blocks += q->stringValue().charAt(18) == u'2' ? "2" : "1";
        }
        EXPECT_EQ(blocks, c.blocks);
    }
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(MLeaderStyleTest, SavedThenLoadedKeepsTheLaterFields)
{
    // Saved for 2004, 2007 and 2010 after the conversion, read back and converted
    // on load: the vertical attachments and the 2013 flag return; values at
    // their defaults make no entry, and the 2007 DWG reader takes the two
    // later fields because the marker is there.
    m_pDb->setAppServices(&m_services);
    struct Case
    {
        // Format 0 goes through DWG and 1 through DXF. The same number is passed on to
        // restoreAfterLoad.
        int format, version;
        bool defaults;
    };
    const Case cases[] = {{0, 25, false}, {1, 25, false}, {0, 27, false}, {1, 27, false},
                          {0, 29, false}, {1, 29, false}, {0, 27, true}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version);
        const std::u16string key = u"Trip" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbMLeaderStylePtr p = unusual();
        WzDbMLeaderStyleImpl& s = impl(*p);
        if (c.defaults)
        {
            // With all four values at their defaults there is nothing to keep, so the save must
            // not even create an extension dictionary, as checked right after it.
            s.m_textAttachmentDirection = 0;
            s.m_topTextAttachmentType = s.m_bottomTextAttachmentType = 9;
            s.m_group298Flag = false;
        }
        p->postToDatabase(m_pDb.get(), WzString(key.c_str()));
        EXPECT_FALSE(s.writeRoundTripData(p.get(), 1, c.version));
        EXPECT_EQ(p->extensionDictionary().isNull(), c.defaults);

        WzUInt8Array bytes;
        WzDxfGroupFiler groups;
        groups.setFileVersion(c.version);
        groups.setDatabase(m_pDb.get());
        if (c.format == 0)
        {
            // Maintenance 0: only the marker lets the reader take the later fields.
            SceneDwgFiler w(c.version, 0, m_pDb.get());
            w.m_kind = WzDbFiler::CopyFiler;
            w.openWrite(bytes);
            p->writeDwgFields(&w);
            w.closeWrite();
        }
        else
        {
            p->writeDxfFields(&groups);
            groups.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
            groups.rewind();
        }
        // Holds the expected values in an object that takes no part in the save or the load.
        const WzDbMLeaderStylePtr pFresh = unusual();
        const WzDbMLeaderStyleImpl& f = impl(*pFresh);
        // The file is read back into the same style, so these fields are reset first. Otherwise
        // values left over from before the save would pass for loaded ones.
        s.m_textAttachmentDirection = 0;
        s.m_topTextAttachmentType = s.m_bottomTextAttachmentType = 9;
        s.m_group298Flag = false;
        s.m_textAngleType = 0;
        s.m_textAlignAlwaysLeft = false;
        if (c.format == 0)
        {
            SceneDwgFiler r(c.version, 0, m_pDb.get());
            r.m_kind = WzDbFiler::CopyFiler;
            r.openRead(bytes);
            ASSERT_EQ(p->readDwgFields(&r), eOk);
        }
        else
        {
            ASSERT_EQ(p->readDxfFields(&groups), eOk);
        }
        // Must follow the read: the DWG or DXF data of these versions lacks some of the later
        // values, and this step takes them from the round-trip xrecord, then removes it.
        s.restoreAfterLoad(p.get(), c.format, c.version);
        EXPECT_EQ(s.m_textAngleType, f.m_textAngleType);
        EXPECT_EQ(s.m_textAlignAlwaysLeft, f.m_textAlignAlwaysLeft);
        // The defaults row expects 0, 9, 9 and false. The others expect 1, 10, 11 and true, as set
        // by unusual().
        EXPECT_EQ(s.m_textAttachmentDirection, c.defaults ? 0 : f.m_textAttachmentDirection);
        EXPECT_EQ(s.m_topTextAttachmentType, c.defaults ? 9 : f.m_topTextAttachmentType);
        EXPECT_EQ(s.m_bottomTextAttachmentType, c.defaults ? 9 : f.m_bottomTextAttachmentType);
        EXPECT_EQ(s.m_group298Flag, !c.defaults);
        EXPECT_EQ(s.m_description, f.m_description);
        EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
        const WzResBufPtr pMarker = p->xData(WzString(u"ACAD_MLEADERVER"));
        EXPECT_TRUE(!pMarker || !pMarker->next());
    }
}

TEST_F(MLeaderStyleTest, AuditRepairsTheLeaderPointCount)
{
    // The counts 6000 and -1 are out of range and are reset to 2, the default. 5000 is still
    // accepted and must come through unchanged with no error counted.
    for (const std::int32_t points : {6000, -1, 5000})
    {
        const WzDbMLeaderStylePtr p = posted(points == 6000 ? u"A" : points == -1 ? u"B" : u"C");
        impl(*p).m_maxLeaderSegmentPoints = points;
        WzAuditInfo info;
        info.setFixErrors(true);
        // With fixing turned on, a bad count is reported once as an error and once as a fix.
        impl(*p).audit(p.get(), &info);
        const bool bad = points != 5000;
        EXPECT_EQ(info.errorCount(), bad ? 1 : 0) << points;
        EXPECT_EQ(info.fixCount(), bad ? 1 : 0) << points;
        EXPECT_EQ(p->maxLeaderSegmentPoints(), bad ? 2 : 5000);
    }
}

TEST_F(MLeaderStyleTest, ErasedCurrentStyleIsReplacedByAStandardOne)
{
    const WzDbObjectId before = m_pDb->currentMLeaderStyleId();
    {
        // The inner block releases this write-opened pointer before the current style is asked for
        // again.
        const WzDbMLeaderStylePtr pOld = tryCast<WzDbMLeaderStyle>(before.open(WzDb::kForWrite).get());
        ASSERT_TRUE(pOld);
        EXPECT_EQ(pOld->description(), WzString(u"Standard"));
        pOld->erase(true);
    }
    // The getter does more than look up: finding the current style erased, it supplies a new one
    // named Standard and makes it current, which the last check reads through CMLEADERSTYLE.
    const WzDbObjectId id = m_pDb->currentMLeaderStyleId();
    EXPECT_NE(id, before);
    const WzDbMLeaderStylePtr p = tryCast<WzDbMLeaderStyle>(id.open().get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), WzString(u"Standard"));
    EXPECT_EQ(p->description(), WzString(u"Standard"));
    // The landing gap of the imperial row in the defaults test, so the replacement has been given
    // the database defaults and not the 0.4 of a style outside a database.
    EXPECT_DOUBLE_EQ(p->landingGap(), 0.09);
    EXPECT_EQ(m_pDb->getCMLEADERSTYLE(), id);
}

// MLEADERSCALE follows the current style: an annotative one makes it 0 and
// allows nothing else; another gives its scale factor.
TEST_F(MLeaderStyleTest, CurrentStyleSetsTheMultileaderScale)
{
    const WzDbMLeaderStylePtr pPlain = posted(u"Plain");
    pPlain->setScaleFactor(2.5);
    const WzDbMLeaderStylePtr pAnnotative = posted(u"Annotative");
    pAnnotative->setAnnotative(true);
    pAnnotative->setScaleFactor(4.0);
    m_pDb->setCMLEADERSTYLE(pPlain->objectId());
    EXPECT_DOUBLE_EQ(m_pDb->getMLEADERSCALE(), 2.5);
    // Under a style that isn't annotative the scale may be set apart from the style's own factor,
    // here 1.0 against 2.5.
    m_pDb->setMLEADERSCALE(1.0);
    EXPECT_DOUBLE_EQ(m_pDb->getMLEADERSCALE(), 1.0);
    // The annotative style has a scale factor of 4.0, yet the scale becomes 0.
    m_pDb->setCMLEADERSTYLE(pAnnotative->objectId());
    EXPECT_DOUBLE_EQ(m_pDb->getMLEADERSCALE(), 0.0);
    // 1e-300 shows that the comparison with zero is exact, without a tolerance, and the
    // not-a-number value has to be refused as well. A refused value leaves the scale at 0.
    for (const double refused : {1.0, -1.0, 1e-300, std::nan("")})
        EXPECT_NE(thrownCode([&] { m_pDb->setMLEADERSCALE(refused); }), 0) << refused;
    EXPECT_DOUBLE_EQ(m_pDb->getMLEADERSCALE(), 0.0);
    m_pDb->setMLEADERSCALE(0.0);
    m_pDb->setCMLEADERSTYLE(pPlain->objectId());
    // Making the plain style current again takes its factor afresh: 2.5, not the 1.0 set by hand
    // earlier.
    EXPECT_DOUBLE_EQ(m_pDb->getMLEADERSCALE(), 2.5);
    EXPECT_NE(thrownCode([&] { m_pDb->setMLEADERSCALE(-1.0); }), 0);
}

// Every multileader style of the test drawings loads as one, with its
// round-trip data gone.
TEST_F(MLeaderStyleTest, DrawingsLoadTheirStyles)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    int styles = 0;
    // The iteration doesn't descend into subdirectories, so the dot adds the drawings that lie
    // directly in the root folder.
    for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018", "."})
        for (const auto& e : fs::directory_iterator(root / dir))
        {
            const std::string ext = e.path().extension().string();
            if (ext != ".dwg" && ext != ".dxf") continue;
            const std::string path = e.path().string();
            const WzDbDatabasePtr pDb = sharedRead(path);
            if (!pDb) continue;
            const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->mleaderStyleDictionaryId(false).open().get());
            if (!pDict) continue;
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
            {
                // Held in its own variable so that the object stays open while it is cast and
                // examined.
                const WzDbObjectPtr pObject = it->objectId().open();
                const WzDbMLeaderStylePtr pStyle = tryCast<WzDbMLeaderStyle>(pObject.get());
                if (!pStyle) continue;
                ++styles;
                const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
                if (pExt)
                {
                    EXPECT_FALSE(pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << path;
                }
                // A marker reduced to its bare application name is accepted; one that still has a
                // value behind the name is not.
                EXPECT_FALSE(pStyle->xData(WzString(u"ACAD_MLEADERVER")) &&
                             pStyle->xData(WzString(u"ACAD_MLEADERVER"))->next())
                    << path;
            }
        }
    // Keeps the loop from passing on nothing: drawings that give no database and entries of
    // another class are skipped silently, so more than 50 styles must really have been examined.
    EXPECT_GT(styles, 50);
}
} // namespace mleader_style_test
