// Text style records: setters' rules, flags shared between the record and
// its drawing style, DXF groups 70 and 71, the TrueType description in the
// "ACAD" extended data, the audit with and without fixing, the hand-over to
// text drawing and the protected styles.

#include "database/SysVarsFixture.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filedependencies/WzFileDependencyManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/values/WzResBuf.h"

namespace text_style_record_test
{
using wztest::thrownCode;
constexpr double kPi = 3.14159265358979323846;

// Tests use the public record for the rules a caller meets, and go through implOf to the
// implementation for state the record does not show, such as its flag byte, its drawing style and
// its font entry.
class TextStyleRecordTest : public SysVarsFixture
{
protected:
    // A drawing with its default tables and records.
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    // A style added to the drawing's table, open for write.
    WzDbTextStyleTableRecordPtr addStyle(const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        p->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->textStyleTableId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
        // Releasing the pointer closes the record, which lets the next line open it for write
        // through its id.
        p = nullptr;
        return checkedCast<WzDbTextStyleTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // The cast is unchecked, so the caller must pass a text style; any other object would be read
    // as the wrong type.
    static WzDbTextStyleTableRecordImpl* implOf(const WzDbObject* p)
    {
        return static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Reads DXF groups (after the subclass marker) into a new style.
    WzDbTextStyleTableRecordPtr readGroups(std::initializer_list<WzResBufPtr> groups)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbTextStyleTableRecord")));
        for (const WzResBufPtr& g : groups) f.append(g);
        // A group 0 follows the style's own groups, as the start of the next object does in a DXF
        // file, and gives the reader its end.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"STYLE")));
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        // A failed read is reported but does not stop the test, so the caller still gets the
        // style. That style belongs to no table.
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
};

TEST_F(TextStyleRecordTest, SettersKeepValuesDrawable)
{
    WzDbTextStyleTableRecordPtr p = addStyle(u"Rules");
    // A width of zero or below would flatten or mirror the text, so the setter stores 1 instead.
    p->setWidthFactor(0.0);
    EXPECT_EQ(p->widthFactor(), 1.0);
    p->setWidthFactor(-3.0);
    EXPECT_EQ(p->widthFactor(), 1.0);
    struct Case
    {
        double degrees, stored, answered;
    };
    // The angle is first brought into one turn: -10 becomes 350 and 445 becomes 85. Angles up to
    // 85 or from 275 are stored; those between, such as 90 and 274, are stored as 0. The return
    // value is the angle after the turn is taken out but before that replacement, so 274 answers
    // 274 while 0 is stored.
    for (const Case& c : {Case{90.0, 0.0, 90.0}, Case{-10.0, 350.0, 350.0}, Case{85.0, 85.0, 85.0},
                          Case{275.0, 275.0, 275.0}, Case{274.0, 0.0, 274.0}, Case{445.0, 85.0, 85.0}})
    {
        const double answered = p->setObliquingAngle(c.degrees * kPi / 180.0);
        EXPECT_NEAR(p->obliquingAngle() * 180.0 / kPi, c.stored, 1e-9) << c.degrees;
        EXPECT_NEAR(answered * 180.0 / kPi, c.answered, 1e-9) << c.degrees;
    }
    // Reading requires an open record.
    const WzDbObjectId id = p->objectId();
    // The record has to be closed before it is opened again, this time for read, where a setter
    // must throw.
    p = nullptr;
    WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
    EXPECT_THROW(checkedCast<WzDbTextStyleTableRecord>(pRead.get())->setTextHeight(1.0), WzError);
}

TEST_F(TextStyleRecordTest, DxfFlagsAndGenerationGroups)
{
    // The first two fields are the groups read. The rest is what must come of them: four answers
    // of the public record, the byte left in the implementation, and the flags put together again.
    struct Case
    {
        std::int16_t flags70, generation71;
        bool shape, vertical, backward, upsideDown;
        std::uint8_t baseByte, dxfFlags;
    };
    // Group 70 adds 1 for a shape file and 4 for vertical text, so 5 sets both. In 0x14 the 4
    // makes the text vertical and 0x10 stays in the record's byte; 0x41 splits the same way into a
    // shape file and 0x40. Group 71 adds 2 for backwards and 4 for upside down, so 6 sets both and
    // 1 sets neither.
    const Case cases[] = {
        {5, 0, true, true, false, false, 0x00, 5},    {0x14, 0, false, true, false, false, 0x10, 0x14},
        {0, 6, false, false, true, true, 0x00, 0},    {0, 1, false, false, false, false, 0x00, 0},
        {0x41, 2, true, false, true, false, 0x40, 0x41},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags70 * 100 + c.generation71);
        WzDbTextStyleTableRecordPtr p =
            readGroups({WzResBuf::newStringBuffer(2, WzString(u"Flags")), WzResBuf::newInt16Buffer(70, c.flags70),
                        WzResBuf::newInt16Buffer(71, c.generation71)});
        EXPECT_EQ(p->isShapeFile(), c.shape);
        EXPECT_EQ(p->isVertical(), c.vertical);
        EXPECT_EQ(p->isBackwards(), c.backward);
        EXPECT_EQ(p->isUpsideDown(), c.upsideDown);
        // The byte keeps just the bits that do not belong to the drawing style; recordFlags joins
        // the two parts again.
        EXPECT_EQ(implOf(p.get())->m_flags, c.baseByte);
        EXPECT_EQ(implOf(p.get())->recordFlags(), c.dxfFlags);
        // Written back: 70 carries both parts, 71 the two mirror bits.
        WzDxfGroupFiler out;
        out.setFileVersion(27);
        p->writeDxfFields(&out);
        for (const WzResBufPtr& g : out.groups())
        {
            if (g->typeCode() == 70)
            {
                // The mask drops 0x40 on writing, so 0x41 goes out as 1, while 0x14 is written
                // unchanged.
                EXPECT_EQ(g->int16Value(), std::int16_t(c.dxfFlags & 0xBF));
            }
            if (g->typeCode() == 71)
            {
                // Bits other than 2 and 4 are not written back: a 1 read from group 71 comes out
                // as 0.
                EXPECT_EQ(g->int16Value(), std::int16_t(c.generation71 & 6));
            }
            // A shape-file style files an empty name without complaint.
            if (g->typeCode() == 2)
            {
                // The name "Flags" was read in every case, but a shape-file style writes an empty
                // group 2.
                EXPECT_EQ(g->stringValue().isEmpty(), c.shape);
            }
        }
    }
    // A text style without name cannot be written (37).
    WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
    // This style is not a shape file, so its empty name is an error and writing throws.
    WzDbTextStyleTableRecordPtr pNameless = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
    WzDxfGroupFiler out;
    EXPECT_THROW(pNameless->writeDxfFields(&out), WzError);
}

TEST_F(TextStyleRecordTest, NonFiniteHeightsFromAFileBecomeDefaults)
{
    // Comparisons with NaN are false, so a plain range test can let it through; infinities are
    // tried as well.
    const double nan = std::nan("");
    WzDbTextStyleTableRecordPtr p = readGroups(
        {WzResBuf::newStringBuffer(2, WzString(u"Hostile")), WzResBuf::newDoubleBuffer(40, nan),
         WzResBuf::newDoubleBuffer(41, INFINITY), WzResBuf::newDoubleBuffer(42, -INFINITY),
         WzResBuf::newDoubleBuffer(50, nan)});
    // The defaults differ by group: height (40) becomes 0, width (41) 1, last height (42) 0.2 and
    // obliquing angle (50) 0.
    EXPECT_EQ(p->textHeight(), 0.0);
    EXPECT_EQ(p->widthFactor(), 1.0);
    EXPECT_EQ(p->lastHeight(), 0.2);
    EXPECT_EQ(p->obliquingAngle(), 0.0);
}

TEST_F(TextStyleRecordTest, TrueTypeDescriptionLivesInTheAcadExtendedData)
{
    WzDbTextStyleTableRecordPtr p = addStyle(u"Faces");
    // Set before the typeface, to show that setFont leaves the big font alone.
    p->setBigFontFileName(WzString(u"bigfont.shx"));
    p->setFont(WzString(u"Arial"), true, false, 0xA1, 0x22);
    WzString face;
    // Both flags start opposite to the expected answer, so the test fails if the call does not
    // write them.
    bool bold = false, italic = true;
    int charset = 0, pitch = 0;
    p->font(face, bold, italic, charset, pitch);
    EXPECT_EQ(face, WzString(u"Arial"));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(charset, 0xA1);
    EXPECT_EQ(pitch, 0x22);
    EXPECT_EQ(p->bigFontFileName(), WzString(u"bigfont.shx"));
    std::vector<int> codes;
    std::int32_t descriptor = 0;
    // The extended data is a linked list of groups, walked here to note the codes in order and
    // pick out the descriptor.
    for (WzResBufPtr g = p->xData(WzString(u"ACAD")); g; g = g->next())
    {
        codes.push_back(g->typeCode());
        if (g->typeCode() == 1071) descriptor = g->int32Value();
    }
    // Application name, typeface name and packed descriptor, in that order.
    EXPECT_EQ(codes, (std::vector<int>{1001, 1000, 1071}));
    // Bold is bit 25, the character set fills the second byte and the pitch and family the lowest:
    // 0x02000000, 0xA100 and 0x22 make 0x0200A122. Italic is off and adds nothing.
    EXPECT_EQ(descriptor, (1 << 25) | (0xA1 << 8) | 0x22);
    // A font file replaces the description, and the extended data goes.
    p->setFileName(WzString(u"romans"));
    // The variables still hold the Arial answers, so the empty face and the cleared bold flag must
    // come from this call.
    p->font(face, bold, italic, charset, pitch);
    EXPECT_TRUE(face.isEmpty());
    EXPECT_FALSE(bold);
    EXPECT_FALSE(p->xData(WzString(u"ACAD")));
    EXPECT_EQ(p->fileName(), WzString(u"romans"));
}

TEST_F(TextStyleRecordTest, AuditWithAndWithoutFixing)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // Both passes add to the same table, so the two styles need different names.
        WzDbTextStyleTableRecordPtr p = addStyle(fix ? u"AuditFix" : u"AuditLook");
        p->setLastHeight(-1.0);
        p->setTextHeight(-2.0);
        // The width goes straight into the drawing style, past the public setter; the two heights
        // are negative values that their setters accept.
        implOf(p.get())->m_style.setXScale(200.0);
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        implOf(p.get())->audit(p.get(), &audit);
        // All three faults are counted in either pass, but fixes are counted, and values changed,
        // just when fixing is on. The heights are then set to 0 and the width to 1.
        EXPECT_EQ(audit.errorCount(), 3);
        EXPECT_EQ(audit.fixCount(), fix ? 3 : 0);
        EXPECT_EQ(p->lastHeight(), fix ? 0.0 : -1.0);
        EXPECT_EQ(p->widthFactor(), fix ? 1.0 : 200.0);
        EXPECT_EQ(p->textHeight(), fix ? 0.0 : -2.0);
        std::vector<std::string> values;
        for (const WzAuditReportLine& line : audit.reportLines()) values.push_back(wztest::narrow(line.value));
        // The lists are compared in order, so the audit must report last height, then width, then
        // text size, and must quote the values found before any fix.
        EXPECT_EQ(values, (std::vector<std::string>{"Last height -1", "Scale factor 200 not in range",
                                                    "Text size -2 not in range"}));
    }
    // A tiny positive height is out of range too; 0 is not.
    WzDbTextStyleTableRecordPtr p = addStyle(u"Tiny");
    // The height is above zero but too small to be drawn, which makes one error; a height of
    // exactly 0 is valid.
    p->setTextHeight(1e-11);
    WzAuditInfo audit;
    implOf(p.get())->audit(p.get(), &audit);
    EXPECT_EQ(audit.errorCount(), 1);
}

