// Default objects of a new database: the fixed handles 1 to 0x1A, metric and
// imperial defaults, and the reduced forms R12 readers start from.

#include "database/SysVarsFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"

namespace default_objects_test
{
// Fills fresh databases through createDefaultObjects and checks which object lands on which fixed
// handle, which ids the database keeps for them, and what is left out when the database is marked
// as reading an R12 file. filled() prepares the database, and the static helpers turn a handle
// into a class name, a record name or a dictionary key, so the tests compare plain strings. Each
// test loops over its variants and builds a new database on every pass, so nothing carries over
// from one variant to the next.
class DefaultObjectsTest : public SysVarsFixture
{
protected:
    // A database filled with its defaults; with a version, as an R12 reader
    // of that source type (0 DWG, 1 DXF) would fill it.
    WzDbDatabasePtr filled(int measurement, int sourceType = -1)
    {
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        // The default of -1 skips this block and gives the plain new drawing. DWG is 0, so the
        // test has to be >= 0; a plain truth test would treat DWG as no source at all.
        if (sourceType >= 0)
        {
            // These fields have to be set before createDefaultObjects runs, since they are what
            // tells it to make the reduced form.
            pDb->impl()->m_bReadingFile = true;
            pDb->impl()->m_sourceFileType = sourceType;
            pDb->impl()->m_nFileVersion = 16;
        }
        pDb->createDefaultObjects(measurement);
        // Cleared again so that the caller's lookups and opens work on a database that no longer
        // counts as being read.
        pDb->impl()->m_bReadingFile = false;
        return pDb;
    }
    static std::string nameAt(WzDbDatabase* pDb, std::uint64_t handle)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle));
        return wztest::narrow(symbolRecordName(id));
    }
    // Uses open() and not openOrThrow(), so a handle without an object gives "none" and fails one
    // comparison instead of ending the whole test. The class is the run-time one: 0xE must report
    // AcDbDictionaryWithDefault, not its base.
    static std::string classAt(WzDbDatabase* pDb, std::uint64_t handle)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle));
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        return p ? wztest::narrow(p->dynamicClass()->className()) : std::string("none");
    }
    // Looks up backwards, from the entry's id to its key, so one comparison shows both that the
    // object is in this dictionary and under which name.
    static std::string keyOf(WzDbDatabase* pDb, const WzDbObjectId& dictId, std::uint64_t handle)
    {
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForRead).get());
        return wztest::narrow(pDict->nameAt(pDb->objectIdForHandle(WzDbHandle(handle))));
    }
};

