// The repair passes of tables, records and root dictionaries a drawing read
// from DXF may lack: silent repair, audits with and without fixing.

#include "SysVarsFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"

namespace default_tables_check_test
{
// Keeps each report as "where:value|validation|default", where being
// "Database" or the object's description with its handle left out.
class KeptAudit : public WzDbAuditInfo
{
public:
    // Calls the base class first so that its error count still advances, then keeps the text. The
    // audit test compares errorCount() with the number of kept lines, which holds only while each
    // report adds exactly one of both. Overriding this overload hides the base's others, which is
    // why the using declaration below brings them back.
    void reportError(const WzString& name, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        WzDbAuditInfo::reportError(name, value, validation, defaultValue);
        // The name is cut at its first '('. A name without one makes find return npos, and substr
        // then keeps it whole, as it must for "Database".
        std::string where = wztest::narrow(name);
        where = where.substr(0, where.find('('));
        // All three separators are written even around empty parts, so an empty validation shows
        // as two bars side by side, as in "Database:TextStyle Standard missing||Created".
        m_lines.push_back(where + ":" + wztest::narrow(value) + "|" + wztest::narrow(validation) + "|" +
                          wztest::narrow(defaultValue));
    }
    using WzDbAuditInfo::reportError;
    // Lines stay in the order the reports arrive, and the tests compare them by index.
    std::vector<std::string> m_lines;
};

class DefaultTablesCheckTest : public SysVarsFixture
{
protected:
    // An empty database holding only the tables and the named objects
    // dictionary it is given (as a DXF file with gaps would leave it).
    WzDbDatabasePtr bare(bool withLinetypes = true)
    {
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        WzDbDatabaseImpl* p = pDb->impl();
        // Inside bare() this lambda hides the static table() below. It makes an object from the
        // class description of the id, adds it to the database and returns the new id. The table
        // gets no records, so the checks find every default record missing.
        auto table = [&](WzDbClass::Id id) {
            return pDb->addObject(checkedCast<WzDbObject>(wzDbClassDesc(id)->createObject().get()).get());
        };
        // With false the id simply stays null, which is the gap the pass must fill or report.
        if (withLinetypes) p->m_linetypeTableId = table(WzDbClass::AcDbLinetypeTable);
        p->m_textStyleTableId = table(WzDbClass::AcDbTextStyleTable);
        p->m_dimStyleTableId = table(WzDbClass::AcDbDimStyleTable);
        p->m_viewportTableId = table(WzDbClass::AcDbViewportTable);
        p->m_layerTableId = table(WzDbClass::AcDbLayerTable);
        p->m_regAppTableId = table(WzDbClass::AcDbRegAppTable);
        p->m_viewTableId = table(WzDbClass::AcDbViewTable);
        p->m_ucsTableId = table(WzDbClass::AcDbUCSTable);
        // No dictionary id is set here. DictionariesPass relies on that in its first half and adds
        // a root dictionary itself in its second.
        return pDb;
    }
    static WzSmartPtr<WzDbSymbolTable> table(const WzDbObjectId& id)
    {
        return checkedCast<WzDbSymbolTable>(id.openOrThrow(WzDb::kForRead).get());
    }
    // Names come in the order of the table's own iterator, not sorted here, so the callers'
    // comparisons check the order as well as the contents.
    static std::vector<std::string> names(const WzDbObjectId& tableId)
    {
        std::vector<std::string> out;
        const WzSmartPtr<WzDbSymbolTable> pTable = table(tableId);
        // A position whose record id is null has no record to name and is left out.
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
            if (!it->getRecordId().isNull()) out.push_back(wztest::narrow(symbolRecordName(it->getRecordId())));
        return out;
    }
    // Appends a linetype record, so the order of calls decides the index the record gets. The
    // table opened for writing is held only by temporaries of the return statement and is let go
    // before the caller opens it again.
    static WzDbObjectId addLinetype(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        return checkedCast<WzDbSymbolTable>(pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
};

TEST_F(DefaultTablesCheckTest, MissingLinetypeTableIsMadeWithItsThreeRecordsSilently)
{
    const WzDbDatabasePtr pDb = bare(false);
    // A null audit info selects silent repair: whatever is missing is made and nothing is
    // reported.
    WzDbDatabaseImpl::checkDefaultTables(pDb.get(), nullptr, true);
    WzDbDatabaseImpl* p = pDb->impl();
    ASSERT_FALSE(p->m_linetypeTableId.isNull());
    EXPECT_EQ(names(p->m_linetypeTableId), (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
    // Rising handles show that the records were created in this order, which the iteration order
    // above does not prove by itself.
    EXPECT_LT(p->m_linetypeByBlockId.handleRef().value(), p->m_linetypeByLayerId.handleRef().value());
    EXPECT_LT(p->m_linetypeByLayerId.handleRef().value(), p->m_linetypeContinuousId.handleRef().value());
    const WzSmartPtr<WzDbLinetypeTableRecord> pContinuous =
        checkedCast<WzDbLinetypeTableRecord>(p->m_linetypeContinuousId.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pContinuous->description(), WzString(u"Solid line"));
    // The other records every drawing has.
    EXPECT_EQ(symbolRecordName(p->m_TEXTSTYLE), WzString(u"Standard"));
    // The dimension text style must name the very record that became the current text style, not
    // another one of the same name.
    EXPECT_EQ(p->m_DIMTXSTY, p->m_TEXTSTYLE);
    EXPECT_EQ(symbolRecordName(p->m_DIMSTYLE), WzString(u"Standard"));
    EXPECT_TRUE(table(p->m_viewportTableId)->has(WzString(u"*Active")));
    EXPECT_EQ(names(p->m_regAppTableId), (std::vector<std::string>{"ACAD"}));
    const WzDbObjectPtr pStyle = p->m_TEXTSTYLE.openOrThrow(WzDb::kForRead);
    EXPECT_EQ(static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->m_style.fileName(),
              WzString(u"txt"));
    // A second pass finds nothing to do.
    KeptAudit audit;
    // Fixing is not switched on here, so an empty list means that nothing was found, not that
    // something was mended again.
    WzDbDatabaseImpl::checkDefaultTables(pDb.get(), &audit, false);
    EXPECT_TRUE(audit.m_lines.empty());
}

TEST_F(DefaultTablesCheckTest, ContinuousSecondIsReportedAndMovedFirst)
{
    for (const bool fix : {false, true})
    {
        // Each round builds its own database, because the round that fixes changes the order of
        // the records.
        const WzDbDatabasePtr pDb = bare();
        addLinetype(pDb.get(), u"ByBlock");
        addLinetype(pDb.get(), u"ByLayer");
        addLinetype(pDb.get(), u"DASHED");
        const WzDbObjectId continuous = addLinetype(pDb.get(), u"Continuous");
        KeptAudit audit;
        // The flag alone separates the rounds; the same problem is reported in both.
        audit.setFixErrors(fix);
        WzDbDatabaseImpl::checkDefaultTables(pDb.get(), &audit, true);
        // Stops the test before m_lines[0] is read from an empty list. Further lines are expected
        // and not compared, since the bare tables lack other default records too.
        ASSERT_FALSE(audit.m_lines.empty());
        // ByBlock and ByLayer do not count towards the index: of the four records added, DASHED
        // has 0 and Continuous has 1.
        EXPECT_EQ(audit.m_lines[0], "AcDbLinetypeTable:LineType Continuous has invalid index 1|Not 0|Set to 0");
        const WzSmartPtr<WzDbSymbolTable> pTable = table(pDb->linetypeTableId());
        // When fixing, Continuous goes from 1 to 0; otherwise it stays at 1, although the report
        // reads "Set to 0" either way.
        EXPECT_EQ(pTable->indexOfId(continuous), fix ? 0 : 1);
        // The database's own id for Continuous is filled in only by the round that fixes.
        EXPECT_EQ(pDb->impl()->m_linetypeContinuousId == continuous, fix);
    }
}

TEST_F(DefaultTablesCheckTest, AuditWithoutFixingReportsOnceAndStopsAtAMissingTable)
{
    const WzDbDatabasePtr pDb = bare();
    KeptAudit audit;
    audit.setFixErrors(false);
    WzDbDatabaseImpl::checkDefaultTables(pDb.get(), &audit, true);
    // The order is that of the pass: linetypes, text style, dimension style, viewport. The missing
    // text style is reported under "Database", the others under their table. "Created" is part of
    // the report even though nothing is created without fixing.
    const std::vector<std::string> expected = {
        "AcDbLinetypeTable:LineType ByBlock missing||Created", "AcDbLinetypeTable:LineType ByLayer missing||Created",
        "AcDbLinetypeTable:LineType Continuous missing||Created", "Database:TextStyle Standard missing||Created",
        "AcDbDimStyleTable:DimensionStyle Standard missing||Created",
        "AcDbViewportTable:Viewport *Active missing||Created"};
    // The range below ends at begin() + 6, so fewer than six lines would read past the end. More
    // are allowed, and only the first six are compared.
    ASSERT_GE(audit.m_lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(audit.m_lines.begin(), audit.m_lines.begin() + 6), expected);
    EXPECT_TRUE(names(pDb->linetypeTableId()).empty());
    EXPECT_EQ(audit.errorCount(), int(audit.m_lines.size()));
    // A missing table ends the pass with 109 after its report.
    const WzDbDatabasePtr pNoLinetypes = bare(false);
    // A second audit starts with no lines, so the count of one below belongs to this pass alone.
    KeptAudit second;
    second.setFixErrors(false);
    try
    {
        WzDbDatabaseImpl::checkDefaultTables(pNoLinetypes.get(), &second, true);
        // Reached only if the pass returns normally, which would otherwise let the test succeed
        // without an exception.
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eMissingSymbolTable);
    }
    // One line only: the exception follows the first report, so the missing ByBlock, ByLayer and
    // Continuous are not reported after it.
    ASSERT_EQ(second.m_lines.size(), 1u);
    EXPECT_EQ(second.m_lines[0], "Database:Missing Symbol Table \"AcDbLinetypeTable\"||Created");
}

TEST_F(DefaultTablesCheckTest, DimensionStyleByMeasurement)
{
    // Metric with an empty table: "ISO-25" with metric defaults, the report
    // still naming "Standard".
    {
        const WzDbDatabasePtr pDb = bare();
        // Must be set before the pass runs, which chooses the name and the defaults of the new
        // style by it.
        pDb->impl()->m_MEASUREMENT = 1;
        KeptAudit audit;
        audit.setFixErrors(true);
        WzDbDatabaseImpl::checkDefaultTables(pDb.get(), &audit, true);
        EXPECT_EQ(symbolRecordName(pDb->impl()->m_DIMSTYLE), WzString(u"ISO-25"));
        const WzDbObjectPtr pDim = pDb->impl()->m_DIMSTYLE.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pDim.get()))->m_DIMTXT, 2.5);
        bool reported = false;
        // The whole list is searched because the linetype and text style reports come before this
        // one.
        for (const std::string& line : audit.m_lines) reported = reported || line == "AcDbDimStyleTable:DimensionStyle Standard missing||Created";
        EXPECT_TRUE(reported);
    }
    // Another record and no "Standard": no report; it becomes the default,
    // and DIMSTYLE takes it only when invalid.
    for (const bool valid : {false, true})
    {
        const WzDbDatabasePtr pDb = bare();
        const WzSmartPtr<WzDbSymbolTableRecord> pOther =
            checkedCast<WzDbSymbolTableRecord>(wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pOther.get()))->assignName(WzString(u"Mine"));
        const WzDbObjectId other =
            checkedCast<WzDbSymbolTable>(pDb->dimStyleTableId().openOrThrow(WzDb::kForWrite).get())->add(pOther.get());
        // The id of the layer table is valid but names no dimension style. It shows that the pass
        // replaces DIMSTYLE when the id is invalid and does not look at what a valid id refers to.
        const WzDbObjectId stray = pDb->layerTableId();
        pDb->impl()->m_DIMSTYLE = valid ? stray : WzDbObjectId();
        KeptAudit audit;
        audit.setFixErrors(true);
        WzDbDatabaseImpl::checkDefaultTables(pDb.get(), &audit, true);
        for (const std::string& line : audit.m_lines) EXPECT_EQ(line.find("DimensionStyle"), std::string::npos);
        // "Mine" takes the place of the standard style in both rounds, whatever DIMSTYLE held.
        EXPECT_EQ(pDb->impl()->m_dimStyleStandardId, other);
        // A null DIMSTYLE becomes the id of "Mine"; the stray id is left as it was.
        EXPECT_EQ(pDb->impl()->m_DIMSTYLE, valid ? stray : other);
    }
}

