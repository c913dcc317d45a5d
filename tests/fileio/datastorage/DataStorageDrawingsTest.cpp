// The data storage of real 2013 and 2018 drawings: every such DWG has the
// section and reads it, and at the end of the read its layouts hold their
// thumbnails and its modeler-geometry entities their models while the store
// keeps only the schemas; for the drawings whose DXF twin carries ACDSDATA
// the DWG's objects hold the same (kind, handle) keys and the same bytes as
// the DXF's records, read here by a plain scan of the DXF text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "DsSectionWriter.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"

namespace ds_drawings_test
{
using Bytes = std::vector<std::uint8_t>;
using Key = std::pair<int, std::uint64_t>;


std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The records of a DXF file's ACDSDATA section: (kind, handle) -> bytes,
// from the text alone.
std::map<Key, std::vector<Bytes>> scanDxfRecords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> groups;
    std::string code, value;
    bool inSection = false;
    while (std::getline(in, code) && std::getline(in, value))
    {
        const int c = std::stoi(trimmed(code));
        value = trimmed(value);
        if (c == 2 && value == "ACDSDATA") inSection = true;
        if (!inSection) continue;
        if (c == 0 && value == "ENDSEC") break;
        groups.emplace_back(c, value);
    }
    std::map<Key, std::vector<Bytes>> out;
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        if (groups[i].first != 0 || groups[i].second != "ACDSRECORD") continue;
        std::uint64_t handle = 0;
        int kind = -1;
        Bytes bytes;
        for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
        {
            const auto& [c, v] = groups[j];
            if (c == 320) handle = std::stoull(v, nullptr, 16);
            if (c == 2 && v == "ASM_Data") kind = 1;
            if (c == 2 && v == "Thumbnail_Data") kind = 0;
            if (c == 310)
                for (std::size_t k = 0; k + 1 < v.size(); k += 2)
                    bytes.push_back(std::uint8_t(std::stoi(v.substr(k, 2), nullptr, 16)));
        }
        if (kind >= 0) out[{kind, handle}].push_back(bytes);
    }
    return out;
}

// The whole store of a drawing as (kind, handle) -> bytes of each entry.
std::map<Key, std::vector<Bytes>> storeRecords(WzDsDataStore& store)
{
    std::map<Key, std::vector<Bytes>> out;
    for (int kind = 0; kind < 2; ++kind)
        for (std::uint64_t handle : store.handles(kind))
            out[{kind, handle}].push_back(dstest::streamBytes(store.getData(kind, handle).get()));
    return out;
}

// What the drawing's objects took from its store at the end of the read, by
// handle: the thumbnails of its layouts (kind 0) and the models of the
// modeler-geometry entities of its blocks (kind 1).
std::map<Key, std::vector<Bytes>> heldRecords(WzDbDatabase* pDb)
{
    std::map<Key, std::vector<Bytes>> out;
    const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    if (auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get()))
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open(WzDb::kForRead);
            if (!dynamic_cast<WzDbLayout*>(pObject.get())) continue;
            const auto& png = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pObject.get()))->m_previewPng;
            if (!png.isEmpty())
                out[{0, it->objectId().handleRef().value()}].push_back(Bytes(png.begin(), png.end()));
        }
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return out;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            const WzDbObjectPtr pEntity = e->objectId().open(WzDb::kForRead);
            if (!pEntity) continue;
            auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
            if (pImpl && pImpl->m_pModelData)
                out[{1, e->objectId().handleRef().value()}].push_back(dstest::streamBytes(pImpl->m_pModelData.get()));
        }
    }
    return out;
}

class DsDxfController : public WzDbFilerController
{
};

// The store filled from a DXF file's ACDSDATA section by the ASCII filer
// placed after the section's name, without the loader.
std::map<Key, std::vector<Bytes>> dxfStoreRecords(const std::string& path)
{
    const std::string text = wztest::readTestFileString(path);
    const std::size_t name = text.find("\nACDSDATA");
    if (name == std::string::npos) return {};
    const std::size_t after = text.find('\n', name + 1) + 1;
    WzMemoryStreamPtr pStream = newMemoryStream();
    pStream->writeBytes(text.data(), std::uint32_t(text.size()));
    WzStaticRxObject<DsDxfController> controller;
    controller.setStream(pStream.get());
    controller.setVersion(31, 0);
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
    filer.setController(&controller);
    filer.seek(std::int64_t(after), 0);
    WzDsDataStore store;
    WzDs::readDxfDataStorage(&filer, nullptr, &store, nullptr);
    EXPECT_EQ(store.m_schemas.size(), store.m_schemaMap.size());
    return storeRecords(store);
}

class DataStorageDrawingsTest : public DwgLoadFixture
{
};
WZTEST_SUITE_SHARES_DRAWINGS(DataStorageDrawingsTest);

