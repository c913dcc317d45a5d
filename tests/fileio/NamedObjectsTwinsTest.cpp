// The small objects of the named-objects dictionary, read from every DWG of
// releases 13 to 2018 and from its DXF twin through the loaders: the plot
// style name dictionary's default placeholder, the variable dictionary, the
// field list, the raster and the wipeout variables agree object by object.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DwgLoadFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/objects/WzDbWipeoutVariables.h"

namespace named_objects_twins_test
{
using wztest::narrow;

WzDbObjectPtr namedEntry(WzDbDatabase* pDb, const char16_t* key)
{
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pNamed.get());
    return pDict ? pDict->openAt(WzString(key), WzDb::kForRead) : WzDbObjectPtr();
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string handleOf(const WzDbObjectId& id)
{
    return id.isNull() ? "null" : narrow(id.handleRef().toHexString());
}

// What each object says, as text, so that a difference shows both sides.
struct NamedObjects
{
    std::string plotStyleDefault;  // "key handle class" of the default entry
    std::map<std::string, std::string> variables;
    std::vector<std::string> fields;  // "handle class" per id of the list
    std::string raster;               // "frame quality units"
    std::string wipeout;              // display frame
};

NamedObjects summarize(WzDbDatabase* pDb)
{
    NamedObjects out;
    if (const WzDbObjectPtr p = namedEntry(pDb, u"ACAD_PLOTSTYLENAME"))
    {
        const auto* pDict = dynamic_cast<WzDbDictionaryWithDefault*>(p.get());
        out.plotStyleDefault = pDict ? "" : "not a dictionary with default";
        if (pDict)
        {
            const WzDbObjectId id = pDict->defaultId();
            std::string key = "(no key)";
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
                if (it->objectId() == id) key = narrow(it->name());
            const WzDbObjectPtr pDefault = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
            out.plotStyleDefault = key + " " + handleOf(id) + " " +
                                   (pDefault ? narrow(pDefault->dynamicClass()->className()) : "-");
        }
    }
    if (const WzDbObjectPtr p = namedEntry(pDb, u"AcDbVariableDictionary"))
        if (auto* pDict = dynamic_cast<WzDbDictionary*>(p.get()))
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
            {
                const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
                auto* pVar = dynamic_cast<WzDbDictionaryVar*>(pEntry.get());
                out.variables[narrow(it->name())] = pVar ? narrow(pVar->value()) : "(not a variable)";
            }
    if (const WzDbObjectPtr p = namedEntry(pDb, u"ACAD_FIELDLIST"))
        if (auto* pList = dynamic_cast<WzDbFieldList*>(p.get()))
            for (std::uint32_t i = 0; i < pList->count(); ++i)
            {
                const WzDbObjectId id = pList->idAt(i);
                const WzDbObjectPtr pField = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
                out.fields.push_back(handleOf(id) + " " +
                                     (pField ? narrow(pField->dynamicClass()->className()) : "-"));
            }
    if (const WzDbObjectPtr p = namedEntry(pDb, u"ACAD_IMAGE_VARS"))
        if (auto* pVars = dynamic_cast<WzDbRasterVariables*>(p.get()))
            out.raster = std::to_string(pVars->imageFrame()) + " " + std::to_string(pVars->imageQuality()) + " " +
                         std::to_string(pVars->imageUnits());
    if (const WzDbObjectPtr p = namedEntry(pDb, u"ACAD_WIPEOUT_VARS"))
        if (auto* pVars = dynamic_cast<WzDbWipeoutVariables*>(p.get())) out.wipeout = pVars->displayFrame() ? "1" : "0";
    return out;
}

class NamedObjectsTwinsTest : public DwgLoadFixture
{
};
WZTEST_SUITE_SHARES_DRAWINGS(NamedObjectsTwinsTest);

TEST_F(NamedObjectsTwinsTest, EveryDrawingAgreesWithItsTwin)
{
    namespace fs = std::filesystem;
    std::size_t twins = 0, placeholders = 0, variables = 0, sameVariables = 0, rasters = 0, wipeouts = 0;
    for (const std::string& path : allDrawings())
    {
        const fs::path twin = fs::path(path).replace_extension(".dxf");
        if (!fs::exists(twin)) continue;
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDwg = sharedRead(path), pDxf = sharedRead(twin.string());
        ASSERT_TRUE(pDwg);
        ASSERT_TRUE(pDxf);
        ++twins;
        const NamedObjects dwg = summarize(pDwg.get()), dxf = summarize(pDxf.get());
        // The default is the "Normal" placeholder; from 2000 on the twin's own
        // (older DXF files have none: their version conversion makes one).
        // A release 13 or 14 DWG keeps it in the form of the newer class.
        EXPECT_EQ(dwg.plotStyleDefault.rfind("Normal ", 0), 0u) << dwg.plotStyleDefault;
        EXPECT_NE(dwg.plotStyleDefault.find("AcDbPlaceHolder"), std::string::npos) << dwg.plotStyleDefault;
        if (pDwg->sourceFileVersion() >= 23)
        {
            EXPECT_EQ(dwg.plotStyleDefault, dxf.plotStyleDefault);
        }
        ++placeholders;
        // A twin whose variable dictionary holds other entries comes from
        // another save; with the same entries the values agree (a save may
        // change their letter case).
        bool sameKeys = dwg.variables.size() == dxf.variables.size();
        for (const auto& [key, value] : dwg.variables) sameKeys = sameKeys && dxf.variables.count(key) != 0;
        if (sameKeys)
        {
            for (const auto& [key, value] : dwg.variables)
            {
                EXPECT_EQ(upper(value), upper(dxf.variables.at(key))) << key;
            }
        }
        if (!dwg.variables.empty()) ++variables;
        if (sameKeys) ++sameVariables;
        EXPECT_EQ(dwg.fields, dxf.fields);
        for (const std::string& field : dwg.fields) EXPECT_NE(field.find("AcDbField"), std::string::npos) << field;
        EXPECT_EQ(dwg.raster, dxf.raster);
        if (!dwg.raster.empty()) ++rasters;
        EXPECT_EQ(dwg.wipeout, dxf.wipeout);
        if (!dwg.wipeout.empty()) ++wipeouts;
    }
    std::printf("[named objects] %zu twins: %zu plot style defaults, %zu variable dictionaries (%zu alike), %zu "
                "raster and %zu wipeout variables\n",
                twins, placeholders, variables, sameVariables, rasters, wipeouts);
    EXPECT_GE(sameVariables * 2, variables);
    EXPECT_GE(twins, 40u);
}

// The field list of a drawing with fields names every FIELD object once, in
// the DWG and in both DXF forms of that drawing.
TEST_F(NamedObjectsTwinsTest, FieldListsNameTheirFields)
{
    for (const char* name : {"2000/TS1.dwg", "2000/TS1.dxf", "2018/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const NamedObjects objects = summarize(pDb.get());
        EXPECT_FALSE(objects.fields.empty());
        std::map<std::string, int> seen;
        for (const std::string& field : objects.fields)
        {
            EXPECT_NE(field.find("AcDbField"), std::string::npos) << field;
            EXPECT_EQ(++seen[field], 1) << field;
        }
    }
}

// An R13 DXF keeps one dimension variable in its variable dictionary.
TEST_F(NamedObjectsTwinsTest, VariableDictionaryOfAnR13File)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/r13/v.dxf");
    ASSERT_TRUE(pDb);
    const std::map<std::string, std::string> expected = {{"DIMADEC", "0"}};
    EXPECT_EQ(summarize(pDb.get()).variables, expected);
}
} // namespace named_objects_twins_test
