// The visual style object: its operations and their refusals, its name in
// the dictionary, the drawing wrapper, the presets every database gets, its
// DWG and DXF layouts by file version and the load-time conversion of the
// marker and round-trip entries older files carry.

#include "fileio/DwgLoadFixture.h"
#include "SceneDwgFiler.h"
#include "../FilerKindCopies.h"

#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/headerfiling/WzDbVisualStyleUse.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/values/WzResBuf.h"
#include "VisualStyleText.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace visual_style_object_test
{
using wztest::thrownCode;

// Visual-style traits that keep what they are given.
class VsTraitsKeeper : public WzGiVisualStyleTraits
{
public:
    // The pointer is stored raw and holds no reference, so whoever reads m_pStyle later must take
    // one before the style that supplied it goes away.
    void setVisualStyle(const WzGiVisualStyleCPtr& p) override { m_pStyle = p; }
    WzGiVisualStyleCPtr visualStyle() const override { return m_pStyle; }
    WzGiVisualStyleCPtr m_pStyle = nullptr;
};

// Gives each test a database of its own, already filled with the default objects and therefore
// with the preset visual styles, so a test may empty or damage the dictionary without touching the
// next one.
class VisualStyleObjectTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        // The database is let go before the base fixture takes down what it set up for it, the
        // reverse of the order in SetUp.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    // Asks for the dictionary without allowing its creation, so calling this helper cannot repair
    // what a test has just removed. The result is null when the id leads to something other than a
    // dictionary. Pass kForWrite before changing entries.
    WzDbDictionaryPtr styleDictionary(int mode = WzDb::kForRead)
    {
        return tryCast<WzDbDictionary>(m_pDb->visualStyleDictionaryId(false).open(mode).get());
    }

    // A style with values away from every default, so that a layout that
    // drops or shifts a field shows.
    static WzDbVisualStylePtr unusualStyle()
    {
        WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
        p->setDescription(WzString(u"Mine"));
        // The type comes before the single values because setType loads values that belong to the
        // type: type 27, for instance, turns property 25 from 1 into 5. Set afterwards, it could
        // overwrite what the lines below put in.
        p->setType(24);
        p->setInternalUseOnly(true);
        // The third argument is the operation stored with the value. A new style has operation 1
        // here, so the 3 shows whether a layout carries operations at all.
        p->setPropertyValue(1, std::int32_t(7), 3);
        p->setPropertyValue(4, 0.125, 4);
        WzCmColor named;
        named.setRGB(10, 20, 30);
        // The colour has both a name and a book name on top of its RGB. The RGB 10, 20, 30 comes
        // back as 0xC20A141E, where the top byte C2 marks a true colour.
        named.setNames(WzString(u"Moss"), WzString(u"Greens"));
        p->setPropertyValue(6, &named, 5);
        p->setPropertyValue(13, 33.5, 6);
        p->setPropertyValue(17, std::int32_t(3), 2);
        // The negative jitter shows a layout that loses the sign.
        p->setPropertyValue(19, std::int32_t(-4), 2);
        p->setPropertyValue(21, std::int32_t(9), 2);
        // 200 does not fit a signed byte, where it would turn into -56, so a field narrowed that
        // way would show.
        p->setPropertyValue(22, std::int32_t(200), 2);
        // Property 26 is the brightness. The fraction is deliberate: a layout that holds a whole
        // number gives back 0.
        p->setPropertyValue(26, 0.75, 7);
        // Properties above 27 are absent from the field layouts before version 31, so this one
        // separates the two groups of versions.
        p->setPropertyValue(37, std::int32_t(-12), 8);
        p->setPropertyValue(44, &named, 9);
        // Operation 0 differs from the default 1 and also tells a stored zero from an operation
        // that was not carried.
        p->setPropertyValue(57, 2.5, 0);
        // The flag is added to the bits already in property 14. The edge modifiers are 11 before
        // the call, so they become 11 | 0x40, which is 75.
        p->setPropertyFlag(14, 0x40, true);
        return p;
    }

    // Writes the fields at one version and reads them into a new style at the same version; the
    // two filers must agree, since the bytes do not say which layout they have. Whatever the
    // layout leaves out therefore shows the value of a new style. A failed read is reported, but
    // the style is still returned.
    static WzDbVisualStylePtr dwgRoundTrip(const WzDbVisualStyle& source, int version)
    {
        WzUInt8Array bytes;
        SceneDwgFiler w(version);
        w.openWrite(bytes);
        source.writeDwgFields(&w);
        // The write is closed before the array is read, so the bytes are complete when the second
        // filer opens them.
        w.closeWrite();
        WzDbVisualStylePtr back = WzDbVisualStyle::createObject();
        SceneDwgFiler r(version);
        r.openRead(bytes);
        EXPECT_EQ(back->readDwgFields(&r), eOk);
        return back;
    }

    // Writes the groups into one filer, rewinds it and reads them back from the same filer, so
    // version and database are the same on both ways. The codes written are handed out through
    // pCodes when it is given.
    WzDbVisualStylePtr dxfRoundTrip(const WzDbVisualStyle& source, int version, WzArray<int>* pCodes = nullptr)
    {
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        source.writeDxfFields(&f);
        // Copied before the closing group is appended, so the list holds only what the style
        // itself wrote.
        if (pCodes) *pCodes = f.codes();
        // A group of code 0 starts the next record in DXF; it gives the reader a place to stop
        // after the last field.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        WzDbVisualStylePtr back = WzDbVisualStyle::createObject();
        EXPECT_EQ(back->readDxfFields(&f), eOk);
        return back;
    }

    static std::int32_t opOf(const WzDbVisualStyle& s, std::int32_t property)
    {
        // Starts at -1, so an operation that propertyValue does not fill in cannot pass for a real
        // 0 or 1.
        std::int32_t op = -1;
        s.propertyValue(property, &op);
        return op;
    }
    static std::int32_t intOf(const WzDbVisualStyle& s, std::int32_t property, std::int32_t* pOp = nullptr)
    {
        return s.propertyValue(property, pOp)->asInt();
    }

    WzDbDatabasePtr m_pDb;
};

TEST_F(VisualStyleObjectTest, SettersRefuseWhatTheDataRefuses)
{
    const WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
    EXPECT_EQ(p->type(), 10);
    // There are 58 properties, numbered 0 to 57, so 58 is the first number past the end.
    EXPECT_EQ(thrownCode([&] { p->setPropertyValue(58, std::int32_t(1), 1); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setPropertyValue(-1, 1.0, 1); }), eInvalidInput);
    // Property 9 holds a colour, so an integer is the wrong kind of value for it.
    EXPECT_EQ(thrownCode([&] { p->setPropertyValue(9, std::int32_t(1), 1); }), eInvalidInput);
    // The cast picks the overload that takes a colour pointer; a bare nullptr would not say which
    // one is meant.
    EXPECT_EQ(thrownCode([&] { p->setPropertyValue(41, static_cast<const WzCmColor*>(nullptr), 1); }), eInvalidInput);
    // Property 13 is the crease angle, a double, and has no bits to switch.
    EXPECT_EQ(thrownCode([&] { p->setPropertyFlag(13, 1, true); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setPropertyFlag(58, 1, true); }), eInvalidInput);
    std::int32_t op = 0;
    // The refused integer at property 9 must leave both value and operation as they were. The top
    // byte C3 marks a colour by index, here index 7.
    EXPECT_EQ(p->propertyValue(9, &op)->asColor().color(), 0xC3000007u);
    EXPECT_EQ(op, 1);
    EXPECT_TRUE(p->setType(6));
    EXPECT_EQ(p->type(), 6);
    EXPECT_EQ(p->edgeStyle().creaseAngle(), 40.0);
    // Without owner there is no name.
    EXPECT_EQ(thrownCode([&] { p->name(); }), eInvalidOwnerObject);
}

