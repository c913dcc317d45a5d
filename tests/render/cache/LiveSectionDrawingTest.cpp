// LiveSection1's model space shown through a graphics model whose drawing
// context hands devices a section geometry manager: the manager finds the
// drawing's live section for model space. With the program's manager every
// entity reaches the device exactly as it does without one (only modeler
// bodies are cut, and the modeler answers that it cannot); with a stand-in
// that cuts every sectionable entity into four lists, the drawing's own
// entities are replaced by the lists in their order, and block references
// under the section each draw their own cut, with or without block nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsSectionStandIns.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "tests/render/cache/ShownModelSpace.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The program's manager, written down as it is asked.
class LsCountingManager : public WzGiSectionGeometryManager
{
public:
    WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) override
    {
        const WzDbObjectId id = real().findLiveSection(blockId, settingsId);
        if (!id.isNull()) found.push_back(id);
        return id;
    }
    WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase* pDb, const WzDbObjectId& visualStyleId,
                                           const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& verticalDir,
                                           const double* pTopHeight, const double* pBottomHeight) override
    {
        return real().createSection(pDb, visualStyleId, vertices, verticalDir, pTopHeight, pBottomHeight);
    }
    bool isLiveSectionEnabled(const WzGiDrawable* pSection) override { return real().isLiveSectionEnabled(pSection); }
    bool generateSectionGeometry(const WzGiDrawable* pSection, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override
    {
        const bool made = real().generateSectionGeometry(pSection, pEntity, xform, result);
        if (made) ++produced;
        return made;
    }
    WzSmartPtr<WzGiSectionGeometryMap> createSectionGeometryMap() override
    {
        return real().createSectionGeometryMap();
    }
    std::int32_t classifyExtents(const WzGiDrawable* pSection, const WzGeExtents3d& box) override
    {
        return real().classifyExtents(pSection, box);
    }
    std::vector<WzDbObjectId> found;
    int produced = 0;

private:
    static WzGiSectionGeometryManager& real() { return *WzGiSectionGeometryManager::instance(); }
};

// A database's context that hands devices a section geometry manager.
class LsSectionContext : public WzGiContextForDbDatabase
{
public:
    WzRxObjectPtr sectionGeometryManager() const override { return manager; }
    WzRxObjectPtr manager;
};

// No curve of the drawing says it may be cut: while it is attached, lines
// and lightweight polylines say so, as a modeler body does.
class LsSectionableOverrule : public WzGiDrawableOverrule
{
public:
    std::uint32_t setAttributes(WzGiDrawable* pSubject, WzGiDrawableTraits* pTraits) override
    {
        const std::uint32_t flags = WzGiDrawableOverrule::setAttributes(pSubject, pTraits);
        if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSub->setSectionable(true);
        return flags;
    }
};

struct LsSectionableCurves
{
    WzStaticRxObject<LsSectionableOverrule> overrule;
    bool wasOverruling = WzRxOverrule::isOverruling();
    LsSectionableCurves()
    {
        WzDbLine::desc()->addOverrule(WzGiDrawableOverrule::kListKind, &overrule);
        WzDbPolyline::desc()->addOverrule(WzGiDrawableOverrule::kListKind, &overrule);
        WzRxOverrule::setIsOverruling(true);
    }
    ~LsSectionableCurves()
    {
        WzRxOverrule::setIsOverruling(wasOverruling);
        WzDbLine::desc()->removeOverrule(WzGiDrawableOverrule::kListKind, &overrule);
        WzDbPolyline::desc()->removeOverrule(WzGiDrawableOverrule::kListKind, &overrule);
    }
};

constexpr std::uint32_t kLsBlockReferenceNodes = 0x20;

// How model space is shown: the device flags added (block reference nodes),
// whether the view keeps display lists, and a look at the model before it
// goes.
struct LsShown
{
    std::uint32_t deviceFlags = 0;
    bool displayLists = false;
    std::function<void(const WzGsBaseModel&)> inspect;
    // Runs before the frame whose primitives are answered.
    std::function<void()> beforeFrame;
};