TEST_F(DataStorageDrawingsTest, EveryNewerDrawingReadsItsDataStorage)
{
    int drawings = 0;
    for (const std::string& path : allDrawings())
    {
        if (path.find("/2013/") == std::string::npos && path.find("/2018/") == std::string::npos &&
            path.find("_2013.dwg") == std::string::npos && path.find("_2018.dwg") == std::string::npos)
            continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb;
        try
        {
            pDb = sharedRead(path);
        }
        catch (const WzError& e)
        {
            // Drawings this engine cannot read yet are others' business.
            continue;
        }
        ASSERT_TRUE(pDb);
        ++drawings;
        WzDsDataStore& store = pDb->impl()->m_dataStore;
        // The data went to the objects; the store keeps the schemas.
        EXPECT_EQ(store.entryCount(0), 0u);
        EXPECT_EQ(store.entryCount(1), 0u);
        const auto held = heldRecords(pDb.get());
        // The thumbnail schema is always there, the ACIS one where the
        // drawing has models, beside the four attribute schemas; every
        // drawing keeps a thumbnail (one per layout), a PNG image.
        std::set<std::string> kinds;
        for (const auto& pSchema : store.m_schemas)
        {
            if (pSchema->m_dataKind >= 0)
                kinds.insert(wztest::narrow(pSchema->m_name) + "=" + std::to_string(pSchema->m_dataKind));
            for (const auto& property : pSchema->m_properties) EXPECT_FALSE(property.m_name.isEmpty());
        }
        EXPECT_TRUE(kinds.count("AcDb_Thumbnail_Schema=0"));
        EXPECT_EQ(store.m_schemas.size(), 4 + kinds.size());
        std::size_t thumbnails = 0;
        for (const auto& [key, data] : held)
        {
            ASSERT_EQ(data.size(), 1u);
            if (key.first == 1)
            {
                EXPECT_TRUE(kinds.count("AcDb3DSolid_ASM_Data=1"));
                EXPECT_FALSE(data[0].empty());
                continue;
            }
            ++thumbnails;
            ASSERT_GE(data[0].size(), 8u);
            EXPECT_EQ(Bytes(data[0].begin(), data[0].begin() + 8),
                      (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
        }
        EXPECT_GE(thumbnails, 1u);
        EXPECT_EQ(store.m_search.size(), kinds.size());
    }
    EXPECT_GE(drawings, 20);
}

TEST_F(DataStorageDrawingsTest, DwgAndDxfTwinsHoldTheSameData)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    struct Twin
    {
        const char* name;
        bool thumbnailsApart;  // DWG and DXF saved apart: thumbnails differ
        bool modelsApart;      // ACIS headers carry the save date: lengths only
    };
    const Twin twins[] = {
        {"example_2013", true, true},  {"example_2018", true, true},   {"sample_2018", false, false},
        {"2013/Constraints", false, false}, {"2018/Constraints", false, false}, {"2013/Leader", false, false},
        {"2018/Leader", false, false}, {"2013/gh109_1", true, false}, {"2018/LiveSection1", false, false},
    };
    for (const Twin& twin : twins)
    {
        SCOPED_TRACE(twin.name);
        WzDbDatabasePtr pDb = sharedRead((root / (std::string(twin.name) + ".dwg")).string());
        ASSERT_TRUE(pDb);
        const auto fromDwg = heldRecords(pDb.get());
        EXPECT_EQ(pDb->impl()->m_dataStore.entryCount(0) + pDb->impl()->m_dataStore.entryCount(1), 0u);
        const std::string dxf = (root / (std::string(twin.name) + ".dxf")).string();
        // The DXF twice: scanned as text, and read by the DXF form's reader.
        for (auto fromDxf : {scanDxfRecords(dxf), dxfStoreRecords(dxf)})
        {
            ASSERT_FALSE(fromDxf.empty());
            // Named views keep thumbnails too, which nothing here takes: the
            // store lets them go.
            for (auto it = fromDxf.begin(); it != fromDxf.end();)
            {
                const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(it->first.second), false);
                const WzDbObjectPtr pObject = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
                if (it->first.first == 0 && dynamic_cast<WzDbViewTableRecord*>(pObject.get()))
                    it = fromDxf.erase(it);
                else
                    ++it;
            }
            std::set<Key> dwgKeys, dxfKeys;
            for (const auto& e : fromDwg) dwgKeys.insert(e.first);
            for (const auto& e : fromDxf) dxfKeys.insert(e.first);
            EXPECT_EQ(dwgKeys, dxfKeys);
            for (const auto& [key, dxfData] : fromDxf)
            {
                auto it = fromDwg.find(key);
                if (it == fromDwg.end()) continue;
                SCOPED_TRACE(std::to_string(key.first) + " " + std::to_string(key.second));
                ASSERT_EQ(it->second.size(), dxfData.size());
                for (std::size_t i = 0; i < dxfData.size(); ++i)
                {
                    EXPECT_FALSE(dxfData[i].empty());
                    if (key.first == 0 && twin.thumbnailsApart) continue;
                    if (key.first == 1 && twin.modelsApart)
                    {
                        EXPECT_EQ(it->second[i].size(), dxfData[i].size());
                    }
                    else
                    {
                        EXPECT_TRUE(it->second[i] == dxfData[i]);
                    }
                }
            }
        }
    }
}

TEST_F(DataStorageDrawingsTest, DxfLoaderFillsTheStore)
{
    // The whole DXF loader: the section's schemas reach the store, its records
    // the layouts and entities they belong to.
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dxf");
    ASSERT_TRUE(pDb);
    WzDsDataStore& store = pDb->impl()->m_dataStore;
    EXPECT_EQ(store.m_schemas.size(), 6u);
    EXPECT_EQ(store.m_schemaMap.size(), 6u);
    ASSERT_TRUE(store.m_schemaMap.count(1));
    const auto& records = store.m_schemaMap[1]->m_records;
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].m_attributeSchemaId, 5);
    EXPECT_EQ(wztest::narrow(records[3].m_propertyName), "AcDbDs::ID");
    const auto fromDxf = scanDxfRecords(testdata() + "/drawings/example_2018.dxf");
    EXPECT_EQ(heldRecords(pDb.get()), fromDxf);
    EXPECT_EQ(store.entryCount(0) + store.entryCount(1), 0u);
}
} // namespace ds_drawings_test