TEST_F(VisualStyleObjectTest, NewDatabaseHasThePresetsInTableOrder)
{
    // Nothing in the test creates styles: the entries must come from createDefaultObjects in
    // SetUp.
    const WzDbDictionaryPtr pDict = styleDictionary();
    ASSERT_TRUE(pDict);
    ASSERT_EQ(pDict->numEntries(), 24u);
    // A sample from both ends of the type range. The types reach 27 although there are only 24
    // presets, so a type cannot be used as a position in the dictionary.
    const std::pair<const char16_t*, std::int32_t> expected[] = {{u"Flat", 0}, {u"2dWireframe", 4}, {u"Dim", 11},
                                                                 {u"JitterOff", 20}, {u"Shaded", 27}};
    for (const auto& [name, type] : expected)
    {
        const WzDbVisualStylePtr p = tryCast<WzDbVisualStyle>(pDict->openAt(WzString(name), WzDb::kForRead).get());
        ASSERT_TRUE(p) << type;
        EXPECT_EQ(p->type(), type);
        // The name is looked up through the owning dictionary, while the description is a field of
        // the style; for a preset both hold the same text.
        EXPECT_EQ(p->name(), WzString(name));
        EXPECT_EQ(p->description(), WzString(name));
    }
    const WzDbVisualStylePtr pFlat = tryCast<WzDbVisualStyle>(pDict->openAt(WzString(u"Flat"), WzDb::kForRead).get());
    const WzDbVisualStylePtr pShaded = tryCast<WzDbVisualStyle>(pDict->openAt(WzString(u"Shaded"), WzDb::kForRead).get());
    EXPECT_TRUE(pFlat->isInternalUseOnly());
    EXPECT_FALSE(pShaded->isInternalUseOnly());
    // Made in table order: handles rise with it.
    EXPECT_LT(pFlat->handle().value(), pShaded->handle().value());
}

TEST_F(VisualStyleObjectTest, PresetsAreRecognisedByTheirNamesInAnyCase)
{
    {
        // The inner block lets go of the dictionary opened for writing before the presets are
        // created, which has to open the same dictionary itself.
        const WzDbDictionaryPtr pDict = styleDictionary(WzDb::kForWrite);
        ASSERT_TRUE(pDict);
        pDict->resetEntries();
        // The first two keys differ from preset names only in case. The last two merely begin with
        // a preset name, so a comparison by prefix would wrongly take those presets as present.
        const char16_t* keys[] = {u"flat", u"X-RAY", u"Conceptual2", u"Shades of Gray and more words"};
        for (const char16_t* key : keys)
        {
            const WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
            // Type 7 marks these styles, so that a preset written over an existing entry would
            // show by its own type.
            p->setType(7);
            pDict->setAt(WzString(key), p.get());
        }
    }
    wzCreatePresetVisualStyles(m_pDb.get());
    const WzDbDictionaryPtr pDict = styleDictionary();
    // Two of the four keys name presets: the other 22 are added.
    EXPECT_EQ(pDict->numEntries(), 4u + 22u);
    const WzDbVisualStylePtr pFlat = tryCast<WzDbVisualStyle>(pDict->openAt(WzString(u"Flat"), WzDb::kForRead).get());
    ASSERT_TRUE(pFlat);
    EXPECT_EQ(pFlat->type(), 7);  // the entry that was there
    const WzDbVisualStylePtr pConceptual =
        tryCast<WzDbVisualStyle>(pDict->openAt(WzString(u"Conceptual"), WzDb::kForRead).get());
    ASSERT_TRUE(pConceptual);
    // Type 9 shows that this is the preset itself and not the type 7 style stored under
    // "Conceptual2".
    EXPECT_EQ(pConceptual->type(), 9);
    // The longer key that begins with this name did not keep the preset out.
    EXPECT_TRUE(pDict->has(WzString(u"Shades of Gray")));
    // Running it again adds nothing.
    wzCreatePresetVisualStyles(m_pDb.get());
    EXPECT_EQ(styleDictionary()->numEntries(), 26u);
}

// Asking for the dictionary with creation allowed makes it, with the
// presets, or puts back a preset that went; without, nothing is made.
TEST_F(VisualStyleObjectTest, DictionaryAskedForWithCreationHoldsThePresets)
{
    {
        const WzDbDictionaryPtr pNamed =
            tryCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
        // The id is fetched while the key still leads to it; after removeByKey it could no longer
        // be found by name.
        const WzDbObjectId oldId = pNamed->getAt(WzString(u"ACAD_VISUALSTYLE"));
        pNamed->removeByKey(WzString(u"ACAD_VISUALSTYLE"));
        // The entry and the object go separately, so that neither the key nor a live dictionary
        // object is left for the lookup to find.
        oldId.openOrThrow(WzDb::kForWrite)->erase(true);
    }
    EXPECT_TRUE(m_pDb->visualStyleDictionaryId(false).isNull());
    // With true the lookup creates the dictionary and its presets in one call, and the id must
    // stay the same for later calls of either kind.
    const WzDbObjectId made = m_pDb->visualStyleDictionaryId(true);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(m_pDb->visualStyleDictionaryId(false), made);
    ASSERT_TRUE(styleDictionary());
    EXPECT_EQ(styleDictionary()->numEntries(), 24u);
    {
        // Opened in a block of its own so that the write opening ends before the dictionary is
        // asked for again.
        const WzDbDictionaryPtr pDict = styleDictionary(WzDb::kForWrite);
        pDict->removeByKey(WzString(u"Realistic"));
        pDict->removeByKey(WzString(u"Hidden"));
    }
    // Without creation allowed, the dictionary is found but left short of the two presets: 24 - 2
    // = 22 entries.
    EXPECT_EQ(m_pDb->visualStyleDictionaryId(false), made);
    EXPECT_EQ(styleDictionary()->numEntries(), 22u);
    // The same id proves that the existing dictionary was filled up again and not replaced by a
    // new one.
    EXPECT_EQ(m_pDb->visualStyleDictionaryId(true), made);
    const WzDbDictionaryPtr pDict = styleDictionary();
    EXPECT_EQ(pDict->numEntries(), 24u);
    const WzDbVisualStylePtr pRealistic =
        tryCast<WzDbVisualStyle>(pDict->openAt(WzString(u"Realistic"), WzDb::kForRead).get());
    ASSERT_TRUE(pRealistic);
    // The preset that was put back has its own type again, so it is not just an empty style under
    // the old key.
    EXPECT_EQ(pRealistic->type(), 8);
}

TEST_F(VisualStyleObjectTest, MissingDictionaryIsMadeAndAnEntryOfAnotherClassIsLeft)
{
    // Opens the dictionary afresh on each call. Used as a temporary, it is released at the end of
    // the statement, before the code under test opens it.
    auto named = [&] {
        return tryCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
    };
    // Only the key goes; the old dictionary object is not erased. The presets must be made in a
    // new dictionary reached through the key.
    named()->removeByKey(WzString(u"ACAD_VISUALSTYLE"));
    wzCreatePresetVisualStyles(m_pDb.get());
    {
        const WzDbDictionaryPtr pDict =
            tryCast<WzDbDictionary>(named()->openAt(WzString(u"ACAD_VISUALSTYLE"), WzDb::kForRead).get());
        ASSERT_TRUE(pDict);
        EXPECT_EQ(pDict->numEntries(), 24u);
        EXPECT_EQ(m_pDb->visualStyleDictionaryId(false), pDict->objectId());
    }
    // An xrecord in its place: reported, nothing made, nothing thrown.
    WzDbObjectId xId;
    {
        const WzDbDictionaryPtr pNamed = named();
        pNamed->removeByKey(WzString(u"ACAD_VISUALSTYLE"));
        const WzDbXrecordPtr pX = WzDbXrecord::createObject();
        // The id is kept because the check below must reach this very xrecord, not whatever the
        // key leads to afterwards.
        xId = pNamed->setAt(WzString(u"ACAD_VISUALSTYLE"), pX.get());
    }
    EXPECT_NO_THROW(wzCreatePresetVisualStyles(m_pDb.get()));
    // The id still opens as an xrecord, so the entry of the other class was neither erased nor
    // converted.
    EXPECT_TRUE(tryCast<WzDbXrecord>(xId.open().get()));
}

