// Visual, table and multileader styles across every save of the test
// drawings: no record of these classes stays an object of an unknown class
// from 2000 on, no round-trip data of them is left, every drawing ends with
// the presets and current styles, and the DWG, DXF and binary DXF saves of a
// drawing give the same multileader styles by handle.

#include "fileio/DwgLoadFixture.h"
#include "SceneDwgFiler.h"
#include "VisualStyleText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "database/filing/WzDbProxyData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "runtime/values/WzResBuf.h"
#include "database/proxies/WzDbProxyEntity.h"

namespace style_drawings_review_test
{
namespace fs = std::filesystem;

// Folds only A to Z and leaves every other byte as it is, so the result does not depend on the
// locale: "2dWireframe" becomes "2dwireframe", "X-Ray" becomes "x-ray".
std::string sdrLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The 24 names must stay in lower case: they are looked up among dictionary keys that went through
// sdrLower(), so an entry with a capital letter would never be found.
const char* const kSdrPresetNames[] = {
    "flat",      "flatwithedges", "gouraud",    "gouraudwithedges", "2dwireframe",  "wireframe",
    "hidden",    "basic",         "realistic",  "conceptual",       "dim",          "brighten",
    "thicken",   "linepattern",   "facepattern", "colorchange",     "jitteroff",    "overhangoff",
    "edgecoloroff", "shades of gray", "sketchy", "x-ray",           "shaded with edges", "shaded"};

// Compared with the class name that an object of an unknown class remembers. The cell style map is
// checked only this way; the other three are also looked for as loaded styles.
const char* const kSdrStyleClasses[] = {"AcDbVisualStyle", "AcDbTableStyle", "AcDbMLeaderStyle", "AcDbCellStyleMap"};

// Every save from 2000 on: DWG, DXF and binary DXF.
std::vector<std::string> sdrAllSaves()
{
    std::vector<std::string> out;
    const fs::path root = fs::path(std::string(WZ_TESTDATA)) / "drawings";
    // The extension is compared with its case, so a file ending in ".DWG" is not taken, nor is any
    // other kind of file in the folders.
    auto take = [&out](const fs::path& p) {
        const std::string ext = p.extension().string();
        if (ext == ".dwg" || ext == ".dxf" || ext == ".dxfb") out.push_back(p.string());
    };
    // The iterator throws when one of these folders does not exist, so a missing release ends the
    // test instead of quietly shrinking the list.
    for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018"})
        for (const auto& e : fs::directory_iterator(root / dir)) take(e.path());
    // The top folder is not split by release, so the name decides: a stem with "_r1" in it counts
    // as older than 2000 and is left out. Subfolders are not entered here.
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_regular_file() && e.path().stem().string().find("_r1") == std::string::npos) take(e.path());
    // Directory order is unspecified; sorting makes every run the same. It also puts ".dwg" before
    // ".dxf" and ".dxf" before ".dxfb" for one stem, which decides the save the others are
    // compared with.
    std::sort(out.begin(), out.end());
    return out;
}

// Only the value of color() goes into the text, so two colours print alike exactly when that value
// is equal. The stream is set back to decimal after it.
std::string sdrColor(const WzCmColor& c)
{
    std::ostringstream out;
    out << std::hex << c.color() << std::dec;
    return out.str();
}

// Decimal, unlike the hexadecimal handles of a DXF file: 0x13B prints as 315. A null id prints as
// "0", so a reference lost in one save shows as a difference.
std::string sdrHandle(const WzDbObjectId& id)
{
    return id.isNull() ? std::string("0") : std::to_string(id.handleRef().value());
}

