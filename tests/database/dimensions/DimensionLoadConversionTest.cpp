// The load-time conversion of dimensions by release: legacy DIMUNIT and
// DIMFIT overrides, the angular precision of R14 drawings, the 2007
// properties older files keep in "ACAD_DSTYLE_..." entries, the round-trip
// records; and the properties read from those entries on demand.

#include "DimensionFixture.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/curves/WzDbLine.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_load_conversion_test
{
using Items = std::vector<WzResBufPtr>;

// Links the items in vector order and hands back the head. The links are set on the buffers
// themselves, so a buffer belongs to one chain at a time and chaining it again rewrites its link.
// An empty list gives a null pointer.
WzResBufPtr chain(const Items& items)
{
    // Comparing i + 1 with the size keeps the empty list out of the loop, where size() - 1 would
    // wrap round. Three items get two links, 0 to 1 and 1 to 2, and the last item's link is not
    // touched.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->setNextBuffer(items[i + 1].get());
    return items.empty() ? WzResBufPtr() : items.front();
}
// Group 1070 carries both the codes and the integer values of an entry. Only the place in the
// chain tells them apart, so a test must keep code and value in strict alternation unless it wants
// a broken entry.
WzResBufPtr i16(int v) { return WzResBuf::newInt16Buffer(1070, std::int16_t(v)); }
WzResBufPtr real(double v) { return WzResBuf::newDoubleBuffer(1040, v); }
WzResBufPtr text(const char16_t* s, int code = 1000) { return WzResBuf::newStringBuffer(code, WzString(s)); }

// Builds dimensions in a database in memory, gives them the extended data or records a file would
// have brought, and runs the conversion directly through restore(). The release and format are
// plain arguments, so no drawing of that release is needed.
class DimensionLoadConversionTest : public dimension_test::DimensionDrawingTest
{
protected:
    // The style is set so that a property without an override has a style value to fall back on.
    // The tests below lean on this when they expect a default such as DIMLUNIT 2.
    template <class Kind = WzDbRotatedDimension> WzSmartPtr<Kind> newDimension()
    {
        const WzSmartPtr<Kind> p = Kind::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }
    // One application's entry: 1001 name, then the items.
    void setEntry(WzDbObject* p, const char16_t* pApp, Items items)
    {
        // The application name goes into the database before extended data under that name is set
        // on the object.
        m_pDb->registerAppName(WzString(pApp));
        // The items came by value, so the 1001 name is put into this function's own vector and a
        // table row that passed its list keeps it unchanged. The buffers are still shared with the
        // row.
        items.insert(items.begin(), text(pApp, 1001));
        p->setXData(chain(items).get());
    }
    // An entry counts as present only if something follows its 1001 name. A null result and a bare
    // name both mean that the entry is gone.
    static bool hasEntry(const WzDbObject* p, const char16_t* pApp)
    {
        const WzResBufPtr q = p->xData(WzString(pApp));
        return q && q->next();
    }
    // Runs the step that follows reading. Format 0 stands for DWG and 1 for DXF, as the precision
    // test below shows; the version is a dwgCode() number, which decides what is converted.
    static void restore(WzDbDimension* p, int format, int version)
    {
        WzDbObjectImpl::getImpl(p)->restoreAfterLoad(p, format, version);
    }
    // An anonymous block of the block table, with a line in it.
    WzDbObjectId newBlock(WzDbObjectId* pLineId = nullptr)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*D"));
        WzDbObjectId id;
        {
            // The braces end the write access to the block table as soon as the block is in it.
            // The block joins the table before its line is appended, so the line goes into a block
            // that already has its id.
            WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            id = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
        }
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        const WzDbObjectId lineId = pBlock->appendEntity(pLine.get());
        if (pLineId) *pLineId = lineId;
        return id;
    }
};