TEST_F(DefaultObjectsTest, NewDrawingHandles)
{
    // The handles must be the same for both measurements; only the styles and sizes checked near
    // the end of the loop differ.
    for (int measurement : {0, 1})
    {
        const WzDbDatabasePtr pDb = filled(measurement);
        WzDbDatabaseImpl* p = pDb->impl();
        struct Row
        {
            std::uint64_t handle;
            const char* className;
        };
        const Row rows[] = {
            {1, "AcDbBlockTable"},     {2, "AcDbLayerTable"},       {3, "AcDbTextStyleTable"},
            {5, "AcDbLinetypeTable"},  {6, "AcDbViewTable"},        {7, "AcDbUCSTable"},
            {8, "AcDbViewportTable"},  {9, "AcDbRegAppTable"},      {0xA, "AcDbDimStyleTable"},
            {0xB, "AcDbVXTable"},      {0xC, "AcDbDictionary"},     {0xD, "AcDbDictionary"},
            {0xE, "AcDbDictionaryWithDefault"}, {0xF, "AcDbPlaceHolder"}, {0x10, "AcDbLayerTableRecord"},
            {0x11, "AcDbTextStyleTableRecord"}, {0x12, "AcDbRegAppTableRecord"},
            {0x14, "AcDbLinetypeTableRecord"},  {0x15, "AcDbLinetypeTableRecord"},
            {0x16, "AcDbLinetypeTableRecord"},  {0x17, "AcDbDictionary"},
            {0x18, "AcDbMlineStyle"},  {0x19, "AcDbDictionary"},    {0x1A, "AcDbDictionary"}};
        // The handle is streamed in decimal, so a failure at 0x1A is reported as 26.
        for (const Row& row : rows) EXPECT_EQ(classAt(pDb.get(), row.handle), row.className) << row.handle;
        // Handles 4 and 0x13 are gaps that no object may fill. Closing one would shift the handles
        // that follow, such as 5 and 0x14.
        EXPECT_TRUE(pDb->objectIdForHandle(WzDbHandle(4)).isNull());
        EXPECT_TRUE(pDb->objectIdForHandle(WzDbHandle(0x13)).isNull());
        // The class checks do not show that the database's own id fields point at these objects,
        // so the fields are compared separately.
        EXPECT_EQ(p->m_blockTableId.handleRef().value(), 1u);
        EXPECT_EQ(p->m_vxTableId.handleRef().value(), 0xBu);
        EXPECT_EQ(p->m_namedObjectsDictId.handleRef().value(), 0xCu);
        EXPECT_EQ(keyOf(pDb.get(), p->m_namedObjectsDictId, 0xD), "ACAD_GROUP");
        EXPECT_EQ(keyOf(pDb.get(), p->m_namedObjectsDictId, 0xE), "ACAD_PLOTSTYLENAME");
        EXPECT_EQ(keyOf(pDb.get(), p->m_plotStyleNameDictId, 0xF), "Normal");
        EXPECT_EQ(keyOf(pDb.get(), p->m_namedObjectsDictId, 0x17), "ACAD_MLINESTYLE");
        EXPECT_EQ(keyOf(pDb.get(), p->m_mlineStyleDictId, 0x18), "Standard");
        EXPECT_EQ(keyOf(pDb.get(), p->m_namedObjectsDictId, 0x19), "ACAD_PLOTSETTINGS");
        EXPECT_EQ(keyOf(pDb.get(), p->m_namedObjectsDictId, 0x1A), "ACAD_LAYOUT");
        EXPECT_EQ(nameAt(pDb.get(), 0x10), "0");
        EXPECT_EQ(nameAt(pDb.get(), 0x11), "Standard");
        EXPECT_EQ(nameAt(pDb.get(), 0x12), "ACAD");
        EXPECT_EQ(nameAt(pDb.get(), 0x14), "ByBlock");
        EXPECT_EQ(nameAt(pDb.get(), 0x15), "ByLayer");
        EXPECT_EQ(nameAt(pDb.get(), 0x16), "Continuous");
        // Layer "0" draws with the "Normal" plot style; the standard ids and
        // the header variables name the new records.
        const WzDbLayerTableRecordPtr pLayer =
            checkedCast<WzDbLayerTableRecord>(p->m_layerZeroId.openOrThrow(WzDb::kForRead).get());
        // 0xF is the placeholder found above under the key "Normal".
        EXPECT_EQ(pLayer->plotStyleNameId().handleRef().value(), 0xFu);
        EXPECT_EQ(p->m_CLAYER, p->m_layerZeroId);
        EXPECT_EQ(p->m_TEXTSTYLE.handleRef().value(), 0x11u);
        EXPECT_EQ(p->m_DIMTXSTY.handleRef().value(), 0x11u);
        EXPECT_EQ(p->m_CELTYPE.handleRef().value(), 0x15u);
        EXPECT_EQ(p->m_CMLSTYLE.handleRef().value(), 0x18u);
        EXPECT_EQ(p->m_linetypeContinuousId.handleRef().value(), 0x16u);
        EXPECT_EQ(pDb->continuousLinetypeId().handleRef().value(), 0x16u);
        // The spaces and their layouts follow; model space is the database's.
        EXPECT_EQ(symbolRecordName(p->m_modelSpaceId), WzString(u"*Model_Space"));
        EXPECT_EQ(symbolRecordName(p->m_filedPaperSpaceBlockId), WzString(u"*Paper_Space"));
        // Only a lower bound is checked: the space blocks come after the fixed range, and their
        // exact handles are left open.
        EXPECT_GT(p->m_filedPaperSpaceBlockId.handleRef().value(), 0x1Au);
        const WzDbDictionaryPtr pLayouts =
            checkedCast<WzDbDictionary>(p->m_layoutDictId.openOrThrow(WzDb::kForRead).get());
        // Three entries together with three different keys found means the dictionary holds
        // nothing else.
        EXPECT_EQ(pLayouts->numEntries(), 3u);
        for (const char16_t* key : {u"Layout1", u"Model", u"Layout2"}) EXPECT_TRUE(pLayouts->has(WzString(key)));
        // The dimension style and text style follow the measurement.
        const char* dimName = measurement ? "ISO-25" : "Standard";
        EXPECT_EQ(wztest::narrow(symbolRecordName(p->m_DIMSTYLE)), dimName);
        const WzDbObjectPtr pStyle = p->m_textStyleStandardId.openOrThrow(WzDb::kForRead);
        // The cast is unchecked and relies on the id naming a text style. pStyle keeps the object
        // open while the raw pointer is used.
        const auto* pStyleImpl = static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
        EXPECT_EQ(pStyleImpl->m_priorSize, measurement ? 2.5 : 0.2);
        EXPECT_EQ(pStyleImpl->m_style.fileName(), WzString(u"txt"));
        const WzDbObjectPtr pDim = p->m_DIMSTYLE.openOrThrow(WzDb::kForRead);
        const auto* pDimImpl = static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pDim.get()));
        EXPECT_EQ(pDimImpl->m_DIMTXSTY, p->m_textStyleStandardId);
        // Metric uses 2.5 for both sizes, but imperial differs: 0.18 here against 0.2 in the text
        // style.
        EXPECT_EQ(pDimImpl->m_DIMTXT, measurement ? 2.5 : 0.18);
        EXPECT_EQ(p->m_MEASUREMENT, measurement ? 1 : 0);
        // HANDSEED lies past every handle given out.
        EXPECT_GT(p->m_HANDSEED, p->m_pHandleTree ? 0x1Au : 0u);
        // The next handle may run ahead of the seed but not fall behind it, or a new object could
        // get a number already in use.
        EXPECT_GE(pDb->nextHandle().value(), p->m_HANDSEED);
        // Undo is recorded from now on.
        EXPECT_FALSE(p->isUndoSuspended());
    }
}

