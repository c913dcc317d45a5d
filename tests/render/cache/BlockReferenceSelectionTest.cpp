// Selection through a view of example_2000's model space, with nested
// blocks, rotated and scaled inserts, attributes and an array insert added
// to it, on two devices over one database: one whose block references are
// entity nodes selected by drawing them whole, one giving them nodes of
// their own (device flag 0x20), whose contents and attributes are selected
// through their own nodes. Every mode must tell the same paths (the
// drawables from the model space down, with the selection marker), and the
// parts of each entity of the model space in the same order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "gi/WzGiPathNode.h"
#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The device flag that gives block references nodes of their own.
constexpr std::uint32_t kBrsReferenceNodes = 0x20;

// Each path told below the model space: the handles of its drawables (a
// transient one as "t"), kept per model-space entity in the order told. A
// part carries the selection marker of its last link; a drawable told
// whole does too when asked (wholeMarkers).
class BrsReactor : public WzRxObject, public WzGsSelectionReactor
{
public:
    std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport*) override
    {
        if (!path.parent()) return kContinue;  // the probe
        std::vector<std::string> links;
        for (const WzGiPathNode* p = &path; p->parent(); p = p->parent())
            links.push_back(p->persistentDrawableId().isNull()
                                ? std::string("t")
                                : std::to_string(p->persistentDrawableId().ownHandle().value()));
        std::string s;
        for (auto it = links.rbegin(); it != links.rend(); ++it) s += *it + "/";
        if (links.size() > 1 || wholeMarkers) s += "#" + std::to_string(path.selectionMarker());
        told[links.back()].push_back(s);
        return kContinue;
    }
    bool selectedDrawable(const WzGiDrawableDesc&) override { return true; }
    std::map<std::string, std::vector<std::string>> told;
    bool wholeMarkers = false;
};

WzDbObjectId brsBlock(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(name));
    return checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
}

void brsAppend(const WzDbObjectId& owner, WzDbEntity* pEntity)
{
    WzDbObjectPtr p = owner.openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(pEntity);
}

std::string brsHandle(const WzDbObjectId& id) { return std::to_string(id.ownHandle().value()); }

std::string brsLine(const WzDbObjectId& owner, WzGePoint3d a, WzGePoint3d b)
{
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    brsAppend(owner, line.get());
    return brsHandle(line->objectId());
}

// An insert (an array of columns x rows when either is above 1), with an
// attribute at its position when asked; its handle (and the attribute's).
std::string brsInsert(const WzDbObjectId& owner, const WzDbObjectId& block, WzGePoint3d at, double rotation, double scale,
                      bool attribute, std::int16_t columns = 1, std::int16_t rows = 1, std::string* pAttribute = nullptr)
{
    WzDbBlockReferencePtr insert;
    if (columns > 1 || rows > 1)
    {
        WzSmartPtr<WzDbMInsertBlock> array = WzDbMInsertBlock::createObject();
        array->setColumns(columns);
        array->setRows(rows);
        array->setColumnSpacing(30.0);
        array->setRowSpacing(25.0);
        insert = WzDbBlockReferencePtr(array.get());
    }
    else
        insert = WzDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(at);
    insert->setRotation(rotation);
    insert->setScaleFactors(WzGeScale3d(scale, scale, scale));
    brsAppend(owner, insert.get());
    const std::string handle = brsHandle(insert->objectId());
    if (!attribute) return handle;
    WzSmartPtr<WzDbAttribute> a = WzDbAttribute::createObject();
    a->setTag(WzString(u"T"));
    a->setTextString(WzString(u"val"));
    a->setHeight(4.0);
    a->setPosition(at);
    insert->appendAttribute(a.get());
    if (pAttribute) *pAttribute = brsHandle(a->objectId());
    return handle;
}
}  // namespace

class BlockReferenceSelectionTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutDrawingTest::SetUp();
        // A block of a line and a circle, nested twice in a block of its
        // own with a line, inserted beside the drawing plain, rotated,
        // scaled, with an attribute, and as a 3 x 2 array.
        const WzDbObjectId inner = brsBlock(*m_db, u"SelInner");
        m_innerLine = brsHandle(inner) + "/" + brsLine(inner, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 10, 0));
        WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
        circle->setCenter(WzGePoint3d(5, 2, 0));
        circle->setRadius(3.0);
        brsAppend(inner, circle.get());
        m_innerCircle = brsHandle(inner) + "/" + brsHandle(circle->objectId());
        const WzDbObjectId outer = brsBlock(*m_db, u"SelOuter");
        brsLine(outer, WzGePoint3d(0, -5, 0), WzGePoint3d(40, -5, 0));
        brsInsert(outer, inner, WzGePoint3d(20, 5, 0), 0.6, 1.0, false);
        brsInsert(outer, inner, WzGePoint3d(0, 20, 0), 0.0, 1.5, false);
        const WzDbObjectId space = m_db->modelSpaceBlockId();
        brsInsert(space, outer, WzGePoint3d(11000, -600, 0), 0.0, 1.0, false);
        m_attributed.push_back(brsInsert(space, outer, WzGePoint3d(11100, -600, 0), 0.9, 1.0, true));
        m_attributed.push_back(brsInsert(space, outer, WzGePoint3d(11000, -500, 0), 0.0, 2.0, true));
        brsInsert(space, inner, WzGePoint3d(11200, -600, 0), 0.3, 1.0, false, 3, 2);
        m_labelled = brsInsert(space, inner, WzGePoint3d(12000, -600, 0), 0.3, 1.0, true, 3, 2, &m_label);
        m_context->enableGsModel(true);
    }
    void TearDown() override
    {
        LayoutDrawingTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }

    // The model-space inserts with an attribute.
    std::vector<std::string> m_attributed;
    // A 3 x 2 array insert of the inner block with an attribute, away from
    // the rest, and its attribute; the inner block's line and circle as
    // paths from the block.
    std::string m_labelled, m_label, m_innerLine, m_innerCircle;

    struct Shown
    {
        WzGsDevicePtr device;
        WzGsLayoutHelperPtr helper;
        gstest::GsVectorView* view = nullptr;
        WzGsBaseModel* model = nullptr;
    };
    // The active layout (the model space) on a fresh device keeping display
    // lists, block references with nodes of their own or not, showing the
    // drawing and the added inserts (or the world box given). Without
    // shared references an array insert keeps each of its cells.
    Shown show(bool referenceNodes, bool sharedReferences = true,
               const WzGePoint3d& lo = WzGePoint3d(7800, -1600, 0), const WzGePoint3d& hi = WzGePoint3d(11400, -350, 0))
    {
        Shown s;
        s.device = newDevice(m_context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get());
        EXPECT_TRUE(pDevice);
        if (!pDevice) return s;
        pDevice->setFlags(referenceNodes ? (pDevice->flags() | kBrsReferenceNodes)
                                         : (pDevice->flags() & ~kBrsReferenceNodes));
        s.helper = buildActiveLayoutViews(s.device.get(), m_context.get());
        EXPECT_TRUE(s.helper);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->displayLists = true;
                v->sharedReferences = sharedReferences;
            }
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        EXPECT_TRUE(s.view && !s.view->drawables().empty()) << s.device->numViews() << " views";
        if (!s.view || s.view->drawables().empty()) return s;
        s.view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        s.view->zoomExtents(lo, hi);
        s.view->invalidate();
        s.helper->update();
        s.model = s.view->drawables()[0].model.get();
        EXPECT_TRUE(s.model);
        return s;
    }
    // The screen points of the world points (z 0) on the view.
    static std::vector<WzGsDCPoint> screenOf(const Shown& s, const std::vector<WzGePoint2d>& world)
    {
        std::vector<WzGsDCPoint> screen;
        for (const WzGePoint2d& w : world)
        {
            const WzGePoint3d p = s.view->worldToDeviceMatrix().multiplyPoint(WzGePoint3d(w.x, w.y, 0));
            screen.push_back(WzGsDCPoint{std::int32_t(std::lround(p.x)), std::int32_t(std::lround(p.y))});
        }
        return screen;
    }
};