// The block reference nodes of the model's block nodes.
std::vector<const WzGsBlockReferenceNode*> lsReferenceNodes(const WzGsBaseModel& model)
{
    std::vector<const WzGsBlockReferenceNode*> out;
    for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
        if (const auto* b = dynamic_cast<const WzGsBlockNode*>(p))
            out.insert(out.end(), b->references().begin(), b->references().end());
    return out;
}
}  // namespace

class LiveSectionDrawingTest : public VectorViewsTest<LayoutHelperTest>
{
protected:
    // What model space sends to the device, with or without a manager.
    std::vector<gstest::GsPrimitive> shown(WzDbDatabase* pDb, WzGiSectionGeometryManager* pManager,
                                           const LsShown& how = LsShown())
    {
        const WzSmartPtr<LsSectionContext> context = WzRxObjectImpl<LsSectionContext>::createObject();
        context->setDatabase(pDb, true);
        context->manager = WzRxObjectPtr(pManager);
        ShownModelSpace ms;
        WzGsDevicePtr device = newDevice(context.get());
        if (auto* d = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get())) d->setFlags(d->flags() | how.deviceFlags);
        EXPECT_TRUE(ms.show(device, pDb, false, how.displayLists));
        if (!ms.view) return {};
        // Looking down on the drawing's extents, a frame drawn afresh.
        ms.view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        ms.view->zoomExtents(pDb->getEXTMIN(), pDb->getEXTMAX());
        ms.view->primitives().clear();
        if (how.beforeFrame) how.beforeFrame();
        ms.device->update();
        std::vector<gstest::GsPrimitive> out = ms.view->primitives();
        if (how.inspect && ms.model) how.inspect(*ms.model);
        ms.release();
        return out;
    }
};