TEST_F(DefaultTablesCheckTest, DictionariesPass)
{
    const WzDbDatabasePtr pDb = bare();
    WzDbDatabaseImpl* p = pDb->impl();
    // No named objects dictionary at all: made, then its dictionaries.
    WzDbDatabaseImpl::checkDefaultDictionaries(pDb.get(), nullptr, true);
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(p->m_namedObjectsDictId.openOrThrow(WzDb::kForRead).get());
    for (const char16_t* key : {u"ACAD_GROUP", u"ACAD_MLINESTYLE", u"ACAD_PLOTSETTINGS", u"ACAD_PLOTSTYLENAME"})
        EXPECT_TRUE(pNamed->has(WzString(key))) << wztest::narrow(WzString(key));
    // The silent pass also sets CMLSTYLE, unlike the pass with an audit info at the end of this
    // test.
    EXPECT_TRUE(tryCast<WzDbMlineStyle>(p->m_CMLSTYLE.openOrThrow(WzDb::kForRead).get()));
    pNamed->downgradeOpen();

    // An xrecord under "ACAD_MLINESTYLE" is replaced by a dictionary holding "Standard".
    const WzDbDatabasePtr pDb2 = bare();
    WzDbDatabaseImpl* p2 = pDb2->impl();
    // The root exists this time, so the reports concern only what is wrong inside it.
    p2->m_namedObjectsDictId = pDb2->addObject(WzDbDictionary::createObject().get());
    {
        // The block ends the write access to the root before the audit has to open it.
        const WzDbDictionaryPtr pRoot =
            checkedCast<WzDbDictionary>(p2->m_namedObjectsDictId.openOrThrow(WzDb::kForWrite).get());
        pRoot->setAt(WzString(u"ACAD_MLINESTYLE"), WzDbXrecord::createObject().get());
    }
    KeptAudit audit;
    audit.setFixErrors(true);
    WzDbDatabaseImpl::checkDefaultDictionaries(pDb2.get(), &audit, true);
    // An entry of the wrong class counts as a missing dictionary. The list is compared whole: the
    // root has no ACAD_GROUP or plot dictionaries either, yet they add no line.
    std::vector<std::string> expected = {"Database:ACAD_MLINESTYLE dictionary missing||Created",
                                         "AcDbDictionary:MLineStyle Standard missing||Created"};
    EXPECT_EQ(audit.m_lines, expected);
    const WzDbDictionaryPtr pRoot =
        checkedCast<WzDbDictionary>(p2->m_namedObjectsDictId.openOrThrow(WzDb::kForRead).get());
    const WzDbDictionaryPtr pStyles =
        tryCast<WzDbDictionary>(pRoot->getAt(WzString(u"ACAD_MLINESTYLE")).openOrThrow(WzDb::kForRead).get());
    // pStyles is null if the xrecord is still there, so the test must stop before using it.
    ASSERT_TRUE(pStyles);
    EXPECT_TRUE(tryCast<WzDbMlineStyle>(pStyles->getAt(WzString(u"Standard")).openOrThrow(WzDb::kForRead).get()));
    // With an audit info CMLSTYLE is left alone.
    EXPECT_TRUE(p2->m_CMLSTYLE.isNull());
}
} // namespace default_tables_check_test