TEST_F(BlockReferenceSelectionTest, ReferenceNodesTellTheSamePathsAsInsertsDrawnWhole)
{
    struct Case
    {
        const char* what;
        std::int32_t mode;
        std::vector<WzGePoint2d> world;
        // Drawables told whole are told with their marker too.
        bool wholeMarkers = false;
    };
    const std::vector<Case> cases = {
        {"window over everything", WzGiSelectProc::kWindow, {{7700, -1700}, {11500, -300}}},
        {"crossing over everything", WzGiSelectProc::kCrossing, {{7700, -1700}, {11500, -300}}},
        // Holds the plain and the rotated insert of the nested blocks,
        // and parts of the scaled one and of the array.
        {"window over the added inserts", WzGiSelectProc::kWindow, {{10990, -640}, {11160, -520}}},
        {"crossing over the added inserts", WzGiSelectProc::kCrossing, {{10990, -640}, {11160, -520}}},
        {"window polygon", WzGiSelectProc::kWindowPolygon, {{10980, -650}, {11300, -650}, {11300, -480}, {10980, -540}}},
        {"crossing polygon", WzGiSelectProc::kCrossingPolygon, {{11010, -620}, {11240, -620}, {11100, -450}}},
        {"fence", WzGiSelectProc::kFence, {{10990, -590}, {11300, -560}, {11020, -470}}},
        {"window around a circle insert", WzGiSelectProc::kWindow, {{8724, -1551}, {9066, -1211}}},
        {"pick on a nesting block's line", WzGiSelectProc::kCrossing, {{11020, -603}}},
        // A window holding an insert whole tells no part of it: not the
        // marker its last attribute was drawn with.
        {"window over everything, markers", WzGiSelectProc::kWindow, {{7700, -1700}, {11500, -300}}, true},
        {"window over the added inserts, markers", WzGiSelectProc::kWindow, {{10990, -640}, {11160, -520}}, true},
        {"window polygon, markers", WzGiSelectProc::kWindowPolygon,
         {{10980, -650}, {11300, -650}, {11300, -480}, {10980, -540}}, true},
        {"crossing over the added inserts, markers", WzGiSelectProc::kCrossing, {{10990, -640}, {11160, -520}}, true},
    };
    // What each case tells, without and with nodes of their own.
    std::vector<WzStaticRxObject<BrsReactor>> told[2] = {std::vector<WzStaticRxObject<BrsReactor>>(cases.size()),
                                                         std::vector<WzStaticRxObject<BrsReactor>>(cases.size())};
    for (const bool nodes : {false, true})
    {
        const Shown s = show(nodes);
        ASSERT_TRUE(s.model);
        std::size_t references = 0;
        for (const WzGsNode* p = s.model->firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
            if (dynamic_cast<const WzGsBlockReferenceNode*>(p)) ++references;
        EXPECT_EQ(references >= 14, nodes) << references << " reference nodes";
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            const std::vector<WzGsDCPoint> screen = screenOf(s, cases[k].world);
            told[nodes][k].wholeMarkers = cases[k].wholeMarkers;
            s.view->select(screen.data(), std::int32_t(screen.size()), &told[nodes][k], cases[k].mode);
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE(cases[k].what);
        const BrsReactor& plain = told[0][k];
        const BrsReactor& own = told[1][k];
        EXPECT_FALSE(plain.told.empty());
        EXPECT_EQ(own.told, plain.told);
        if (!cases[k].wholeMarkers || cases[k].mode != WzGiSelectProc::kWindow) continue;
        // Its attribute is told as the part it is; the insert held whole
        // is told with none.
        std::size_t held = 0;
        for (const std::string& handle : m_attributed)
        {
            const auto it = plain.told.find(handle);
            if (it == plain.told.end()) continue;
            ++held;
            EXPECT_EQ(it->second.back(), handle + "/#0");
            EXPECT_EQ(std::count(it->second.begin(), it->second.end(), handle + "/#0"), 1);
        }
        EXPECT_GT(held, 0u);
    }
}

// A 3 x 2 array, turned, with an attribute, kept cell by cell (no shared
// references) or repeating its first cell: a small window around each cell
// holds that cell's line, circle and attribute and nothing else, a crossing
// of a few pixels on the cell's line hits the line, through nodes of their
// own as when the array is drawn whole. Its cells lie where the array
// places them: at the position, turned by 0.3, 30 apart in columns, 25 in
// rows. Drawn whole the attributes of the array are numbered on from cell
// to cell; through nodes each cell's chain is numbered from 1.
TEST_F(BlockReferenceSelectionTest, EachCellOfAnArrayIsSelectedWhereItStands)
{
    const auto world = [](double x, double y, int row, int column)
    {
        const double c = std::cos(0.3), s = std::sin(0.3);
        x += 30.0 * column, y += 25.0 * row;
        return WzGePoint2d(12000 + c * x - s * y, -600 + s * x + c * y);
    };
    const std::string line = m_labelled + "/" + m_innerLine + "/#0";
    const std::string circle = m_labelled + "/" + m_innerCircle + "/#0";
    for (const bool perCell : {true, false})
    {
        SCOPED_TRACE(perCell ? "cell by cell" : "repeated");
        std::map<std::string, std::vector<std::string>> told[2];
        for (const bool nodes : {false, true})
        {
            const Shown s = show(nodes, !perCell, WzGePoint3d(11920, -620, 0), WzGePoint3d(12100, -530, 0));
            ASSERT_TRUE(s.model);
            if (nodes)
            {
                const WzGsMInsertBlockNode* pArray = nullptr;
                for (const WzGsNode* p = s.model->firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
                    if (const auto* m = dynamic_cast<const WzGsMInsertBlockNode*>(p))
                        if (brsHandle(m->persistentId()) == m_labelled) pArray = m;
                ASSERT_TRUE(pArray);
                EXPECT_EQ(pArray->perCell(), perCell);
            }
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 3; ++column)
                {
                    const std::string cell = std::to_string(row) + "," + std::to_string(column);
                    // The cell's box (the circle reaches below the line, the
                    // attribute stands upright at its origin) and a margin,
                    // in world axes.
                    WzGePoint2d lo(1e300, 1e300), hi(-1e300, -1e300);
                    for (const WzGePoint2d& corner : {world(-4, -4, row, column), world(14, -4, row, column),
                                                      world(14, 14, row, column), world(-4, 14, row, column)})
                    {
                        lo = WzGePoint2d(std::min(lo.x, corner.x), std::min(lo.y, corner.y));
                        hi = WzGePoint2d(std::max(hi.x, corner.x), std::max(hi.y, corner.y));
                    }
                    const struct
                    {
                        const char* what;
                        std::int32_t mode;
                        std::vector<WzGePoint2d> points;
                    } selections[] = {
                        {"window", WzGiSelectProc::kWindow, {lo, hi}},
                        // A few pixels across the line, far from the circle
                        // and the attribute.
                        {"crossing", WzGiSelectProc::kCrossing, {world(6, 6, row, column), world(7, 7, row, column)}},
                    };
                    for (const auto& selection : selections)
                    {
                        WzStaticRxObject<BrsReactor> reactor;
                        const std::vector<WzGsDCPoint> screen = screenOf(s, selection.points);
                        s.view->select(screen.data(), std::int32_t(screen.size()), &reactor, selection.mode);
                        for (const auto& [entity, paths] : reactor.told)
                            for (const std::string& path : paths)
                                told[nodes][cell + " " + selection.what].push_back(path);
                    }
                }
        }
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                const std::string cell = std::to_string(row) + "," + std::to_string(column);
                SCOPED_TRACE("cell " + cell);
                const std::string attribute = m_labelled + "/" + m_label + "/#";
                EXPECT_EQ(told[0][cell + " window"],
                          (std::vector<std::string>{line, circle, attribute + std::to_string(1 + 3 * row + column)}));
                EXPECT_EQ(told[1][cell + " window"], (std::vector<std::string>{line, circle, attribute + "1"}));
                EXPECT_EQ(told[0][cell + " crossing"], std::vector<std::string>{line});
                EXPECT_EQ(told[1][cell + " crossing"], std::vector<std::string>{line});
            }
    }
}
}  // namespace layouttest

