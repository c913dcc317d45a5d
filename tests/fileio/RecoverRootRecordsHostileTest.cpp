// Recover of drawings whose root records are damaged: the named-objects
// dictionary (the dictionaries the header still names go back under their
// keys), the block table with the paper space block (the paper space made
// anew is the drawing's paper space, with its layout), a table or a standard
// linetype read as an object of another class (made anew, of its class).

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"
#include "database/DwgObjectMap.h"

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace recover_root_records_hostile_test
{
class RecoverRootRecordsHostileTest : public DwgLoadFixture
{
};

// The file with the record of each handle made unreadable (its type's first
// byte set so that the type names no class).
std::vector<std::uint8_t> withUnreadableRecords(const std::string& path, const std::vector<std::uint64_t>& handles)
{
    const wztest::DwgObjectMap map(path);
    std::vector<std::uint8_t> bytes = wztest::fileBytes(path);
    for (const std::uint64_t handle : handles)
    {
        const auto found = map.map().find(handle);
        if (found == map.map().end()) return {};
        bytes[found->second + 2] = 0xFF;
    }
    return bytes;
}

// The named-objects dictionary's record loses the end of its data (zeros up
// to its CRC): its keys are gone, but the header still names the group,
// multiline style (and from 2000 on layout) dictionaries, which go back
// under their keys.
TEST_F(RecoverRootRecordsHostileTest, DictionariesTheHeaderNamesGoBackUnderTheirKeys)
{
    for (const char* name : {"example_r14.dwg", "example_2000.dwg", "2000/Arc.dwg", "r14/Leader.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        const WzDbObjectId namedId = pRead->namedObjectsDictionaryId();
        const std::uint64_t namedHandle = namedId.handleRef().value();
        const wztest::DwgObjectMap map(path);
        const auto found = map.map().find(namedHandle);
        ASSERT_NE(found, map.map().end());
        std::vector<std::uint8_t> bytes = wztest::fileBytes(path);
        const std::size_t at = found->second;
        const std::size_t size = std::size_t(bytes[at]) | std::size_t(bytes[at + 1]) << 8;
        ASSERT_LT(size, 0x8000u);
        // Type, handle and the first entries stay; the rest becomes zeros.
        std::fill(bytes.begin() + std::ptrdiff_t(at + 2 + size / 3), bytes.begin() + std::ptrdiff_t(at + 2 + size), 0);

        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, bytes);
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_TRUE(out.auditFollowsRecover()) << out.dump();
        const WzDbObjectPtr pObject = out.db->namedObjectsDictionaryId().open(WzDb::kForRead);
        const auto* pNamed = dynamic_cast<const WzDbDictionary*>(pObject.get());
        ASSERT_TRUE(pNamed);
        // Each key names the dictionary the header knows, with the same handle
        // as in the sound drawing.
        const bool layouts = map.version() >= 23;
        for (const char16_t* key : {u"ACAD_GROUP", u"ACAD_MLINESTYLE", u"ACAD_LAYOUT"})
        {
            if (!layouts && key[5] == u'L') continue;
            SCOPED_TRACE(wztest::narrow(WzString(key)));
            const WzDbObjectPtr pSound = pRead->namedObjectsDictionaryId().open(WzDb::kForRead);
            const WzDbObjectId soundId = checkedCast<WzDbDictionary>(pSound.get())->getAt(WzString(key));
            const WzDbObjectId id = pNamed->getAt(WzString(key));
            ASSERT_FALSE(id.isNull());
            EXPECT_EQ(id.handleRef().value(), soundId.handleRef().value());
            const WzDbObjectPtr pEntry = id.open(WzDb::kForRead);
            ASSERT_TRUE(pEntry);
            EXPECT_EQ(pEntry->ownerId(), out.db->namedObjectsDictionaryId());
        }
    }
}

// The block table and the paper space block cannot be read: the table is made
// anew, and so is a paper space block, which the drawing then names as its
// paper space (the header's handle holds nothing): the layout repair binds a
// layout to it and the recover succeeds.
TEST_F(RecoverRootRecordsHostileTest, APaperSpaceMadeAnewIsTheDrawingsPaperSpace)
{
    for (const char* name : {"example_2000.dwg", "2000/Arc.dwg", "sample_2000.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        const std::vector<std::uint8_t> bytes = withUnreadableRecords(
            path, {pRead->blockTableId().handleRef().value(), pRead->paperSpaceBlockId().handleRef().value()});
        ASSERT_FALSE(bytes.empty());

        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, bytes);
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_TRUE(out.hasError("Root object AcDbBlockTable", "Created")) << out.dump();
        EXPECT_TRUE(out.hasError("Paper Space", "Created")) << out.dump();
        const WzDbObjectPtr pObject = out.db->paperSpaceBlockId().open(WzDb::kForRead);
        const auto* pPaper = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        ASSERT_TRUE(pPaper);
        EXPECT_EQ(wztest::narrow(pPaper->getName()), "*Paper_Space");
        const WzDbObjectPtr pLayoutObject = pPaper->getLayoutId().open(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
        ASSERT_TRUE(pLayout);
        EXPECT_EQ(pLayout->blockTableRecordId(), out.db->paperSpaceBlockId());
    }
}

// Gives the record at the offset another type; false when its type is not
// stored the usual way (a bit short of code 01, then 8 bits, after the two
// bytes of the size).
bool retype(std::vector<std::uint8_t>& bytes, std::size_t offset, unsigned type)
{
    const std::size_t at = offset + 2;
    if (at + 1 >= bytes.size() || (bytes[at] & 0xC0) != 0x40) return false;
    bytes[at] = std::uint8_t(0x40 | (type >> 2));
    bytes[at + 1] = std::uint8_t((bytes[at + 1] & 0x3F) | ((type & 3) << 6));
    return true;
}

// A symbol table whose record claims to be a dictionary (its type changed
// to 42): the id the header gives the table holds an object of another
// class. The table is made anew under an id of its own, with the records of
// its class, and the audit after the recover runs to its end.
TEST_F(RecoverRootRecordsHostileTest, ATableReadAsAnotherClassIsMadeAnew)
{
    struct Case
    {
        const char* drawing;
        const char* table;
    };
    for (const Case c : {Case{"example_2000.dwg", "block"}, Case{"2000/Arc.dwg", "block"},
                         Case{"example_r14.dwg", "layer"}, Case{"2000/Arc.dwg", "layer"}})
    {
        SCOPED_TRACE(std::string(c.drawing) + " " + c.table);
        const std::string path = testdata() + "/drawings/" + c.drawing;
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        const bool block = c.table[0] == 'b';
        const WzDbObjectId tableId = block ? pRead->blockTableId() : pRead->layerTableId();
        const wztest::DwgObjectMap map(path);
        const auto found = map.map().find(tableId.handleRef().value());
        ASSERT_NE(found, map.map().end());
        std::vector<std::uint8_t> bytes = wztest::fileBytes(path);
        constexpr unsigned kDictionaryType = 42;
        ASSERT_TRUE(retype(bytes, found->second, kDictionaryType));

        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, bytes);
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_TRUE(out.auditFollowsRecover()) << out.dump();
        for (const std::string& line : out.errors) EXPECT_EQ(line.find("Audit Failed"), std::string::npos) << line;
        const WzDbObjectId newId = block ? out.db->blockTableId() : out.db->layerTableId();
        const WzDbObjectPtr pTable = newId.open(WzDb::kForRead);
        ASSERT_TRUE(pTable);
        EXPECT_EQ(wztest::narrow(pTable->dynamicClass()->className()),
                  block ? "AcDbBlockTable" : "AcDbLayerTable");
        // The records come back: the entities of model space as read (less
        // the OLE frames recover puts erased texts for), layer 0.
        std::size_t kept = 0;
        for (const WzDbObjectPtr& p : modelEntities(pRead.get()))
        {
            const std::string entity = wztest::narrow(p->dynamicClass()->className());
            kept += entity != "AcDbOle2Frame";
        }
        if (block)
        {
            EXPECT_EQ(modelEntities(out.db.get()).size(), kept);
        }
        else
            for (const char16_t* name : {u"0"})
                EXPECT_TRUE(checkedCast<WzDbSymbolTable>(pTable.get())->has(WzString(name)));
    }
}

