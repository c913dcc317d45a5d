// The text styles of every DWG with an ASCII DXF twin, read through the
// loader, hold what the twin's STYLE records say: flags, heights, width,
// obliquing, generation flags, font and big-font files and the TrueType
// description of the "ACAD" extended data (1000, 1071). Shape-file styles
// have empty names and are matched by their file.

#include "fileio/DwgLoadFixture.h"
#include "../DwgDrawingFixture.h"

#include <cmath>
#include <map>

#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "gi/WzGiTextStyle.h"

namespace text_style_twins_test
{
// Each default is the value compared when the twin leaves the group out. The descriptor starts at
// -1 so that a style without a 1071 value can be told from one whose value is 0.
struct TwinStyle
{
    std::string name, file, bigFont, typeface;
    int flags = 0, generation = 0;
    long long descriptor = -1;
    double height = 0, width = 1, oblique = 0, last = 0;
};

std::string upper(std::string s)
{
    // The cast is needed because toupper has undefined behaviour for negative values, which bytes
    // above 127 are where char is signed.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The STYLE records of the twin, by upper-case name, or "|file" for a
// shape-file style without name.
std::map<std::string, TwinStyle> twinStyles(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::map<std::string, TwinStyle> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "STYLE") continue;
        TwinStyle s;
        bool acad = false;
        // The fields of a record run up to the next group 0, so values of one style can't leak
        // into the next.
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            // Each 1001 sets the switch anew, so the 1000 and 1071 values that follow another
            // application's name are passed over.
            if (code == 1001) acad = value == "ACAD";
            if (code == 2) s.name = value;
            if (code == 3) s.file = value;
            if (code == 4) s.bigFont = value;
            if (code == 70) s.flags = std::stoi(value);
            if (code == 71) s.generation = std::stoi(value);
            if (code == 40) s.height = std::stod(value);
            if (code == 41) s.width = std::stod(value);
            if (code == 42) s.last = std::stod(value);
            if (code == 50) s.oblique = std::stod(value);
            if (code == 1000 && acad) s.typeface = value;
            if (code == 1071 && acad) s.descriptor = std::stoll(value);
        }
        // The test below builds its lookup key by the same rule, and the two must stay alike. A
        // nameless shape style with the file "a.shx" gets the key "|A.SHX"; the bar keeps it apart
        // from a style named "A.SHX". A later record with an equal key replaces the earlier one.
        out[(s.flags & 1) && s.name.empty() ? "|" + upper(s.file) : upper(s.name)] = s;
    }
    return out;
}

TEST_F(DwgLoadFixture, TextStylesOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, styles = 0, trueType = 0, shapes = 0;
    for (const std::string& path : allDrawings())
    {
        // Cuts the four characters of the extension, so "a.dwg" looks for "a.dxf". A drawing
        // without a twin is skipped and not counted.
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const std::map<std::string, TwinStyle> want = twinStyles(wztest::readDxfPairs(dxf));
        ASSERT_FALSE(want.empty());
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pTableObject = pDb->textStyleTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get());
            ASSERT_TRUE(pStyle);
            const std::string name = pStyle->isShapeFile() && pStyle->getName().isEmpty()
                                         ? "|" + upper(wztest::narrow(pStyle->fileName()))
                                         : upper(wztest::narrow(pStyle->getName()));
            const auto found = want.find(name);
            if (found == want.end())
            {
                ADD_FAILURE() << "style " << name << " is not in the twin";
                continue;
            }
            SCOPED_TRACE(name);
            const TwinStyle& t = found->second;
            EXPECT_EQ(pStyle->isShapeFile(), (t.flags & 1) != 0);
            EXPECT_EQ(pStyle->isVertical(), (t.flags & 4) != 0);
            EXPECT_NEAR(pStyle->textHeight(), t.height, 1e-9);
            EXPECT_NEAR(pStyle->widthFactor(), t.width, 1e-9);
            EXPECT_NEAR(pStyle->lastHeight(), t.last, 1e-9);
            // The record holds radians and the twin degrees, hence the conversion and the wider
            // tolerance.
            EXPECT_NEAR(pStyle->obliquingAngle() * 180.0 / 3.14159265358979323846, t.oblique, 1e-7);
            EXPECT_EQ(pStyle->isBackwards(), (t.generation & 2) != 0);
            EXPECT_EQ(pStyle->isUpsideDown(), (t.generation & 4) != 0);
            EXPECT_EQ(upper(wztest::narrow(pStyle->fileName())), upper(t.file));  // the twin may differ in case
            EXPECT_EQ(upper(wztest::narrow(pStyle->bigFontFileName())), upper(t.bigFont));
            WzString typeface;
            bool bold = false, italic = false;
            int charset = 0, pitch = 0;
            pStyle->font(typeface, bold, italic, charset, pitch);
            EXPECT_EQ(wztest::narrow(typeface), t.typeface);
            if (t.descriptor >= 0)
            {
                // The descriptor packs four values. For example 50331682 is 0x03000022: bits 25
                // and 24 are set, so bold and italic, the charset byte is 0 and the lowest byte
                // gives a pitch of 34.
                ++trueType;
                EXPECT_EQ(bold, (t.descriptor & (1 << 25)) != 0);
                EXPECT_EQ(italic, (t.descriptor & (1 << 24)) != 0);
                EXPECT_EQ(charset, int((t.descriptor >> 8) & 0xFF));
                EXPECT_EQ(pitch, int(t.descriptor & 0xFF));
            }
            if (pStyle->isShapeFile()) ++shapes;
            // The hand-over gives the same values and the record's name.
            WzGiTextStyle gi;
            // The fill works from the id while the style is still open for read here, and its
            // result is compared exactly because nothing is converted on the way.
            ASSERT_TRUE(fillGiTextStyleFromId(pStyle->objectId(), gi));
            EXPECT_EQ(gi.styleName(), pStyle->getName());
            EXPECT_EQ(gi.fileName(), pStyle->fileName());
            EXPECT_EQ(gi.textSize(), pStyle->textHeight());
            ++styles;
        }
        ++drawings;
    }
    // These floors keep the test from passing with nothing compared, for instance when no twin is
    // found beside the drawings.
    EXPECT_GE(drawings, 30);
    EXPECT_GE(styles, 60);
    EXPECT_GE(trueType, 5);
    EXPECT_GE(shapes, 2);
}

} // namespace text_style_twins_test
