// The symbol tables of every test drawing (DWG and DXF): each record is
// found under its name in any letter case, survives a round trip through the
// DXF groups and through the memory and file forms of DWG with every group
// it wrote, and an audit without fixing finds nothing to report.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbSymbolTableKinds.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"

namespace symbol_table_drawings_test
{
// One group as text: its code and value.
std::string groupText(const WzResBuf& group)
{
    std::string text = std::to_string(group.typeCode()) + ":";
    switch (dxfValueTypeOfGroupCode(group.typeCode()))
    {
    case 1: case 2: case 11: case 12: text += wztest::narrow(group.stringValue()); break;
    case 3: text += group.boolValue() ? "1" : "0"; break;
    case 4: text += std::to_string(group.int8Value()); break;
    case 5: text += std::to_string(group.int16Value()); break;
    case 6: text += std::to_string(group.int32Value()); break;
    case 7: case 8: text += std::to_string(group.doubleValue()); break;
    case 9:
    {
        double x, y, z;
        group.point3dValue(x, y, z);
        text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
        break;
    }
    case 10: text += std::to_string(group.binaryChunkValue().length()) + " bytes"; break;
    case 18: text += std::to_string(group.int64Value()); break;
    default: text += std::to_string(group.handleValue()); break;
    }
    return text;
}

// The record's own groups: what follows the record base's first subclass
// marker (the object base's handle and owner differ for a copy).
std::vector<std::string> recordGroups(const WzDbObject* pRecord, WzDbDatabase* pDb)
{
    WzDxfGroupFiler filer;
    filer.setDatabase(pDb);
    pRecord->writeDxfFields(&filer);
    std::vector<std::string> out;
    bool inRecord = false;
    for (std::uint32_t i = 0; i < filer.groups().length(); ++i)
    {
        const WzResBuf& group = *filer.groups()[i];
        inRecord = inRecord || group.typeCode() == 100;
        if (inRecord) out.push_back(groupText(group));
    }
    return out;
}

// A new record of the same class, resident in the database but in no table.
// The groups where two lists differ ("" when they agree).
std::string difference(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    std::string text;
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i)
    {
        const std::string a = i < got.size() ? got[i] : "-", b = i < want.size() ? want[i] : "-";
        if (a != b) text += "[" + std::to_string(i) + "] " + a + " != " + b + "; ";
    }
    return text;
}

WzDbObjectPtr freshOfClass(const WzDbObject* pRecord, WzDbDatabase* pDb)
{
    WzDbObjectPtr p = checkedCast<WzDbObject>(pRecord->dynamicClass()->constructorFunction()().get());
    pDb->addObject(p.get());
    return p;
}

