// Visual styles of real drawings: every record loads as a visual style, the
// DWG and DXF saves of one drawing give the same styles by handle (type,
// description, flag, the 58 values and their operations), no round-trip data
// of a style is left after loading, and every drawing ends with the presets.

#include "fileio/DwgLoadFixture.h"
#include "VisualStyleText.h"

#include <filesystem>
#include <map>
#include <cstring>
#include <sstream>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbVisualStyle.h"
#include "runtime/values/WzResBuf.h"

namespace visual_style_drawings_test
{
const char16_t* const kPresetNames[] = {
    u"Flat",        u"FlatWithEdges", u"Gouraud",      u"GouraudWithEdges", u"2dWireframe",       u"Wireframe",
    u"Hidden",      u"Basic",         u"Realistic",    u"Conceptual",       u"Dim",               u"Brighten",
    u"Thicken",     u"Linepattern",   u"Facepattern",  u"ColorChange",      u"JitterOff",         u"OverhangOff",
    u"EdgeColorOff", u"Shades of Gray", u"Sketchy",    u"X-Ray",            u"Shaded with edges", u"Shaded"};

class VisualStyleDrawingsTest : public DwgLoadFixture
{
protected:
    // The styles of "ACAD_VISUALSTYLE" by handle; every entry must be a
    // visual style with no round-trip data left (the R13 and R14 files keep
    // theirs as objects of an unknown class, which only count as names).
    std::map<std::string, std::string> styles(WzDbDatabase* pDb, const std::string& path, bool proxiesToo = false)
    {
        std::map<std::string, std::string> out;
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
        EXPECT_TRUE(pDict) << path;
        if (!pDict) return out;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open();
            const WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(pObject.get());
            EXPECT_TRUE(pStyle || proxiesToo) << path << ' ' << wztest::asciiText(it->name());
            if (!pStyle) continue;
            EXPECT_EQ(pStyle->name(), it->name());
            const std::string key = wztest::asciiText(it->name());
            out[key] = std::to_string(pStyle->handle().value()) + ' ' + wztest::visualStyleText(*pStyle);
            const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
            if (pExt)
            {
                EXPECT_FALSE(pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << path << ' ' << key;
            }
            if (const WzResBufPtr pAcad = pStyle->xData(WzString(u"ACAD")))
                for (const WzResBuf* p = pAcad.get(); p; p = p->next().get())
                    if (p->typeCode() == 1000)
                    {
                        EXPECT_NE(p->stringValue(), WzString(u"AcDbSavedByObjectVersion")) << path;
                    }
        }
        for (const char16_t* name : kPresetNames) EXPECT_TRUE(pDict->has(WzString(name))) << path << ' ' << wztest::asciiText(WzString(name));
        return out;
    }

    static std::vector<std::pair<std::string, std::string>> twins()
    {
        namespace fs = std::filesystem;
        std::vector<std::pair<std::string, std::string>> out;
        const fs::path root = fs::path(testdata()) / "drawings";
        for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018", "."})
            for (const auto& e : fs::directory_iterator(root / dir))
            {
                // R13 and R14 keep their styles only as unknown objects.
                if (e.path().extension() != ".dwg" || e.path().stem().string().find("_r1") != std::string::npos) continue;
                fs::path dxf = e.path();
                dxf.replace_extension(".dxf");
                if (fs::exists(dxf)) out.emplace_back(e.path().string(), dxf.string());
            }
        std::sort(out.begin(), out.end());
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(VisualStyleDrawingsTest);

// Values in which the DWG and DXF saves of the test drawings differ: the
// files hold them so (both readers agree with the other saves of each
// release); the value is left out of the comparison for that style.
struct KnownDifference
{
    const char* type;
    const char* dwgValue;
    const char* dxfValue;
};
const KnownDifference kKnownDifferences[] = {
    // Lighting quality of "Realistic" and of the hidden styles made from it.
    {" type ", " | 1:2/1 |", " | 1:3/1 |"},
    {" type 26 ", " | 8:10/1 |", " | 8:2/1 |"},  // edge style flags of "Shaded with edges"
};

// A style is compared where both saves hold it under the same name and
// handle: the presets a drawing lacks are made after the read, under new
// handles in each save.
TEST_F(VisualStyleDrawingsTest, TwinsGiveTheSameStyles)
{
    int compared = 0;
    for (const auto& [dwg, dxf] : twins())
    {
        const WzDbDatabasePtr pDwg = sharedRead(dwg);
        const WzDbDatabasePtr pDxf = sharedRead(dxf);
        ASSERT_TRUE(pDwg && pDxf) << dwg;
        const auto fromDwg = styles(pDwg.get(), dwg);
        const auto fromDxf = styles(pDxf.get(), dxf);
        EXPECT_EQ(fromDwg.size(), fromDxf.size()) << dwg;
        for (const auto& [name, text] : fromDwg)
        {
            const auto it = fromDxf.find(name);
            ASSERT_NE(it, fromDxf.end()) << dwg << ' ' << name;
            std::string a = text, b = it->second;
            if (a.substr(0, a.find(' ')) != b.substr(0, b.find(' '))) continue;
            for (const KnownDifference& k : kKnownDifferences)
            {
                if (a.find(k.type) == std::string::npos) continue;
                const std::size_t atA = a.find(k.dwgValue), atB = b.find(k.dxfValue);
                if (atA != std::string::npos && atB != std::string::npos)
                {
                    a.replace(atA, std::strlen(k.dwgValue), " | - |");
                    b.replace(atB, std::strlen(k.dxfValue), " | - |");
                }
            }
            EXPECT_EQ(a, b) << dwg << ' ' << name;
            ++compared;
        }
    }
    EXPECT_GT(compared, 24 * 15);
}

TEST_F(VisualStyleDrawingsTest, OlderDrawingsEndWithThePresets)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    for (const char* name : {"example_r12.dxf", "example_r13.dwg", "example_r13.dxf", "example_r14.dwg", "example_r14.dxf"})
    {
        const std::string path = (root / name).string();
        const WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb) << path;
        const auto found = styles(pDb.get(), path, true);
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
        ASSERT_TRUE(pDict);
        EXPECT_GE(pDict->numEntries(), 24u) << path;
    }
}
} // namespace visual_style_drawings_test