// Every value of a multileader style that its records carry.
std::string sdrDescribe(const WzDbMLeaderStyle& s)
{
    // The labels are part of a contract: tests search for " content ", " overwrite " and "
    // annotative " to cut or mask the text, so a renamed label must be changed there too. Doubles
    // print with the stream's default six significant digits, so differences beyond those do not
    // show.
    std::ostringstream out;
    const WzGeScale3d scale = s.blockScale();
    out << wztest::asciiText(s.description()) << " content " << s.contentType() << " line " << s.leaderLineType() << ' '
        << sdrColor(s.leaderLineColor()) << ' ' << sdrHandle(s.leaderLineTypeId()) << ' ' << s.leaderLineWeight()
        << " points " << s.maxLeaderSegmentPoints() << " landing " << s.enableLanding() << ' ' << s.landingGap()
        << " dogleg " << s.enableDogleg() << ' ' << s.doglegLength() << " arrow " << sdrHandle(s.arrowSymbolId())
        << ' ' << s.arrowSize() << " text " << sdrHandle(s.textStyleId()) << ' ' << s.textAngleType() << ' '
        << s.textAlignmentType() << ' ' << sdrColor(s.textColor()) << ' ' << s.textHeight() << ' '
        << s.enableFrameText() << " sides";
    // The attachment type is asked for each side by its number, 1 to 4, because the sides can hold
    // different values.
    for (int side = 1; side <= 4; ++side) out << ' ' << s.textAttachmentType(side);
    out << " direction " << s.textAttachmentDirection() << " block " << sdrHandle(s.blockId()) << ' '
        << sdrColor(s.blockColor()) << ' ' << scale.sx << ',' << scale.sy << ',' << scale.sz << ' '
        << s.blockRotation() << ' ' << s.blockConnectionType() << " scale " << s.scaleFactor() << " annotative "
        << s.annotative() << " 298 " << s.group298Flag();
    // What only the record keeps.
    const auto& r = *static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(&s));
    // These members are read from the implementation object. The value after " overwrite " has to
    // print as a single character, since the tests mask exactly one character there.
    out << " order " << r.m_drawMLeaderOrderType << '/' << r.m_drawLeaderOrderType << " angles "
        << r.m_firstSegmentAngleConstraint << '/' << r.m_secondSegmentAngleConstraint << " contents '"
        << wztest::asciiText(r.m_defaultMTextContents) << "' left " << r.m_textAlignAlwaysLeft << " space " << r.m_alignSpace
        << " enable " << r.m_enableBlockScale << r.m_enableBlockRotation << " overwrite "
        << r.m_overwritePropertyValue << " gap " << r.m_breakGapSize;
    return out.str();
}

// A visual style: type, name, flag and the 58 values with their operations.
std::string sdrDescribe(const WzDbVisualStyle& s)
{
    // The twin test cuts this text at " type ", so that label must stay in what visualStyleText()
    // returns, after the name and before the values.
    return wztest::visualStyleText(s);
}

// A table style through its queries by row type.
std::string sdrDescribe(const WzDbTableStyle& s)
{
    std::ostringstream out;
    out << wztest::asciiText(s.description()) << " flow " << s.flowDirection() << " flags " << s.flags() << " margins "
        << s.horizontalMargin() << ' ' << s.verticalMargin() << " suppressed " << s.isTitleSuppressed()
        << s.isHeaderSuppressed();
    // Row types are single bits, so the three passes ask for 1, 2 and 4 and not for 1, 2 and 3.
    for (std::uint32_t row : {1u, 2u, 4u})
    {
        // Both are filled through references by dataType(); starting from 0 keeps the text defined
        // if the call leaves one untouched.
        std::uint32_t dataType = 0, unitType = 0;
        s.dataType(dataType, unitType, row);
        out << " || " << row << ": " << sdrHandle(s.textStyle(row)) << ' ' << s.textHeight(row) << ' '
            << s.alignment(row) << ' ' << sdrColor(s.color(row)) << ' ' << sdrColor(s.backgroundColor(row)) << ' '
            << s.isBackgroundNone(row) << ' ' << dataType << '/' << unitType << " '" << wztest::asciiText(s.format(row))
            << "'";
        // Grid lines are bits as well: the shift runs through 1, 2, 4, 8, 16 and 32, six lines for
        // each row type and 18 for the whole style.
        for (std::uint32_t grid = 1; grid <= 32; grid <<= 1)
            out << " | " << s.gridLineWeight(grid, row) << ' ' << sdrColor(s.gridColor(grid, row)) << ' '
                << s.gridVisibility(grid, row);
    }
    return out.str();
}

// The styles of one class in a named dictionary, by handle.
template <class TStyle>
std::map<std::uint64_t, std::string> sdrStyles(const WzDbObjectId& dictionaryId)
{
    std::map<std::uint64_t, std::string> out;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictionaryId.open().get());
    // A missing dictionary gives an empty map and no failure, so a caller that needs styles has to
    // check the size or count what it compared.
    if (!pDict) return out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        const WzDbObjectPtr pObject = it->objectId().open();
        // An entry that opens as another class is left out. The type of the style picks the
        // sdrDescribe() overload, and the entry name goes in front with a colon, which lets
        // callers cut the name off again at the first ':'.
        if (const WzSmartPtr<TStyle> pStyle = tryCast<TStyle>(pObject.get()))
            out[it->objectId().handleRef().value()] = wztest::asciiText(it->name()) + ": " + sdrDescribe(*pStyle);
    }
    return out;
}