class SymbolTableDrawingsTest : public DwgLoadFixture
{
protected:
    // Every DWG and DXF drawing of releases 13 and later.
    static std::vector<std::string> drawings()
    {
        std::vector<std::string> out = allDrawings();
        namespace fs = std::filesystem;
        const fs::path root = fs::path(testdata()) / "drawings";
        for (const char* dir : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018", ""})
        {
            if (!fs::exists(root / dir)) continue;
            for (const auto& e : fs::directory_iterator(root / dir))
                if (e.path().extension() == ".dxf" && e.path().filename().string().find("r12") == std::string::npos)
                    out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(SymbolTableDrawingsTest);

TEST_F(SymbolTableDrawingsTest, RecordsOfEveryDrawingAreFoundFiledAndAudited)
{
    int drawingsRead = 0;
    std::size_t recordsChecked = 0;
    for (const std::string& path : drawings())
    {
        SCOPED_TRACE(path);
        try
        {
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        ++drawingsRead;
        const int version = pDb->sourceFileVersion();
        const WzDbObjectId tables[] = {pDb->layerTableId(),  pDb->linetypeTableId(), pDb->textStyleTableId(),
                                       pDb->viewTableId(),   pDb->ucsTableId(),      pDb->dimStyleTableId(),
                                       pDb->regAppTableId(), pDb->blockTableId(),    pDb->viewportTableId()};
        for (const WzDbObjectId& tableId : tables)
        {
            const WzSmartPtr<WzDbSymbolTable> pTable =
                checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
            auto* pTableImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
            SCOPED_TRACE(wztest::narrow(WzString(pTableImpl->tableName())));
            for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
            {
                const WzDbObjectId id = it->getRecordId();
                if (id.isNull()) continue;
                const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
                const auto* pRecord = static_cast<const WzDbSymbolTableRecord*>(pObject.get());
                const WzString name = pRecord->getName();
                SCOPED_TRACE(wztest::narrow(name));
                ++recordsChecked;
                // Found under its name, in capitals too (ASCII names only:
                // the capitals are made here without a case table).
                if (pTableImpl->needsUniqueName(pRecord) && !name.isEmpty())
                {
                    EXPECT_EQ(pTable->getAt(name), id);
                    std::u16string upper(name.chars(), std::size_t(name.getLength()));
                    bool ascii = true;
                    for (char16_t& c : upper)
                    {
                        ascii = ascii && c < 0x80;
                        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
                    }
                    if (ascii)
                    {
                        EXPECT_EQ(pTable->getAt(WzString(upper.c_str())), id);
                    }
                }
                // Block records file their own fields (and take their
                // numbers from their entries): their suites check them.
                if (hasProtocol<WzDbBlockTableRecord>(pObject.get())) continue;
                try
                {
                const std::vector<std::string> groups = recordGroups(pRecord, pDb.get());
                ASSERT_FALSE(groups.empty());
                // DXF groups read back into a fresh record give the same groups.
                {
                    WzDxfGroupFiler in;
                    in.setDatabase(pDb.get());
                    pRecord->writeDxfFields(&in);
                    in.rewind();
                    const WzDbObjectPtr pCopy = freshOfClass(pRecord, pDb.get());
                    ASSERT_EQ(pCopy->readDxfFields(&in), eOk);
                    EXPECT_EQ(difference(recordGroups(pCopy.get(), pDb.get()), groups), "") << "DXF";
                }
                // DWG fields: the memory form and the file form of the
                // current version, and the file form of the drawing's own
                // version for the kinds whose every field it holds.
                const bool allFieldsInEveryVersion = hasProtocol<WzDbLayerTableRecord>(pObject.get()) ||
                                                     hasProtocol<WzDbLinetypeTableRecord>(pObject.get()) ||
                                                     hasProtocol<WzDbTextStyleTableRecord>(pObject.get()) ||
                                                     hasProtocol<WzDbRegAppTableRecord>(pObject.get()) ||
                                                     hasProtocol<WzDbUCSTableRecord>(pObject.get());
                const std::pair<WzDbFiler::Kind, int> forms[] = {
                    {WzDbFiler::CopyFiler, WzDb::kCurrentFileVersion},
                    {WzDbFiler::FileFiler, WzDb::kCurrentFileVersion},
                    {WzDbFiler::FileFiler, allFieldsInEveryVersion ? version : WzDb::kCurrentFileVersion}};
                for (const auto& [kind, formVersion] : forms)
                {
                    // The file form keeps reactor ids apart from their count
                    // (two streams in a file): one test stream cannot hold it.
                    if (kind == WzDbFiler::FileFiler && !pRecord->persistentReactors().isEmpty()) continue;
                    SCOPED_TRACE("DWG form " + std::to_string(kind) + " " + std::to_string(formVersion));
                    WzUInt8Array bytes;
                    common_data_test::KindDwgFiler w(kind, formVersion, pDb.get());
                    w.openWrite(bytes);
                    pRecord->writeDwgFields(&w);
                    w.closeWrite();
                    const WzDbObjectPtr pCopy = freshOfClass(pRecord, pDb.get());
                    common_data_test::KindDwgFiler r(kind, formVersion, pDb.get());
                    r.openRead(bytes);
                    ASSERT_EQ(pCopy->readDwgFields(&r), eOk) << kind << " " << formVersion;
                    EXPECT_EQ(difference(recordGroups(pCopy.get(), pDb.get()), groups), "")
                        << "DWG kind " << kind << " version " << formVersion;
                }
                }
                catch (const WzError& e)
                {
                    ADD_FAILURE() << "error " << e.code() << " " << wztest::narrow(e.description());
                }
            }
            // The drawings are sound: the table and record checks find nothing.
            WzDbAuditInfo audit;
            audit.setFixErrors(false);
            pTable->audit(&audit);
            // (Block records' own checks belong to their suites.)
            for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
                if (const WzDbObjectPtr p = it->getRecordId().open(WzDb::kForRead))
                    if (!hasProtocol<WzDbBlockTableRecord>(p.get())) p->audit(&audit);
            EXPECT_EQ(audit.errorCount(), 0);
            for (const WzAuditReportLine& line : audit.reportLines())
                ADD_FAILURE() << wztest::narrow(line.name) << ": " << wztest::narrow(line.value) << " / "
                              << wztest::narrow(line.validation) << " / " << wztest::narrow(line.defaultValue);
        }
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code() << " " << wztest::narrow(e.description());
        }
    }
    EXPECT_GE(drawingsRead, 80);
    EXPECT_GT(recordsChecked, 2000u);
}
} // namespace symbol_table_drawings_test