TEST_F(VisualStyleObjectTest, DrawingWrapperHidesTheSilhouetteColourAndOutlivesTheObject)
{
    // Not const, because the test lets the object go halfway through while it keeps the wrapper.
    WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
    p->setType(27);
    WzStaticRxObject<VsTraitsKeeper> traits;
    EXPECT_EQ(p->setAttributes(&traits), 0u);
    ASSERT_TRUE(traits.m_pStyle);
    // Takes a reference of its own on the wrapper, since the traits keep only a raw pointer.
    // Without it the wrapper could go together with the object below.
    const WzGiVisualStylePtr pWrapper(const_cast<WzGiVisualStyle*>(traits.m_pStyle));
    // An odd starting number, so that the check can tell an operation left alone from one written
    // as 0 or 1.
    std::int32_t op = 77;
    // The wrapper answers property 20 itself with the colour method for none, top byte C8, and
    // does not touch the operation. The object underneath still has its grey, RGB 120 for each
    // part.
    EXPECT_EQ(pWrapper->propertyValue(20, &op)->asColor().color(), 0xC8000000u);
    EXPECT_EQ(op, 77);
    EXPECT_EQ(p->propertyValue(20)->asColor().color(), 0xC2787878u);
    EXPECT_EQ(pWrapper->type(), 27);
    // Properties other than the hidden colour come from the object: 5 is what type 27 holds here,
    // against 1 in a new style.
    EXPECT_EQ(pWrapper->propertyValue(25)->asInt(), 5);
    // A second request hands over the same wrapper.
    WzStaticRxObject<VsTraitsKeeper> again;
    // Both requests must give the same pointer, so the style has to remember the wrapper it made.
    p->setAttributes(&again);
    EXPECT_EQ(again.m_pStyle, traits.m_pStyle);
    // The object goes; the wrapper answers the values of new style data.
    p = nullptr;
    // The wrapper must not reach into the released object. Type 10 and the 1 in property 25 are
    // the values of a new style, not the 27 and 5 answered a moment ago.
    EXPECT_EQ(pWrapper->type(), 10);
    EXPECT_EQ(pWrapper->propertyValue(25)->asInt(), 1);
    // The wrapper is read-only and says so by returning false, where the style object throws for a
    // value it refuses.
    EXPECT_FALSE(pWrapper->setType(3));
    EXPECT_FALSE(pWrapper->setPropertyValue(0, std::int32_t(1), 1));
}

TEST_F(VisualStyleObjectTest, DwgLayoutsByVersion)
{
    const WzDbVisualStylePtr source = unusualStyle();
    // The extra number is set on the implementation object directly. It is no numbered property,
    // and it sits outside m_data.
    auto* pImpl = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(source.get()));
    pImpl->m_extraDouble = 4.5;
    // The versions stand for the 2004, 2007, 2010, 2013 and 2018 formats, in that order.
    for (const int version : {25, 27, 29, 31, 33})
    {
        SCOPED_TRACE(version);
        const WzDbVisualStylePtr back = dwgRoundTrip(*source, version);
        auto* pBack = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(back.get()));
        EXPECT_EQ(back->description(), WzString(u"Mine"));
        EXPECT_EQ(back->type(), 24);
        EXPECT_TRUE(back->isInternalUseOnly());
        std::int32_t op = 0;
        EXPECT_EQ(intOf(*back, 1, &op), 7);
        // Operations are written from version 29 on. Before that the value 7 arrives alone and the
        // operation stays at the 1 of a new style.
        EXPECT_EQ(op, version >= 29 ? 3 : 1);
        // Every version in the loop is above 23, so the name is expected each time.
        EXPECT_EQ(back->faceStyle().monoColor().colorName(), WzString(version > 23 ? u"Moss" : u""));
        EXPECT_DOUBLE_EQ(back->edgeStyle().creaseAngle(), 33.5);
        EXPECT_EQ(back->edgeStyle().edgeWidth(), 3);
        EXPECT_EQ(back->edgeStyle().jitter(), -4);
        EXPECT_EQ(back->edgeStyle().haloGap(), 200);
        EXPECT_EQ(back->edgeStyle().edgeModifiers(), 11 | 0x40);
        // Older layouts keep brightness as a whole number.
        EXPECT_DOUBLE_EQ(back->displayStyle().brightness(), version <= 27 ? 0.0 : 0.75);
        // Version 27 is the only DWG layout in the loop with a place for this number; before and
        // after it the reader leaves 0.
        EXPECT_DOUBLE_EQ(pBack->m_extraDouble, version == 27 ? 4.5 : 0.0);
        // Properties after 27 travel from version 31 on.
        EXPECT_EQ(intOf(*back, 37), version >= 31 ? -12 : 50);
        // Where the colour is not carried, the value is that of a new style, the true colour 0, 0,
        // 255. It also shows that reading type 24 does not go on to change this property.
        EXPECT_EQ(back->propertyValue(44)->asColor().color(), version >= 31 ? 0xC20A141Eu : 0xC20000FFu);
        // Here 0 is the stored operation and 1 the default, the opposite of what one may expect
        // from a zero.
        EXPECT_EQ(opOf(*back, 57), version >= 31 ? 0 : 1);
    }
}

TEST_F(VisualStyleObjectTest, DxfLayoutsByVersion)
{
    const WzDbVisualStylePtr source = unusualStyle();
    auto* pImpl = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(source.get()));
    pImpl->m_extraDouble = 4.5;
    // A value that only the older DXF layout carries, set away from 0 so that its loss from
    // version 29 on can be seen.
    pImpl->m_data.m_edge.m_edgeStyleApply = 3;
    for (const int version : {25, 27, 29, 31})
    {
        SCOPED_TRACE(version);
        WzArray<int> codes;
        const WzDbVisualStylePtr back = dxfRoundTrip(*source, version, &codes);
        auto* pBack = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(back.get()));
        // A plain search through the codes the writer produced; it tells whether a group was
        // written at all, which reading the style back cannot.
        auto has = [&](int code) {
            for (std::uint32_t i = 0; i < codes.length(); ++i)
                if (codes[i] == code) return true;
            return false;
        };
        // Group 176 holds the operation that follows a value, so it appears with the layouts that
        // carry operations.
        EXPECT_EQ(has(176), version > 27);
        // Codes 174 and 45 are written only up to version 27, the same versions in which the edge
        // style apply value and the extra number come back below.
        EXPECT_EQ(has(174), version <= 27);
        EXPECT_EQ(has(45), version <= 27);
        EXPECT_EQ(has(177), version > 27);
        EXPECT_EQ(back->description(), WzString(u"Mine"));
        EXPECT_EQ(back->type(), 24);
        EXPECT_TRUE(back->isInternalUseOnly());
        std::int32_t op = 0;
        EXPECT_EQ(intOf(*back, 1, &op), 7);
        EXPECT_EQ(op, version > 27 ? 3 : 1);
        EXPECT_EQ(back->faceStyle().monoColor().color(), 0xC20A141Eu);
        EXPECT_EQ(back->faceStyle().monoColor().colorName(), WzString(u"Moss"));
        // Unlike the DWG records, DXF writes brightness as a real number at every version tried
        // here, so 0.75 survives even at 25.
        EXPECT_DOUBLE_EQ(back->displayStyle().brightness(), 0.75);
        EXPECT_EQ(back->edgeStyle().edgeModifiers(), 11 | 0x40);
        // The 3 set in the source is expected back up to version 27; later the field stays 0.
        EXPECT_EQ(back->edgeStyle().edgeStyleApply(), version <= 27 ? 3 : 0);
        EXPECT_DOUBLE_EQ(pBack->m_extraDouble, version <= 27 ? 4.5 : 0.0);
        EXPECT_EQ(intOf(*back, 37), version >= 31 ? -12 : 50);
        if (version >= 31)
        {
            // Compared only from version 31, where the full property list travels. The comparison
            // does not count the edge style apply value, which is 3 in the source and 0 in the
            // copy at this point.
            EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(pImpl->m_data, pBack->m_data));
        }
    }
}