// Adds the multileader map to the loading fixture. The tests that only look at styles get their
// drawings from sharedRead(); the one that rewrites styles reads its own with read().
class StyleDrawingsReviewTest : public DwgLoadFixture
{
protected:
    // The multileader styles of "ACAD_MLEADERSTYLE" by handle.
    std::map<std::uint64_t, std::string> mleaderStyles(WzDbDatabase* pDb)
    {
        std::map<std::uint64_t, std::string> out;
        // The same walk as sdrStyles() with the dictionary fixed: no dictionary gives an empty
        // map, entries of another class are passed over, and the text starts with the entry name.
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->mleaderStyleDictionaryId(false).open().get());
        if (!pDict) return out;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open();
            if (const WzDbMLeaderStylePtr pStyle = tryCast<WzDbMLeaderStyle>(pObject.get()))
                out[it->objectId().handleRef().value()] = wztest::asciiText(it->name()) + ": " + sdrDescribe(*pStyle);
        }
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(StyleDrawingsReviewTest);

// The DWG, DXF and binary DXF saves of one drawing: the same multileader
// styles under the same handles with the same values.
TEST_F(StyleDrawingsReviewTest, MultileaderStylesAgreeAcrossTheSavesOfADrawing)
{
    std::map<std::string, std::vector<std::string>> byDrawing;
    for (const std::string& path : sdrAllSaves())
    {
        const fs::path p(path);
        // The key is the folder plus the stem, so 2018/TS1.dwg and 2018/TS1.dxf fall together
        // while a TS1 in another release's folder stays a drawing of its own.
        byDrawing[(p.parent_path() / p.stem()).string()].push_back(path);
    }
    int compared = 0;
    for (const auto& [stem, saves] : byDrawing)
    {
        if (saves.size() < 2) continue;
        std::vector<std::pair<std::string, std::map<std::uint64_t, std::string>>> loaded;
        // A save that gives no database drops out of the comparison, and the first one that did
        // load becomes the reference.
        for (const std::string& path : saves)
            if (const WzDbDatabasePtr pDb = sharedRead(path)) loaded.emplace_back(path, mleaderStyles(pDb.get()));
        // Each later save is compared with the first one only: three saves give two comparisons
        // for a style. With no save or one loaded the body never runs, so loaded[0] is not touched
        // on an empty list.
        for (std::size_t k = 1; k < loaded.size(); ++k)
        {
            const auto& [pathA, a] = loaded[0];
            const auto& [pathB, b] = loaded[k];
            for (const auto& [handle, text] : a)
            {
                const auto it = b.find(handle);
                // A style one save lacks is made after its read, under a new handle.
                if (it == b.end()) continue;
                // Copies, because the masking below edits both texts, while the text of the first
                // save is needed again for the next one.
                std::string textA = text, textB = it->second;
                // The overwrite flag differs between saves of one drawing in the
                // files themselves (the ASCII and binary DXF of example_2018 hold
                // 0 and 1), and the DWG and DXF of 2000/PolyLine2D hold different
                // annotative flags for one style (the DWG order of the two flags
                // is confirmed by every other twin).
                for (std::string* t : {&textA, &textB})
                {
                    // " overwrite " is 11 characters long, so the position found plus 11 is the
                    // flag itself; one character is replaced and the rest still has to match.
                    t->replace(t->find(" overwrite ") + 11, 1, "-");
                    // The label is 12 characters long here. The mask holds for one handle of one
                    // drawing, so annotative flags stay compared everywhere else.
                    if (stem.find("2000/PolyLine2D") != std::string::npos && handle == 0x13B)
                        t->replace(t->find(" annotative ") + 12, 1, "-");
                }
                EXPECT_EQ(textA, textB) << pathA << " / " << pathB << " handle " << handle;
                ++compared;
            }
        }
    }
    // Keeps the test from passing when the drawings are not found or share no handles, as the
    // loops above would then compare nothing.
    EXPECT_GT(compared, 40);
}

