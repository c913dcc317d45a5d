// The scale list of every shared drawing that has one, read from the DWG and
// from its DXF twin: the same names, units and unit-scale flags, each name
// with its SCALE record of the twin's text; CANNOSCALE resolved from the file.

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/annotation/WzDbScale.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"

namespace scale_list_drawings_test
{
using Scales = std::map<std::string, std::tuple<double, double, bool>>;

// The SCALE records of the twin's text: name, paper, drawing, unit flag.
Scales twinScales(const std::vector<std::pair<int, std::string>>& pairs)
{
    Scales out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "SCALE") continue;
        std::string name;
        double paper = 1, drawing = 1;
        bool unit = false;
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            const auto& [code, value] = pairs[k];
            if (code == 300) name = value;
            if (code == 140) paper = std::stod(value);
            if (code == 141) drawing = std::stod(value);
            if (code == 290) unit = std::stoi(value) != 0;
        }
        out[name] = {paper, drawing, unit};
    }
    return out;
}

Scales databaseScales(WzDbDatabase* pDb)
{
    Scales out;
    const WzDbObjectId listId = pDb->scaleListDictionaryId(false);
    if (listId.isNull()) return out;
    const WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(listId.openOrThrow(WzDb::kForRead).get());
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next())
    {
        const WzDbObjectPtr p = it->getObject(WzDb::kForRead);
        const WzDbScalePtr pScale = tryCast<WzDbScale>(p.get());
        if (!pScale)
        {
            ADD_FAILURE() << "entry " << wztest::narrow(it->name()) << " is no scale";
            continue;
        }
        out[wztest::narrow(pScale->scaleName())] = {pScale->paperUnits(), pScale->drawingUnits(),
                                                     pScale->isUnitScale()};
    }
    return out;
}

TEST_F(DwgLoadFixture, ScaleListsOfDwgAndDxfTwinsAgree)
{
    int drawings = 0, withSeventeen = 0, withThirtyThree = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        const auto& pairs = wztest::readDxfPairs(dxf);
        const Scales want = twinScales(pairs);
        if (want.empty()) continue;
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDwg = sharedRead(path);
        const WzDbDatabasePtr pDxf = sharedRead(dxf);
        ASSERT_TRUE(pDwg);
        ASSERT_TRUE(pDxf);
        const Scales fromDwg = databaseScales(pDwg.get());
        const Scales fromDxf = databaseScales(pDxf.get());
        // sample_2000.dwg holds no scale list (its file has no SCALE class);
        // its DXF twin was written with one.
        if (path.size() >= 15 && path.compare(path.size() - 15, 15, "sample_2000.dwg") == 0)
        {
            EXPECT_TRUE(fromDwg.empty());
        }
        else
            EXPECT_EQ(fromDwg, want);
        EXPECT_EQ(fromDxf, want);
        withSeventeen += want.size() == 17;
        withThirtyThree += want.size() == 33;
        for (WzDbDatabase* pDb : {pDwg.get(), pDxf.get()})
        {
            if (databaseScales(pDb).empty()) continue;
            // Both collections mirror the list; CANNOSCALE names a listed
            // scale: the variable's when it names one, else "1:1".
            WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb);
            ASSERT_TRUE(pScales);
            EXPECT_EQ(pScales->contexts().size(), want.size());
            EXPECT_EQ(annotationScaleViewCollection(pDb)->contexts().size(), want.size());
            const WzDbAnnotationScalePtr pCurrent = pDb->currentAnnotationScale();
            ASSERT_TRUE(pCurrent);
            std::string expected = "1:1";
            if (const WzDbDictionaryVarPtr pVar = openDictionaryVariable(pDb, WzString(u"CANNOSCALE"), WzDb::kForRead))
                if (want.count(wztest::narrow(pVar->value()))) expected = wztest::narrow(pVar->value());
            EXPECT_EQ(wztest::narrow(pCurrent->name()), expected);
            EXPECT_FALSE(pCurrent->contextId().isNull());
        }
        ++drawings;
    }
    EXPECT_GE(drawings, 25);
    EXPECT_GE(withSeventeen, 5);
    EXPECT_GE(withThirtyThree, 10);
}
// What the context-data storage of one drawing holds: the objects with a
// manager dictionary, the entries of their collection dictionaries, and the
// leader data their sets read (per object with a set, in handle order).
struct StoredContextData
{
    int owners = 0;
    std::size_t entries = 0;
    std::vector<std::vector<WzGePoint3d>> leaderPaths;
    std::vector<double> leaderRatios;
};

