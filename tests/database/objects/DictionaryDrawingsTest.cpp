// The named-objects dictionary of every R13, R14 and R2000 drawing of the test
// data, read from its record, against the keys and handles its DXF twin lists
// under the first DICTIONARY of OBJECTS.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DwgObjectMap.h"
#include "database/ObjectModelFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/values/WzResBuf.h"

namespace dictionary_drawings_test
{
using wztest::DwgObjectMap;

class TestLoader : public WzDbFilerController
{
};

struct DxfDictionary
{
    std::uint64_t handle = 0;
    std::map<std::string, std::uint64_t> entries;
};

// The first DICTIONARY of OBJECTS in an ASCII DXF, groups read as pairs of lines.
DxfDictionary readNamedObjects(const std::string& path)
{
    DxfDictionary out;
    std::ifstream in(path);
    std::string code, value, key;
    bool inObjects = false, inDict = false;
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        const int c = std::stoi(code);
        if (c == 2 && value == "OBJECTS") inObjects = true;
        if (!inObjects) continue;
        if (c == 0)
        {
            if (inDict) break;
            inDict = value == "DICTIONARY";
            continue;
        }
        if (!inDict) continue;
        if (c == 5) out.handle = std::stoull(value, nullptr, 16);
        if (c == 3) key = value;
        if (c == 350 || c == 360) out.entries[key] = std::stoull(value, nullptr, 16);
    }
    return out;
}

const WzDbClass::Id kClasses[] = {WzDbClass::AcDbDictionary};

// Entries whose objects each save makes anew.
const std::set<std::string> kPerSave = {"DWGPROPS", "ACDBHEADERROUNDTRIPXREC", "ACDB_RECOMPOSE_DATA",
                                        "ACDSDECOMPOSEDATA"};

class DictionaryDrawingsTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kClasses) wzDbRegisterClass(id);
        WzDbDictionaryIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionaryIterator::rxUninit();
        for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // Reads the dictionary record of the handle into a new resident dictionary
    // (every other handle of the file gets a stand-in object).
    WzDbDictionaryPtr readDictionary(const DwgObjectMap& file, std::uint64_t handle)
    {
        m_pDb = WzDbDatabase::createObject();
        m_pLoader = WzRxObjectImpl<TestLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
        m_pLoader->setVersion(file.version(), 0);
        for (const auto& entry : file.map())
        {
            if (entry.first == handle) continue;
            WzDbHandle h(entry.first);
            TestObjectPtr p(new TestObject(), kWzAttach);
            m_pDb->addObject(p.get(), WzDbObjectId(), &h);
        }
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return nullptr;

        WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
        WzDbHandle h(handle);
        const WzDbObjectId id = m_pDb->addObject(pDict.get(), WzDbObjectId(), &h);
        // The size of the data in bits follows the type from R2000 on and
        // the extended data in R13 and R14.
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        s.setCurrentObject(id);
        s.readObjectType();
        if (file.version() >= 23) s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pDict.get())->readXDataDwg(pDict.get(), &s);
        if (file.version() < 23) s.partition();
        EXPECT_EQ(pDict->readDwgFields(&s), eOk);
        return pDict;
    }

    WzSmartPtr<TestLoader> m_pLoader;
};

TEST_F(DictionaryDrawingsTest, NamedObjectsDictionariesMatchTheDxfTwins)
{
    namespace fs = std::filesystem;
    int checked = 0, exact = 0;
    std::map<int, int> byVersion;
    for (const auto& entry : fs::recursive_directory_iterator(wztest::drawingPath("")))
    {
        if (entry.path().extension() != ".dwg") continue;
        fs::path twin = entry.path();
        twin.replace_extension(".dxf");
        if (!fs::exists(twin)) continue;
        const DwgObjectMap file(entry.path().string());
        if (!file.ok()) continue;
        const DxfDictionary expected = readNamedObjects(twin.string());
        const std::string where = entry.path().filename().string();
        if (expected.handle == 0) continue;
        WzDbDictionaryPtr pDict;
        try
        {
            pDict = readDictionary(file, expected.handle);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << where << " error " << e.code();
            continue;
        }
        ASSERT_TRUE(pDict) << where;
        std::map<std::string, std::uint64_t> got;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        {
            std::string key;
            const WzString name = it->name();
            for (int i = 0; i < name.getLength(); ++i) key += char(name.chars()[i]);
            got[key] = it->objectId().handleRef().value();
        }
        // The twins are separate saves: the objects a save makes anew get
        // other handles, and each save keeps or drops data of other releases.
        // Every entry of the drawing that the twin lists has the twin's handle.
        int common = 0;
        for (const auto& [key, handle] : got)
        {
            std::string upper = key;
            for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            const auto it = expected.entries.find(key);
            if (kPerSave.count(upper) || it == expected.entries.end()) continue;
            EXPECT_EQ(handle, it->second) << where << " " << key;
            ++common;
        }
        EXPECT_GE(common, 5) << where;
        EXPECT_EQ(pDict->numEntries(), got.size()) << where;
        if (got == expected.entries) ++exact;
        ++checked;
        ++byVersion[file.version()];
        pDict = nullptr;
        m_pDb = nullptr;
    }
    EXPECT_GE(byVersion[19], 1);
    EXPECT_GE(byVersion[21], 1);
    EXPECT_GE(byVersion[23], 9);
    EXPECT_GE(checked, 12);
    EXPECT_GE(exact, 2);
}
} // namespace dictionary_drawings_test
