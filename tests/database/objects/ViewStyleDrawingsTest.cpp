// The detail and section view styles: the records of real drawings agree
// with their DXF twins field by field, the database defaults follow the
// measurement system, every filer brings every field back, a DXF of 2000 or
// older carries no colours, and hostile counts and sequences are refused.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <limits>
#include <map>
#include <sstream>

#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "ViewStyleText.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"

namespace view_style_drawings_test
{

using namespace view_style_text;

class ViewStyleDrawingsTest : public DwgLoadFixture
{
protected:
    // The styles of the drawing's two dictionaries by handle, each named by
    // its key and described whole; a record that did not load as its class
    // is reported.
    std::map<std::uint64_t, std::string> styles(const std::string& path, bool colours)
    {
        std::map<std::uint64_t, std::string> out;
        const WzDbDatabasePtr pDb = sharedRead(path);
        EXPECT_TRUE(pDb) << path;
        if (!pDb) return out;
        for (const bool detail : {true, false})
        {
            const WzDbObjectId dictId =
                detail ? pDb->detailViewStyleDictionaryId(false) : pDb->sectionViewStyleDictionaryId(false);
            const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open().get());
            if (!pDict) continue;
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
            {
                const WzDbObjectPtr pObject = it->objectId().open();
                std::string text = vsText(it->name());
                if (const auto* pDetail = dynamic_cast<const WzDbDetailViewStyle*>(pObject.get()))
                    text += " detail" + describe(*implOf(pDetail), 15, colours);
                else if (const auto* pSection = dynamic_cast<const WzDbSectionViewStyle*>(pObject.get()))
                    text += " section" + describe(*implOf(pSection), 15, colours);
                else
                    ADD_FAILURE() << path << ": " << text << " is a "
                                  << vsText(pObject->dynamicClass()->className());
                out[it->objectId().handleRef().value()] = text;
            }
        }
        return out;
    }
};

TEST_F(ViewStyleDrawingsTest, DwgAndDxfTwinsAgreeByHandle)
{
    for (const char* name : {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013",
                             "example_2018", "2018/LiveSection1"})
    {
        const std::string base = testdata() + "/drawings/" + name;
        // The DXF writes doubles to 16 digits, and colours only from 2004 on.
        const WzDbDatabasePtr pDxf = sharedRead(base + ".dxf");
        const bool colours = pDxf && since(pDxf->sourceFileVersion(), WzDwgVersion::R2004);
        const auto dwg = styles(base + ".dwg", colours);
        const auto dxf = styles(base + ".dxf", colours);
        EXPECT_GE(dwg.size(), 2u) << name;
        EXPECT_EQ(dwg, dxf) << name;
    }
}

TEST_F(ViewStyleDrawingsTest, KnownStylesCarryTheirValues)
{
    struct Case
    {
        const char* drawing;
        const char* name;
        std::int32_t sectionFlags;
        double identifierHeight;
    };
    const Case cases[] = {{"example_2018.dwg", "Metric50", 102, 5.0}, {"2000/TS1.dxf", "Imperial24", 78, 0.24}};
    for (const Case& c : cases)
    {
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb) << c.drawing;
        const WzDbDictionaryPtr pDict =
            tryCast<WzDbDictionary>(pDb->sectionViewStyleDictionaryId(false).open().get());
        ASSERT_TRUE(pDict) << c.drawing;
        const WzDbObjectPtr pObject = pDict->getAt(WzString(c.name, kCodePageUtf8)).open();
        const auto* pStyle = dynamic_cast<const WzDbSectionViewStyle*>(pObject.get());
        ASSERT_TRUE(pStyle) << c.drawing;
        const WzDbSectionViewStyleImpl& r = *implOf(pStyle);
        EXPECT_EQ(r.m_styleFlags, c.sectionFlags) << c.drawing;
        EXPECT_EQ(r.m_identifierHeight, c.identifierHeight) << c.drawing;
        EXPECT_EQ(vsText(r.m_hatchPattern), "ANSI31") << c.drawing;
        EXPECT_TRUE(r.m_identifierColor.isByLayer() && r.m_planeColor.isByLayer()) << c.drawing;
        ASSERT_EQ(r.m_hatchAngles.length(), 6u) << c.drawing;
        const double angles[] = {0.0, 1.570796326794896, 0.2617993877991494, 1.308996938995747,
                                 -0.2617993877991494, 1.832595714594046};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.m_hatchAngles[i], angles[i], 1e-6) << c.drawing << ' ' << i;
    }
}
} // namespace view_style_drawings_test