TEST_F(LiveSectionDrawingTest, EveryEntityDrawsAsWithoutASectionWhenTheModelerCannotCut)
{
    for (const char* ext : {".dwg", ".dxf"})
    {
        SCOPED_TRACE(ext);
        const WzDbDatabasePtr pDb = readDrawing(std::string("drawings/2018/LiveSection1") + ext);
        ASSERT_TRUE(pDb);
        const std::vector<gstest::GsPrimitive> plain = shown(pDb.get(), nullptr);
        ASSERT_FALSE(plain.empty());
        const WzSmartPtr<LsCountingManager> manager = WzRxObjectImpl<LsCountingManager>::createObject();
        const std::vector<gstest::GsPrimitive> sectioned = shown(pDb.get(), manager.get());
        // The section plane of model space (handle 228) is live.
        ASSERT_FALSE(manager->found.empty());
        EXPECT_EQ(manager->found[0].ownHandle().value(), 0x228u);
        EXPECT_EQ(manager->produced, 0);
        ASSERT_EQ(sectioned.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
        {
            SCOPED_TRACE(i);
            gstest::expectSamePrimitive(plain[i], sectioned[i]);
        }
    }
}

// The stand-in cuts the drawing's curves, in their order, into four lists of
// one line each, at their own heights; the fourth draws its line once for
// each of the markers 5, 6, 9 and 7. Each curve's place takes the third,
// fourth, first and second list; in the fourth, markers 5 and 9 take the
// face transparency, 6 the edge transparency, and 7 keeps what is in force.
TEST_F(LiveSectionDrawingTest, TheDrawingsCurvesAreReplacedByTheFourListsInTheirOrder)
{
    const LsSectionableCurves sectionable;
    const WzSmartPtr<gstest::StandInSectionManager> manager =
        WzRxObjectImpl<gstest::StandInSectionManager>::createObject();
    manager->findsRealSection = true;
    manager->lists.m_faceTransparency = 30;
    manager->lists.m_edgeTransparency = 80;
    const std::uint32_t opaque = 0x20000FFu, face = 0x2000000u + 178u, edge = 0x2000000u + 51u;
    // Lists by number, with the transparency each line was drawn with.
    const std::vector<std::pair<int, std::uint32_t>> cutOnce = {
        {3, opaque}, {4, face}, {4, edge}, {4, face}, {4, face}, {1, opaque}, {2, opaque}};
    for (const char* ext : {".dwg", ".dxf"})
    {
        SCOPED_TRACE(ext);
        const WzDbDatabasePtr pDb = readDrawing(std::string("drawings/2018/LiveSection1") + ext);
        ASSERT_TRUE(pDb);
        // The pieces lie across the middle of the drawing, in the view.
        const WzGePoint3d lo = pDb->getEXTMIN(), hi = pDb->getEXTMAX();
        const double y = (lo.y + hi.y) / 2, step = (hi.y - lo.y) / 16;
        WzGiSectionGeometry& lists = manager->lists;
        for (auto* pList : {&lists.m_boundary, &lists.m_fill, &lists.m_background, &lists.m_foreground})
            pList->setLogicalLength(0);
        lists.m_boundary.append(gstest::liveSectionPiece(y + step, {104}, lo.x, hi.x));
        lists.m_fill.append(gstest::liveSectionPiece(y + 2 * step, {107}, lo.x, hi.x));
        lists.m_background.append(gstest::liveSectionPiece(y + 3 * step, {103}, lo.x, hi.x));
        lists.m_foreground.append(gstest::liveSectionPiece(y + 4 * step, {5, 6, 9, 7}, lo.x, hi.x));
        // Through display lists: the cache's regeneration is what engages
        // the section.
        LsShown how;
        how.displayLists = true;
        how.beforeFrame = [&manager] { manager->cut.clear(); };
        const std::vector<gstest::GsPrimitive> sectioned = shown(pDb.get(), manager.get(), how);
        std::vector<std::uint64_t> cutHandles;
        for (const WzDbObjectId& id : manager->cut) cutHandles.push_back(id.ownHandle().value());
        // The polyline, the line, and the four lines of the dimension's block.
        EXPECT_EQ(cutHandles, (std::vector<std::uint64_t>{0x21E, 0x226, 0x248, 0x249, 0x24A, 0x24B}));
        // The recording keeps no markers: a piece is a level line across
        // the whole drawing (its ends are the frame's outermost x), and its
        // height tells its list (the device's y runs down).
        double x0 = 1e300, x1 = -1e300;
        for (const gstest::GsPrimitive& p : sectioned)
            for (const WzGePoint3d& q : p.points) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        const auto isPiece = [&](const gstest::GsPrimitive& p)
        {
            return p.kind == "polyline" && p.points.size() == 2 && std::fabs(p.points[0].y - p.points[1].y) < 1e-9 &&
                   std::fabs(std::min(p.points[0].x, p.points[1].x) - x0) < 1e-9 &&
                   std::fabs(std::max(p.points[0].x, p.points[1].x) - x1) < 1e-9;
        };
        std::set<double, std::greater<double>> heights;
        for (const gstest::GsPrimitive& p : sectioned)
            if (isPiece(p)) heights.insert(p.points[0].y);
        ASSERT_EQ(heights.size(), 4u);
        std::vector<std::pair<int, std::uint32_t>> pieces, expected;
        for (const gstest::GsPrimitive& p : sectioned)
            if (isPiece(p))
                pieces.emplace_back(int(std::distance(heights.begin(), heights.find(p.points[0].y))) + 1,
                                    p.traits.m_transparency);
        for (std::size_t i = 0; i < cutHandles.size(); ++i) expected.insert(expected.end(), cutOnce.begin(), cutOnce.end());
        EXPECT_EQ(pieces, expected);
    }
}

// Two inserts of a block holding a line, under the drawing's live section:
// each reference has its line cut where it places it, whether the device
// gives block references nodes of their own (which would otherwise share
// one recording of the block between them) or not.
TEST_F(LiveSectionDrawingTest, EveryBlockReferenceHasItsOwnCutWithOrWithoutBlockNodes)
{
    const LsSectionableCurves sectionable;
    const WzDbDatabasePtr pDb = readDrawing("drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pDb);
    std::vector<WzGeMatrix3d> placements;
    {
        WzDbObjectPtr table = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"CutTwice"));
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
        line->setEndPoint(WzGePoint3d(3, 1.3, 0));
        record->appendEntity(line.get());
        WzDbObjectPtr space = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzGePoint3d at[2] = {WzGePoint3d(1.5, 2.5, 0), WzGePoint3d(-4, 0.75, 0)};
        for (int i = 0; i < 2; ++i)
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(block);
            insert->setPosition(at[i]);
            insert->setRotation(0.3 + i);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
            placements.push_back(insert->blockTransform());
        }
    }
    const WzSmartPtr<gstest::StandInSectionManager> manager =
        WzRxObjectImpl<gstest::StandInSectionManager>::createObject();
    manager->findsRealSection = true;
    manager->lists.m_background.append(gstest::liveSectionPiece(3, {103}));
    // Whether the block references drew plain implementations.
    std::vector<bool> plain;
    const auto inspect = [&plain](const WzGsBaseModel& model)
    {
        plain.clear();
        for (const WzGsBlockReferenceNode* p : lsReferenceNodes(model))
            plain.push_back(p->impl() && !p->impl()->isSharedReference());
    };
    // Without a section the block nodes share one recording: what is
    // tested below is not for want of sharing.
    shown(pDb.get(), nullptr, LsShown{kLsBlockReferenceNodes, true, inspect, {}});
    EXPECT_EQ(plain, (std::vector<bool>{false, false}));

    std::vector<gstest::GsPrimitive> drawn[2];
    std::vector<WzGeMatrix3d> transforms[2];
    for (int blockNodes = 0; blockNodes < 2; ++blockNodes)
    {
        SCOPED_TRACE(blockNodes);
        drawn[blockNodes] = shown(pDb.get(), manager.get(),
                                  LsShown{blockNodes ? kLsBlockReferenceNodes : 0u, true, inspect,
                                          [&manager] { manager->transforms.clear(); }});
        transforms[blockNodes] = manager->transforms;
        // The drawing's polyline, line and dimension lines, then the line of
        // each insert where it places it.
        ASSERT_EQ(manager->transforms.size(), 8u);
        const WzGeMatrix3d& a = manager->transforms[6];
        const WzGeMatrix3d& b = manager->transforms[7];
        EXPECT_TRUE((a.isEqualTo(placements[0]) && b.isEqualTo(placements[1])) ||
                    (a.isEqualTo(placements[1]) && b.isEqualTo(placements[0])));
        if (blockNodes)
        {
            EXPECT_EQ(plain, (std::vector<bool>{true, true}));
        }
    }
    ASSERT_EQ(transforms[1].size(), transforms[0].size());
    for (std::size_t i = 0; i < transforms[0].size(); ++i) EXPECT_TRUE(transforms[1][i].isEqualTo(transforms[0][i])) << i;
    ASSERT_EQ(drawn[1].size(), drawn[0].size());
    for (std::size_t i = 0; i < drawn[0].size(); ++i)
    {
        SCOPED_TRACE(i);
        gstest::expectSamePrimitive(drawn[0][i], drawn[1][i]);
    }
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Cuts as the stand-in does, but fails for the entity of one handle (with
// an error of the program, or with something else), or answers lists that
// hold the entity being cut itself and empty places.
class LsFailingManager : public gstest::StandInSectionManager
{
public:
    std::uint64_t failsFor = 0;
    bool foreign = false;
    bool listsTheEntity = false;
    bool generateSectionGeometry(const WzGiDrawable* pSection, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override
    {
        if (pEntity && pEntity->id().ownHandle().value() == failsFor)
        {
            if (foreign) throw 7;
            throw WzError(eInvalidInput);
        }
        const bool made = StandInSectionManager::generateSectionGeometry(pSection, pEntity, xform, result);
        if (made && listsTheEntity && pEntity)
        {
            if (auto* pOwn = dynamic_cast<WzDbEntity*>(const_cast<WzGiDrawable*>(pEntity)))
            {
                result.m_background.append(WzSmartPtr<WzDbEntity>(pOwn));
                result.m_foreground.append(WzSmartPtr<WzDbEntity>());
            }
        }
        return made;
    }
};
}  // namespace

// A manager that fails to cut one entity (with an error of the program or
// anything else) costs that entity only: the others are still cut, in the
// same frame. Lists that hold the cut entity itself draw it plain instead
// of cutting it again.
TEST_F(LiveSectionDrawingTest, AManagerThatFailsOrListsTheCutEntityCostsThatEntityOnly)
{
    const LsSectionableCurves sectionable;
    const WzDbDatabasePtr pDb = readDrawing("drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pDb);
    struct Case
    {
        std::uint64_t failsFor;
        bool foreign, listsTheEntity;
    };
    const Case cases[] = {{0x226, false, false}, {0x226, true, false}, {0x249, false, false}, {0, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failsFor);
        SCOPED_TRACE(c.foreign);
        const WzSmartPtr<LsFailingManager> manager = WzRxObjectImpl<LsFailingManager>::createObject();
        manager->findsRealSection = true;
        manager->failsFor = c.failsFor;
        manager->foreign = c.foreign;
        manager->listsTheEntity = c.listsTheEntity;
        manager->lists.m_background.append(gstest::liveSectionPiece(3, {103}));
        LsShown how;
        how.displayLists = true;
        how.beforeFrame = [&manager] { manager->cut.clear(); };
        const std::vector<gstest::GsPrimitive> drawn = shown(pDb.get(), manager.get(), how);
        std::vector<std::uint64_t> cutHandles;
        for (const WzDbObjectId& id : manager->cut) cutHandles.push_back(id.ownHandle().value());
        std::vector<std::uint64_t> expected;
        for (std::uint64_t h : {0x21Eu, 0x226u, 0x248u, 0x249u, 0x24Au, 0x24Bu})
            if (h != c.failsFor) expected.push_back(h);
        EXPECT_EQ(cutHandles, expected);
        // The plain drawing of the failed entity, or of the listed one,
        // still reaches the device.
        EXPECT_FALSE(drawn.empty());
    }
}
}  // namespace layouttest

namespace layouttest
{
// A solid and a region added to model space under the drawing's live
// section say by themselves that they may be cut (no overrule): the
// stand-in is asked for them, and for nothing else, and each is replaced
// by the lists; with the program's manager, which cannot cut them, the
// model draws as it does without a section.
TEST_F(LiveSectionDrawingTest, ModelerBodiesAreCutByTheirOwnSayAndDrawPlainWhenTheyCannotBe)
{
    const WzDbDatabasePtr pDb = readDrawing("drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pDb);
    std::vector<std::uint64_t> bodies;
    {
        WzDbObjectPtr space = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDb3dSolid> solid = createInstance<WzDb3dSolid>();
        bodies.push_back(checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(solid.get()).ownHandle().value());
        const WzSmartPtr<WzDbRegion> region = createInstance<WzDbRegion>();
        bodies.push_back(checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(region.get()).ownHandle().value());
    }
    const WzSmartPtr<gstest::StandInSectionManager> manager =
        WzRxObjectImpl<gstest::StandInSectionManager>::createObject();
    manager->findsRealSection = true;
    // The piece lies across the middle of the drawing, in the view.
    const WzGePoint3d lo = pDb->getEXTMIN(), hi = pDb->getEXTMAX();
    manager->lists.m_background.append(gstest::liveSectionPiece((lo.y + hi.y) / 2, {103}, lo.x, hi.x));
    LsShown how;
    how.displayLists = true;
    how.beforeFrame = [&manager] { manager->cut.clear(); };
    const std::vector<gstest::GsPrimitive> cut = shown(pDb.get(), manager.get(), how);
    std::vector<std::uint64_t> cutHandles;
    for (const WzDbObjectId& id : manager->cut) cutHandles.push_back(id.ownHandle().value());
    EXPECT_EQ(cutHandles, bodies);

    LsShown lists;
    lists.displayLists = true;
    const std::vector<gstest::GsPrimitive> plain = shown(pDb.get(), nullptr, lists);
    const WzSmartPtr<LsCountingManager> real = WzRxObjectImpl<LsCountingManager>::createObject();
    const std::vector<gstest::GsPrimitive> sectioned = shown(pDb.get(), real.get(), lists);
    EXPECT_FALSE(real->found.empty());
    EXPECT_EQ(real->produced, 0);
    // The stand-in's piece stands for each body, beside the curves.
    EXPECT_EQ(cut.size(), plain.size() + bodies.size());
    ASSERT_EQ(sectioned.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        SCOPED_TRACE(i);
        gstest::expectSamePrimitive(plain[i], sectioned[i]);
    }
}
}  // namespace layouttest

namespace layouttest
{
// A block placed inside another block under the live section: the line of
// the inner block is cut where both placements together put it, with block
// nodes or without.
TEST_F(LiveSectionDrawingTest, ANestedBlocksLineIsCutWhereBothPlacementsPutIt)
{
    const LsSectionableCurves sectionable;
    const WzDbDatabasePtr pDb = readDrawing("drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pDb);
    WzGeMatrix3d placed;
    {
        WzDbObjectPtr table = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        WzDbObjectId blocks[2];
        for (int i = 0; i < 2; ++i)
        {
            WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
            record->setName(WzString(i ? u"Outer" : u"Inner"));
            blocks[i] = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
            if (i == 0)
            {
                WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
                line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
                line->setEndPoint(WzGePoint3d(3, 1.3, 0));
                record->appendEntity(line.get());
            }
            else
            {
                WzDbBlockReferencePtr inner = WzDbBlockReference::createObject();
                inner->setBlockTableRecord(blocks[0]);
                inner->setPosition(WzGePoint3d(0.5, -1, 0));
                inner->setRotation(0.7);
                placed = inner->blockTransform();
                record->appendEntity(inner.get());
            }
        }
        WzDbObjectPtr space = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        WzDbBlockReferencePtr outer = WzDbBlockReference::createObject();
        outer->setBlockTableRecord(blocks[1]);
        outer->setPosition(WzGePoint3d(1.5, 2.5, 0));
        outer->setRotation(0.3);
        outer->setScaleFactors(WzGeScale3d(2, 2, 2));
        placed = outer->blockTransform() * placed;
        checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(outer.get());
    }
    const WzSmartPtr<gstest::StandInSectionManager> manager =
        WzRxObjectImpl<gstest::StandInSectionManager>::createObject();
    manager->findsRealSection = true;
    manager->lists.m_background.append(gstest::liveSectionPiece(3, {103}));
    for (std::uint32_t flags : {0u, kLsBlockReferenceNodes})
    {
        SCOPED_TRACE(flags);
        shown(pDb.get(), manager.get(),
              LsShown{flags, true, {}, [&manager] { manager->transforms.clear(); }});
        ASSERT_EQ(manager->transforms.size(), 7u);
        EXPECT_TRUE(manager->transforms[6].isEqualTo(placed));
    }
}
}  // namespace layouttest

namespace layouttest
{
// One model shown by two devices, one whose context hands a manager that
// cuts and one whose context hands none: whichever view the model has
// first, the first device's frame is cut and the second's is plain, frame
// after frame.
TEST_F(LiveSectionDrawingTest, OneModelShownWithAndWithoutASectionManager)
{
    const LsSectionableCurves sectionable;
    const WzDbDatabasePtr pDb = readDrawing("drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pDb);
    const std::vector<gstest::GsPrimitive> plain = shown(pDb.get(), nullptr, LsShown{0, true, {}, {}});
    ASSERT_FALSE(plain.empty());
    const WzSmartPtr<gstest::StandInSectionManager> manager =
        WzRxObjectImpl<gstest::StandInSectionManager>::createObject();
    manager->findsRealSection = true;
    const WzGePoint3d lo = pDb->getEXTMIN(), hi = pDb->getEXTMAX();
    manager->lists.m_background.append(gstest::liveSectionPiece((lo.y + hi.y) / 2, {103}, lo.x, hi.x));
    for (bool cutFirst : {true, false})
    {
        SCOPED_TRACE(cutFirst);
        WzSmartPtr<LsSectionContext> contexts[2];
        WzGsDevicePtr devices[2];
        WzSmartPtr<gstest::GsVectorView> views[2];
        for (int i = 0; i < 2; ++i)
        {
            contexts[i] = WzRxObjectImpl<LsSectionContext>::createObject();
            contexts[i]->setDatabase(pDb.get(), true);
            if (i == 0) contexts[i]->manager = WzRxObjectPtr(manager.get());
            devices[i] = newDevice(contexts[i].get());
        }
        auto* pFirst = dynamic_cast<WzGsBaseVectorizeDevice*>(devices[0].get());
        ASSERT_TRUE(pFirst);
        const WzSmartPtr<WzGsModel> m = pFirst->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        model->setOpenDrawableFn(&ShownModelSpace::openForModel);
        WzDbObjectPtr modelSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        for (int k = 0; k < 2; ++k)
        {
            const int i = cutFirst ? k : 1 - k;
            const WzSmartPtr<WzGsView> p = devices[i]->createView(nullptr, false);
            views[i] = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
            ASSERT_TRUE(views[i]);
            views[i]->displayLists = true;
            devices[i]->addView(views[i].get());
            devices[i]->onSize(WzGsDCRect{{0, 600}, {800, 0}});
            views[i]->addDrawable(modelSpace.get(), model.get());
            views[i]->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
            views[i]->zoomExtents(lo, hi);
        }
        for (int frame = 0; frame < 2; ++frame)
            for (int i = 0; i < 2; ++i)
            {
                SCOPED_TRACE(frame * 10 + i);
                views[i]->primitives().clear();
                manager->cut.clear();
                views[i]->invalidate();
                devices[i]->update();
                const std::vector<gstest::GsPrimitive>& got = views[i]->primitives();
                if (i == 1)
                {
                    EXPECT_TRUE(manager->cut.empty());
                    ASSERT_EQ(got.size(), plain.size());
                    for (std::size_t j = 0; j < plain.size(); ++j) gstest::expectSamePrimitive(plain[j], got[j]);
                }
                else if (frame == 0)
                {
                    EXPECT_EQ(manager->cut.size(), 6u);
                }
                if (i == 0)
                {
                    bool piece = false;
                    for (const gstest::GsPrimitive& p : got)
                        piece = piece || (p.kind == "polyline" && p.points.size() == 2 &&
                                          std::fabs(p.points[0].y - p.points[1].y) < 1e-9 &&
                                          std::fabs(p.points[0].x - p.points[1].x) > 500);
                    EXPECT_TRUE(piece);
                }
            }
        for (int i = 0; i < 2; ++i)
        {
            views[i]->eraseAllDrawables();
            devices[i]->eraseView(views[i].get());
        }
    }
}
}  // namespace layouttest
