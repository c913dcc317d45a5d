// Named views, the active viewport and the viewport-entity header records of
// real drawings, read through the loader, hold what their DXF twins say:
// every VIEW group, the first "*Active" VPORT's groups, the round-trip
// values older files keep under the viewport's corner key (with the xrecord
// gone after loading), and the on state of paper-space viewports (VIEWPORT
// 68) in their VX records and in the viewports they switched on loading.

#include "fileio/DwgLoadFixture.h"
#include "../DwgDrawingFixture.h"

#include <cmath>
#include <functional>
#include <map>

#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"

namespace view_twins_test
{
using Groups = std::multimap<int, std::string>;
// Converts the loader's angles, which are in radians, to the degrees that the twin's angle groups
// hold: a loaded twist of pi/2 becomes 90.
constexpr double kToDegrees = 180.0 / 3.14159265358979323846;

// The groups of every record of a kind, in file order.
std::vector<Groups> twinRecords(const std::vector<std::pair<int, std::string>>& pairs, const std::string& kind)
{
    std::vector<Groups> out;
    // Writing the bound as i + 1 < size keeps an empty list from wrapping below zero, since size()
    // is unsigned. A start marker in the very last position is ignored, as no groups could follow
    // it.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        // Group 0 must carry the kind, so the table header that names "VIEW" under group 2 does
        // not count as a record.
        if (pairs[i].first != 0 || pairs[i].second != kind) continue;
        Groups g;
        // The record runs up to the next group 0, which is left out. Repeated codes are all kept
        // because the container is a multimap, and the values stay as text until a check needs a
        // number.
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) g.emplace(pairs[j]);
        out.push_back(g);
    }
    return out;
}

// Gives a group's value as a double, or NaN when the record lacks the group. Text that does not
// start with a number makes std::stod throw, so handle groups must go through byHandle instead.
double number(const Groups& g, int code)
{
    const auto it = g.find(code);
    return it == g.end() ? std::nan("") : std::stod(it->second);
}

// Checks each listed group the twin has against the loaded value.
void expectGroups(const Groups& g, const std::vector<std::pair<int, std::function<double()>>>& checks)
{
    for (const auto& [code, value] : checks)
    {
        // A DXF writer may leave groups out, so an absent one is passed over rather than failed,
        // and its getter is never called. A check therefore proves something only where the twin
        // really has that group.
        if (!g.count(code)) continue;
        const double want = number(g, code), got = value();
        // The tolerance is absolute for small values and relative for large ones: 1e-6 for a
        // wanted 0.5, but 0.0025 for a wanted 2500. This absorbs the rounding of numbers printed
        // as text.
        EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << "group " << code;
    }
}

// Turns a handle as DXF writes it, in hexadecimal text, into the object id in this database; "1F"
// looks up handle 31. Text without a leading hex digit makes std::stoull throw.
WzDbObjectId byHandle(WzDbDatabase* pDb, const std::string& hex)
{
    return pDb->getObjectId(false, WzDbHandle(std::stoull(hex, nullptr, 16)));
}

TEST_F(DwgLoadFixture, NamedViewsMatchTheirTwins)
{
    // Counts the views actually compared, so that the test cannot pass merely because the twins
    // yielded no VIEW records.
    int views = 0;
    for (const char* name : {"example_2000", "2018/LiveSection1", "example_2018", "example_r14"})
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        const auto twins = twinRecords(wztest::readDxfPairs(base + ".dxf"), "VIEW");
        WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        for (const Groups& g : twins)
        {
            // The name (2) and, below, the handle (5) are dereferenced without a check, so each
            // VIEW record in these twins has to carry both.
            SCOPED_TRACE(g.find(2)->second);
            WzDbObjectPtr pObject = byHandle(pDb.get(), g.find(5)->second).open(WzDb::kForRead);
            // The smart pointer owns the opened object and must outlive the raw pointer taken from
            // it. A handle that leads to another type gives null here, and the assertion ends the
            // test.
            auto* p = dynamic_cast<WzDbViewTableRecord*>(pObject.get());
            ASSERT_TRUE(p);
            EXPECT_EQ(wztest::narrow(p->getName()), g.find(2)->second);
            // Some values are compared through the implementation object's fields. The static_cast
            // is unchecked and relies on the dynamic_cast above having settled the record's type.
            const auto* pImpl = static_cast<const WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
            // The lambdas capture locals by reference, which holds because expectGroups calls them
            // before it returns. Most points are sampled by some of their components. For group 70
            // just the lowest bit of the loaded flags is compared. The loaded view mode keeps bit
            // 0x10 inverted against group 71, so a stored 0x11 is compared as 1 and a stored 0x10
            // as 0.
            expectGroups(g, {{40, [&] { return p->height(); }},
                             {10, [&] { return p->centerPoint().x; }},
                             {20, [&] { return p->centerPoint().y; }},
                             {41, [&] { return p->width(); }},
                             {11, [&] { return p->viewDirection().x; }},
                             {21, [&] { return p->viewDirection().y; }},
                             {31, [&] { return p->viewDirection().z; }},
                             {12, [&] { return p->target().x; }},
                             {42, [&] { return p->lensLength(); }},
                             {43, [&] { return p->frontClipDistance(); }},
                             {44, [&] { return p->backClipDistance(); }},
                             {50, [&] { return p->viewTwist() * kToDegrees; }},
                             {70, [&] { return double(pImpl->m_flags & 0x01); }},
                             {71, [&] { return double(pImpl->m_viewMode ^ 0x10); }},
                             {72, [&] { return p->isUcsAssociatedToView() ? 1.0 : 0.0; }},
                             {73, [&] { return p->isCameraPlottable() ? 1.0 : 0.0; }},
                             {281, [&] { return double(p->renderMode()); }},
                             {111, [&] { return pImpl->m_ucsXAxis.x; }},
                             {122, [&] { return pImpl->m_ucsYAxis.y; }},
                             {79, [&] { return double(pImpl->m_orthographicUcsType); }},
                             {146, [&] { return p->elevation(); }}});
            // Group 348 is a handle in hexadecimal, not a number, so it is resolved to an object
            // id and compared apart from the numeric list.
            if (g.count(348))
            {
                EXPECT_EQ(p->visualStyle(), byHandle(pDb.get(), g.find(348)->second));
            }
            ++views;
        }
    }
    // A floor rather than an exact count: more views in the drawings do not break the test, but
    // losing them does.
    EXPECT_GE(views, 3);
}