StoredContextData storedContextData(WzDbDatabase* pDb)
{
    StoredContextData out;
    WzStubBTree::Iterator it;
    for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step())
    {
        WzDbObjectPtr pObject;
        if (WzDbObjectId(it.current()).openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        const WzDbObjectId ext = pObject->extensionDictionary();
        WzDbObjectPtr pExt;
        if (ext.isNull() || ext.openObject(pExt, WzDb::kForRead, false) != eOk) continue;
        const WzDbDictionaryPtr pExtDict = tryCast<WzDbDictionary>(pExt.get());
        if (!pExtDict) continue;
        const WzDbObjectPtr pManager = pExtDict->openAt(WzString(u"AcDbContextDataManager"), WzDb::kForRead);
        const WzDbDictionaryPtr pManagerDict = tryCast<WzDbDictionary>(pManager.get());
        if (!pManagerDict) continue;
        ++out.owners;
        std::size_t own = 0;
        for (auto c = pManagerDict->newIterator(1); !c->done(); c->next())
        {
            const WzDbDictionaryPtr pList = tryCast<WzDbDictionary>(c->getObject(WzDb::kForRead).get());
            if (pList) own += pList->numEntries();
        }
        out.entries += own;
        // The set reads every stored entry (all leader data with a scale of
        // the drawing's list), without writing.
        const WzDbContextDataSet* pSet = wzContextDataSet(pObject.get());
        if (!pSet) continue;
        std::size_t inSet = 0;
        for (const auto& [name, pList] : pSet->collections())
            for (std::size_t i = 0; i < pList->size(); ++i)
            {
                ++inSet;
                const auto pLeader = tryCast<WzDbLeaderObjectContextData>(pList->entry(i).m_pData.get());
                EXPECT_TRUE(pLeader);
                if (!pLeader) continue;
                EXPECT_TRUE(pLeader->context());
                double ratio = 0.0;
                EXPECT_EQ(pLeader->getScale(ratio), eOk);
                out.leaderRatios.push_back(ratio);
                out.leaderPaths.emplace_back(pLeader->vertices().begin(), pLeader->vertices().end());
            }
        EXPECT_EQ(inSet, own);
    }
    return out;
}

TEST_F(DwgLoadFixture, LeaderDrawingsReadTheirLeaderData)
{
    int drawings = 0;
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        std::vector<StoredContextData> twins;
        for (const char* extension : {".dwg", ".dxf"})
        {
            const std::string path = testdata() + "/drawings/" + release + "/Leader" + extension;
            if (!std::filesystem::exists(path)) continue;
            SCOPED_TRACE(path);
            const WzDbDatabasePtr pDb = sharedRead(path);
            ASSERT_TRUE(pDb);
            const StoredContextData first = storedContextData(pDb.get());
            EXPECT_GE(first.owners, 1);
            EXPECT_GE(first.entries, 1u);
            EXPECT_EQ(first.leaderPaths.size(), first.entries);
            for (const auto& path : first.leaderPaths) EXPECT_GE(path.size(), 2u);
            // Looking again finds the same: nothing was removed by reading.
            const StoredContextData again = storedContextData(pDb.get());
            EXPECT_EQ(again.entries, first.entries);
            EXPECT_EQ(again.owners, first.owners);
            twins.push_back(first);
            ++drawings;
        }
        // The DWG and the DXF of a release hold the same leader data.
        if (twins.size() != 2) continue;
        SCOPED_TRACE(release);
        ASSERT_EQ(twins[0].leaderPaths.size(), twins[1].leaderPaths.size());
        for (std::size_t i = 0; i < twins[0].leaderPaths.size(); ++i)
        {
            EXPECT_NEAR(twins[0].leaderRatios[i], twins[1].leaderRatios[i], 1e-12);
            ASSERT_EQ(twins[0].leaderPaths[i].size(), twins[1].leaderPaths[i].size());
            for (std::size_t k = 0; k < twins[0].leaderPaths[i].size(); ++k)
                EXPECT_TRUE(twins[0].leaderPaths[i][k].isEqualTo(twins[1].leaderPaths[i][k], WzGeTolerance(1e-9, 1e-9)));
        }
    }
    EXPECT_EQ(drawings, 12);
}
} // namespace scale_list_drawings_test