// A style whose fields are away from their defaults through DWG streams of
// the three layouts and of the in-memory kinds, the copy filer, ASCII and
// binary DXF and the group and bag filers: from 2013 on (and through the
// copy filer) every property and operation comes back; older layouts carry
// the first 28 properties, their operations from 2010, and older DWG records
// brightness as a whole number.
TEST_F(VisualStyleObjectTest, VisualStyleFieldsThroughEveryFilerKind)
{
    const WzDbVisualStylePtr source = unusualStyle();
    // The style is made resident first, because the filer kinds below work with a database.
    m_pDb->addObject(source.get());
    auto implOf = [](const WzDbVisualStyle* p) {
        return static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(p));
    };
    implOf(source.get())->m_extraDouble = 4.5;
    WzDbDatabase* d = m_pDb.get();
    using namespace filer_kind_copies;
    struct Case
    {
        const char* name;
        Copy copy;
        bool dxf;
        int version;
    };
    const WzDbFiler::Kind file = WzDbFiler::FileFiler;
    // The last member repeats the version given to the copier; the checks derive from it which
    // fields to expect. The copy filer takes no version and is expected to carry what the newest
    // layout does.
    const Case cases[] = {
        {"2004 file stream", byStream(d, file, 25), false, 25},
        {"2007 file stream", byStream(d, file, 27), false, 27},
        {"2010 file stream", byStream(d, file, 29), false, 29},
        {"2013 file stream", byStream(d, file, 31), false, 31},
        {"2018 file stream", byStream(d, file, 33), false, 33},
        {"copy-kind stream", byStream(d, WzDbFiler::CopyFiler, 33), false, 33},
        {"undo-kind stream", byStream(d, WzDbFiler::UndoFiler, 27), false, 27},
        {"page-kind stream", byStream(d, WzDbFiler::PageFiler, 31), false, 31},
        {"copy filer", byCopyFiler(d), false, 33},
        {"ASCII DXF 2007", byAsciiDxf(d, 27), true, 27},
        {"ASCII DXF 2018", byAsciiDxf(d, 33), true, 33},
        {"binary DXF 2018", byBinaryDxf(d, 33), true, 33},
        {"group filer 2010", byGroups(d, file, 29), true, 29},
        {"bag filer", byGroups(d, WzDbFiler::BagFiler, 33), true, 33},
    };
    // Supplies the expected value for whatever a layout does not carry. It is a plain new style,
    // not one of type 24, because a reader leaves such properties as they were in the target.
    const WzDbVisualStylePtr fresh = WzDbVisualStyle::createObject();
    // Turns a value, and on request its operation, into text so that one comparison serves every
    // kind. Doubles have six decimals here, so smaller differences go unseen.
    auto propertyText = [](const WzDbVisualStyle& style, std::int32_t i, bool withOperation) {
        std::int32_t op = -7;
        const WzGiVariantPtr v = style.propertyValue(i, &op);
        std::string text;
        switch (v->type())
        {
        case WzGiVariant::kBoolean: text = std::to_string(v->asBool()); break;
        case WzGiVariant::kInt: text = std::to_string(v->asInt()); break;
        case WzGiVariant::kDouble: text = std::to_string(v->asDouble()); break;
        case WzGiVariant::kColor: text = std::to_string(v->asColor().color()); break;
        default: text = wztest::asciiText(v->asString()); break;
        }
        return withOperation ? text + "/" + std::to_string(op) : text;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case reads into a new style; values left by an earlier case would hide a field that
        // was not carried.
        const WzDbVisualStylePtr target = WzDbVisualStyle::createObject();
        m_pDb->addObject(target.get());
        // Starts as a failure, so only a result that the copier really returned can pass the check
        // for eOk.
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(source.get(), target.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_EQ(target->description(), source->description());
        EXPECT_EQ(target->type(), source->type());
        EXPECT_EQ(target->isInternalUseOnly(), source->isInternalUseOnly());
        // The extra number travels in 2007 DWG and in DXF before 2010.
        const bool extra = c.dxf ? c.version < 29 : c.version == 27;
        // For example, the undo-kind stream at version 27 and ASCII DXF 2007 expect 4.5, while the
        // 2004 stream and the group filer at 2010 expect 0.
        EXPECT_EQ(implOf(target.get())->m_extraDouble, extra ? 4.5 : 0.0);
        const bool list = c.version >= 31;
        const bool operations = c.version >= 29;
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
        {
            SCOPED_TRACE(i);
            // Properties 0 to 27 are carried by every layout; the rest come from the source only
            // when the whole list travels. At version 29 property 37 is therefore expected as in a
            // new style, not as -12.
            const WzDbVisualStyle& want = list || i <= 27 ? *source : *fresh;
            std::string expected = propertyText(want, i, false);
            // Brightness (26) is a whole number in older DWG records.
            if (i == 26 && !c.dxf && !operations) expected = std::to_string(0.0);
            EXPECT_EQ(propertyText(*target, i, false), expected);
            // Values and operations follow different limits. At version 25 property 1 has the
            // source's value 7 but the new style's operation 1; at 29 both come from the source.
            // Both variables start at -7, so an operation left unfilled on both sides compares
            // equal.
            std::int32_t wantOp = -7, op = -7;
            (operations || i > 27 ? want : *fresh).propertyValue(i, &wantOp);
            target->propertyValue(i, &op);
            EXPECT_EQ(op, wantOp);
        }
    }
}

// The property list of version 31 on, written by hand.
TEST_F(VisualStyleObjectTest, DxfPropertyListTakesSlotsInOrder)
{
    // Puts the given groups between a fixed start and end and reads them as a version 31 object,
    // so each check writes out only its property list.
    auto read = [&](const std::vector<WzResBufPtr>& list) {
        WzDxfGroupFiler f;
        f.setFileVersion(31);
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbVisualStyle")));
        // This 70 stands before group 177 and is not the property count. The count is the second
        // 70, the one that opens each list.
        f.append(WzResBuf::newInt16Buffer(70, 3));
        f.append(WzResBuf::newInt16Buffer(177, 3));
        for (const WzResBufPtr& p : list) f.append(p);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        WzDbVisualStylePtr back = WzDbVisualStyle::createObject();
        EXPECT_EQ(back->readDxfFields(&f), eOk);
        return back;
    };
    auto i32 = [](int code, std::int32_t v) { return WzResBuf::newInt32Buffer(code, v); };
    auto i16 = [](int code, std::int16_t v) { return WzResBuf::newInt16Buffer(code, v); };
    // A double where property 1 wants an integer is dropped with its
    // operation; property 2 still takes the next value, with its operation.
    WzDbVisualStylePtr p = read({i16(70, 58), i32(90, 5), i16(176, 4), WzResBuf::newDoubleBuffer(40, 9.0),
                                 i16(176, 6), i32(90, 3), i16(176, 2)});
    std::int32_t op = 0;
    // The list offers 5 with operation 4 to property 0, 9.0 with 6 to property 1 and 3 with 2 to
    // property 2.
    EXPECT_EQ(intOf(*p, 0, &op), 5);
    EXPECT_EQ(op, 4);
    // 2 and 1 are what a new style holds. The refused double used up the slot of property 1, so
    // the next value did not move forward into it.
    EXPECT_EQ(intOf(*p, 1, &op), 2);
    EXPECT_EQ(op, 1);
    EXPECT_EQ(intOf(*p, 2, &op), 3);
    EXPECT_EQ(op, 2);
    // A count of 60 takes all 58 and drops the two extra values; values
    // after the count are not properties.
    std::vector<WzResBufPtr> list{i16(70, 60)};
    // Every value is derived from its number, so a list shifted by one place would show in any
    // property checked below.
    for (std::int32_t i = 0; i < 58; ++i)
    {
        switch (WzGiVisualStyle::propertyType(i))
        {
        case WzGiVariant::kBoolean: list.push_back(WzResBuf::newBoolBuffer(290, true)); break;
        case WzGiVariant::kInt: list.push_back(i32(90, 100 + i)); break;
        case WzGiVariant::kDouble: list.push_back(WzResBuf::newDoubleBuffer(40, 0.5 + i)); break;
        // The index equals the property number: property 41 gets index 41, which is 0x29, and
        // reads back as 0xC3000029.
        case WzGiVariant::kColor: list.push_back(i16(62, std::int16_t(i))); break;
        default: list.push_back(WzResBuf::newStringBuffer(1, WzString(u"x.tif"))); break;
        }
        // The operation is the number plus one, so property 57 must end with 58.
        list.push_back(i16(176, std::int16_t(i + 1)));
    }
    // 999 and 998 are entries 59 and 60 of the count of 60. The last one has no operation group,
    // so the reader meets the end of the record where one could stand.
    list.push_back(i32(90, 999));
    list.push_back(i16(176, 9));
    list.push_back(i32(90, 998));
    p = read(list);
    // Still 100: the surplus values did not start again at property 0.
    EXPECT_EQ(intOf(*p, 0), 100);
    EXPECT_EQ(intOf(*p, 53), 153);
    EXPECT_EQ(p->propertyValue(41)->asColor().color(), 0xC3000029u);
    EXPECT_EQ(p->propertyValue(54)->asString(), WzString(u"x.tif"));
    EXPECT_DOUBLE_EQ(p->propertyValue(57)->asDouble(), 57.5);
    EXPECT_EQ(opOf(*p, 57), 58);
    EXPECT_TRUE(p->propertyValue(36)->asBool());
}

