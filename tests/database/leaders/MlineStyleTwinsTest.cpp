// The multiline styles of every DWG with an ASCII DXF twin, read through the
// loader, hold what the twin's MLINESTYLE objects say (matched by handle):
// name, flags, description, fill colour, cap angles, and each element's
// offset, colour and linetype name in the stored order. The Multiline
// drawings of 2000 to 2018 have the "Standard" style their multiline uses.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <cmath>
#include <map>

#include "database/leaders/WzDbMlineStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

namespace mline_style_twins_test
{
// Styles hold their cap angles in radians and DXF in degrees, so the library's side is multiplied
// by this before it is compared.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

struct TwinElement
{
    double offset = 0.0;
    int color = 256;
    std::string linetype;
};

// count starts at -1 to mean that group 71 has not come yet. twinStyles uses it as that mark; it
// is not compared with the elements found.
struct TwinStyle
{
    std::string name, description;
    int flags = 0, fill = 256, count = -1;
    double start = 90.0, end = 90.0;
    std::vector<TwinElement> elements;
};

std::map<std::uint64_t, TwinStyle> twinStyles(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::map<std::uint64_t, TwinStyle> out;
    // The i + 1 form also holds for an empty list, where size() - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "MLINESTYLE") continue;
        TwinStyle s;
        std::uint64_t handle = 0;
        // Takes the groups up to the next 0. The outer loop then walks over the same pairs again
        // and skips them, as none has code 0.
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            switch (code)
            {
            case 5: handle = std::stoull(value, nullptr, 16); break;
            case 2: s.name = value; break;
            case 3: s.description = value; break;
            case 70: s.flags = std::stoi(value); break;
            case 51: s.start = std::stod(value); break;
            case 52: s.end = std::stod(value); break;
            case 71: s.count = std::stoi(value); break;
            // Each 49 opens an element, and the 62 and 6 after it go to the last one opened, so
            // the file's order is kept.
            case 49: s.elements.push_back(TwinElement{std::stod(value), 256, ""}); break;
            // Group 62 has two meanings, split by 71: in 62=5, 71=2, 49=0.5, 62=1 the 5 is the
            // fill and the 1 the first element's colour. Between 71 and the first 49 it is
            // ignored.
            case 62:
                if (s.count < 0)
                    s.fill = std::stoi(value);
                else if (!s.elements.empty())
                    s.elements.back().color = std::stoi(value);
                break;
            case 6:
                if (!s.elements.empty()) s.elements.back().linetype = value;
                break;
            default: break;
            }
        }
        // A record without a group 5 would land under handle 0, and a repeated handle replaces the
        // earlier style.
        out[handle] = s;
    }
    return out;
}

std::string upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The linetype name a DXF file writes for an element.
std::string linetypeName(WzDbDatabase* pDb, const WzDbObjectId& id)
{
    // The two special linetypes are known by id, so the result does not depend on how their
    // records are spelled in the drawing.
    if (id == pDb->byLayerLinetypeId()) return "BYLAYER";
    if (id == pDb->byBlockLinetypeId()) return "BYBLOCK";
    return wztest::narrow(symbolRecordName(id));
}

TEST_F(DwgLoadFixture, MultilineStylesOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, styles = 0, elements = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const auto want = twinStyles(wztest::readDxfPairs(dxf));
        // A twin without styles has nothing to compare, so its drawing is not even loaded.
        if (want.empty()) continue;
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        for (const auto& [handle, t] : want)
        {
            SCOPED_TRACE(t.name);
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(handle));
            WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            // Null for an object of another class and for an empty pointer alike, so the assert
            // covers both.
            const auto* pStyle = dynamic_cast<const WzDbMlineStyle*>(pObject.get());
            ASSERT_TRUE(pStyle);
            EXPECT_EQ(wztest::narrow(pStyle->name()), t.name);
            EXPECT_EQ(wztest::narrow(pStyle->description()), t.description);
            EXPECT_EQ(pStyle->flags(), t.flags);
            EXPECT_EQ(pStyle->fillColor().colorIndex(), t.fill);
            EXPECT_NEAR(pStyle->startAngle() * kDegrees, t.start, 1e-9);
            EXPECT_NEAR(pStyle->endAngle() * kDegrees, t.end, 1e-9);
            // Asserted because the loop indexes the twin's elements by the same k.
            ASSERT_EQ(pStyle->numElements(), int(t.elements.size()));
            for (int k = 0; k < pStyle->numElements(); ++k)
            {
                double offset = 0.0;
                WzCmColor color;
                WzDbObjectId linetypeId;
                pStyle->getElementAt(k, offset, color, linetypeId);
                EXPECT_NEAR(offset, t.elements[std::size_t(k)].offset, 1e-9);
                EXPECT_EQ(color.colorIndex(), t.elements[std::size_t(k)].color);
                EXPECT_EQ(upper(linetypeName(pDb.get(), linetypeId)), upper(t.elements[std::size_t(k)].linetype));
                ++elements;
            }
            ++styles;
        }
        ++drawings;
    }
    // Without these floors the test would pass with no twin found at all, since each skip above is
    // silent.
    EXPECT_GE(drawings, 40);
    EXPECT_GE(styles, 40);
    EXPECT_GE(elements, 80);
}

TEST_F(DwgLoadFixture, MultilineDrawingsHaveTheStandardStyle)
{
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        const std::string path = testdata() + "/drawings/" + release + "/Multiline.dwg";
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pObject = pDb->impl()->m_CMLSTYLE.open(WzDb::kForRead);
        const auto* pStyle = dynamic_cast<const WzDbMlineStyle*>(pObject.get());
        ASSERT_TRUE(pStyle);
        // Compared in capitals, so the case of the name may differ between drawings.
        EXPECT_EQ(upper(wztest::narrow(pStyle->name())), "STANDARD");
        ASSERT_EQ(pStyle->numElements(), 2);
        double offset = 0.0;
        WzCmColor color;
        WzDbObjectId linetypeId;
        pStyle->getElementAt(0, offset, color, linetypeId);
        EXPECT_EQ(offset, 0.5);
        EXPECT_EQ(linetypeId, pDb->byLayerLinetypeId());
        pStyle->getElementAt(1, offset, color, linetypeId);
        EXPECT_EQ(offset, -0.5);
        EXPECT_NEAR(pStyle->startAngle(), 1.5707963267948966, 1e-12);
    }
}

} // namespace mline_style_twins_test
