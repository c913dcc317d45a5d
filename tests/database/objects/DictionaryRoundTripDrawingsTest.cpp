// Every dictionary of every test drawing (DWG R13 to 2018, DXF R12 to 2018),
// read through the loaders, then written by the DWG file form and by DXF
// groups of each release and read back: entries, keys, merge style and
// hard-owner flag come back as the release keeps them. The expectations are
// worked out from the source's items, not by the code under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/objects/WzDbDictionary.h"

namespace dictionary_round_trip_drawings_test
{
using Entries = std::vector<std::pair<std::u16string, std::uint64_t>>;

// Each release that files a dictionary differently: no flag, no merge style,
// both, the string part of 2007 and the record form of 2010 on.
const int kVersions[] = {19, 21, 23, 27, 33};

WzDbDictionaryImpl* implOf(const WzDbObject* p)
{
    return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
}

std::uint64_t handleOf(const WzDbObjectId& id)
{
    return id.isNull() ? 0 : id.handleRef().value();
}

// Live entries in the order of the item indices or of the keys.
Entries liveEntries(const WzDbDictionary* p, bool keyOrder)
{
    WzDbDictionaryImpl* pImpl = implOf(p);
    Entries out;
    std::vector<std::uint32_t> order;
    if (keyOrder)
    {
        pImpl->sortIfNeeded();
        order = pImpl->m_sortedIndex;
    }
    else
        for (std::uint32_t i = 0; i < pImpl->m_items.size(); ++i) order.push_back(i);
    for (const std::uint32_t index : order)
    {
        const WzDbDictItem& item = pImpl->m_items[index];
        if (item.id.isErased()) continue;
        out.emplace_back(std::u16string(item.key.chars(), std::size_t(item.key.getLength())), handleOf(item.id));
    }
    return out;
}

// What a file read makes of the keys: anonymous ones numbered anew in the
// order they are read.
Entries renumbered(Entries entries)
{
    int counter = 0;
    for (auto& [key, handle] : entries)
        if (!key.empty() && key[0] == u'*')
        {
            const std::string digits = std::to_string(++counter);
            key = u"*A" + std::u16string(digits.begin(), digits.end());
        }
    return entries;
}

// The entries under keys that are not anonymous, and the handles of the others.
std::pair<std::map<std::u16string, std::uint64_t>, std::vector<std::uint64_t>> split(const Entries& entries)
{
    std::map<std::u16string, std::uint64_t> named;
    std::vector<std::uint64_t> anonymous;
    for (const auto& [key, handle] : entries)
        if (!key.empty() && key[0] == u'*')
            anonymous.push_back(handle);
        else
            named[key] = handle;
    std::sort(anonymous.begin(), anonymous.end());
    return {named, anonymous};
}

// A new dictionary of the source's class (dictionaries with default file more).
WzDbDictionaryPtr sameClass(const WzDbDictionary* pSource)
{
    return checkedCast<WzDbDictionary>(pSource->dynamicClass()->createObject().get());
}

class RecordLoader : public WzDbFilerController
{
};

// Writes the dictionary as the fields of a record in the release's file form
// (data, string and handle parts) and reads them into another dictionary.
WzResult dwgRoundTrip(const WzDbDictionary* pSource, WzDbDictionary* pRead, int version, WzDbFilerController* pLoader)
{
    WzDwgFileSplitStream w2000, r2000;
    WzDwgR21FileSplitStream w2007, r2007;
    WzDwgR24FileSplitStream w2010, r2010;
    WzDwgFileSplitStream& w = version >= 29 ? w2010 : version >= 27 ? static_cast<WzDwgFileSplitStream&>(w2007) : w2000;
    WzDwgFileSplitStream& r = version >= 29 ? r2010 : version >= 27 ? static_cast<WzDwgFileSplitStream&>(r2007) : r2000;
    WzUInt8Array record;
    w.openWrite(record, pLoader);
    w.setSplitMode(true);
    if (version < 29) w.writeSizePlaceholder();
    pSource->writeDwgFields(&w);
    w.closeWrite();
    r.openRead(record, pLoader);
    if (version >= 29) r.setDataEnd(w.dataEnd());
    r.partition();
    r.setCurrentObject(pRead->objectId());
    return pRead->readDwgFields(&r);
}

class DictionaryRoundTripDrawingsTest : public DwgLoadFixture
{
protected:
    // Every drawing of the test data the loaders read into dictionaries.
    static std::vector<std::string> drawings()
    {
        std::vector<std::string> out = allDrawings();
        namespace fs = std::filesystem;
        for (const auto& e : fs::recursive_directory_iterator(fs::path(testdata()) / "drawings"))
        {
            if (e.path().extension() != ".dxf" && e.path().extension() != ".dxfb") continue;
            const std::string dir = e.path().parent_path().filename().string();
            // Releases before R12 have no dictionaries to read.
            if (dir == "r1.4" || dir == "r2.6" || dir == "r2.10" || dir == "r9" || dir == "r10") continue;
            out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<WzDbDictionaryPtr> dictionariesOf(WzDbDatabase* pDb)
    {
        std::vector<WzDbDictionaryPtr> out;
        WzStubBTree::Iterator it;
        for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step())
        {
            const WzDbObjectId id(it.current());
            if (id.isErased()) continue;
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead, false) != eOk) continue;
            if (WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject.get())) out.push_back(pDict);
        }
        return out;
    }

    // The drawing read, or null with the failure added; shared by the tests
    // that only read it.
    WzDbDatabasePtr readOrFail(const std::string& path, bool shared = false)
    {
        try
        {
            return shared ? sharedRead(path) : read(path);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code();
            return nullptr;
        }
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(DictionaryRoundTripDrawingsTest);

TEST_F(DictionaryRoundTripDrawingsTest, EveryDictionaryOfEveryDrawingComesBackFromEachRelease)
{
    int files = 0, dictionaries = 0, entries = 0;
    for (const std::string& path : drawings())
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDb = readOrFail(path);
        if (!pDb) continue;
        ++files;
        const std::vector<WzDbDictionaryPtr> dicts = dictionariesOf(pDb.get());
        const WzSmartPtr<RecordLoader> pLoader = WzRxObjectImpl<RecordLoader>::createObject();
        pLoader->setDatabase(pDb.get());
        EXPECT_GE(dicts.size(), 1u);
        for (const WzDbDictionaryPtr& pSource : dicts)
          try
        {
            ++dictionaries;
            const std::string where = "dictionary " + std::to_string(handleOf(pSource->objectId()));
            const Entries inOrder = liveEntries(pSource.get(), false);
            const Entries byKey = liveEntries(pSource.get(), true);
            entries += int(inOrder.size());
            EXPECT_EQ(byKey.size(), pSource->numEntries()) << where;
            const WzDbDictionaryImpl* pSrc = implOf(pSource.get());
            // The database as owner (of the named-objects dictionary) is no
            // handle: files give null.
            const WzDbObjectId filedOwner =
                pSource->ownerId() == pDb->objectId() ? WzDbObjectId() : pSource->ownerId();
            for (const int version : kVersions)
            {
                const std::string at = where + " version " + std::to_string(version);
                // DWG file form: holes and erased entries are left out, anonymous
                // keys renumbered in item order.
                {
                    const WzDbDictionaryPtr pRead = sameClass(pSource.get());
                    pDb->addObject(pRead.get());
                    pLoader->setVersion(version, 0);
                    ASSERT_EQ(dwgRoundTrip(pSource.get(), pRead.get(), version, pLoader.get()), eOk) << at;
                    EXPECT_EQ(liveEntries(pRead.get(), false), renumbered(inOrder)) << at;
                    EXPECT_EQ(pRead->numEntries(), inOrder.size()) << at;
                    EXPECT_EQ(implOf(pRead.get())->m_items.size(), inOrder.size()) << at;
                    EXPECT_EQ(pRead->mergeStyle(), version > 21 ? pSrc->m_mergeStyle : 1) << at;
                    EXPECT_EQ(pRead->isTreatElementsAsHard(), version > 19 && pSrc->isHard()) << at;
                    EXPECT_EQ(pRead->ownerId(), filedOwner) << at;
                    // A live extension dictionary comes back; an erased one
                    // (emptied by the load) may be left out.
                    if (pSource->extensionDictionary().isErased())
                    {
                        EXPECT_TRUE(pRead->extensionDictionary().isErased()) << at;
                    }
                    else
                        EXPECT_EQ(pRead->extensionDictionary(), pSource->extensionDictionary()) << at;
                    // Every key found again gives the id the source gives.
                    for (const auto& [key, handle] : inOrder)
                    {
                        if (!key.empty() && key[0] == u'*') continue;
                        EXPECT_EQ(handleOf(pRead->getAt(WzString(key.c_str()))),
                                  handleOf(pSource->getAt(WzString(key.c_str()))))
                            << at;
                    }
                    pRead->erase(true);
                }
                // DXF groups: entries in key order, anonymous keys renumbered in
                // that order; the merge style from 2000 on when it is not 0.
                {
                    WzDxfGroupFiler f;
                    f.setDatabase(pDb.get());
                    f.setFileVersion(version);
                    pSource->writeDxfFields(&f);
                    f.rewind();
                    const WzDbDictionaryPtr pRead = sameClass(pSource.get());
                    pDb->addObject(pRead.get());
                    ASSERT_EQ(pRead->readDxfFields(&f), eOk) << at;
                    EXPECT_EQ(f.nextGroupCode(), -1) << at;
                    const Entries got = liveEntries(pRead.get(), false);
                    EXPECT_EQ(got, renumbered(byKey)) << at;
                    EXPECT_EQ(split(got), split(inOrder)) << at;
                    const bool mergeFiled = version > 21 && pSrc->m_mergeStyle != 0;
                    EXPECT_EQ(pRead->mergeStyle(), mergeFiled ? std::int32_t(std::uint8_t(pSrc->m_mergeStyle)) : 1)
                        << at;
                    EXPECT_EQ(pRead->isTreatElementsAsHard(), version > 19 && pSrc->isHard()) << at;
                    EXPECT_EQ(pRead->ownerId(), filedOwner) << at;
                    pRead->erase(true);
                }
            }
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "dictionary " << handleOf(pSource->objectId()) << " error " << e.code();
        }
    }
    EXPECT_GE(files, 100);
    EXPECT_GE(dictionaries, 1000);
    EXPECT_GE(entries, 2000);
}
} // namespace dictionary_round_trip_drawings_test