// Version 29 files whose values carry no operation groups lose nothing.
TEST_F(VisualStyleObjectTest, DxfVersion29WithoutOperations)
{
    WzDxfGroupFiler f;
    f.setFileVersion(29);
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbVisualStyle")));
    // Version 29 has 2 here, where the property list of version 31 above has 3.
    f.append(WzResBuf::newInt16Buffer(177, 2));
    // The values follow each other directly with no group 176 between them. A reader that took the
    // next group as the operation without looking at its code would swallow 72 and lose property
    // 1.
    f.append(WzResBuf::newInt16Buffer(71, 1));
    f.append(WzResBuf::newInt16Buffer(72, 3));
    f.append(WzResBuf::newInt16Buffer(63, 4));
    f.append(WzResBuf::newDoubleBuffer(42, 12.0));
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    const WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    std::int32_t op = 0;
    EXPECT_EQ(intOf(*p, 0, &op), 1);
    // With no operation in the record, the operation is the default 1.
    EXPECT_EQ(op, 1);
    EXPECT_EQ(intOf(*p, 1), 3);
    EXPECT_EQ(p->propertyValue(6)->asColor().color(), 0xC3000004u);
    EXPECT_DOUBLE_EQ(p->edgeStyle().creaseAngle(), 12.0);
    // Without the marker nothing is read, and the read succeeds.
    WzDxfGroupFiler g;
    // No subclass marker, no file version and no closing group: the reader has to stop at the
    // first group.
    g.setDatabase(m_pDb.get());
    g.append(WzResBuf::newInt16Buffer(71, 1));
    g.rewind();
    const WzDbVisualStylePtr q = WzDbVisualStyle::createObject();
    EXPECT_EQ(q->readDxfFields(&g), eOk);
    // 2 is the value of a new style; the 1 offered by group 71 was not taken.
    EXPECT_EQ(intOf(*q, 0), 2);
}

// Builds styles as they look right after a file was read, with extended data and an extension
// dictionary already in place, and runs the conversion on them by hand.
class VisualStyleRoundTripTest : public VisualStyleObjectTest
{
protected:
    // A resident style with the given round-trip chain and a marker in its
    // "ACAD" extended data; then the load-time conversion.
    WzDbVisualStylePtr loadWith(const std::vector<WzResBufPtr>& items, std::int32_t type = 24)
    {
        // Opened for writing because the style is posted below; the style needs an owner and a
        // database before it can have an extension dictionary and extended data.
        const WzDbDictionaryPtr pDict = styleDictionary(WzDb::kForWrite);
        WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
        p->setType(type);
        // What a file may hold against the type's switches.
        WzGiVisualStyleImpl& data = static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_data;
        // For type 4 this gives 28 false and 30 true, the reverse of what the conversion must
        // leave. Any other type gets 28 true and 30 false, which must stay. Written after setType,
        // which could otherwise overwrite them.
        data.setPropertyValue(28, type != 4, 1);
        data.setPropertyValue(30, type == 4, 1);
        pDict->setAt(WzString(u"Loaded"), p.get());
        WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBuf* pLast = pXData.get();
        // Each step moves on to the buffer just linked, so the group grows at its end: application
        // name, marker text, marker value, then one string that does not belong to the marker.
        pLast = pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"AcDbSavedByObjectVersion")).get()).get();
        pLast = pLast->setNextBuffer(WzResBuf::newInt16Buffer(1070, 0).get()).get();
        pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"Kept")).get());
        p->setXData(pXData.get());
        // With no items there is no xrecord, and only the marker and the type's switches are left
        // to convert.
        if (!items.empty())
        {
            p->ensureExtensionDictionary();
            const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open(WzDb::kForWrite).get());
            const WzDbXrecordPtr pX = WzDbXrecord::createObject();
            pExt->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pX.get());
            WzResBufPtr pHead = items.front();
            WzResBuf* pAt = pHead.get();
            // Links the caller's own buffers, one behind the other; the vector keeps them alive
            // until the chain is stored.
            for (std::size_t i = 1; i < items.size(); ++i) pAt = pAt->setNextBuffer(items[i].get()).get();
            pX->setDataChain(pHead.get());
        }
        // The arguments after the style are the format, 0 for DWG, and the file version, 27, which
        // is old enough for round-trip data to be expected.
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 27);
        return p;
    }
    // The extension dictionary may itself be gone after the conversion, so a failed cast counts as
    // no xrecord.
    static bool hasRoundTrip(const WzDbVisualStyle& p)
    {
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p.extensionDictionary().open().get());
        return pExt && pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"));
    }
    // Each round-trip entry is a pair: a string of code 102 that names the target, then one value
    // item.
    static WzResBufPtr key(const char16_t* text) { return WzResBuf::newStringBuffer(102, WzString(text)); }
    // A one-byte value has to be set on an empty buffer made for its code.
    static WzResBufPtr int8Item(int code, std::int8_t value)
    {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(value);
        return p;
    }
};

TEST_F(VisualStyleRoundTripTest, EntriesAreAppliedAndTheXrecordGoes)
{
    // The chain mixes operations, colours by index and by RGB, numbers, a string and a one-byte
    // flag. The last key's number does not fit 32 bits; its entry has no effect, yet it must not
    // stop the walk, since the xrecord is expected to go.
    const WzDbVisualStylePtr p =
        loadWith({key(u"RTVSPropertyOp0"), WzResBuf::newInt16Buffer(70, 5), key(u"RTVSPost2010Prop41ColorIndex"),
                  WzResBuf::newInt32Buffer(90, 5), key(u"RTVSPost2010Prop41ColorRGB"),
                  WzResBuf::newInt32Buffer(90, 0x00FF8000), key(u"RTVSPost2010Prop37"),
                  WzResBuf::newInt32Buffer(90, -9), key(u"RTVSPost2010PropOp37"), WzResBuf::newInt16Buffer(70, 4),
                  key(u"RTVSPost2010Prop54"), WzResBuf::newStringBuffer(1, WzString(u"ink.tif")),
                  key(u"RTVSPost2010Prop28"), int8Item(280, 1), key(u"RTVSPost2010Prop44ColorIndex"),
                  WzResBuf::newInt32Buffer(90, 300), key(u"RTVSPost2010Prop51ColorRGB"),
                  WzResBuf::newInt32Buffer(90, std::int32_t(0xFF000000u)), key(u"RTVSPropertyOp99999999999"),
                  WzResBuf::newInt16Buffer(70, 3)});
    EXPECT_EQ(opOf(*p, 0), 5);
    // Property 41 gets index 5 first and then RGB FF8000. The later entry wins, so the colour
    // reads as a true colour.
    EXPECT_EQ(p->propertyValue(41)->asColor().color(), 0xC2FF8000u);
    std::int32_t op = 0;
    EXPECT_EQ(intOf(*p, 37, &op), -9);
    EXPECT_EQ(op, 4);
    EXPECT_EQ(p->propertyValue(54)->asString(), WzString(u"ink.tif"));
    EXPECT_TRUE(p->propertyValue(28)->asBool());
    // Index 300 stands for by layer; a top byte makes the RGB entry do nothing.
    EXPECT_EQ(p->propertyValue(44)->asColor().color(), 0xC0000000u);
    EXPECT_EQ(p->propertyValue(51)->asColor().color(), 0xC0000000u);
    EXPECT_FALSE(hasRoundTrip(*p));
    // The xrecord was the only entry, so the extension dictionary goes with it; either a null id
    // or an erased one is accepted.
    EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
    // The marker and its value went; the rest of the group stayed.
    const WzResBufPtr pAcad = p->xData(WzString(u"ACAD"));
    ASSERT_TRUE(pAcad);
    // Checked with ASSERT because the next lines go through this pointer.
    ASSERT_TRUE(pAcad->next());
    EXPECT_EQ(pAcad->next()->stringValue(), WzString(u"Kept"));
    EXPECT_FALSE(pAcad->next()->next());
}

TEST_F(VisualStyleRoundTripTest, AnUnknownEntryStopsTheWalkAndKeepsTheXrecord)
{
    // Three pairs with the unknown key in the middle: the first must apply, the third must not,
    // although it is well formed.
    const WzDbVisualStylePtr p = loadWith({key(u"RTVSPropertyOp3"), WzResBuf::newInt16Buffer(70, 6),
                                           key(u"RTVSSomethingElse"), WzResBuf::newInt16Buffer(70, 1),
                                           key(u"RTVSPropertyOp4"), WzResBuf::newInt16Buffer(70, 7)});
    EXPECT_EQ(opOf(*p, 3), 6);
    // Operation 1 is the default, so the 7 behind the unknown key was not reached.
    EXPECT_EQ(opOf(*p, 4), 1);
    EXPECT_TRUE(hasRoundTrip(*p));
    // A later-release operation key past the last property stops it too, as
    // does a key without its 70 value.
    const WzDbVisualStylePtr q = loadWith({key(u"RTVSPost2010PropOp58"), WzResBuf::newInt16Buffer(70, 6)});
    EXPECT_TRUE(hasRoundTrip(*q));
    const WzDbVisualStylePtr r = loadWith({key(u"RTVSPropertyOp2"), WzResBuf::newInt32Buffer(90, 6)});
    // The value item has code 90 where an operation needs 70, which ends the walk like an unknown
    // key.
    EXPECT_TRUE(hasRoundTrip(*r));
    EXPECT_EQ(opOf(*r, 2), 1);
}