namespace layouttest
{
// Inserts a hostile drawing may hold, beside the rest: an insert whose
// attribute stands apart from its contents, a mirrored one, chains of
// inserts 20 and 50 deep, arrays with zero and with negative spacing, a block whose
// base point is not a number, an insert of an erased block, and an insert
// moved while the view was not drawn again. Every selection of them ends,
// and tells through nodes of their own what it tells drawn whole.
TEST_F(BlockReferenceSelectionTest, HostileInsertsTellTheSamePathsThroughTheirNodes)
{
    const WzDbObjectId space = m_db->modelSpaceBlockId();
    const auto lineBlock = [this](const char16_t* name)
    {
        const WzDbObjectId block = brsBlock(*m_db, name);
        brsLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 10, 0));
        return block;
    };
    const WzDbObjectId plain = lineBlock(u"SelHostile");
    {
        WzSmartPtr<WzDbBlockReference> insert = WzDbBlockReference::createObject();
        insert->setBlockTableRecord(plain);
        insert->setPosition(WzGePoint3d(13000, -600, 0));
        brsAppend(space, insert.get());
        WzSmartPtr<WzDbAttribute> a = WzDbAttribute::createObject();
        a->setTag(WzString(u"T"));
        a->setTextString(WzString(u"apart"));
        a->setHeight(4.0);
        a->setPosition(WzGePoint3d(13000, -560, 0));
        insert->appendAttribute(a.get());
    }
    WzSmartPtr<WzDbBlockReference> mirrored = WzDbBlockReference::createObject();
    mirrored->setBlockTableRecord(plain);
    mirrored->setPosition(WzGePoint3d(13100, -600, 0));
    mirrored->setScaleFactors(WzGeScale3d(-1, 1, 1));
    brsAppend(space, mirrored.get());
    WzDbObjectId deep = lineBlock(u"SelDeep0");
    for (int k = 1; k < 50; ++k)
    {
        const std::u16string name = u"SelDeep" + std::u16string(1, char16_t(u'A' + k / 26)) +
                                    std::u16string(1, char16_t(u'a' + k % 26));
        const WzDbObjectId next = brsBlock(*m_db, name.c_str());
        brsInsert(next, deep, WzGePoint3d(0.1, 0, 0), 0.01, 1.0, false);
        deep = next;
        // Not too deep to be drawn.
        if (k == 20) brsInsert(space, deep, WzGePoint3d(13230, -620, 0), 0.0, 1.0, false);
    }
    brsInsert(space, deep, WzGePoint3d(13200, -600, 0), 0.0, 1.0, false);
    for (const double spacing : {0.0, -30.0})
    {
        WzSmartPtr<WzDbMInsertBlock> array = WzDbMInsertBlock::createObject();
        array->setColumns(3);
        array->setRows(2);
        array->setColumnSpacing(spacing);
        array->setRowSpacing(spacing);
        array->setBlockTableRecord(plain);
        array->setPosition(WzGePoint3d(spacing == 0 ? 13300 : 13450, -560, 0));
        array->setRotation(0.3);
        brsAppend(space, array.get());
    }
    // Arrays of spacing too large to add up (and overflowing only once
    // placed), with an attribute; a mirrored one (without: drawn whole, its
    // attributes are numbered on from cell to cell).
    const struct
    {
        double columnSpacing, rowSpacing, xScale;
        WzGePoint3d at;
        bool attribute = true;
    } arrays[] = {
        {1e300, 1e300, 1e10, {13740, -560, 0}},
        {1e308, 1e308, 1.0, {13520, -680, 0}},
        {30.0, 25.0, -1.0, {13790, -650, 0}, false},
    };
    for (const auto& a : arrays)
    {
        WzSmartPtr<WzDbMInsertBlock> array = WzDbMInsertBlock::createObject();
        array->setColumns(3);
        array->setRows(2);
        array->setColumnSpacing(a.columnSpacing);
        array->setRowSpacing(a.rowSpacing);
        array->setBlockTableRecord(plain);
        array->setPosition(a.at);
        array->setScaleFactors(WzGeScale3d(a.xScale, 1, 1));
        brsAppend(space, array.get());
        if (!a.attribute) continue;
        WzSmartPtr<WzDbAttribute> attribute = WzDbAttribute::createObject();
        attribute->setTag(WzString(u"T"));
        attribute->setTextString(WzString(u"cell"));
        attribute->setHeight(4.0);
        attribute->setPosition(a.at + WzGeVector3d(2, 2, 0));
        array->appendAttribute(attribute.get());
    }
    // Arrays of a damaged file whose spacing is not a number (the setters
    // refuse it): the copies at such an offset are not drawn, nor selected,
    // either way; a finite row spacing keeps the first column.
    for (const bool both : {true, false})
    {
        WzSmartPtr<WzDbMInsertBlock> array = WzDbMInsertBlock::createObject();
        array->setColumns(3);
        array->setRows(2);
        array->setRowSpacing(15.0);
        array->setBlockTableRecord(plain);
        array->setPosition(WzGePoint3d(both ? 13620 : 13660, -540, 0));
        auto* pRecord = static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(array.get()));
        pRecord->setColumnSpacing(std::numeric_limits<double>::quiet_NaN());
        if (both) pRecord->setRowSpacing(std::numeric_limits<double>::quiet_NaN());
        brsAppend(space, array.get());
    }
    const WzDbObjectId nan = lineBlock(u"SelNaN");
    {
        WzDbObjectPtr p = nan.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(p.get())
            ->setOrigin(WzGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    }
    brsInsert(space, nan, WzGePoint3d(13600, -600, 0), 0.0, 1.0, false);
    const WzDbObjectId gone = lineBlock(u"SelGone");
    brsInsert(space, gone, WzGePoint3d(13700, -600, 0), 0.0, 1.0, false);
    {
        WzDbObjectPtr p = gone.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
    }

    struct Case
    {
        const char* what;
        std::int32_t mode;
        std::vector<WzGePoint2d> world;
        bool hits;  // drawn whole, something is told
    };
    const std::vector<Case> cases = {
        {"fence across the attribute only", WzGiSelectProc::kFence, {{12990, -558}, {13030, -558}}, true},
        {"window around the attribute only", WzGiSelectProc::kWindow, {{12990, -565}, {13040, -550}}, true},
        {"pick on the mirrored line", WzGiSelectProc::kCrossing, {{13095, -595}}, true},
        {"window over the mirrored insert", WzGiSelectProc::kWindow, {{13085, -605}, {13105, -585}}, true},
        {"window over the deep chains", WzGiSelectProc::kWindow, {{13150, -640}, {13260, -540}}, true},
        {"crossing over the deep chains", WzGiSelectProc::kCrossing, {{13150, -640}, {13260, -540}}, true},
        {"window over the array of zero spacing", WzGiSelectProc::kWindow, {{13280, -580}, {13320, -540}}, true},
        {"crossing over the array of zero spacing", WzGiSelectProc::kCrossing, {{13300, -560}, {13303, -555}}, true},
        {"window over the array of negative spacing", WzGiSelectProc::kWindow, {{13370, -620}, {13470, -540}}, true},
        {"crossing polygon over the array of negative spacing", WzGiSelectProc::kCrossingPolygon,
         {{13370, -620}, {13470, -620}, {13420, -540}}, true},
        {"window over the block that is not a number", WzGiSelectProc::kWindow, {{13550, -650}, {13650, -550}}, false},
        {"window over the array overflowing once placed", WzGiSelectProc::kWindow, {{13730, -570}, {13760, -510}},
         false},
        {"window over the array of spacing too large", WzGiSelectProc::kWindow, {{13510, -690}, {13540, -660}}, true},
        {"window over the mirrored array", WzGiSelectProc::kWindow, {{13700, -660}, {13800, -600}}, true},
        {"window over the first cell of the array of spacing not a number", WzGiSelectProc::kWindow,
         {{13615, -545}, {13635, -525}}, true},
        {"crossing over the first column of the array of column spacing not a number", WzGiSelectProc::kCrossing,
         {{13655, -545}, {13675, -505}}, true},
        {"crossing over the second row of the array of column spacing not a number", WzGiSelectProc::kCrossing,
         {{13655, -526}, {13675, -505}}, true},
        {"crossing where the second row of the array of spacing not a number would stand", WzGiSelectProc::kCrossing,
         {{13615, -526}, {13635, -505}}, false},
        {"pick on the first cell of the mirrored array", WzGiSelectProc::kCrossing, {{13785, -645}}, true},
        {"crossing over everything here", WzGiSelectProc::kCrossing, {{12950, -700}, {13800, -500}}, true},
        {"window over everything here", WzGiSelectProc::kWindow, {{12950, -700}, {13800, -500}}, true},
    };
    // Arrays repeating their first cell, and kept cell by cell.
    for (const bool perCell : {false, true})
    {
    SCOPED_TRACE(perCell ? "cell by cell" : "repeated");
    std::vector<WzStaticRxObject<BrsReactor>> told[2] = {std::vector<WzStaticRxObject<BrsReactor>>(cases.size() + 1),
                                                         std::vector<WzStaticRxObject<BrsReactor>>(cases.size() + 1)};
    std::size_t drawn[2] = {0, 0};
    // Everything drawn: the deep chain ends at the same level either way.
    std::size_t primitives[2] = {0, 0};
    for (const bool nodes : {false, true})
    {
        const Shown s = show(nodes, !perCell, WzGePoint3d(12950, -700, 0), WzGePoint3d(13800, -500, 0));
        ASSERT_TRUE(s.model);
        primitives[nodes] = s.view->primitives().size();
        // The arrays of spacing not a number: the first cell of one, the
        // first column (two rows) of the other.
        const WzGeMatrix3d toWorld = s.view->worldToDeviceMatrix().inverse();
        for (const gstest::GsPrimitive& p : s.view->primitives())
        {
            const WzGePoint3d w = p.points.empty() ? WzGePoint3d() : toWorld.multiplyPoint(p.points[0]);
            if (!p.points.empty() && w.x > 13610 && w.x < 13680 && w.y > -545 && w.y < -500) ++drawn[nodes];
        }
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            const std::vector<WzGsDCPoint> screen = screenOf(s, cases[k].world);
            told[nodes][k].wholeMarkers = true;
            s.view->select(screen.data(), std::int32_t(screen.size()), &told[nodes][k], cases[k].mode);
        }
        // Moved while the view waits to be drawn again: selected where the
        // database has it now or where it was last drawn, alike both ways.
        mirrored->upgradeOpen();
        mirrored->setPosition(WzGePoint3d(13120, -600, 0));
        s.view->invalidate();
        const std::vector<WzGsDCPoint> screen = screenOf(s, {{12950, -700}, {13800, -500}});
        s.view->select(screen.data(), 2, &told[nodes][cases.size()], WzGiSelectProc::kCrossing);
        mirrored->setPosition(WzGePoint3d(13100, -600, 0));
    }
    EXPECT_EQ(drawn[0], 3u);
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_EQ(primitives[1], primitives[0]);
    for (std::size_t k = 0; k <= cases.size(); ++k)
    {
        SCOPED_TRACE(k < cases.size() ? cases[k].what : "crossing over a frame not drawn again");
        if (k < cases.size() && cases[k].hits) EXPECT_FALSE(told[0][k].told.empty());
        EXPECT_EQ(told[1][k].told, told[0][k].told);
    }
    }
}
}  // namespace layouttest
