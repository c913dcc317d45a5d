// A sound drawing recovered keeps what the same drawing read keeps and
// converts alike: the same entity classes in every block, in order (older
// curves made lightweight, and so on), and every dictionary entry.

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"
#include "database/DwgObjectMap.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace recover_like_read_hostile_test
{
class RecoverLikeReadHostileTest : public DwgLoadFixture
{
};

std::string classOf(const WzRxObject* p)
{
    return p ? wztest::narrow(p->dynamicClass()->className()) : std::string("none");
}

// Regions and OLE frames our readers read short: recover puts an erased text
// in their place.
bool keptByRecover(const std::string& className)
{
    return className != "AcDbRegion" && className != "AcDbOle2Frame";
}

// Block name: the class names of its entities in order.
std::vector<std::string> blocksOf(WzDbDatabase* pDb)
{
    std::vector<std::string> out;
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        // Names of anonymous and paper blocks: without their number, which
        // a read gives only later.
        std::string name = wztest::narrow(pBlock->getName());
        while (name.size() > 1 && name[0] == '*' && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        // Release 14 keeps a second paper block as "*PAPER_SPACE" with its
        // long name in round-trip data: the read gives it back, recover
        // keeps the stored capitals.
        if (wztest::upperAscii(name) == "*PAPER_SPACE") name = "*Paper_Space";
        std::string line = name + ":";
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            const std::string entity = classOf(e->objectId().open(WzDb::kForRead).get());
            if (keptByRecover(entity)) line += " " + entity;
        }
        out.push_back(line);
    }
    return out;
}

// Every entry below the named-objects dictionary as "path/key=class".
std::set<std::string> dictionaryEntriesOf(WzDbDatabase* pDb)
{
    std::set<std::string> out;
    std::set<WzDbStub*> seen;
    std::vector<std::pair<std::string, WzDbObjectId>> work{{"", pDb->namedObjectsDictionaryId()}};
    for (std::size_t i = 0; i < work.size() && i < 10000; ++i)
    {
        const auto [path, id] = work[i];
        if (!seen.insert(id.stub()).second) continue;
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
        if (!pDict) continue;
        for (WzDbDictionaryIteratorPtr d = pDict->newIterator(); !d->done(); d->next())
        {
            const std::string key = path + "/" + wztest::narrow(d->name());
            out.insert(key + "=" + classOf(d->objectId().open(WzDb::kForRead).get()));
            work.push_back({key, d->objectId()});
        }
    }
    return out;
}

TEST_F(RecoverLikeReadHostileTest, SoundDrawingsRecoverLikeTheyRead)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    const fs::path root = fs::path(testdata()) / "drawings";
    for (const char* dir : {"r14", "2000"})
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".dwg") files.push_back(e.path().string());
    for (const char* name : {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg", "sample_2000.dwg"})
        files.push_back((root / name).string());
    std::sort(files.begin(), files.end());
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, wztest::fileBytes(path));
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_EQ(blocksOf(out.db.get()), blocksOf(pRead.get()));
        // Recover adds the standard dictionaries a drawing lacks; what the
        // read has is all there.
        const std::set<std::string> recovered = dictionaryEntriesOf(out.db.get());
        for (const std::string& entry : dictionaryEntriesOf(pRead.get()))
            EXPECT_TRUE(recovered.count(entry)) << entry;
    }
}

// The class names of model space's entities in order, and their handles.
std::vector<std::pair<std::string, std::uint64_t>> modelSpaceOf(WzDbDatabase* pDb)
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    const WzDbObjectPtr pObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        out.emplace_back(classOf(e->objectId().open(WzDb::kForRead).get()), e->objectId().handleRef().value());
    return out;
}

// One entity record in the middle of model space that cannot be read at all
// (its type names no class) breaks the chain of links there: the entities
// after it still come back, in their order, and only that one is missing.
TEST_F(RecoverLikeReadHostileTest, AnUnreadableEntityCostsOnlyItself)
{
    for (const char* name : {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        const WzDbDatabasePtr pRead = read(path);
        ASSERT_TRUE(pRead);
        auto expected = modelSpaceOf(pRead.get());
        ASSERT_GT(expected.size(), 20u);
        // A line in the middle: its reader reads it whole, so nothing else
        // about it differs in recover.
        std::size_t victim = expected.size() / 2;
        while (victim < expected.size() && expected[victim].first != "AcDbLine") ++victim;
        ASSERT_LT(victim, expected.size());
        const wztest::DwgObjectMap map(path);
        const auto found = map.map().find(expected[victim].second);
        ASSERT_NE(found, map.map().end());
        std::vector<std::uint8_t> bytes = wztest::fileBytes(path);
        // The type's first byte, after the two bytes of the size.
        bytes[found->second + 2] = 0xFF;
        expected.erase(expected.begin() + std::ptrdiff_t(victim));

        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, bytes);
        ASSERT_EQ(out.error, 0) << out.dump();
        auto withoutReplaced = [](std::vector<std::pair<std::string, std::uint64_t>> list) {
            std::erase_if(list, [](const auto& entry) { return !keptByRecover(entry.first); });
            return list;
        };
        EXPECT_EQ(withoutReplaced(modelSpaceOf(out.db.get())), withoutReplaced(expected));
    }
}
} // namespace recover_like_read_hostile_test