namespace dictionary_round_trip_drawings_test
{
TEST_F(DictionaryRoundTripDrawingsTest, DwgAndDxfTwinsGiveTheSameDictionaries)
{
    int pairs = 0, compared = 0, same = 0;
    for (const std::string& dwg : allDrawings())
    {
        std::filesystem::path twin(dwg);
        twin.replace_extension(".dxf");
        if (!std::filesystem::exists(twin)) continue;
        SCOPED_TRACE(dwg);
        const WzDbDatabasePtr pDwg = readOrFail(dwg, true), pDxf = readOrFail(twin.string(), true);
        if (!pDwg || !pDxf) continue;
        ++pairs;
        for (const WzDbDictionaryPtr& pDict : dictionariesOf(pDwg.get()))
        {
            const std::uint64_t h = handleOf(pDict->objectId());
            const WzDbObjectId other = pDxf->objectIdForHandle(WzDbHandle(h), false);
            WzDbObjectPtr pOther;
            if (other.isNull() || other.openObject(pOther, WzDb::kForRead, false) != eOk) continue;
            const WzDbDictionaryPtr pTwin = tryCast<WzDbDictionary>(pOther.get());
            if (!pTwin) continue;
            ++compared;
            // The hard-owner flag is filed by both forms from 2000 on and
            // set by the load for older ones.
            EXPECT_EQ(pDict->isTreatElementsAsHard(), pTwin->isTreatElementsAsHard()) << h;
            // The twins are separate saves: objects made anew by a save have
            // other handles, and R13 and R14 DXF files keep the fitted keys.
            std::set<std::u16string> keys, twinKeys;
            for (const auto& [key, handle] : liveEntries(pDict.get(), false)) keys.insert(key);
            for (const auto& [key, handle] : liveEntries(pTwin.get(), false)) twinKeys.insert(key);
            if (keys == twinKeys) ++same;
        }
    }
    EXPECT_GE(pairs, 40);
    EXPECT_GE(compared, 1000);
    EXPECT_GE(same * 10, compared * 9);
}
} // namespace dictionary_round_trip_drawings_test