// A style in a database that has no style table (a record read on its own)
// erases like any object.
TEST_F(TextStyleRecordTest, AStyleErasesInADatabaseWithoutAStyleTable)
{
    // No default objects are created here, so the database has no text style table for the erase
    // to consult.
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    const WzDbObjectPtr p =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject().get());
    pDb->addObject(p.get());
    // The inner check looks at the result of the erase, the outer one at whether anything was
    // thrown.
    EXPECT_EQ(thrownCode([&] { EXPECT_EQ(p->erase(true), eOk); }), eOk);
}

TEST_F(TextStyleRecordTest, StandardCannotBeErasedAndHandOverNamesTheStyle)
{
    const WzDbObjectId standard = m_pDb->textStyleTableId().isNull() ? WzDbObjectId() : m_pImpl->m_TEXTSTYLE;
    ASSERT_FALSE(standard.isNull());
    {
        WzDbObjectPtr p = standard.openOrThrow(WzDb::kForWrite);
        // The refusal comes back as a result code, not as an exception, and the style must stay
        // unerased.
        EXPECT_EQ(p->erase(true), eObjectCantBeErased);
        EXPECT_FALSE(p->isErased());
        // A new drawing's style: "txt", registered as txt.shx.
        EXPECT_EQ(implOf(p.get())->fontEntryName(), WzString(u"txt.shx"));
    }
    WzDbTextStyleTableRecordPtr p = addStyle(u"Handed");
    p->setFileName(WzString(u"simplex.shx"));
    p->setTextHeight(2.5);
    // A file name that already has its extension is registered as it stands, unlike "txt" above.
    EXPECT_EQ(implOf(p.get())->fontEntryName(), WzString(u"simplex.shx"));
    const WzDbObjectId id = p->objectId();
    // With undo an erased record stays to be opened.
    m_pDb->suspendUndoRecording(false);
    // Undo has to be recording before the erase below, or the id could not be opened afterwards.
    ASSERT_TRUE(m_pDb->undoFiler(true));
    EXPECT_EQ(p->erase(true), eOk);
    p = nullptr;
    // Erased styles still hand over; another kind leaves the style alone.
    WzGiTextStyle style;
    ASSERT_TRUE(fillGiTextStyleFromId(id, style));
    EXPECT_EQ(style.styleName(), WzString(u"Handed"));
    EXPECT_EQ(style.fileName(), WzString(u"simplex.shx"));
    EXPECT_EQ(style.textSize(), 2.5);
    // The id of a layer is refused, and the structure keeps what the previous call filled in.
    EXPECT_FALSE(fillGiTextStyleFromId(m_pImpl->m_layerZeroId, style));
    EXPECT_EQ(style.styleName(), WzString(u"Handed"));
}

