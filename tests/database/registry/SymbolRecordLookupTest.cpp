// Finding table records by name while records are being added: the look-up
// goes through the table's name index, which additions keep in order, so the
// answers must equal those of a scan of the records in the order they were
// added (case ignored, erased records passed over, the first of a repeated
// name found).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/values/WzResBuf.h"

#include "database/CommonDataFixture.h"

namespace
{
using SymbolRecordLookupTest = common_data_test::CommonDataTest;

std::u16string lookupUpper(const std::u16string& s)
{
    std::u16string out = s;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return out;
}

TEST_F(SymbolRecordLookupTest, AdditionsAndLookupsInterleavedFindWhatAScanFinds)
{
    // Names out of order, with case variants and prefixes of each other.
    const std::vector<std::u16string> names = {u"Zeta", u"alpha", u"Alpha2", u"b", u"ALP", u"m", u"Beta",
                                               u"a",    u"zz",    u"Mid",    u"x", u"alpha3"};
    std::map<std::u16string, WzDbObjectId> added;  // upper-cased name -> first record of it
    for (const std::u16string& name : names)
    {
        const WzDbObjectId id = addLayer(name.c_str());
        added.emplace(lookupUpper(name), id);
        // After every addition each name added so far is found, whatever its case.
        for (const auto& [upper, expected] : added)
        {
            EXPECT_EQ(findSymbolRecord(m_pDb->layerTableId(), WzString(upper.c_str())), expected);
            std::u16string lower = upper;
            for (char16_t& c : lower)
                if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
            EXPECT_EQ(findSymbolRecord(m_pDb->layerTableId(), WzString(lower.c_str())), expected);
        }
        EXPECT_TRUE(findSymbolRecord(m_pDb->layerTableId(), WzString(u"ALPHA1")).isNull());
        EXPECT_TRUE(findSymbolRecord(m_pDb->layerTableId(), WzString(u"")).isNull());
    }
}

TEST_F(SymbolRecordLookupTest, ErasedRecordsArePassedOverAndARepeatedNameFindsItsFirstLiveRecord)
{
    const WzDbObjectId first = addLayer(u"Door");
    const WzDbObjectId second = addLayer(u"DOOR");  // a repeated name, as a damaged file can hold
    addLayer(u"Window");
    EXPECT_EQ(findSymbolRecord(m_pDb->layerTableId(), WzString(u"door")), first);
    first.openOrThrow(WzDb::kForWrite)->erase(true);
    EXPECT_EQ(findSymbolRecord(m_pDb->layerTableId(), WzString(u"door")), second);
    second.openOrThrow(WzDb::kForWrite)->erase(true);
    EXPECT_TRUE(findSymbolRecord(m_pDb->layerTableId(), WzString(u"Door")).isNull());
    // A record added after the erased ones is found in their place.
    const WzDbObjectId third = addLayer(u"dOOR");
    EXPECT_EQ(findSymbolRecord(m_pDb->layerTableId(), WzString(u"Door")), third);
}
}  // namespace