TEST_F(DwgLoadFixture, ActiveViewportsMatchTheirTwins)
{
    int drawings = 0;
    for (const std::string& path : allDrawings())
    {
        // Swaps the four-character extension, so "a.dwg" gives "a.dxf"; this relies on the listed
        // paths ending in a dot and three letters.
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        // Drawings without a twin are skipped silently; the minimum checked at the end keeps such
        // skips from emptying the test.
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const auto twins = twinRecords(wztest::readDxfPairs(dxf), "VPORT");
        // Points into twins, which is const and lives to the end of this pass, so the pointer
        // stays valid while the groups are compared.
        const Groups* pActive = nullptr;
        for (const Groups& g : twins)
            if (g.count(2) && g.find(2)->second == "*Active")
            {
                // Several records may share the name "*Active" when the screen is split into
                // tiles. The first in file order is taken, to be set against the record that
                // activeRecordId() gives.
                pActive = &g;
                break;
            }
        if (!pActive) continue;
        // The twins were saved from windows of other sizes: the view window
        // (centre, height, aspect) differs and is not compared.
        const Groups& g = *pActive;
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pTableObject = pDb->viewportTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbViewportTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        // The table supplies the id of the active record, so the comparison also covers which
        // record the loader chose as active, not just that record's values.
        WzDbObjectPtr pObject = pTable->activeRecordId().open(WzDb::kForRead);
        auto* p = dynamic_cast<WzDbViewportTableRecord*>(pObject.get());
        ASSERT_TRUE(p);
        const auto* pImpl = static_cast<const WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
        // Corners and vectors are sampled by one or two components each. Group 74 is a bit sum
        // rebuilt from three loaded flags: icon shown adds 1, at the origin adds 2, the third flag
        // adds 4, so an icon shown at the origin without the third flag gives 3. Group 71 again
        // needs bit 0x10 flipped.
        expectGroups(g, {{10, [&] { return p->lowerLeftCorner().x; }},
                         {21, [&] { return p->upperRightCorner().y; }},
                         {13, [&] { return p->snapBase().x; }},
                         {14, [&] { return p->snapIncrements().x; }},
                         {25, [&] { return p->gridIncrements().y; }},
                         {16, [&] { return p->viewDirection().x; }},
                         {36, [&] { return p->viewDirection().z; }},
                         {17, [&] { return p->target().x; }},
                         {42, [&] { return p->lensLength(); }},
                         {50, [&] { return p->snapAngle() * kToDegrees; }},
                         {51, [&] { return p->viewTwist() * kToDegrees; }},
                         {60, [&] { return double(pImpl->m_gridFlags); }},
                         {61, [&] { return double(p->gridMajor()); }},
                         {71, [&] { return double(pImpl->m_viewMode ^ 0x10); }},
                         {72, [&] { return double(p->circleSides()); }},
                         {73, [&] { return p->fastZoomsEnabled() ? 1.0 : 0.0; }},
                         {74, [&] { return double((p->iconEnabled() ? 1 : 0) + (p->iconAtOrigin() ? 2 : 0) +
                                                  (pImpl->m_ucsIconThirdFlag ? 4 : 0)); }},
                         {75, [&] { return p->snapEnabled() ? 1.0 : 0.0; }},
                         {76, [&] { return p->gridEnabled() ? 1.0 : 0.0; }},
                         {77, [&] { return p->isometricSnapEnabled() ? 1.0 : 0.0; }},
                         {78, [&] { return double(p->snapPair()); }},
                         {65, [&] { return p->isUcsSavedWithViewport() ? 1.0 : 0.0; }},
                         {146, [&] { return p->elevation(); }},
                         {281, [&] { return double(p->renderMode()); }},
                         {141, [&] { return p->brightness(); }}});
        ++drawings;
    }
    // Guards against a pass with few or no comparisons, since drawings drop out above for want of
    // a twin or of an "*Active" record.
    EXPECT_GE(drawings, 30);
}