TEST_F(TextStyleRecordTest, AStyleHandingItsPlaceOverTakesItsFontsOutOfTheDependencies)
{
    WzDbTextStyleTableRecordPtr p = addStyle(u"Leaving");
    p->setFileName(WzString(u"romans"));
    p->setBigFontFileName(WzString(u"bigfont.shx"));
    // The style must be let go here, because it is opened for write again further down.
    p = nullptr;
    WzFileDependencyManager* pList = m_pDb->fileDependencyManager();
    ASSERT_TRUE(pList);
    // Looks a font up under the text feature of the drawing's dependency list. The style was given
    // "romans", but the entry is searched with its extension, as "romans.shx".
    auto has = [&](const char16_t* name) {
        WzFileDependencyInfoPtr pEntry;
        return pList->findDependency(WzString(u"Acad:Text"), WzString(name), pEntry, true) == eOk;
    };
    // Both fonts must be listed first, or finding them gone at the end would prove nothing.
    ASSERT_TRUE(has(u"romans.shx"));
    ASSERT_TRUE(has(u"bigfont.shx"));
    {
        WzDbTextStyleTableRecordPtr pOld = checkedCast<WzDbTextStyleTableRecord>(
            checkedCast<WzDbSymbolTable>(m_pDb->textStyleTableId().openOrThrow(WzDb::kForRead).get())
                ->getAt(WzString(u"Leaving"))
                .openOrThrow(WzDb::kForWrite)
                .get());
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        // The new style takes over the old one's place. It has no fonts of its own, so both
        // entries must leave the list.
        pOld->transferIdentityTo(checkedCast<WzDbObject>(pNew.get()).get(), false, false);
    }
    // Checked after the block has ended, when the old and new styles are no longer held.
    EXPECT_FALSE(has(u"romans.shx"));
    EXPECT_FALSE(has(u"bigfont.shx"));
}