TEST_F(VisualStyleRoundTripTest, TwoDWireframeAlwaysSwitches28And30)
{
    const WzDbVisualStylePtr p = loadWith({}, 4);
    // The file held the opposite of both values, so these results can only come from the
    // conversion.
    EXPECT_TRUE(p->propertyValue(28)->asBool());
    EXPECT_FALSE(p->propertyValue(30)->asBool());
    // Another type keeps what the file held, even the 2D wireframe values.
    const WzDbVisualStylePtr other = loadWith({}, 5);
    EXPECT_TRUE(other->propertyValue(28)->asBool());
    EXPECT_FALSE(other->propertyValue(30)->asBool());
    // The round-trip entries come after the switch.
    const WzDbVisualStylePtr q = loadWith({key(u"RTVSPost2010Prop28"), int8Item(280, 0)}, 4);
    // The switch turns 28 on and the entry then turns it off. In the other order the entry's 0
    // would be lost.
    EXPECT_FALSE(q->propertyValue(28)->asBool());
    // The entry names only property 28, so 30 keeps what the switch gave it.
    EXPECT_FALSE(q->propertyValue(30)->asBool());
}

// Round-trip data as a file may hold it, byte by byte: damaged data goes as
// a whole before any entry applies; a walk that stops keeps the xrecord with
// what came before applied; both item forms read alike.
TEST_F(VisualStyleRoundTripTest, RoundTripBytesOfEveryShapeLoadAsTheirEntriesSay)
{
    using Bytes = std::vector<std::uint8_t>;
    // Item codes are two bytes with the low one first: 102 becomes 66 00 in hexadecimal.
    auto code = [](Bytes& b, int c) {
        b.push_back(std::uint8_t(c));
        b.push_back(std::uint8_t(c >> 8));
    };
    // A string item: its count (the units' own unless given) and units.
    auto text = [&](Bytes& b, int c, std::u16string_view units, int count = -1) {
        code(b, c);
        // A count given by the caller is written as it is, even when it does not match the units
        // that follow; that is how the damaged key below is made.
        const int n = count < 0 ? int(units.size()) : count;
        b.push_back(std::uint8_t(n));
        b.push_back(std::uint8_t(n >> 8));
        for (char16_t u : units)
        {
            b.push_back(std::uint8_t(u));
            b.push_back(std::uint8_t(u >> 8));
        }
    };
    // The older form has one byte per character and puts a code page byte between the count and
    // the text. The high byte of the count is fixed at 0, so the text must stay below 256
    // characters.
    auto classicText = [&](Bytes& b, int c, std::string_view chars) {
        code(b, c);
        b.push_back(std::uint8_t(chars.size()));
        b.push_back(0);
        b.push_back(30);  // code page 1252
        b.insert(b.end(), chars.begin(), chars.end());
    };
    // Writes the low bytes first. Code 70 with value 6 and size 2 gives 46 00 06 00 in
    // hexadecimal.
    auto fixed = [&](Bytes& b, int c, std::uint64_t bits, int size) {
        code(b, c);
        for (int i = 0; i < size; ++i) b.push_back(std::uint8_t(bits >> (8 * i)));
    };
    std::int32_t doubleProperty = -1;
    // Finds the first double among the properties that round-trip entries carry, so the cases do
    // not depend on a fixed number.
    for (std::int32_t i = 28; i < WzGiVisualStyle::kPropertyCount && doubleProperty < 0; ++i)
        if (WzGiVisualStyle::propertyType(i) == WzGiVariant::kDouble) doubleProperty = i;
    ASSERT_GE(doubleProperty, 0);
    // Writes the number as two digits, which is enough because the search runs from 28 to 57.
    const std::u16string doubleKey = u"RTVSPost2010Prop" + std::u16string(1, char16_t(u'0' + doubleProperty / 10)) +
                                     char16_t(u'0' + doubleProperty % 10);

    // A complete, valid entry that most cases put first: whether operation 3 becomes 6 tells
    // damage, which applies nothing, from a walk that merely stops.
    Bytes op3;  // "RTVSPropertyOp3" 6
    text(op3, 102, u"RTVSPropertyOp3");
    fixed(op3, 70, 6, 2);
    struct Case
    {
        const char* what;
        Bytes data;
        bool classic;
        bool keeps;          // the xrecord stays
        std::int32_t op3;    // the operation of property 3 after the load
        std::int32_t op4;
        double doubleValue;  // NaN: the default stays
    };
    // Not a number serves as the mark for no change. It is unequal to itself, so the check has to
    // ask isnan and not compare.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Case> cases;
    {
        Bytes b = op3;
        text(b, 102, u"RTVSPropertyOp4");
        fixed(b, 70, 7, 2);
        cases.push_back({"two entries", b, false, false, 6, 7, nan});
        // Only the high byte of the last value goes, yet the complete entry in front must not
        // apply either. The xrecord is removed all the same.
        b.pop_back();
        cases.push_back({"the last value cut", b, false, false, 1, 1, nan});
    }
    {
        Bytes b = op3;
        // The key claims 65535 units, far more than the bytes left.
        text(b, 102, u"RTVSPropertyOp4", 0xFFFF);
        cases.push_back({"a key's count past the data", b, false, false, 1, 1, nan});
    }
    {
        Bytes b = op3;
        // Code 80 belongs to no kind of value, so the length of the item cannot be known and the
        // whole data counts as damaged.
        fixed(b, 80, 1, 2);
        cases.push_back({"a code of no kind", b, false, false, 1, 1, nan});
    }
    {
        Bytes b;
        // The items can be read, but a value stands where a key must be. The walk stops at once,
        // so the valid entry behind it stays unapplied and the xrecord remains.
        fixed(b, 70, 5, 2);
        b.insert(b.end(), op3.begin(), op3.end());
        cases.push_back({"no key first", b, false, true, 1, 1, nan});
    }
    {
        Bytes b = op3;
        // The first entry is applied before the walk finds a key with no value after it, so
        // operation 3 is 6 while the xrecord stays.
        text(b, 102, u"RTVSPropertyOp4");
        cases.push_back({"a key at the end", b, false, true, 6, 1, nan});
    }
    {
        Bytes b;
        // The walk reads in pairs, so the second key lies where the double should be and the 7
        // where a key should be. The valid entry at the end is not reached.
        text(b, 102, doubleKey);
        text(b, 102, u"RTVSPropertyOp4");
        fixed(b, 70, 7, 2);
        b.insert(b.end(), op3.begin(), op3.end());
        cases.push_back({"a key as a value, then a value as a key", b, false, true, 1, 1, nan});
    }
    {
        Bytes b;
        text(b, 102, u"RTVSPost2010Prop");
        fixed(b, 90, 5, 4);
        cases.push_back({"a prefix without a number", b, false, true, 1, 1, nan});
        Bytes c;
        // The digits alone would name property 3; the letter after them makes the key unknown, so
        // operation 3 must stay 1.
        text(c, 102, u"RTVSPropertyOp3x");
        fixed(c, 70, 5, 2);
        cases.push_back({"an operation key with text after the number", c, false, true, 1, 1, nan});
    }
    {
        Bytes b;
        text(b, 102, doubleKey);
        // The double is written as its bit pattern, since the helper takes whole numbers.
        fixed(b, 140, std::bit_cast<std::uint64_t>(2.75), 8);
        // The length 20 covers 15 characters of the key, the zero unit and four more. It must be
        // given, because a view made from the pointer alone would end at the zero. The key has to
        // read as ending there too.
        text(b, 102, std::u16string_view(u"RTVSPropertyOp3\0junk", 20));
        fixed(b, 70, 6, 2);
        cases.push_back({"a double, and a key cut at a zero unit inside its count", b, false, false, 6, 1, 2.75});
        Bytes c;
        text(c, 102, doubleKey);
        // This bit pattern is not a number. The entry counts as read, so the xrecord goes, and the
        // property becomes 0 and does not keep its default.
        fixed(c, 140, 0x7FF8000000000001ull, 8);
        cases.push_back({"a NaN double", c, false, false, 1, 1, 0.0});
    }
    {
        Bytes b;
        // The shared first entry cannot be used here, because it is written in the two-byte form.
        classicText(b, 102, "RTVSPropertyOp3");
        fixed(b, 70, 6, 2);
        classicText(b, 102, "RTVSPropertyOp4");
        fixed(b, 70, 7, 2);
        cases.push_back({"classic items", b, true, false, 6, 7, nan});
        b.pop_back();
        cases.push_back({"classic items cut", b, true, false, 1, 1, nan});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A one-item chain makes the xrecord, then its bytes are replaced.
        const WzDbDictionaryPtr pDict = styleDictionary(WzDb::kForWrite);
        WzDbVisualStylePtr p = WzDbVisualStyle::createObject();
        p->setType(24);
        pDict->setAt(WzString(u"Bytes"), p.get());
        p->ensureExtensionDictionary();
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open(WzDb::kForWrite).get());
        const WzDbXrecordPtr pX = WzDbXrecord::createObject();
        pExt->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pX.get());
        // The bytes go straight into the xrecord's storage; built from buffers, they could not
        // have cut values or false counts.
        auto* pXImpl = static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(pX.get()));
        pXImpl->m_data.setLogicalLength(0);
        for (std::uint8_t byte : c.data) pXImpl->m_data.append(byte);
        // Tells the reader which string form the bytes have; with the wrong one the keys would not
        // parse.
        pXImpl->m_bClassic = c.classic;
        // A copy, taken before the conversion, because the storage itself is compared with it
        // afterwards.
        const std::vector<std::uint8_t> before(pXImpl->m_data.asArrayPtr(),
                                               pXImpl->m_data.asArrayPtr() + pXImpl->m_data.length());
        // Read after setType and before the conversion, so it is the value this style has when no
        // entry changes it.
        const double defaultDouble = p->propertyValue(doubleProperty)->asDouble();
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 27);
        EXPECT_EQ(hasRoundTrip(*p), c.keeps);
        EXPECT_EQ(opOf(*p, 3), c.op3);
        EXPECT_EQ(opOf(*p, 4), c.op4);
        EXPECT_EQ(p->propertyValue(doubleProperty)->asDouble(), std::isnan(c.doubleValue) ? defaultDouble : c.doubleValue);
        if (c.keeps)
        {
            // A kept xrecord holds its bytes as they were.
            EXPECT_EQ(std::vector<std::uint8_t>(pXImpl->m_data.asArrayPtr(),
                                                pXImpl->m_data.asArrayPtr() + pXImpl->m_data.length()),
                      before);
        }
        // The key is used again by the next case, which must start with a new style and a new
        // xrecord.
        pDict->removeByKey(WzString(u"Bytes"));
    }
}