// No record of the four style classes stays an object of an unknown class,
// none keeps round-trip data, and every save ends with the 24 presets and
// current table and multileader styles.
TEST_F(StyleDrawingsReviewTest, EverySaveLoadsItsStylesAsTheirClasses)
{
    int drawings = 0, styles = 0;
    for (const std::string& path : sdrAllSaves())
    {
        const WzDbDatabasePtr pDb = sharedRead(path);
        if (!pDb) continue;
        SCOPED_TRACE(path);
        ++drawings;
        // Handles are tried one by one below the next free one. The cap of 1048576 bounds the walk
        // when a drawing's next handle is very high; objects from that value on are not looked at.
        const std::uint64_t last = std::min<std::uint64_t>(pDb->nextHandle().value(), 1u << 20);
        for (std::uint64_t h = 1; h < last; ++h)
        {
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
            // Handles have gaps, and an erased object can still have an id, so both cases are
            // passed over before anything is opened.
            if (id.isNull() || id.isErased()) continue;
            const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            if (!pObject) continue;
            // An object that owns proxy data is one whose class was not known on load. Its class
            // name may be missing; the empty name then differs from all four, so the check passes.
            if (auto* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pObject.get()))
            {
                const WzDbProxyData& data = pOwner->proxyData();
                const std::string name = data.m_pClass ? wztest::asciiText(data.m_pClass->className()) : std::string();
                for (const char* cls : kSdrStyleClasses) EXPECT_NE(name, cls) << "handle " << h;
                // Such an object cannot be one of the styles, so the casts below are skipped for
                // it.
                continue;
            }
            const bool visual = tryCast<WzDbVisualStyle>(pObject.get()) != nullptr;
            const bool table = tryCast<WzDbTableStyle>(pObject.get()) != nullptr;
            const bool mleader = tryCast<WzDbMLeaderStyle>(pObject.get()) != nullptr;
            if (!visual && !table && !mleader) continue;
            ++styles;
            // A style with no extension dictionary fails the cast and has no round-trip entry to
            // check.
            if (const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pObject->extensionDictionary().open().get()))
            {
                EXPECT_FALSE(pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << "handle " << h;
                EXPECT_FALSE(pExt->has(WzString(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"))) << "handle " << h;
            }
            // The application's data is a linked chain, walked to its end. Group 1000 holds a
            // string in extended data, so stringValue() is asked of those items only.
            if (const WzResBufPtr pAcad = pObject->xData(WzString(u"ACAD")))
                for (const WzResBuf* p = pAcad.get(); p; p = p->next().get())
                    if (p->typeCode() == 1000)
                    {
                        EXPECT_NE(p->stringValue(), WzString(u"AcDbSavedByObjectVersion")) << "handle " << h;
                    }
            if (mleader)
            {
                // The load takes the version marker away.
                const WzResBufPtr pVer = pObject->xData(WzString(u"ACAD_MLEADERVER"));
                // The chain starts with an item for the application itself, so the marker counts
                // as present only when something follows that first item.
                EXPECT_FALSE(pVer && pVer->next()) << "handle " << h;
            }
        }
        const WzDbDictionaryPtr pVs = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
        ASSERT_TRUE(pVs);
        std::vector<std::string> keys;
        for (WzDbDictionaryIteratorPtr it = pVs->newIterator(); !it->done(); it->next())
            keys.push_back(sdrLower(wztest::asciiText(it->name())));
        // Each preset must be present; further visual styles in the drawing are allowed. Keys are
        // compared in lower case because saves may spell the names differently.
        for (const char* preset : kSdrPresetNames)
            EXPECT_NE(std::find(keys.begin(), keys.end(), preset), keys.end()) << preset;
        const WzDbObjectPtr pTable = pDb->getCTABLESTYLE().open();
        EXPECT_TRUE(tryCast<WzDbTableStyle>(pTable.get()));
        const WzDbObjectPtr pMLeader = pDb->getCMLEADERSTYLE().open();
        EXPECT_TRUE(tryCast<WzDbMLeaderStyle>(pMLeader.get()));
    }
    EXPECT_GT(drawings, 150);
    // The floors fit together: 151 drawings with 24 presets each already give 3624 styles, above
    // the 3600 asked for here, before any table or multileader style is counted.
    EXPECT_GT(styles, 150 * 24);
}
// The binary DXF saves read as their ASCII twins: every visual and table
// style under the same handle with the same values.
TEST_F(StyleDrawingsReviewTest, BinaryDxfGivesTheStylesOfItsTextTwin)
{
    int compared = 0;
    for (const std::string& binary : sdrAllSaves())
    {
        if (fs::path(binary).extension() != ".dxfb") continue;
        // Dropping the last letter turns "TS1.dxfb" into "TS1.dxf", the text twin in the same
        // folder. A binary save without a twin is passed over.
        const std::string text = binary.substr(0, binary.size() - 1);
        if (!fs::exists(text)) continue;
        const WzDbDatabasePtr pBinary = sharedRead(binary);
        const WzDbDatabasePtr pText = sharedRead(text);
        ASSERT_TRUE(pBinary && pText) << binary;
        const auto visualA = sdrStyles<WzDbVisualStyle>(pText->visualStyleDictionaryId(false));
        const auto visualB = sdrStyles<WzDbVisualStyle>(pBinary->visualStyleDictionaryId(false));
        const auto tableA = sdrStyles<WzDbTableStyle>(pText->tableStyleDictionaryId(false));
        const auto tableB = sdrStyles<WzDbTableStyle>(pBinary->tableStyleDictionaryId(false));
        // The sizes are checked here because the loop below skips a handle the other save lacks; a
        // style lost on one side shows up in these two lines.
        EXPECT_EQ(visualA.size(), visualB.size()) << binary;
        EXPECT_EQ(tableA.size(), tableB.size()) << binary;
        for (const auto* pair : {&visualA, &tableA})
        {
            // Both maps have the same type, so the address tells which one is being walked and
            // which binary map belongs to it.
            const auto& other = pair == &visualA ? visualB : tableB;
            for (const auto& [handle, description] : *pair)
            {
                const auto it = other.find(handle);
                if (it == other.end()) continue;
                // The binary saves hold every visual style's description (group
                // 2) empty; the key in the dictionary still names it.
                std::string a = description, b = it->second;
                // For visual styles everything before " type " is cut from both texts, the entry
                // name included. Table styles are compared whole.
                if (pair == &visualA)
                {
                    a.erase(0, a.find(" type "));
                    b.erase(0, b.find(" type "));
                }
                EXPECT_EQ(a, b) << binary << " handle " << handle;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 2 * 24);
}
// One drawing saved by every release from 2000 to 2018, as DWG and DXF:
// once the round-trip entries of the older saves are applied, all twelve
// give the same visual, table and multileader styles. What the files themselves
// hold apart is left out: the 2000 saves keep colour indexes only (no true
// colours), the saves up to 2007 keep the opacity and highlight of a face
// whose modifier bit is off as a negative value, and the saves hold
// lighting quality 2 or 3 for "Realistic".
TEST_F(StyleDrawingsReviewTest, EveryReleaseOfOneDrawingGivesTheSameStyles)
{
    // Visual styles are kept as objects, since some of their properties need a comparison of their
    // own; the others are kept as text. All maps go by name, and the database is held beside them
    // because the comparison starts only after all twelve saves are read.
    struct Loaded
    {
        std::string path;
        int version = 0;
        std::map<std::string, WzDbVisualStylePtr> visual;
        std::map<std::string, std::string> mleader, table;
        WzDbDatabasePtr pDb;
    };
    std::vector<Loaded> all;
    // The order matters: 2018 with ".dwg" comes first and becomes the reference, so the other
    // eleven are measured against the newest DWG.
    for (const char* year : {"2018", "2013", "2010", "2007", "2004", "2000"})
        for (const char* ext : {".dwg", ".dxf"})
        {
            Loaded l;
            l.path = std::string(WZ_TESTDATA) + "/drawings/" + year + "/Leader" + ext;
            l.pDb = sharedRead(l.path);
            ASSERT_TRUE(l.pDb) << l.path;
            l.version = std::atoi(year);
            const WzDbDictionaryPtr pDict =
                tryCast<WzDbDictionary>(l.pDb->visualStyleDictionaryId(false).open().get());
            ASSERT_TRUE(pDict);
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
                if (WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(it->objectId().open().get()))
                    l.visual[wztest::asciiText(it->name())] = pStyle;
            for (const auto& [handle, text] : sdrStyles<WzDbMLeaderStyle>(l.pDb->mleaderStyleDictionaryId(false)))
            {
                std::string t = text;
                t.replace(t.find(" overwrite ") + 11, 1, "-");
                // The key is the entry name before the first ':'. The handle is dropped, so the
                // releases need not agree on handles.
                l.mleader[t.substr(0, t.find(':'))] = t;
            }
            for (const auto& [handle, text] : sdrStyles<WzDbTableStyle>(l.pDb->tableStyleDictionaryId(false)))
                l.table[text.substr(0, text.find(':'))] = text;
            all.push_back(std::move(l));
        }
    const Loaded& ref = all.front();
    // An empty reference would leave little to compare, so the test stops here if it lacks the
    // presets or a table style.
    ASSERT_GE(ref.visual.size(), 24u);
    ASSERT_FALSE(ref.table.empty());
    int compared = 0;
    for (std::size_t k = 1; k < all.size(); ++k)
    {
        const Loaded& l = all[k];
        SCOPED_TRACE(l.path);
        // Equal sizes, together with finding each name in the reference below, mean that both
        // saves hold the same set of names.
        EXPECT_EQ(l.visual.size(), ref.visual.size());
        for (const auto& [name, pStyle] : l.visual)
        {
            const auto it = ref.visual.find(name);
            ASSERT_NE(it, ref.visual.end()) << name;
            const WzDbVisualStyle& a = *pStyle;
            const WzDbVisualStyle& b = *it->second;
            EXPECT_EQ(a.type(), b.type()) << name;
            EXPECT_EQ(a.isInternalUseOnly(), b.isInternalUseOnly()) << name;
            for (std::int32_t i = 0; i < 58; ++i)
            {
                // Both start from the same value, so an operation that only one of the two calls
                // fills in shows as a difference.
                std::int32_t opA = -7, opB = -7;
                const WzGiVariantPtr va = a.propertyValue(i, &opA);
                const WzGiVariantPtr vb = b.propertyValue(i, &opB);
                EXPECT_EQ(opA, opB) << name << " property " << i;
                // Lighting quality of "Realistic" (type 8). The skip comes after the operations
                // are compared, so those still have to agree.
                if (i == 1 && a.type() == 8) continue;
                if ((i == 4 || i == 5) && l.version <= 2007)
                {
                    // Only the older value loses its sign: -0.6 in a 2004 save matches 0.6 in the
                    // reference, while a negative value in the reference would fail.
                    EXPECT_DOUBLE_EQ(std::fabs(va->asDouble()), vb->asDouble()) << name << " property " << i;
                    continue;
                }
                // The reference decides, because the 2000 save no longer shows that the colour was
                // a true one. Colours that are not true colours in the reference are still
                // compared.
                if (va->type() == WzGiVariant::kColor && l.version == 2000 &&
                    vb->asColor().colorMethod() == WzCmEntityColor::kByColor)
                    continue;
                EXPECT_TRUE(va->isEqualTo(vb.get())) << name << " property " << i;
                ++compared;
            }
        }
        EXPECT_EQ(l.table, ref.table);
        for (const auto& [name, text] : l.mleader)
        {
            const auto it = ref.mleader.find(name);
            ASSERT_NE(it, ref.mleader.end()) << name;
            // Cut at " content ", which leaves out the entry name and the description in front of
            // it.
            EXPECT_EQ(text.substr(text.find(" content ")), it->second.substr(it->second.find(" content ")));
        }
    }
    // Eleven saves with 24 styles of 58 properties make 15312 comparisons; 13200 leaves room for
    // about eight skipped properties per style. The skips above do not count, so a skip that grows
    // too wide fails here.
    EXPECT_GT(compared, 11 * 24 * 50);
}
// The styles of a real drawing saved for every version from 2000 on (DWG and
// DXF, round-trip data kept), read back into styles at their defaults and
// converted on load: every visual and multileader style comes back whole.
// What a version cannot hold stays out: colours of the face, edge and
// display parts as indexes in 2000 files (brightness, a whole number in DWG
// up to 2007, is whole in these styles).
TEST_F(StyleDrawingsReviewTest, RealStylesSavedForEveryVersionComeBack)
{
    // Read for this test alone, since it opens the styles for writing and resets them.
    const WzDbDatabasePtr pDb = read(std::string(WZ_TESTDATA) + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    pDb->setAppServices(&m_services);
    // One pass of a style: write its fields, reset it, read them back, then convert. Format 0 is
    // DWG and 1 is DXF. A failed ASSERT leaves only this lambda, so the caller's comparisons still
    // run.
    auto roundTrip = [&](WzDbObject* pStyle, int format, int version, const std::function<void()>& reset) {
        WzUInt8Array bytes;
        WzDxfGroupFiler groups;
        groups.setFileVersion(version);
        groups.setDatabase(pDb.get());
        if (format == 0)
        {
            SceneDwgFiler w(version, 0, pDb.get());
            w.m_kind = WzDbFiler::CopyFiler;
            w.openWrite(bytes);
            pStyle->writeDwgFields(&w);
            w.closeWrite();
        }
        else
        {
            pStyle->writeDxfFields(&groups);
            // A 0 group ends an object in DXF; it is appended so the reader meets the start of a
            // next object after the last field. The rewind lets the same filer be read from its
            // first group.
            groups.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
            groups.rewind();
        }
        // The reset has to stand between writing and reading: without it a value the record lost
        // would still be in the style and compare as equal.
        reset();
        if (format == 0)
        {
            SceneDwgFiler r(version, 0, pDb.get());
            r.m_kind = WzDbFiler::CopyFiler;
            r.openRead(bytes);
            ASSERT_EQ(pStyle->readDwgFields(&r), eOk);
        }
        else
        {
            ASSERT_EQ(pStyle->readDxfFields(&groups), eOk);
        }
        // The fields alone do not bring back what the version cannot hold; this step applies the
        // round-trip data to the style, and the entry must be gone afterwards.
        WzDbObjectImpl::getImpl(pStyle)->restoreAfterLoad(pStyle, format, version);
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
        EXPECT_FALSE(pExt && pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP")));
    };
    int visual = 0, mleader = 0;
    for (const int format : {0, 1})
        for (const int version : {23, 25, 27, 29, 31, 33})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " version " << version);
            const WzDbDictionaryPtr pVs =
                tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
            ASSERT_TRUE(pVs);
            for (WzDbDictionaryIteratorPtr it = pVs->newIterator(); !it->done(); it->next())
            {
                const WzDbVisualStylePtr p = tryCast<WzDbVisualStyle>(it->objectId().open(WzDb::kForWrite).get());
                if (!p) continue;
                auto& impl = *static_cast<WzDbVisualStyleImpl*>(WzDbObjectImpl::getImpl(p.get()));
                WzStaticRxObject<WzGiVisualStyleDataContainer> before;
                // The destination comes first: this copies the style's data into "before". It must
                // happen ahead of the save preparation and the reset, which work on the style
                // itself.
                WzGiVisualStyle::copyVisualStyle(before, impl.m_data);
                const WzString description = p->description();
                // Runs before the fields are written, so that what the version cannot hold is set
                // aside while the style still has it.
                EXPECT_FALSE(impl.decomposeForSave(p.get(), format, version));
                roundTrip(p.get(), format, version, [&] {
                    WzStaticRxObject<WzGiVisualStyleDataContainer> fresh;
                    // The same call the other way round puts default data into the style. The
                    // description is not part of that data, so it is cleared on its own.
                    WzGiVisualStyle::copyVisualStyle(impl.m_data, fresh);
                    p->setDescription(WzString());
                });
                EXPECT_EQ(p->description(), description);
                EXPECT_EQ(p->type(), before.type());
                for (std::int32_t i = 0; i < 58; ++i)
                {
                    std::int32_t opA = -7, opB = -7;
                    const WzGiVariantPtr a = p->propertyValue(i, &opA);
                    const WzGiVariantPtr b = before.propertyValue(i, &opB);
                    EXPECT_EQ(opA, opB) << wztest::asciiText(description) << " property " << i;
                    // 2000 records hold the parts' colours as indexes (a copy
                    // filer of 2000 carries none of them).
                    if (version == 23 && i <= 27 && b->type() == WzGiVariant::kColor &&
                        (format == 0 || b->asColor().colorMethod() == WzCmEntityColor::kByColor))
                        continue;
                    EXPECT_TRUE(a->isEqualTo(b.get()))
                        << wztest::asciiText(description) << " property " << i << " "
                        << (a->type() == WzGiVariant::kColor ? a->asColor().color() : 0u) << " for "
                        << (b->type() == WzGiVariant::kColor ? b->asColor().color() : 0u);
                }
                ++visual;
            }
            const WzDbDictionaryPtr pMl =
                tryCast<WzDbDictionary>(pDb->mleaderStyleDictionaryId(false).open().get());
            ASSERT_TRUE(pMl);
            for (WzDbDictionaryIteratorPtr it = pMl->newIterator(); !it->done(); it->next())
            {
                const WzDbMLeaderStylePtr p = tryCast<WzDbMLeaderStyle>(it->objectId().open(WzDb::kForWrite).get());
                if (!p) continue;
                auto& impl = *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(p.get()));
                // Taken as text before anything is written; the later comparison covers each value
                // sdrDescribe() prints, the overwrite flag included.
                const std::string before = sdrDescribe(*p);
                EXPECT_FALSE(impl.writeRoundTripData(p.get(), 1, version));
                roundTrip(p.get(), format, version, [&] {
                    // What a new style holds where the older records hold nothing.
                    const WzDbMLeaderStylePtr pFresh = WzDbMLeaderStyle::createObject();
                    const auto& f = *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pFresh.get()));
                    // Only the members listed here go back to their defaults. A value that older
                    // records cannot hold needs a line here, or its loss would go unnoticed
                    // because the style still carries it.
                    impl.m_textAttachmentDirection = f.m_textAttachmentDirection;
                    impl.m_topTextAttachmentType = f.m_topTextAttachmentType;
                    impl.m_bottomTextAttachmentType = f.m_bottomTextAttachmentType;
                    impl.m_group298Flag = f.m_group298Flag;
                    impl.m_textAngleType = f.m_textAngleType;
                    impl.m_textAlignAlwaysLeft = f.m_textAlignAlwaysLeft;
                    impl.m_description = WzString();
                });
                EXPECT_EQ(sdrDescribe(*p), before);
                const WzResBufPtr pMarker = p->xData(WzString(u"ACAD_MLEADERVER"));
                EXPECT_TRUE(!pMarker || !pMarker->next());
                ++mleader;
            }
        }
    // Table styles: the cell styles the older layouts keep in the cell style
    // map come back, with what each row type answers.
    int table = 0;
    for (const int format : {0, 1})
        for (const int version : {25, 27, 29, 31, 33})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " version " << version);
            const WzDbDictionaryPtr pTs = tryCast<WzDbDictionary>(pDb->tableStyleDictionaryId(false).open().get());
            ASSERT_TRUE(pTs);
            std::vector<WzDbObjectId> ids;
            // The ids are collected first, so no dictionary iterator is in use while the styles
            // are prepared, written and changed.
            for (WzDbDictionaryIteratorPtr it = pTs->newIterator(); !it->done(); it->next()) ids.push_back(it->objectId());
            for (const WzDbObjectId& id : ids)
            {
                const WzDbTableStylePtr p = tryCast<WzDbTableStyle>(id.open(WzDb::kForWrite).get());
                if (!p) continue;
                auto& impl = *static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(p.get()));
                // Reads the cell styles anew at each call, as name#id in their order. The row
                // queries of sdrDescribe() show neither the names nor the ids, so this is compared
                // separately.
                auto cellsOf = [&] {
                    std::string out;
                    for (const WzCellStyle& c : impl.m_cellStyles)
                        out += wztest::asciiText(c.m_name) + "#" + std::to_string(c.m_styleId) + " ";
                    return out;
                };
                const std::string before = sdrDescribe(*p), cells = cellsOf();
                // Emptied for each style, so that writeRecomposeData() below works only on what
                // this pass has put in the list. It must follow decomposeForSave() and precede the
                // reset.
                pDb->impl()->m_recomposeIds.setLogicalLength(0);
                impl.decomposeForSave(p.get(), format, version);
                pDb->impl()->writeRecomposeData();
                roundTrip(p.get(), format, version, [&] {
                    const WzDbTableStylePtr pFresh = WzDbTableStyle::createObject();
                    const auto& f = *static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(pFresh.get()));
                    // With the cell styles at their defaults, the names and ids compared below can
                    // only come from the record or from the data set aside for it.
                    impl.m_cellStyles = f.m_cellStyles;
                    impl.m_tableCellStyle = f.m_tableCellStyle;
                    impl.m_description = WzString();
                });
                EXPECT_EQ(sdrDescribe(*p), before);
                EXPECT_EQ(cellsOf(), cells);
                ++table;
            }
        }
    // Twelve passes, two formats by six versions, with 24 presets each make 288. The table styles
    // have ten passes, as version 23 is not among theirs, so the floor is one style per pass.
    EXPECT_GE(visual, 12 * 24);
    EXPECT_GE(mleader, 12);
    EXPECT_GE(table, 10);
}
} // namespace style_drawings_review_test