TEST_F(TextStyleRecordTest, ShapeFileStylesKeepTheirNameWhenCopiedExceptAsReferenceDependents)
{
    struct Case
    {
        bool shapeFile;
        int context, policy;
        const char16_t* name;
    };
    // A shape-file style gets a name in one combination, context 4 with policy 3, and there the
    // reference name comes last: "SHAPE|REF". With 3 and 3 or 4 and 4 it stays nameless. An
    // ordinary style puts the reference name in front: "REF|Plain".
    for (const Case& c : {Case{true, 4, 3, u"SHAPE|REF"}, Case{true, 3, 3, u""}, Case{true, 4, 4, u""},
                          Case{false, 4, 3, u"REF|Plain"}})
    {
        SCOPED_TRACE(c.context * 10 + c.policy);
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        implOf(p.get())->assignName(c.shapeFile ? WzString() : WzString(u"Plain"));
        p->setIsShapeFile(c.shapeFile);
        WzString name = p->getName();
        // The call answers true even where the name stays empty, so the outcome is read from the
        // record.
        EXPECT_TRUE(implOf(p.get())->mangleName(c.context, c.policy, name, 0, WzString(u"REF")));
        EXPECT_EQ(p->getName(), WzString(c.name));
    }
}

TEST_F(TextStyleRecordTest, ABoundShapeFileStyleWithoutItsReferenceBlockIsMarkedErased)
{
    WzDbTextStyleTableRecordPtr shape = addStyle(u"Shapes");
    shape->setIsShapeFile(true);
    WzDbTextStyleTableRecordPtr text = addStyle(u"Lettering");
    const WzDbObjectId blocks = m_pDb->blockTableId();
    // The id passed is that of the block table, not of a reference's block record. The shape-file
    // style is then marked erased, while the text style gets the same call and survives.
    implOf(shape.get())->bindToXrefBlockByName(blocks);
    implOf(text.get())->bindToXrefBlockByName(blocks);
    EXPECT_TRUE(shape->objectId().isErased());
    EXPECT_FALSE(text->objectId().isErased());
}