// Covers the conversion made before a save and its way back after a load. The database gets the
// application services here, because the setting that decides whether round-trip data is kept is
// switched through them.
class VisualStyleSaveTest : public VisualStyleRoundTripTest
{
protected:
    void SetUp() override
    {
        // The base creates m_pDb, so it has to run before the services are attached.
        VisualStyleRoundTripTest::SetUp();
        m_pDb->setAppServices(&m_services);
    }
    void TearDown() override
    {
        // Tests switch this setting off, so it is put back to true before the base takes down the
        // rest.
        m_services.setSAVEROUNDTRIP(true);
        VisualStyleRoundTripTest::TearDown();
    }
    // Gives writable access to the data even through a const style, so a test can set values
    // without the checks of the object's own setters.
    static WzGiVisualStyleImpl& dataOf(const WzDbVisualStyle& p)
    {
        return static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(&p))->m_data;
    }
    // Every property as text with its operation, so that two styles compare
    // property by property.
    static std::vector<std::string> propertiesOf(const WzGiVisualStyleImpl& d)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
        {
            std::int32_t op = 0;
            const WzGiVariantPtr v = d.propertyValue(i, &op);
            std::string text = std::to_string(i) + ":";
            switch (WzGiVisualStyle::propertyType(i))
            {
            case WzGiVariant::kBoolean: text += v->asBool() ? "true" : "false"; break;
            case WzGiVariant::kInt: text += std::to_string(v->asInt()); break;
            // Six decimals are enough for the values used here, such as steps of 0.375.
            case WzGiVariant::kDouble: text += std::to_string(v->asDouble()); break;
            case WzGiVariant::kColor: text += std::to_string(v->asColor().color()); break;
            default:
            {
                const WzString str = v->asString();
                // Cuts each unit to one byte, which is harmless for the plain texture names
                // compared here.
                for (int k = 0; k < str.getLength(); ++k) text += char(str.charAt(k));
                break;
            }
            }
            out.push_back(text + " op " + std::to_string(op));
        }
        return out;
    }
    // The unusual style with every later property (28 on) away from its
    // default too, posted under the key.
    WzDbVisualStylePtr postedEverywhereUnusual(const char16_t* key)
    {
        WzDbVisualStylePtr p = unusualStyle();
        WzGiVisualStyleImpl& d = dataOf(*p);
        // Properties below 28 keep the values of unusualStyle, while later ones it had set, such
        // as 37, 44 and 57, are changed again.
        for (std::int32_t i = 28; i < WzGiVisualStyle::kPropertyCount; ++i)
        {
            const WzGiVariantPtr v = d.propertyValue(i);
            WzStaticRxObject<WzGiVariant> changed;
            switch (WzGiVisualStyle::propertyType(i))
            {
            case WzGiVariant::kBoolean: changed.setBool(!v->asBool()); break;
            case WzGiVariant::kInt: changed.setInt(v->asInt() + 1); break;
            case WzGiVariant::kDouble: changed.setDouble(v->asDouble() + 0.375); break;
            case WzGiVariant::kColor:
                // Colours are set directly and skip the common call below. Property 44 becomes
                // 0xC22C5884. The largest factor, 57 times 3, is 171, so no byte carries into the
                // next and the top byte stays C2.
                d.setPropertyValue(i, WzCmEntityColor(0xC2000000u | std::uint32_t(i * 0x010203)), i % 7);
                continue;
            default:
            {
                WzString text;
                text.format(u"tex%d", int(i));
                changed.setString(text);
                break;
            }
            }
            // The remainder by 7 spreads the operations from 0 to 6: property 44 has 2 and
            // property 28 has 0.
            d.setPropertyValue(i, &changed, i % 7);
        }
        // Posting gives the style the owner and database that the save-time conversion works with.
        styleDictionary(WzDb::kForWrite)->setAt(WzString(key), p.get());
        return p;
    }
    // Looks for the marker text and then asks for the value 0 right behind it. The text alone, or
    // with another value, does not count.
    static bool hasMarker(const WzDbObject& p)
    {
        const WzResBufPtr pAcad = p.xData(WzString(u"ACAD"));
        for (const WzResBuf* q = pAcad.get(); q; q = q->next().get())
            if (q->typeCode() == 1000 && q->stringValue() == WzString(u"AcDbSavedByObjectVersion"))
                return q->next() && q->next()->typeCode() == 1070 && q->next()->int16Value() == 0;
        return false;
    }

    WzDbVisualStyleImpl& implOf(const WzDbVisualStyle& p)
    {
        return *static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(&p));
    }
};