namespace dictionary_round_trip_drawings_test
{
// What an ASCII DXF lists, groups read as pairs of lines: the handle of each
// table record by table and name, and the first dictionary of OBJECTS.
struct DxfListing
{
    std::map<std::string, std::map<std::string, std::uint64_t>> records;  // LAYER -> "0" -> handle
    std::uint64_t namedObjects = 0;
    std::map<std::string, std::uint64_t> namedEntries;
};

std::uint64_t hexValue(const std::string& text)
{
    std::uint64_t value = 0;
    for (const char ch : text)
    {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return 0;
        value = value * 16 + std::uint64_t(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (ch | 0x20) - 'a' + 10);
    }
    return value;
}

DxfListing listingOf(const std::string& path)
{
    DxfListing out;
    std::ifstream in(path);
    std::string code, value, type, name, section;
    std::uint64_t handle = 0;
    bool inNamed = false, namedDone = false;
    auto flush = [&]
    {
        if (section == "TABLES" && handle && !name.empty() && type != "TABLE") out.records[type][name] = handle;
        handle = 0;
        name.clear();
    };
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        const int c = std::atoi(code.c_str());
        if (c == 0)
        {
            flush();
            type = value;
            if (inNamed) namedDone = true;
            inNamed = section == "OBJECTS" && !namedDone && value == "DICTIONARY";
            continue;
        }
        if (c == 2 && type == "SECTION") section = value;
        if (c == 5 || (c == 105 && type == "DIMSTYLE")) handle = hexValue(value);
        if (c == 2) name = value;
        if (inNamed && c == 5) out.namedObjects = handle;
        if (inNamed && c == 3) name = value;
        if (inNamed && (c == 350 || c == 360)) out.namedEntries[name] = hexValue(value);
    }
    return out;
}