TEST_F(TextStyleRecordTest, ATypefaceRegistersTheFileNameWhenNoFontServicesFindItsFile)
{
    WzDbTextStyleTableRecordPtr p = addStyle(u"TrueType");
    // With no font services to find a file for Arial, the file name set here is what gets
    // registered.
    p->setFileName(WzString(u"arial.ttf"));
    p->setFont(WzString(u"Arial"), true, false, 0, 34);
    EXPECT_EQ(implOf(p.get())->fontEntryName(), WzString(u"arial.ttf"));
}
} // namespace text_style_record_test

namespace text_style_record_test
{
TEST_F(TextStyleRecordTest, AMergedShapeFileStyleTakesTheEmptyNameWhereOtherStylesMeetTheirSource)
{
    WzDbObjectId standard;
    {
        WzDbObjectPtr pTable = m_pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
        standard = checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(u"Standard"));
    }
    ASSERT_FALSE(standard.isNull());
    // Builds by hand what a table merge would pass on: Standard is the source record, p the one to
    // be merged, and duplicates are ignored. The pair shows where the source ends up, and result
    // collects the finished mapping.
    auto merge = [&](WzDbTextStyleTableRecord* p, WzDbIdPair& pair, WzDbIdMappingImpl& result) {
        WzDbIdMappingImpl m;
        m.setSourceDatabase(m_pDb.get());
        m.setCloneContext(WzDbIdMapping::kDcSymTableMerge);
        m.setDuplicateRecordMode(WzDbIdMapping::kDrcIgnore);
        pair.m_key = standard;
        pair.m_value = p->objectId();
        implOf(p)->mergeIntoTable(p, pair, m, result);
    };
    for (const bool shapeFile : {true, false})
    {
        SCOPED_TRACE(shapeFile);
        WzDbTextStyleTableRecordPtr p = addStyle(shapeFile ? u"Shapes" : u"Lettering");
        p->setIsShapeFile(shapeFile);
        const WzDbObjectId merged = p->objectId();
        WzDbIdPair pair;
        WzDbIdMappingImpl result;
        merge(p.get(), pair, result);
        WzDbIdPair recorded;
        // The lookup goes by key, so the source id is filled in first and the call supplies the
        // rest.
        recorded.m_key = standard;
        ASSERT_TRUE(result.lookup(recorded));
        if (shapeFile)
        {
            // No duplicate handling: the style stays itself under the empty name.
            EXPECT_EQ(p->getName(), WzString());
            // The source maps to the merged style itself, and the mapping counts as cloned.
            EXPECT_EQ(pair.m_value, merged);
            EXPECT_EQ(recorded.m_value, merged);
            EXPECT_TRUE(recorded.m_bCloned);
        }
        else
        {
            EXPECT_EQ(p->getName(), WzString(u"Lettering"));
            // An ordinary style gives way: the pair is turned from the new record to the existing
            // Standard, and nothing counts as cloned.
            EXPECT_EQ(pair.m_value, standard);
            EXPECT_FALSE(recorded.m_bCloned);
        }
        p = nullptr;
        // The table's names still find their own records.
        WzDbObjectPtr pTable = m_pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
        auto* pStyles = checkedCast<WzDbSymbolTable>(pTable.get()).get();
        // The shape-file style took an empty name, so "Shapes" no longer finds anything, and
        // Standard must still lead to its own record.
        EXPECT_EQ(pStyles->getAt(WzString(u"Standard")), standard);
        EXPECT_EQ(pStyles->getAt(WzString(u"Shapes")).isNull(), true);
    }
    // A shape-file style outside any table is refused.
    WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
    WzDbTextStyleTableRecordPtr pLoose = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
    pLoose->setIsShapeFile(true);
    WzDbIdPair pair;
    WzDbIdMappingImpl result;
    // The loose style was never added to a database, so it has no owning table to merge into and
    // the call throws.
    EXPECT_EQ(thrownCode([&] { merge(pLoose.get(), pair, result); }), eNotThatKindOfClass);
}
} // namespace text_style_record_test