TEST_F(DimensionLoadConversionTest, ExtendedValuesAreFoundByCodeInPairs)
{
    // After the 1001 name the chain reads as pairs: 393 with 1, then 394 with 3. The search steps
    // over two items at a time, so asking for 394 gives the item holding 3.
    const WzResBufPtr p = chain({text(u"APP", 1001), i16(393), i16(1), i16(394), i16(3)});
    ASSERT_TRUE(findExtendedValue(p.get(), 394));
    EXPECT_EQ(findExtendedValue(p.get(), 394)->int16Value(), 3);
    // A value item is never taken for a code.
    EXPECT_FALSE(findExtendedValue(p.get(), 1));
    EXPECT_FALSE(findExtendedValue(p.get(), 3));
    // The last code without a value.
    const WzResBufPtr pShort = chain({text(u"APP", 1001), i16(393), i16(1), i16(394)});
    EXPECT_FALSE(findExtendedValue(pShort.get(), 394));
    // A code place holding no integer.
    const WzResBufPtr pBad = chain({text(u"APP", 1001), real(393.0), i16(1)});
    // The real 393.0 equals the code sought, but a code place must hold a 1070 integer. The search
    // throws here instead of reporting the code as not found.
    EXPECT_THROW(findExtendedValue(pBad.get(), 393), WzError_InvalidResBuf);
}

// No conversion runs in this test. The getters look into the extended data at each call, so a
// changed entry shows at the next read.
TEST_F(DimensionLoadConversionTest, PropertiesKeptInExtendedDataAreReadOnDemand)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    // Without an entry the getters give plain defaults, false and an empty string, and do not
    // fail.
    EXPECT_FALSE(pDim->inspection());
    EXPECT_EQ(pDim->inspectionLabel(), WzString());
    setEntry(pDim.get(), u"ACAD_DSTYLE_DIMINSPECT", {i16(393), i16(2), i16(394), i16(5), i16(395), text(u"L")});
    EXPECT_FALSE(pDim->inspection());  // exactly 1
    EXPECT_EQ(pDim->inspectionFlags(), 5);
    EXPECT_EQ(pDim->inspectionLabel(), WzString(u"L"));
    // Codes have a meaning only inside their own application's entry: 387 is the on switch here,
    // while in the jog entry further down the same 387 holds 3.
    setEntry(pDim.get(), u"ACAD_DSTYLE_DIMRADIAL_EXTENSION", {i16(387), i16(1), i16(388), real(0.25), i16(390), real(1.5)});
    EXPECT_TRUE(pDim->radialExtArcOn());
    EXPECT_EQ(pDim->radialExtArcStartAngle(), 0.25);
    EXPECT_EQ(pDim->radialExtArcEndAngle(), 1.5);

    // DIMTALN: the entry, else the style's.
    EXPECT_FALSE(pDim->getDimtaln());
    {
        // The style is open for writing only inside these braces, so it is released before
        // getDimtaln() reads it below.
        WzDbObjectPtr pStyle = m_pDb->firstDimStyleId().openOrThrow(WzDb::kForWrite);
        setEntry(pStyle.get(), u"ACAD_DSTYLE_DIMTALN", {i16(392), i16(1)});
    }
    EXPECT_TRUE(pDim->getDimtaln());
    // An entry holding 0 is a value of its own and not a missing one: it wins over the 1 just
    // stored in the style.
    setEntry(pDim.get(), u"ACAD_DSTYLE_DIMTALN", {i16(392), i16(0)});
    EXPECT_FALSE(pDim->getDimtaln());

    // A jog position also records the symbol as on.
    const WzGePoint3d at(1.5, -2.0, 0.25);
    // One call has to write two pairs, 387 with 3 for the symbol and 389 with the point. The
    // distance of exactly 0 shows that the point is kept without rounding.
    pDim->setJogSymbolPosition(at);
    EXPECT_TRUE(pDim->jogSymbolOn());
    EXPECT_EQ(pDim->jogSymbolPosition().distanceTo(at), 0.0);
    EXPECT_EQ(findExtendedValue(pDim->xData(WzString(u"ACAD_DSTYLE_DIMJAG_POSITION")).get(), 387)->int16Value(), 3);
    // This entry exists already, with 387 at 1 and no 389. The setter must raise the old value to
    // 3 and add the missing point pair, not just fill a fresh entry.
    setEntry(pDim.get(), u"ACAD_DSTYLE_DIMJAG_POSITION", {i16(387), i16(1)});
    pDim->setJogSymbolPosition(at);
    const WzResBufPtr pJog = pDim->xData(WzString(u"ACAD_DSTYLE_DIMJAG_POSITION"));
    EXPECT_EQ(findExtendedValue(pJog.get(), 387)->int16Value(), 3);
    EXPECT_EQ(findExtendedValue(pJog.get(), 389)->point3dValue<WzGePoint3d>().distanceTo(at), 0.0);
}