TEST_F(DwgLoadFixture, OlderDrawingsBringTheirViewportRoundTripBack)
{
    for (const char* name : {"example_r14", "r14/Leader"})
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        // The twin keeps the 2007 fields under the whole-area corner key.
        const auto& pairs = wztest::readDxfPairs(base + ".dxf");
        // Stays empty until the key is found; the value wanted is the text of the pair right after
        // the key. If the key occurred twice, the later one would win.
        std::string visualStyle;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            if (pairs[i].first == 102 && pairs[i].second == "VTR_0.000_0.000_1.000_1.000_VISUALSTYLE")
                visualStyle = pairs[i + 1].second;
        // Must come before the handle lookup, because std::stoull throws on empty text and would
        // hide the real cause, a twin without the key.
        ASSERT_FALSE(visualStyle.empty());
        WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pTableObject = pDb->viewportTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbViewportTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        WzDbObjectPtr pObject = pTable->activeRecordId().open(WzDb::kForRead);
        auto* p = dynamic_cast<WzDbViewportTableRecord*>(pObject.get());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->visualStyle(), byHandle(pDb.get(), visualStyle));
        // The grid and lighting values are fixed expectations for both drawings, not read from the
        // twin; the visual style alone is compared with twin data.
        EXPECT_EQ(p->gridMajor(), 5);
        EXPECT_TRUE(p->isDefaultLightingOn());
        // The entries left the table's xrecord, which is gone.
        const WzDbObjectId dictId = pTable->extensionDictionaryId();
        // A table with no extension dictionary passes as well, as there is then nowhere for the
        // xrecord to remain. If the dictionary exists, looking up the entry must give a null id.
        if (!dictId.isNull())
        {
            WzDbObjectPtr pDict = dictId.open(WzDb::kForRead);
            auto* pDictionary = dynamic_cast<WzDbDictionary*>(pDict.get());
            ASSERT_TRUE(pDictionary);
            EXPECT_TRUE(pDictionary->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).isNull());
        }
    }
}

TEST_F(DwgLoadFixture, ViewportEntityHeaderRecordsSayWhichViewportsAreOn)
{
    int records = 0;
    for (const char* name : {"example_r13", "example_r14", "example_2000"})
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        // Keyed by the handle's numeric value, so differences in letter case or leading zeros
        // between the text and the loaded handle do not matter.
        std::map<std::uint64_t, bool> on;
        // Any value other than 0 counts as on, negative ones included: 68 of -1 or 2 gives true, 0
        // gives false. A record without the group also counts as on, since NaN differs from 0.
        for (const Groups& g : twinRecords(wztest::readDxfPairs(base + ".dxf"), "VIEWPORT"))
            on[std::stoull(g.find(5)->second, nullptr, 16)] = number(g, 68) != 0.0;
        WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        const WzDbObjectId tableId = pDb->impl()->m_vxTableId;
        WzDbObjectPtr pTableObject = tableId.open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            auto* pVx = dynamic_cast<WzDbVXTableRecord*>(pObject.get());
            ASSERT_TRUE(pVx);
            // A record that refers to no viewport has nothing to compare, so it is passed over
            // without being counted.
            if (pVx->m_id338.isNull()) continue;
            const auto found = on.find(pVx->m_id338.handleRef().value());
            // The viewport may have no VIEWPORT record in the twin, in which case there is no
            // expected state to hold it to.
            if (found == on.end()) continue;
            // The loaded record is checked first and the viewport entity after it, so a failure
            // shows whether the record was misread or its state was not carried over. The handle
            // is printed in decimal, unlike in the twin.
            EXPECT_EQ(pVx->isViewportOn(), found->second) << pVx->m_id338.handleRef().value();
            // Loading switched the viewport itself the same way.
            WzDbObjectPtr pViewportObject = pVx->m_id338.open(WzDb::kForRead);
            auto* pViewport = dynamic_cast<WzDbViewport*>(pViewportObject.get());
            ASSERT_TRUE(pViewport);
            EXPECT_EQ(pViewport->isOn(), found->second) << pVx->m_id338.handleRef().value();
            // Reached after both comparisons, so the final minimum counts viewports matched with a
            // twin record and not merely table entries.
            ++records;
        }
    }
    EXPECT_GE(records, 3);
}
} // namespace view_twins_test