TEST_F(DictionaryRoundTripDrawingsTest, StandardIdsOfEveryReleaseAreTheRecordsTheDxfTwinLists)
{
    int checked = 0;
    for (const std::string& dwg : allDrawings())
    {
        std::filesystem::path twin(dwg);
        twin.replace_extension(".dxf");
        if (!std::filesystem::exists(twin)) continue;
        const DxfListing listing = listingOf(twin.string());
        if (listing.namedObjects == 0) continue;
        for (const std::string& path : {dwg, twin.string()})
        {
            SCOPED_TRACE(path);
            const WzDbDatabasePtr pDb = readOrFail(path, true);
            if (!pDb) continue;
            ++checked;
            const bool dxf = path != dwg;
            const auto record = [&](const char* table, const char* name) -> std::uint64_t
            {
                const auto t = listing.records.find(table);
                if (t == listing.records.end()) return 0;
                for (const auto& [n, h] : t->second)
                {
                    std::string a = n, b = name;
                    for (char& ch : a) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                    for (char& ch : b) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                    if (a == b) return h;
                }
                return 0;
            };
            EXPECT_EQ(handleOf(pDb->layerZeroId()), record("LAYER", "0"));
            EXPECT_EQ(handleOf(pDb->continuousLinetypeId()), record("LTYPE", "Continuous"));
            EXPECT_EQ(handleOf(pDb->byLayerLinetypeId()), record("LTYPE", "ByLayer"));
            EXPECT_EQ(handleOf(pDb->byBlockLinetypeId()), record("LTYPE", "ByBlock"));
            EXPECT_EQ(handleOf(pDb->acadRegAppId()), record("APPID", "ACAD"));
            // A file whose model space record is listed under another name
            // (the R14 example's "*U") gets one made by the load.
            if (const std::uint64_t model = record("BLOCK_RECORD", "*Model_Space"))
            {
                EXPECT_EQ(handleOf(pDb->modelSpaceBlockId()), model);
            }
            else
                EXPECT_FALSE(pDb->modelSpaceBlockId().isNull());
            EXPECT_EQ(handleOf(pDb->paperSpaceBlockId()), record("BLOCK_RECORD", "*Paper_Space"));
            EXPECT_EQ(handleOf(pDb->namedObjectsDictionaryId()), listing.namedObjects);

            // Asked without creation, the named dictionaries are the entries
            // of the named-objects dictionary, and asking makes nothing.
            const std::uint32_t before =
                checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get())
                    ->numEntries();
            const struct
            {
                const char* key;
                WzDbObjectId id;
            } named[] = {
                {"ACAD_GROUP", pDb->groupDictionaryId(false)},
                {"ACAD_MLINESTYLE", pDb->mlineStyleDictionaryId(false)},
                {"ACAD_LAYOUT", pDb->layoutDictionaryId(false)},
                {"ACAD_PLOTSETTINGS", pDb->plotSettingsDictionaryId(false)},
                {"ACAD_PLOTSTYLENAME", pDb->plotStyleNameDictionaryId(false)},
                {"ACAD_COLOR", pDb->colorDictionaryId(false)},
                {"ACAD_TABLESTYLE", pDb->tableStyleDictionaryId(false)},
                {"ACAD_MLEADERSTYLE", pDb->mleaderStyleDictionaryId(false)},
                {"ACAD_SCALELIST", pDb->scaleListDictionaryId(false)},
                {"ACAD_MATERIAL", pDb->materialDictionaryId(false)},
                {"ACAD_VISUALSTYLE", pDb->visualStyleDictionaryId(false)},
                {"ACAD_DETAILVIEWSTYLE", pDb->detailViewStyleDictionaryId(false)},
                {"ACAD_SECTIONVIEWSTYLE", pDb->sectionViewStyleDictionaryId(false)},
            };
            const WzDbDictionaryPtr pNamed =
                checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
            EXPECT_EQ(pNamed->numEntries(), before);
            for (const auto& row : named)
            {
                SCOPED_TRACE(row.key);
                const std::u16string key(row.key, row.key + std::strlen(row.key));
                EXPECT_EQ(row.id, pNamed->getAt(WzString(key.c_str())));
                // Read from the twin itself, each the file lists is that entry
                // (the DWG is another save, whose new objects differ; the
                // load makes those an older file lacks).
                const auto it = listing.namedEntries.find(row.key);
                if (!dxf || it == listing.namedEntries.end()) continue;
                EXPECT_EQ(handleOf(row.id), it->second);
            }
        }
    }
    EXPECT_GE(checked, 80);
}
} // namespace dictionary_round_trip_drawings_test
