// Plot settings, layouts and viewports fed values a damaged or hostile file
// can hold: sizes of 0, negative, huge or no number, odd rotation and unit
// codes, scales of 0, clip boundaries and frozen layers naming what is not
// there, numbers out of range. Reading must end, and what readers ask of a
// layout afterwards (outline, bounds, lists, numbers, scales, switching)
// must give finite answers or the documented errors.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"
#include "../CommonDataFixture.h"
#include "LayoutDxfEdits.h"
#include "LayoutTwinRecords.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"

namespace layout_hostile_test
{
using wztest::narrow;
using wztest::thrownCode;
using HostileDxfPairs = layout_dxf_edits::DxfPairs;

// False for no number and for either infinity, but true for a value as large as 1e308: the tests
// allow odd sizes as long as they are numbers.
bool finitePoint(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Ids of the entries in the layout dictionary, unfiltered: a damaged entry can name a viewport or
// an object that does not exist, so callers must test what they open. The list is collected before
// anything is done with it, so switching layouts later does not disturb a running iterator.
std::vector<WzDbObjectId> hostileLayoutIds(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectId> out;
    // This pointer keeps the dictionary open while the iterator walks it, since pDict is only a
    // plain pointer to the same object.
    const WzDbObjectPtr pObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    // Without a usable dictionary the list is empty, and expectUsableLayouts then has nothing to
    // check.
    if (!pDict) return out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next()) out.push_back(it->objectId());
    return out;
}

// What readers ask of every layout and its viewports.
void expectUsableLayouts(WzDbDatabase* pDb)
{
    // A failed ASSERT below returns from this helper only; the test that called it goes on, so one
    // run can report several layouts or cases.
    for (const WzDbObjectId& layoutId : hostileLayoutIds(pDb))
    {
        const WzDbObjectPtr pObject = layoutId.open(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
        // Entries that do not open as a layout, such as one redirected to viewport 2C7, are passed
        // over and count neither as success nor as failure.
        if (!pLayout) continue;
        SCOPED_TRACE(narrow(pLayout->layoutName()));
        WzGePoint2d paper[4], printable[4];
        // The outline only has to end without throwing here; its corners are not looked at.
        ASSERT_EQ(thrownCode([&] { pLayout->paperOutline(paper, printable); }), 0);
        WzGeExtents3d box;
        WzResult status = eOk;
        // A layout may decline to give bounds, so a status other than eOk passes. What it may not
        // do is throw, or report eOk with a box that is inverted or not finite.
        ASSERT_EQ(thrownCode([&] { status = pLayout->bounds(box); }), 0);
        if (status == eOk)
        {
            EXPECT_TRUE(box.isValidExtents());
            EXPECT_TRUE(finitePoint(box.minPoint()) && finitePoint(box.maxPoint()))
                << box.minPoint().x << " " << box.maxPoint().x;
        }
        WzDbObjectIdArray ids;
        // The length of this list also sets the upper limit for the viewport numbers below.
        ASSERT_EQ(thrownCode([&] { ids = pLayout->viewportIds(); }), 0);
        for (const WzDbObjectId& id : ids)
        {
            const WzDbObjectPtr pViewportObject = id.open(WzDb::kForRead);
            const auto* pViewport = dynamic_cast<const WzDbViewport*>(pViewportObject.get());
            ASSERT_TRUE(pViewport);
            const int number = pViewport->number();
            // A number is -1 or a rank within the layout's list. In a layout of two viewports 1
            // and 2 are accepted, while a filed 32767 must not come through as the answer.
            // Repeated numbers are not detected here.
            EXPECT_TRUE(number == -1 || (number >= 1 && number <= int(ids.length()))) << number;
            const int status2 = viewportStatusInLayout(pViewport);
            // Only the lower end is bounded: a filed status of -5 must not be passed on as it
            // stands.
            EXPECT_GE(status2, -1);
            EXPECT_TRUE(std::isfinite(pViewport->customScale()));
            const std::int16_t standard = pViewport->standardScale();
            // The standard scale must always be one of 1 to 34, whatever the view height or the
            // size of the viewport, so a ratio that cannot be computed still has to map to a value
            // in that range.
            EXPECT_TRUE(standard >= 1 && standard <= 34) << standard;
            WzGeExtents3d vbox;
            // As with the layout's bounds, a refusal is accepted and only a box that is given must
            // be finite.
            if (pViewport->getGeomExtents(vbox) == eOk)
            {
                EXPECT_TRUE(finitePoint(vbox.minPoint()) && finitePoint(vbox.maxPoint()));
            }
            // A clip boundary is never a viewport.
            const WzDbObjectId clip = pViewport->nonRectClipEntityId();
            // No clip boundary is the normal case and needs no check.
            if (!clip.isNull())
            {
                WzDbObjectPtr pClip;
                // The thrown code is dropped on purpose: an id that cannot be opened leaves pClip
                // null, the cast then gives null and the check passes. Only a clip that really is
                // a viewport fails, as when 2D7 is made to clip itself.
                thrownCode([&] { pClip = clip.open(WzDb::kForRead, true); });
                EXPECT_FALSE(dynamic_cast<WzDbViewport*>(pClip.get()));
            }
            // Frozen layers are layers.
            WzDbObjectIdArray layers;
            pViewport->getFrozenLayerList(layers);
            for (const WzDbObjectId& layer : layers)
            {
                WzDbObjectPtr pLayer;
                // Here an id that cannot be opened does fail, unlike the clip above: pLayer stays
                // null and the cast gives null. So a frozen entry naming the missing FFFF7 must
                // have left the list by now, just as one naming viewport 2D7 must.
                thrownCode([&] { pLayer = layer.open(WzDb::kForRead, true); });
                EXPECT_TRUE(dynamic_cast<WzDbLayerTableRecord*>(pLayer.get()));
            }
        }
    }
}

// Gives each test a scratch folder for the damaged DXF copies, made after the base fixture is set
// up and removed before it is torn down.
class LayoutHostileFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process share the name, which works because TearDown removes
        // the folder after each.
        m_folder = std::filesystem::temp_directory_path() / ("wz-layout-hostile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        DwgLoadFixture::TearDown();
    }
    // Writes the pairs as a DXF text file, code and value on a line each, and returns its path.
    // The number must differ between copies that are to exist together, as a repeated one
    // overwrites the earlier file. The stream is closed when the function returns, so the caller
    // can read the file at once.
    std::string writeCopy(const HostileDxfPairs& pairs, int n)
    {
        const std::filesystem::path path = m_folder / ("case" + std::to_string(n) + ".dxf");
        // Binary mode keeps the line ends exactly as written below, with no translation of the
        // newline on platforms that do one.
        std::ofstream out(path, std::ios::binary);
        for (const auto& [code, value] : pairs) out << code << "\r\n" << value << "\r\n";
        return path.string();
    }
    std::filesystem::path m_folder;
};

// One change to a record, found by its handle. Values are kept as text so that a row can file what
// a double cannot hold, such as 1e400.
struct HostileEdit
{
    std::string handle;
    // The occurrence nth is counted from 1 within the record and is ignored when the group is
    // added rather than changed.
    int code, nth;
    std::string value;
    bool add = false;
};

// A named set of edits applied together to one copy of the drawing. The flag refused allows the
// reader to reject the file but does not demand it: a file that is read all the same goes through
// every check.
struct HostileCase
{
    const char* what;
    std::vector<HostileEdit> edits;
    bool refused = false;
};

// In material.dxf: layouts 59 (Layout1, block 58) and 5E (Layout2, block
// 5D); viewports 2D3 (overall) and 2D7 on 58, 2C2 (overall) and 2C7 on 5D;
// layer "0" is record 10.
TEST_F(LayoutHostileFixture, DamagedPaperAndViewportValuesLeaveUsableLayouts)
{
    const std::string source = testdata() + "/drawings/2004/material.dxf";
    const HostileDxfPairs original = wztest::readDxfPairs(source);
    // An empty list would make every later edit fail to find its record, so a drawing that gave no
    // pairs is reported here first.
    ASSERT_FALSE(original.empty());
    // The first row has no edits and shows that the rewritten copy is usable before any damage.
    // Scale rows also set group 70, because its flag 16 decides whether the factor in 147 or the
    // pair in 142 and 143 counts. Some rows are harmless until combined: a width of 1e300 over a
    // factor of 1e-300 would be 1e600, far beyond the largest double of about 1.8e308.
    const std::vector<HostileCase> cases = {
        {"as written", {}},
        {"paper size 0", {{"59", 44, 1, "0"}, {"59", 45, 1, "0"}}},
        {"paper size negative", {{"59", 44, 1, "-215.9"}, {"59", 45, 1, "-279.4"}}},
        {"paper size huge", {{"59", 44, 1, "1e308"}, {"59", 45, 1, "1e308"}}},
        {"paper size past the doubles", {{"59", 44, 1, "1e400"}, {"59", 45, 1, "-1e400"}}, true},
        {"paper size no number", {{"59", 44, 1, "nan"}, {"59", 45, 1, "inf"}}, true},
        {"margins larger than the paper", {{"59", 40, 1, "1000"}, {"59", 41, 1, "1000"}, {"59", 42, 1, "1000"}}},
        {"rotation out of range", {{"59", 73, 1, "7"}, {"5E", 73, 1, "-1"}}},
        {"paper units out of range", {{"59", 72, 1, "9"}, {"5E", 72, 1, "-3"}}},
        {"standard scale 0", {{"59", 70, 1, "16"}, {"59", 147, 1, "0"}}},
        {"tiny standard scale", {{"59", 70, 1, "16"}, {"59", 147, 1, "1e-300"}, {"59", 44, 1, "1e300"}}},
        {"custom scale over 0", {{"59", 70, 1, "0"}, {"59", 142, 1, "1"}, {"59", 143, 1, "0"}}},
        {"custom scale no number", {{"59", 70, 1, "0"}, {"59", 142, 1, "nan"}, {"59", 143, 1, "nan"}}, true},
        {"media name of odd characters", {{"59", 4, 1, "<>|\"*?\\/:; =`,"}}},
        {"limits reversed", {{"59", 10, 1, "1e300"}, {"59", 11, 1, "-1e300"}}},
        {"viewport size 0", {{"2D7", 40, 1, "0"}, {"2D7", 41, 1, "0"}}},
        {"viewport size negative", {{"2D7", 40, 1, "-8"}, {"2D7", 41, 1, "-6"}}},
        {"viewport size huge", {{"2D7", 40, 1, "1e308"}, {"2D7", 41, 1, "1e308"}}},
        {"viewport size no number", {{"2D7", 40, 1, "nan"}, {"2D7", 41, 1, "inf"}}, true},
        {"viewport centre far", {{"2D7", 10, 1, "1e308"}, {"2D7", 20, 1, "-1e308"}}},
        {"view height 0", {{"2D7", 45, 1, "0"}}},
        {"view height negative", {{"2D7", 45, 1, "-3"}}},
        {"view height no number", {{"2D7", 45, 1, "nan"}}, true},
        {"view height tiny", {{"2D7", 45, 1, "1e-320"}}},
        {"twist huge", {{"2D7", 51, 1, "1e300"}}},
        {"perspective with lens 0", {{"2D7", 90, 1, "819809"}, {"2D7", 42, 1, "0"}}},
        {"numbers out of range", {{"2D7", 69, 1, "32767"}, {"2D3", 69, 1, "-32768"}, {"2D7", 68, 1, "-5"}}},
        {"numbers repeated", {{"2D7", 69, 1, "1"}, {"2D3", 69, 1, "1"}, {"2D7", 68, 1, "1"}, {"2D3", 68, 1, "1"}}},
        {"overall viewport off", {{"2D3", 68, 1, "0"}, {"2D3", 90, 1, "950304"}}},
        {"clip entity missing", {{"2D7", 340, 1, "FFFF9", true}, {"2D7", 90, 1, "885344"}}},
        {"clip entity itself", {{"2D7", 340, 1, "2D7", true}, {"2D7", 90, 1, "885344"}}},
        {"clip entity the overall viewport", {{"2D7", 340, 1, "2D3", true}, {"2D7", 90, 1, "885344"}}},
        {"clip entity a layer", {{"2D7", 340, 1, "10", true}}},
        {"clip entity of another layout", {{"2D7", 340, 1, "2C7", true}}},
        {"frozen layer missing", {{"2D7", 331, 1, "FFFF7", true}}},
        {"frozen layer a viewport", {{"2D7", 331, 1, "2D7", true}, {"2D7", 341, 1, "2C2", true}}},
        {"frozen layer repeated", {{"2D7", 331, 1, "10", true}, {"2D7", 331, 1, "10", true}}},
        {"layout names a viewport block of another layout", {{"59", 331, 1, "2C7"}}},
        {"layout entry naming a missing object", {{"1A", 350, 1, "FFFF3"}}},
        {"layout entry naming a viewport", {{"1A", 350, 2, "2C7"}}},
    };
    int n = 0;
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged pairs, so edits never add up from one row to the
        // next.
        HostileDxfPairs pairs = original;
        for (const HostileEdit& e : c.edits)
        {
            if (e.add)
            {
                // An edit whose record is not found ends the test, so a mistyped handle cannot
                // pass as damage that did no harm.
                ASSERT_TRUE(layout_dxf_edits::addRecordGroup(pairs, e.handle, e.code, e.value)) << e.handle;
            }
            else
                ASSERT_TRUE(layout_dxf_edits::setRecordGroup(pairs, e.handle, e.code, e.nth, e.value)) << e.handle << " " << e.code;
        }
        // The counter goes up before use, so the first row becomes case1.dxf and each row keeps a
        // file of its own until TearDown.
        const std::string path = writeCopy(pairs, ++n);
        WzDbDatabasePtr pDb;
        // An error on reading arrives as an exception, which thrownCode turns into a code, 0
        // meaning none. When it is not 0, pDb was never assigned.
        const WzResult code = thrownCode([&] { pDb = read(path); });
        // A number past the doubles, or none, may refuse the file clearly.
        if (c.refused && code == eBadDxfFile) continue;
        // Rows not marked refused must be read without error, and a marked row may fail with
        // eBadDxfFile alone; any other code ends the test here.
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(pDb);
        // Checked once as read and again after every switch below, since making a layout current
        // can change the viewports and numbers of any layout, not just its own.
        expectUsableLayouts(pDb.get());
        for (const WzDbObjectId& id : hostileLayoutIds(pDb.get()))
        {
            // The ids are not filtered, so an entry that names something other than a layout is
            // passed in as well, and even then the switch must not throw.
            const WzResult code = thrownCode([&] { pDb->setCurrentLayout(id); });
            EXPECT_EQ(code, 0);
            expectUsableLayouts(pDb.get());
        }
    }
}
// A paper layout on a block of its own with no viewport, holding the paper
// given; activation makes its overall viewport from the header's paper
// limits (or the paper when the limits have no size).
TEST_F(LayoutHostileFixture, ActivationFitsTheNewViewportWhateverTheLimitsAndPaperSay)
{
    // One database serves all the cases, so the sheets of earlier rows stay in it while later ones
    // are made.
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    struct Case
    {
        const char* what;
        WzGePoint2d limMin, limMax;
        double paperWidth, paperHeight;
    };
    const double kHuge = 1e308, kNan = std::nan("");
    // The rows spoil the limits, the paper or both. Reversed limits give a width of 0 - 400 =
    // -400, and the huge ones give 1e308 + 1e308, which overflows to infinity. Where the limits
    // have no size and the paper is negative or huge, neither source offers an ordinary sheet, yet
    // the new viewport must still get a usable size.
    const Case cases[] = {
        {"ordinary", {0, 0}, {400, 300}, 210, 297},
        {"limits reversed", {400, 300}, {0, 0}, 210, 297},
        {"limits without size, paper negative", {5, 5}, {5, 5}, -210, -297},
        {"limits huge", {-kHuge, -kHuge}, {kHuge, kHuge}, 210, 297},
        {"limits no number", {kNan, kNan}, {kNan, kNan}, 210, 297},
        {"limits without size, paper huge", {1, 1}, {1, 1}, kHuge, kHuge},
    };
    // Numbers the block names, which have to differ because every case adds its block to the same
    // table.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbObjectId blockId;
        {
            // The inner scope drops the pointers to the new block and to the table opened for
            // write before the layout is attached; only the block's id is carried out.
            const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
            WzString name;
            name.format(u"Hostile sheet %d", ++n);
            pBlock->setName(name);
            const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            blockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
        }
        const WzDbLayoutPtr pLayout = WzDbLayout::createObject();
        pDb->addObject(pLayout.get());
        pLayout->addToLayoutDictionary(pDb.get(), blockId);
        auto* pImpl = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
        // The paper is set after the layout has been attached to its block, so these sizes are the
        // ones in force when activate runs.
        pImpl->m_paperWidth = c.paperWidth;
        pImpl->m_paperHeight = c.paperHeight;
        // The limits belong to the drawing's header, not to the layout, so each row must replace
        // those of the row before, and do it ahead of activation, which takes the viewport's size
        // from them.
        pDb->setPLIMMIN(c.limMin);
        pDb->setPLIMMAX(c.limMax);
        ASSERT_EQ(thrownCode([&] { pLayout->activate(); }), 0);
        const WzDbObjectIdArray ids = pLayout->viewportIds();
        // The block was made empty, so exactly one viewport means that activation added the
        // overall one and nothing else.
        ASSERT_EQ(ids.length(), 1u);
        const auto pViewport = checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForRead).get());
        // The overall viewport covers a sheet of some size, centred on it.
        EXPECT_TRUE(std::isfinite(pViewport->width()) && pViewport->width() > 0) << pViewport->width();
        EXPECT_TRUE(std::isfinite(pViewport->height()) && pViewport->height() > 0) << pViewport->height();
        EXPECT_TRUE(finitePoint(pViewport->centerPoint()));
        // The new viewport shows the sheet at one to one: its view is as high as the viewport
        // itself. The tolerance is relative, 3e-7 for a height of 300.
        EXPECT_NEAR(pViewport->viewHeight(), pViewport->height(), 1e-9 * std::fabs(pViewport->height()));
    }
}
// Values a DWG record can carry and a DXF file cannot (no numbers,
// infinities), put straight into the floating viewport of Layout1 of
// material.dxf: its box, its layout's bounds, scales and numbers stay
// finite.
TEST_F(LayoutHostileFixture, ViewportsHoldingNoNumbersOrInfinitiesGiveFiniteBoxes)
{
    const double kInf = std::numeric_limits<double>::infinity(), kNan = std::nan("");
    struct Case
    {
        const char* what;
        // Changes the implementation object directly, so the value bypasses the reading of a file
        // altogether.
        std::function<void(WzDbViewportImpl*)> damage;
        // Whether the viewport still adds a box to its layout's bounds.
        bool boxed;
    };
    // Two heights are damaged in turn: m_viewportHeight is the viewport's own height on the paper,
    // m_height that of the view shown in it. A box needs the centre, the width and the first of
    // these, so spoiling any of them leaves no box, while a bad view height keeps it and affects
    // only the scale.
    const Case cases[] = {
        {"as read", [](WzDbViewportImpl*) {}, true},
        {"width infinite", [&](WzDbViewportImpl* v) { v->m_width = kInf; }, false},
        {"height infinite", [&](WzDbViewportImpl* v) { v->m_viewportHeight = -kInf; }, false},
        {"width no number", [&](WzDbViewportImpl* v) { v->m_width = kNan; }, false},
        {"centre infinite", [&](WzDbViewportImpl* v) { v->m_centerPoint = WzGePoint3d(kInf, 0, 0); }, false},
        {"centre no number", [&](WzDbViewportImpl* v) { v->m_centerPoint = WzGePoint3d(0, 0, kNan); }, false},
        {"width overflowing at the centre",
         [&](WzDbViewportImpl* v) {
             // Both values are finite; only the edge overflows: 1e308 + 1.7e308 / 2 = 1.85e308 is
             // past the largest double, about 1.8e308. Checking the fields one by one would not
             // catch this.
             v->m_width = 1.7e308;
             v->m_centerPoint = WzGePoint3d(1e308, 0, 0);
         },
         false},
        {"view height no number", [&](WzDbViewportImpl* v) { v->m_height = kNan; }, true},
        {"view height infinite", [&](WzDbViewportImpl* v) { v->m_height = kInf; }, true},
        {"height no number", [&](WzDbViewportImpl* v) { v->m_viewportHeight = kNan; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The drawing is read anew for every row, so the damage of one does not reach the next.
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/2004/material.dxf");
        ASSERT_TRUE(pDb);
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x2D7));
        {
            // The pointer opened for write ends with this scope, before the viewport is opened
            // again for read.
            const auto pViewport = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForWrite).get());
            c.damage(static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(pViewport.get())));
        }
        const auto pViewport = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForRead).get());
        WzGeExtents3d box;
        const bool boxed = pViewport->getGeomExtents(box) == eOk;
        // A row without a box demands a refusal: a finite box made up in its place would fail as
        // well.
        EXPECT_EQ(boxed, c.boxed);
        if (boxed)
        {
            EXPECT_TRUE(finitePoint(box.minPoint()) && finitePoint(box.maxPoint()));
        }
        const auto pLayout = checkedCast<WzDbLayout>(pViewport->layoutId().openOrThrow(WzDb::kForRead).get());
        // The layout must give bounds even when this viewport adds none, so one bad viewport may
        // not spoil the answer for the whole sheet.
        ASSERT_EQ(pLayout->bounds(box), eOk);
        EXPECT_TRUE(box.isValidExtents());
        EXPECT_TRUE(finitePoint(box.minPoint()) && finitePoint(box.maxPoint()));
        const std::int16_t standard = pViewport->standardScale();
        EXPECT_TRUE(standard >= 1 && standard <= 34) << standard;
        // On Layout1 the overall viewport 2D3 comes first and this one second. The rank comes from
        // the layout's list, so damaged geometry must not change it.
        EXPECT_EQ(pViewport->number(), 2);
    }
}
// Every plot settings object, layout and viewport of real drawings written
// in each version, read back into a new object of the same owner and
// written again gives the same bytes: reading takes exactly what writing
// puts, in every version branch (copy filers for all, the file kind for
// viewports, whose common data the test stream files like a file does).
TEST_F(LayoutHostileFixture, RecordsReadBackWhatEveryVersionWrites)
{
    int checked = 0;
    for (const char* drawing : {"example_2000.dwg", "example_2018.dwg", "2004/material.dxf", "example_r14.dwg"})
    {
        SCOPED_TRACE(drawing);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = layout_twins_test::plotSettingsAndViewportIds(pDb.get(), 0x1000);
        // Guards against a drawing whose records were not found, for which the loop below would
        // pass without comparing anything.
        ASSERT_GE(ids.size(), 4u);
        for (const WzDbObjectId& id : ids)
        {
            const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
            // Decides whether the file kind is tried too; plot settings and layouts go through the
            // copy kind alone.
            const bool entity = dynamic_cast<WzDbViewport*>(pObject.get()) != nullptr;
            SCOPED_TRACE(narrow(pObject->dynamicClass()->className()));
            SCOPED_TRACE(id.handleRef().value());
            // Each object is written in all of these versions whatever version its drawing was
            // saved in, so branches for older and newer files are both exercised on the same data.
            for (int version : {19, 21, 22, 23, 24, 25, 26, 27, 29, 31, 33})
                for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
                {
                    if (kind == WzDbFiler::FileFiler && !entity) continue;
                    SCOPED_TRACE(version);
                    SCOPED_TRACE(int(kind));
                    WzUInt8Array first, second;
                    {
                        common_data_test::KindDwgFiler w(kind, version, pDb.get());
                        w.openWrite(first);
                        pObject->writeDwgFields(&w);
                        // Writing is finished and the filer gone before the bytes in first are
                        // read back.
                        w.closeWrite();
                    }
                    // Created from the original's own run-time class, so a layout is read back as
                    // a layout and not as plain plot settings.
                    const WzRxObjectPtr pNewObject = pObject->dynamicClass()->createObject();
                    const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pNewObject.get()));
                    ASSERT_TRUE(pCopy);
                    // The copy joins the database and takes the original's owner before it reads,
                    // so a difference in the bytes cannot come from a missing or different owner.
                    pDb->addObject(pCopy.get());
                    pCopy->setOwnerId(pObject->ownerId());
                    {
                        // Kind and version must match those used for writing, as both choose which
                        // fields are in the stream and in what form.
                        common_data_test::KindDwgFiler r(kind, version, pDb.get());
                        r.openRead(first);
                        WzResult status = eOk;
                        // Reading can fail in two ways, by throwing or by returning a status, and
                        // each is checked.
                        ASSERT_EQ(thrownCode([&] { status = pCopy->readDwgFields(&r); }), 0);
                        ASSERT_EQ(status, eOk);
                    }
                    {
                        common_data_test::KindDwgFiler w(kind, version, pDb.get());
                        w.openWrite(second);
                        pCopy->writeDwgFields(&w);
                        w.closeWrite();
                    }
                    // Equal bytes show that no field was lost or shifted on the way: one read too
                    // many or too few would move what follows it. A field that neither side files
                    // would go unnoticed.
                    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()),
                              std::vector<std::uint8_t>(second.begin(), second.end()));
                    // Erased so that copies do not stay live beside the original in later rounds.
                    // They cannot enter the loop either, as ids was collected before the first was
                    // made.
                    pCopy->erase(true);
                    ++checked;
                }
        }
    }
    // Four drawings with at least four records each and 11 versions give 4 * 4 * 11 = 176 rounds
    // of the copy kind alone, so the floor of 100 leaves room.
    EXPECT_GE(checked, 100);
}
} // namespace layout_hostile_test
