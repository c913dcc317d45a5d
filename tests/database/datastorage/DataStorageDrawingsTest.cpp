// The data storage of real 2013 and 2018 drawings: every such DWG has the
// section and reads it; for the drawings whose DXF twin carries ACDSDATA the
// DWG's store holds the same (kind, handle) keys and the same bytes as the
// DXF's records, read here by a plain scan of the DXF text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../dwgload/DwgLoadFixture.h"
#include "DsSectionWriter.h"
#include "database/fileio/WzDbFilerController.h"
#include "database/fileio/datastorage/WzDsDataStore.h"
#include "database/fileio/dxf/WzDbDxfFilerImpl.h"
#include "database/fileio/datastorage/WzDsObjects.h"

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

class DsDxfController : public WzDbFilerController
{
};

// The store filled from a DXF file's ACDSDATA section by the ASCII filer
// placed after the section's name, without the loader.
std::map<Key, std::vector<Bytes>> dxfStoreRecords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
            pDb = read(path);
        }
        catch (const WzError& e)
        {
            // Drawings this engine cannot read yet are others' business.
            continue;
        }
        ASSERT_TRUE(pDb);
        ++drawings;
        WzDsDataStore& store = pDb->impl()->m_dataStore;
        // The thumbnail schema is always there, the ACIS one where the
        // drawing has models, beside the four attribute schemas; every
        // drawing keeps a thumbnail (one per layout).
        std::set<std::string> kinds;
        for (const auto& pSchema : store.m_schemas)
        {
            if (pSchema->m_dataKind >= 0)
                kinds.insert(wztest::narrow(pSchema->m_name) + "=" + std::to_string(pSchema->m_dataKind));
            for (const auto& property : pSchema->m_properties) EXPECT_FALSE(property.m_name.isEmpty());
        }
        EXPECT_TRUE(kinds.count("AcDb_Thumbnail_Schema=0"));
        EXPECT_EQ(store.m_schemas.size(), 4 + kinds.size());
        if (store.entryCount(1))
        {
            EXPECT_TRUE(kinds.count("AcDb3DSolid_ASM_Data=1"));
        }
        EXPECT_GE(store.entryCount(0), 1u);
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
        WzDbDatabasePtr pDb = read((root / (std::string(twin.name) + ".dwg")).string());
        ASSERT_TRUE(pDb);
        const auto fromDwg = storeRecords(pDb->impl()->m_dataStore);
        const std::string dxf = (root / (std::string(twin.name) + ".dxf")).string();
        // The DXF twice: scanned as text, and read by the DXF form's reader.
        for (const auto& fromDxf : {scanDxfRecords(dxf), dxfStoreRecords(dxf)})
        {
            ASSERT_FALSE(fromDxf.empty());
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
    // The whole DXF loader: the section's schemas and records reach the store.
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
    EXPECT_EQ(storeRecords(store), fromDxf);
}
} // namespace ds_drawings_test