TEST_F(DefaultObjectsTest, ReducedFormsForR12Readers)
{
    for (int sourceType : {1, 0})
    {
        const bool dwg = sourceType == 0;
        // Metric is asked for, yet the reduced forms are expected to have no dimension style and
        // to leave m_INSUNITS at 0.
        const WzDbDatabasePtr pDb = filled(1, sourceType);
        WzDbDatabaseImpl* p = pDb->impl();
        // Tables, the named objects dictionary, groups and plot style names as always.
        EXPECT_EQ(classAt(pDb.get(), 0xB), "AcDbVXTable");
        EXPECT_EQ(classAt(pDb.get(), 0xF), "AcDbPlaceHolder");
        if (dwg)
        {
            // No layer "0", text style, RegApp or gap: ByBlock follows "Normal".
            EXPECT_TRUE(p->m_layerZeroId.isNull());
            // "Normal" holds 0xF in both forms. DXF goes on with layer "0" at 0x10 and reaches
            // ByBlock at 0x14, while DWG skips those records, so ByBlock moves up to 0x10 and
            // ByLayer to 0x11.
            EXPECT_EQ(nameAt(pDb.get(), 0x10), "ByBlock");
            EXPECT_EQ(nameAt(pDb.get(), 0x11), "ByLayer");
            EXPECT_TRUE(p->m_linetypeContinuousId.isNull());
            EXPECT_TRUE(p->m_CLAYER.isNull());
        }
        else
        {
            EXPECT_EQ(nameAt(pDb.get(), 0x10), "0");
            EXPECT_EQ(nameAt(pDb.get(), 0x14), "ByBlock");
            EXPECT_EQ(nameAt(pDb.get(), 0x16), "Continuous");
            EXPECT_EQ(p->m_CLAYER, p->m_layerZeroId);
        }
        EXPECT_EQ(symbolRecordName(p->m_modelSpaceId), WzString(u"$MODEL_SPACE"));
        EXPECT_EQ(symbolRecordName(p->m_filedPaperSpaceBlockId), WzString(u"$PAPER_SPACE"));
        const WzDbDictionaryPtr pLayouts =
            checkedCast<WzDbDictionary>(p->m_layoutDictId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pLayouts->numEntries(), 2u);
        // No second layout, dimension style, "*Active" viewport or materials.
        EXPECT_TRUE(p->m_DIMSTYLE.isNull());
        const WzSmartPtr<WzDbSymbolTable> pViewports =
            checkedCast<WzDbSymbolTable>(p->m_viewportTableId.openOrThrow(WzDb::kForRead).get());
        EXPECT_FALSE(pViewports->has(WzString(u"*Active")));
        EXPECT_EQ(p->m_INSUNITS, 0);
        // Compared by id because the handle depends on the source type: ByLayer is 0x11 for DWG,
        // where DXF has not yet reached ByBlock at 0x14.
        EXPECT_EQ(p->m_CELTYPE, p->m_linetypeByLayerId);
    }
}
} // namespace default_objects_test