TEST_F(VisualStyleSaveTest, WhatEachVersionAndSettingKeepsApart)
{
    // The first three members are the input, with format 0 for DWG and 1 for DXF; the other four
    // are what must be found afterwards.
    struct Case
    {
        int format, version;
        bool roundTrip, erased, proxy, marker, xrecord;
    };
    // Read by version: up to 21 the style is erased when round trip is off, otherwise it is kept
    // with a marker, and DXF also returns a proxy. From 25 to 29 the xrecord appears only with the
    // setting on. At 25 the marker is there either way. From 31 on nothing is set apart.
    const Case cases[] = {
        {0, 16, true, false, false, true, false},   {1, 21, true, false, true, true, false},
        {0, 21, true, false, false, true, false},   {1, 21, false, true, false, false, false},
        {0, 21, false, true, false, false, false},  {0, 25, true, false, false, true, true},
        {0, 25, false, false, false, true, false},  {1, 27, true, false, false, false, true},
        {0, 29, true, false, false, false, true},   {0, 29, false, false, false, false, false},
        {0, 31, true, false, false, false, false},  {1, 33, true, false, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version << " round trip "
                                        << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // Each case posts under its own key, SavedA, SavedB and so on, because a conversion leaves
        // its traces on the style.
        const std::u16string key = u"Saved" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbVisualStylePtr p = postedEverywhereUnusual(key.c_str());
        const WzDbProxyObjectPtr pProxy = implOf(*p).decomposeForSave(p.get(), c.format, c.version);
        EXPECT_EQ(p->objectId().isErased(), c.erased);
        ASSERT_EQ(bool(pProxy), c.proxy);
        // The proxy must carry the version being saved, not that of the database.
        if (pProxy) { EXPECT_EQ(pProxy->proxyData().m_fileVersion, c.version); }
        // An erased style has nothing more to look at.
        if (c.erased) continue;
        EXPECT_EQ(hasMarker(*p), c.marker);
        EXPECT_EQ(hasRoundTrip(*p), c.xrecord);
    }
}

TEST_F(VisualStyleSaveTest, UnusedPerViewportStylesOfType10Go)
{
    // "*" names a per-viewport style: dropped when of type 10 and no view
    // refers to it; kept when a viewport record does, or of another type.
    const WzDbVisualStylePtr pUnused = WzDbVisualStyle::createObject();
    // A new style has type 10 already, so this one differs from the unused style only in being
    // referred to.
    const WzDbVisualStylePtr pUsed = WzDbVisualStyle::createObject();
    const WzDbVisualStylePtr pOtherType = WzDbVisualStyle::createObject();
    pOtherType->setType(9);
    // Of type 10 and unused as well, so only its name without the star can save it.
    const WzDbVisualStylePtr pPlainName = WzDbVisualStyle::createObject();
    {
        const WzDbDictionaryPtr pDict = styleDictionary(WzDb::kForWrite);
        pDict->setAt(WzString(u"*VisualStyle1"), pUnused.get());
        pDict->setAt(WzString(u"*VisualStyle2"), pUsed.get());
        pDict->setAt(WzString(u"*VisualStyle3"), pOtherType.get());
        pDict->setAt(WzString(u"Plain"), pPlainName.get());
    }
    {
        // The reference is set in a block so that the record is closed again before the search for
        // referrers opens it.
        const WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow();
        const WzDbObjectId active = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
        const WzDbObjectPtr pRecord = active.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbAbstractViewTableRecord>(pRecord.get())->setVisualStyle(pUsed->objectId());
    }
    // At version 33 nothing is set apart for older formats, so a style that is erased here went
    // because of the per-viewport rule.
    for (const WzDbVisualStylePtr& p : {pUnused, pUsed, pOtherType, pPlainName})
        implOf(*p).decomposeForSave(p.get(), 0, 33);
    EXPECT_TRUE(pUnused->objectId().isErased());
    EXPECT_FALSE(pUsed->objectId().isErased());
    EXPECT_FALSE(pOtherType->objectId().isErased());
    EXPECT_FALSE(pPlainName->objectId().isErased());
    EXPECT_TRUE(isPerViewportVisualStyleName(pUsed.get()));
    EXPECT_FALSE(isPerViewportVisualStyleName(pPlainName.get()));
    // A style without an owner has no name, and name() would throw; this helper answers false.
    EXPECT_FALSE(isPerViewportVisualStyleName(WzDbVisualStyle::createObject().get()));
    EXPECT_TRUE(isVisualStyleInUse(m_pDb.get(), pUsed->objectId()));
    EXPECT_FALSE(isVisualStyleInUse(m_pDb.get(), pPlainName->objectId()));
}

// A style is in use when a viewport record, a view record or a viewport
// entity of a layout names it; each referrer alone is enough.
TEST_F(VisualStyleSaveTest, StylesInUseByEveryKindOfView)
{
    const WzDbDictionaryPtr pDict = styleDictionary();
    const WzDbObjectId byView = pDict->getAt(WzString(u"Hidden"));
    const WzDbObjectId byViewport = pDict->getAt(WzString(u"Realistic"));
    const WzDbObjectId unused = pDict->getAt(WzString(u"Sketchy"));
    ASSERT_FALSE(byView.isNull() || byViewport.isNull() || unused.isNull());
    // Asked before the view record exists, so that the answer after it can only come from that
    // record.
    EXPECT_FALSE(isVisualStyleInUse(m_pDb.get(), byView));
    {
        const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject();
        const WzDbViewTableRecordPtr pView = checkedCast<WzDbViewTableRecord>(pMade.get());
        // The name comes before add, because a symbol table finds its records by name.
        pView->setName(WzString(u"Front"));
        pView->setVisualStyle(byView);
        const WzDbObjectPtr pTable = m_pDb->viewTableId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbSymbolTable>(pTable.get())->add(pView.get());
    }
    // Still unused although a view record now names another style, so the search compares ids and
    // does not stop at the first view with a style.
    EXPECT_FALSE(isVisualStyleInUse(m_pDb.get(), byViewport));
    {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(m_pDb.get());
        // The viewport goes into the paper space block, which a search through the two symbol
        // tables of views alone would not reach.
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pBlock->appendEntity(pViewport.get());
        EXPECT_EQ(pViewport->setVisualStyle(byViewport), eOk);
    }
    EXPECT_TRUE(isVisualStyleInUse(m_pDb.get(), byView));
    EXPECT_TRUE(isVisualStyleInUse(m_pDb.get(), byViewport));
    EXPECT_FALSE(isVisualStyleInUse(m_pDb.get(), unused));
    // A null id or a null database is answered with false and does not throw.
    EXPECT_FALSE(isVisualStyleInUse(m_pDb.get(), WzDbObjectId()));
    EXPECT_FALSE(isVisualStyleInUse(nullptr, byView));
}

TEST_F(VisualStyleSaveTest, SavedThenLoadedGivesEveryPropertyBack)
{
    // Written for each version between 2004 and 2010 (DWG and DXF) after the
    // save-time conversion, read into a style at its defaults and converted
    // back: every value and operation returns, except the brightness that
    // older DWG layouts hold as a whole number.
    int n = 0;
    for (const int format : {0, 1})
        for (const int version : {25, 27, 29})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " version " << version);
            const std::u16string key = u"Trip" + std::u16string(1, char16_t(u'A' + n++));
            const WzDbVisualStylePtr p = postedEverywhereUnusual(key.c_str());
            // Taken before the conversion, which already belongs to what is being checked.
            const std::vector<std::string> before = propertiesOf(dataOf(*p));
            // No proxy is expected for these versions in either format, so the style itself is
            // what gets written.
            EXPECT_FALSE(implOf(*p).decomposeForSave(p.get(), format, version));

            WzUInt8Array bytes;
            WzDxfGroupFiler groups;
            groups.setFileVersion(version);
            groups.setDatabase(m_pDb.get());
            if (format == 0)
            {
                SceneDwgFiler w(version, 0, m_pDb.get());
                // Writer and reader must be of the same kind as well as the same version for the
                // fields to line up.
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
            // Back to the defaults of a new style, then read.
            {
                // The same object is read again because its xrecord and marker hang on it. Without
                // the reset, a value that neither the layout nor the xrecord carries would still
                // be there and would seem to have returned.
                const WzDbVisualStylePtr pFresh = WzDbVisualStyle::createObject();
                WzGiVisualStyleImpl& d = dataOf(*p);
                for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
                {
                    std::int32_t op = 0;
                    // Colours are copied through colorProperty and the rest through the variant,
                    // as the data has a separate setter for each.
                    const WzGiVariantPtr v = dataOf(*pFresh).propertyValue(i, &op);
                    if (WzGiVisualStyle::propertyType(i) == WzGiVariant::kColor)
                        d.setPropertyValue(i, *dataOf(*pFresh).colorProperty(i), op);
                    else
                        d.setPropertyValue(i, v.get(), op);
                }
                // Proves that the reset took effect, without which the comparison at the end would
                // mean nothing.
                ASSERT_NE(propertiesOf(d), before);
            }
            if (format == 0)
            {
                SceneDwgFiler r(version, 0, m_pDb.get());
                r.m_kind = WzDbFiler::CopyFiler;
                r.openRead(bytes);
                ASSERT_EQ(p->readDwgFields(&r), eOk);
            }
            else
            {
                ASSERT_EQ(p->readDxfFields(&groups), eOk);
            }
            // Must follow the read: the fields bring back the first 28 properties, and the entries
            // kept apart then add the later ones and, before version 29, the operations.
            implOf(*p).restoreAfterLoad(p.get(), format, version);

            const std::vector<std::string> after = propertiesOf(dataOf(*p));
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
            {
                // Only the two older DWG layouts lose the fraction. The skip leaves out the
                // operation of property 26 too, because value and operation share one text.
                if (i == 26 && format == 0 && version <= 27)
                {
                    EXPECT_DOUBLE_EQ(p->displayStyle().brightness(), 0.0);
                    continue;
                }
                EXPECT_EQ(after[i], before[i]);
            }
            // Once applied, the data kept apart must go, or a later save would find old entries
            // beside the new values.
            EXPECT_FALSE(hasRoundTrip(*p));
            EXPECT_FALSE(hasMarker(*p));
        }
}
} // namespace visual_style_object_test