// Each row puts one entry on a fresh dimension, converts it and checks two things: the value that
// became an override, and whether the entry left. An entry goes even when it lacks the expected
// code, but stays when its value is missing or cannot be used.
TEST_F(DimensionLoadConversionTest, OlderFilesEntriesBecomeOverridesAndLeave)
{
    // AC1018 is the release just before AC1021, the first whose files hold these properties
    // themselves. One row uses AC1021 to show the other side of that limit.
    const int r2004 = dwgCode(WzDwgVersion::AC1018);
    struct Case
    {
        const char* what;
        const char16_t* app;
        Items items;
        int version;
        std::function<void(WzDbDimension*)> check;
        bool entryStays;
    };
    // The 24-byte fill colour chunk with a true colour (method 0xC2).
    WzCmColor green;
    green.setRGB(0, 255, 0);
    const std::uint32_t packed = green.color();
    WzArray<std::uint8_t> bytes;
    // Six 32-bit words are written low byte first, which makes 24 bytes. The first word is the
    // chunk's own size, 24, stored as 24, 0, 0, 0; the packed colour takes bytes 8 to 11.
    for (std::uint32_t v : {24u, 1u, packed, 0u, 0u, 0u})
        for (int b = 0; b < 4; ++b) bytes.append(std::uint8_t(v >> (8 * b)));
    const WzResBufPtr pChunk = WzResBuf::newBuffer(1004);
    pChunk->setBinaryChunkValue(bytes);
    // An integer where the fill colour's binary chunk is expected: code 377 is found, but its
    // value has the wrong type.
    const WzResBufPtr pNotChunk = i16(1);

    // Where no override may appear, the checks ask for override 290 itself. getDimfxlon() would
    // answer with the style's value and could not show whether something had been set.
    const Case cases[] = {
        {"DIMFXLON on", u"ACAD_DSTYLE_DIMEXT_ENABLED", {i16(383), i16(1)}, r2004,
         [](WzDbDimension* p) { EXPECT_EQ(p->getDimfxlon(), 1); }, false},
        {"another code: nothing set, still removed", u"ACAD_DSTYLE_DIMEXT_ENABLED", {i16(384), i16(1)}, r2004,
         [](WzDbDimension* p) { EXPECT_FALSE(getDimVarOverride(p, 290)); }, false},
        {"a 2007 file keeps the entry", u"ACAD_DSTYLE_DIMEXT_ENABLED", {i16(383), i16(1)},
         dwgCode(WzDwgVersion::AC1021), [](WzDbDimension* p) { EXPECT_FALSE(getDimVarOverride(p, 290)); }, true},
        {"DIMFXL", u"ACAD_DSTYLE_DIMEXT_LENGTH", {i16(378), real(2.5)}, r2004,
         [](WzDbDimension* p) { EXPECT_EQ(p->getDimfxl(), 2.5); }, false},
        {"DIMJOGANG outside its bounds, unchecked", u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", {i16(384), real(0.01)},
         r2004, [](WzDbDimension* p) { EXPECT_EQ(p->getDimjogang(), 0.01); }, false},
        {"DIMARCSYM", u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", {i16(379), i16(2)}, r2004,
         [](WzDbDimension* p) { EXPECT_EQ(p->getDimarcsym(), 2); }, false},
        {"second arrow flipped", u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL", {i16(386), i16(2)}, r2004,
         [](WzDbDimension* p) {
             // Two entries work together here: 386 with 2 in this row, and 385 with 0 in the
             // companion entry that the loop adds. Both arrows are checked, so a mix-up of first
             // and second shows.
             EXPECT_FALSE(p->isFirstArrowFlipped());
             EXPECT_TRUE(p->isSecondArrowFlipped());
         },
         false},
        {"text fill with its colour", u"ACAD_DSTYLE_DIMTEXT_FILL", {i16(376), i16(2), i16(377), pChunk}, r2004,
         [](WzDbDimension* p) {
             EXPECT_EQ(p->getDimtfill(), 2);
             // Overrides keep colours as an index: pure green is 3.
             EXPECT_EQ(getDimVarOverride(p, 70)->int16Value(), 3);
         },
         false},
        {"a fill code last in the chain stays", u"ACAD_DSTYLE_DIMTEXT_FILL", {i16(376), i16(1), i16(377)}, r2004,
         [](WzDbDimension* p) { EXPECT_EQ(p->getDimtfill(), 1); }, true},
        {"a fill colour that is no chunk is reported and stays", u"ACAD_DSTYLE_DIMTEXT_FILL", {i16(377), pNotChunk},
         r2004, [](WzDbDimension*) {}, true},
        {"a linetype handle naming no linetype is reported and stays", u"ACAD_DSTYLE_DIM_LINETYPE",
         {i16(380), text(u"1", 1005)}, r2004, [](WzDbDimension* p) { EXPECT_TRUE(p->getDimltype().isNull()); },
         true},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        setEntry(pDim.get(), c.app, c.items);
        // The comparison goes through a string object because comparing the two character pointers
        // would compare addresses. Only this row needs the companion entry, and both entries must
        // be on the dimension before the single restore() call.
        if (std::u16string(c.app) == u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL")
            setEntry(pDim.get(), u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL", {i16(385), i16(0)});
        restore(pDim.get(), 0, c.version);
        c.check(pDim.get());
        EXPECT_EQ(hasEntry(pDim.get(), c.app), c.entryStays) << c.what;
        // The companion entry must leave together with the one it belongs to. In the other rows it
        // was never set, so the check holds there at once.
        EXPECT_FALSE(hasEntry(pDim.get(), u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL")) << c.what;
    }
}

// The four expected values are what the getters give afterwards. A row where nothing is converted
// shows the style's own 2, 0, 3 and 0; DIMUNIT 7 turns the first two into 5 and 2, and DIMFIT 4
// turns the last into 1.
TEST_F(DimensionLoadConversionTest, LegacyUnitAndFitOverridesBecomeTheirSuccessors)
{
    struct Case
    {
        const char* what;
        int code, value, version;
        int lunit, frac, atfit, tmove;
    };
    const Case cases[] = {
        {"DIMUNIT 7 at R14", 270, 7, dwgCode(WzDwgVersion::AC1014), 5, 2, 3, 0},
        {"DIMUNIT 7 at R12 is only removed", 270, 7, dwgCode(WzDwgVersion::AC1009), 2, 0, 3, 0},
        {"DIMUNIT 7 at 2018", 270, 7, dwgCode(WzDwgVersion::AC1032), 5, 2, 3, 0},
        {"DIMFIT 4 at R14", 287, 4, dwgCode(WzDwgVersion::AC1014), 2, 0, 3, 1},
        {"DIMFIT at 2000 stays", 287, 4, dwgCode(WzDwgVersion::AC1015), 2, 0, 3, 0},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        // The legacy value is stored as an override under its group code, 270 or 287, which is
        // where the conversion looks for it.
        setDimVarOverride(pDim.get(), c.code, i16(c.value).get());
        restore(pDim.get(), 0, c.version);
        EXPECT_EQ(pDim->getDimlunit(), c.lunit) << c.what;
        EXPECT_EQ(pDim->getDimfrac(), c.frac) << c.what;
        EXPECT_EQ(pDim->getDimatfit(), c.atfit) << c.what;
        EXPECT_EQ(pDim->getDimtmove(), c.tmove) << c.what;
        // In this table DIMUNIT is removed at every release, converted or not, while DIMFIT is
        // left alone from 2000 on. Only the last row, 287 at AC1015, makes this true.
        const bool stays = c.code == 287 && since(c.version, WzDwgVersion::R2000);
        EXPECT_EQ(bool(getDimVarOverride(pDim.get(), c.code)), stays) << c.what;
        // Set only where they differ: DIMFRAC 0 equals the style's.
        if (c.frac == 0)
        {
            // getDimfrac() returns 0 with or without an override, so the absence of 276 has to be
            // checked directly.
            EXPECT_FALSE(getDimVarOverride(pDim.get(), 276)) << c.what;
        }
    }
}

TEST_F(DimensionLoadConversionTest, R14AngularDimensionsTakeTheirPrecisionFromDimdecInDwgOnly)
{
    // This header value is what the dimensions without a DIMDEC of their own must end up with as
    // DIMADEC, hence 3 in the first row and 6 in the second.
    m_pDb->setDIMDEC(3);
    struct Case
    {
        const char* what;
        int format, dimzin;
        bool ownDec;
        int adec, azin;
        bool azinSet;
    };
    // DIMZIN 12 is 4 + 8, the suppression of leading and trailing decimal zeros, and comes out as
    // DIMAZIN 1 + 2 = 3. DIMZIN 3 has neither bit, so DIMAZIN stays 0 and no override is written.
    const Case cases[] = {
        {"header DIMDEC, DIMZIN 12", 0, 12, false, 3, 3, true},
        {"own DIMDEC, DIMZIN 3", 0, 3, true, 6, 0, false},
        {"from DXF nothing changes", 1, 12, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDb3PointAngularDimension> pDim = newDimension<WzDb3PointAngularDimension>();
        pDim->setDimzin(std::uint8_t(c.dimzin));
        if (c.ownDec) pDim->setDimdec(6);
        restore(pDim.get(), c.format, dwgCode(WzDwgVersion::AC1014));
        EXPECT_EQ(pDim->getDimadec(), c.adec) << c.what;
        EXPECT_EQ(pDim->getDimazin(), c.azin) << c.what;
        // Override 79 is looked up itself, because a DIMAZIN of 0 reads the same whether it was
        // set or not.
        EXPECT_EQ(bool(getDimVarOverride(pDim.get(), 79)), c.azinSet) << c.what;
    }
    // A rotated dimension is no angular one.
    const WzSmartPtr<WzDbRotatedDimension> pRotated = newDimension();
    // Format and release are the ones that convert an angular dimension, so only the kind of
    // dimension can be the reason that override 179, DIMADEC, stays unset.
    restore(pRotated.get(), 0, dwgCode(WzDwgVersion::AC1014));
    EXPECT_FALSE(getDimVarOverride(pRotated.get(), 179));
}

TEST_F(DimensionLoadConversionTest, RoundTripRecordsByRelease)
{
    // Puts the record into the dimension's extension dictionary, creating what is missing. It
    // returns the id and lets the pointer go, so the test does not hold the record while the
    // conversion erases it, and can still ask the id afterwards.
    const auto withRecord = [&](WzDbDimension* pDim, const Items& data) {
        const WzDbXrecordPtr pXrecord = getOrCreateExtensionXrecord(pDim, WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        pXrecord->setDataChain(chain(data).get());
        return pXrecord->objectId();
    };
    const int r2010 = dwgCode(WzDwgVersion::AC1024), r2007 = dwgCode(WzDwgVersion::AC1021);
    {
        // Another content: kept at 2010, gone at 2007.
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        const WzDbObjectId id = withRecord(pDim.get(), {text(u"OTHER", 102)});
        // The dictionary's id is taken now, since the dimension may no longer name it once the
        // conversion has removed it.
        const WzDbObjectId dictionary = pDim->extensionDictionary();
        // The same dimension is converted twice, so the order matters: 2010 has to come first,
        // because the 2007 run erases the record.
        restore(pDim.get(), 0, r2010);
        EXPECT_FALSE(id.isErased());
        restore(pDim.get(), 0, r2007);
        EXPECT_TRUE(id.isErased());
        // The emptied extension dictionary goes too.
        EXPECT_TRUE(dictionary.isErased());
    }
    {
        // A constraint made invisible for 2007 is visible again.
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        pDim->setVisibility(1, true);
        // The first string, under code 102, tells which kind of content the record holds. This
        // kind is acted upon and then erased.
        const WzDbObjectId id = withRecord(pDim.get(), {text(u"ISDYNAMIC", 102), WzResBuf::newInt16Buffer(70, 1)});
        restore(pDim.get(), 0, r2007);
        EXPECT_EQ(pDim->visibility(), 0);
        EXPECT_TRUE(id.isErased());
    }
    // Strike-through: the full text comes back unless the text was edited;
    // of the objects named, only entities of the dimension's own block go.
    const std::u16string shortened = u"a word \\\\K";
    // As characters the full text is a \Kword\k \\K and the shortened one a word \\K. The strike
    // codes \K and \k are dropped, but a double backslash is an escaped one, so the K after it is
    // plain text and stays in both.
    const std::u16string full = u"a \\Kword\\k \\\\K";
    for (const bool edited : {false, true})
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        WzDbObjectId ownLine, foreignLine;
        // Two blocks with one line each: the first is the dimension's own, the second belongs to
        // nobody here. The record names both lines, and the owner decides which may go.
        pDim->setDimBlockId(newBlock(&ownLine));
        newBlock(&foreignLine);
        const std::u16string stored = edited ? u"edited" : shortened;
        auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim.get()));
        // The text is put straight into the implementation object, with no setter in between, so
        // the conversion meets exactly these characters.
        pImpl->m_dimensionText = WzString(stored.c_str());
        const auto handle = [](const WzDbObjectId& id) {
            const WzResBufPtr p = WzResBuf::newBuffer(340);
            p->setObjectId(id);
            return p;
        };
        const WzDbObjectId deadId = m_pDb->getObjectId(false, WzDbHandle(0xFFFFF));
        // The weight is that of the shortened text in both runs. With the stored text "edited" it
        // no longer fits, which is how the conversion knows to leave the user's text alone.
        const WzDbObjectId id = withRecord(
            pDim.get(), {text(u"ACAD_STRIKETHROUGH_RT", 102),
                         WzResBuf::newDoubleBuffer(40, dimensionTextWeight(WzString(shortened.c_str()))),
                         text(full.c_str(), 1), handle(ownLine), handle(foreignLine), handle(m_pDb->layerZeroId()),
                         handle(deadId)});
        // Unlike the record with other content above, this one is used up at 2010 as well, and
        // from format 1.
        restore(pDim.get(), 1, r2010);
        EXPECT_EQ(pDim->dimensionText(), WzString(edited ? u"edited" : full.c_str())) << edited;
        EXPECT_TRUE(id.isErased());
        // The own line goes in both runs: an edited text stops the text from coming back, not the
        // removal of the objects named.
        EXPECT_TRUE(ownLine.isErased());
        EXPECT_FALSE(foreignLine.isErased());
        EXPECT_FALSE(m_pDb->layerZeroId().isErased());
    }
}

TEST_F(DimensionLoadConversionTest, TheBlocksLastMultilineTextGivesTheStoredTextSize)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    const WzDbObjectId blockId = newBlock();
    pDim->setDimBlockId(blockId);
    // The block holds just a line at this point, so the first run finds no text and the stored
    // width is 0.
    restore(pDim.get(), 0, dwgCode(WzDwgVersion::AC1032));
    double width = -1.0, height = -1.0;
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim.get()));
    EXPECT_EQ(pImpl->m_storedTextWidth, 0.0);
    {
        WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForWrite);
        // The texts are 3 by 1.5 and 7.5 by 3.75, appended in that order. The expected size is
        // that of the second, and taking the first would give 3 and 1.5. Both halves are exact in
        // binary, so they can be compared with equality.
        for (double w : {3.0, 7.5})
        {
            const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
            pText->setWidth(w);
            pText->setDefinedHeight(w / 2);
            checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pText.get());
        }
    }
    // The second run must read the block again and replace the 0 left by the first.
    restore(pDim.get(), 0, dwgCode(WzDwgVersion::AC1032));
    width = pImpl->m_storedTextWidth;
    height = pImpl->m_storedTextHeight;
    EXPECT_EQ(width, 7.5);
    EXPECT_EQ(height, 3.75);
}
// Feeds random entries and records to the conversion and asks for two things: nothing is thrown,
// and the lengths and angles taken over are finite.
TEST_F(DimensionLoadConversionTest, ArbitraryEntriesAndRoundTripRecordsNeverEscapeTheConversion)
{
    const char16_t* const apps[] = {u"ACAD_DSTYLE_DIMEXT_ENABLED", u"ACAD_DSTYLE_DIMEXT_LENGTH",
                                    u"ACAD_DSTYLE_DIM_LINETYPE", u"ACAD_DSTYLE_DIM_EXT1_LINETYPE",
                                    u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL",
                                    u"ACAD_DSTYLE_DIMTEXT_FILL", u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL"};
    const int codes[] = {376, 377, 378, 379, 380, 381, 383, 384, 386, 40, 1};
    // The fixed seed gives the same run of numbers each time, so a failing round can be found
    // again by its number.
    std::mt19937 random(20261229u);
    const auto item = [&]() -> WzResBufPtr {
        switch (random() % 6)
        {
        case 0: return i16(codes[random() % std::size(codes)]);
        case 1: return i16(int(random() % 65536) - 32768);
        // The exponent runs from -1050 to 1049, beyond what a double can hold with these factors:
        // 1000 times 2 to the 1049th is infinite, and 1 times 2 to the -1050th is subnormal.
        // Infinite values are what the checks on DIMFXL and DIMJOGANG below are for.
        case 2: return real(std::ldexp(double(random() % 2001) - 1000.0, int(random() % 2100) - 1050));
        case 3: return text(u"FFFFF", 1005);
        case 4:
        {
            const WzResBufPtr p = WzResBuf::newBuffer(1004);
            WzArray<std::uint8_t> bytes;
            // Lengths run from 0 to 29 bytes, so chunks both shorter and longer than the 24 of a
            // fill colour occur.
            for (std::uint32_t i = 0, n = random() % 30; i < n; ++i) bytes.append(std::uint8_t(random()));
            p->setBinaryChunkValue(bytes);
            return p;
        }
        default: return text(u"x");
        }
    };
    for (int round = 0; round < 150; ++round)
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        for (int e = 0, n = int(random() % 4); e < n; ++e)
        {
            Items items;
            // Up to six items, or none, which leaves the bare application name. Codes and values
            // fall in no order, so pairs are often broken.
            for (std::uint32_t i = 0, m = random() % 7; i < m; ++i) items.push_back(item());
            setEntry(pDim.get(), apps[random() % std::size(apps)], items);
        }
        if (random() % 2)
        {
            // The name is one the conversion knows, so it goes on to read a body whose items may
            // be missing, repeated or in the wrong order.
            Items data{text(random() % 2 ? u"ACAD_STRIKETHROUGH_RT" : u"ISDYNAMIC", 102)};
            for (std::uint32_t i = 0, m = random() % 5; i < m; ++i)
                data.push_back(random() % 2 ? WzResBuf::newDoubleBuffer(40, 1.0) : text(u"t", 1));
            getOrCreateExtensionXrecord(pDim.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1)->setDataChain(chain(data).get());
        }
        const int versions[] = {dwgCode(WzDwgVersion::AC1014), dwgCode(WzDwgVersion::AC1018),
                                dwgCode(WzDwgVersion::AC1024)};
        EXPECT_NO_THROW(restore(pDim.get(), int(random() % 2), versions[random() % 3])) << round;
        // What was taken is a value the drawing can use.
        EXPECT_TRUE(std::isfinite(pDim->getDimfxl())) << round;
        // The bounds of DIMJOGANG are not checked, as the 0.01 in the table above shows, but an
        // infinite value must not become an override.
        EXPECT_TRUE(std::isfinite(pDim->getDimjogang())) << round;
    }
}
} // namespace dimension_load_conversion_test