// The ByLayer linetype's record claims to be an array insert (type 8): every
// entity naming the linetype would name that insert, and no audit could set
// them right. Recover puts a ByLayer linetype under the id.
TEST_F(RecoverRootRecordsHostileTest, AStandardLinetypeReadAsAnotherClassIsMadeAnew)
{
    for (const char* name : {"example_2000.dwg", "2000/entities-2d.dwg", "example_r14.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        const WzDbObjectId byLayer = pRead->byLayerLinetypeId();
        const wztest::DwgObjectMap map(path);
        const auto found = map.map().find(byLayer.handleRef().value());
        ASSERT_NE(found, map.map().end());
        std::vector<std::uint8_t> bytes = wztest::fileBytes(path);
        constexpr unsigned kArrayInsertType = 8;
        ASSERT_TRUE(retype(bytes, found->second, kArrayInsertType));

        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, bytes);
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_TRUE(out.hasError("LineType ByLayer", "Created")) << out.dump();
        for (const std::string& line : out.errors) EXPECT_EQ(line.find("Audit Failed"), std::string::npos) << line;
        const WzDbObjectId id = out.db->byLayerLinetypeId();
        EXPECT_EQ(id.handleRef().value(), byLayer.handleRef().value());
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pLinetype = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
        ASSERT_TRUE(pLinetype);
        EXPECT_EQ(wztest::narrow(pLinetype->dynamicClass()->className()), "AcDbLinetypeTableRecord");
        EXPECT_EQ(wztest::narrow(pLinetype->getName()), "ByLayer");
    }
}
} // namespace recover_root_records_hostile_test
