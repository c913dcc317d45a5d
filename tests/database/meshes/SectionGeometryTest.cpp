// The section geometry manager and map: what the manager answers for
// drawables that are no sections, the classification of boxes against the
// planes of a section line, and the map cutting each entity once per
// section and nesting path.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionSettings.h"
#include "database/scene/WzDbMaterial.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiPathNode.h"

namespace section_geometry_test
{
// A drawable outside any database.
class LooseDrawable : public WzGiDrawable
{
public:
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
};

class Node : public WzGiPathNode
{
public:
    Node(const WzDbObjectId& id, const Node* pParent) : m_id(id), m_pParent(pParent) {}
    const WzGiPathNode* parent() const override { return m_pParent; }
    WzDbObjectId persistentDrawableId() const override { return m_id; }
    const WzGiDrawable* transientDrawable() const override { return nullptr; }
    std::int64_t selectionMarker() const override { return 0; }
    WzDbObjectId m_id;
    const Node* m_pParent;
};

// Cuts every entity but the one named to fail, counting the cuts; a plane
// section line is given for every drawable.
class CountingManager : public WzGiSectionGeometryManagerImpl
{
public:
    bool generateSectionGeometry(const WzGiDrawable*, const WzGiDrawable* pEntity, const WzGeMatrix3d& xform,
                                 WzGiSectionGeometry& result) override
    {
        ++m_cuts;
        result.m_faceTransparency = int(xform(0, 3));
        return pEntity != m_pFailing;
    }
    bool planeSectionLine(const WzGiDrawable*, WzSectionLine& line) const override
    {
        line = m_line;
        return true;
    }
    int m_cuts = 0;
    const WzGiDrawable* m_pFailing = nullptr;
    WzSectionLine m_line;
};

class SectionGeometryTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId newObject()
    {
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        return m_pDb->addObject(p.get());
    }
    WzDbDatabasePtr m_pDb;
};

TEST_F(SectionGeometryTest, WithoutSectionsTheManagerFindsAndCutsNothing)
{
    WzGiSectionGeometryManager* pManager = WzGiSectionGeometryManager::instance();
    ASSERT_EQ(pManager, WzGiSectionGeometryManager::instance());
    WzDbObjectId settings;
    EXPECT_TRUE(pManager->findLiveSection(m_pDb->modelSpaceBlockId(), settings).isNull());
    EXPECT_TRUE(pManager->findLiveSection(WzDbObjectId(), settings).isNull());
    EXPECT_TRUE(settings.isNull());
    LooseDrawable loose;
    EXPECT_FALSE(pManager->isLiveSectionEnabled(&loose));
    EXPECT_EQ(pManager->classifyExtents(&loose, WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1))), -2);
    WzGiSectionGeometry result;
    EXPECT_FALSE(pManager->generateSectionGeometry(&loose, &loose, WzGeMatrix3d::kIdentity, result));
    // A transient section: with a height given it reaches a volume, its live
    // section is on and its own settings show the foreground opaque.
    const double top = 5.0;
    WzArray<WzGePoint3d> line;
    line.append(WzGePoint3d(1, 2, 0));
    line.append(WzGePoint3d(4, 6, 0));
    const WzSmartPtr<WzGiDrawable> pTransient =
        pManager->createSection(m_pDb.get(), WzDbObjectId(), line, WzGeVector3d(0, 0, 2), &top, nullptr);
    const auto* pSection = dynamic_cast<const WzDbSection*>(pTransient.get());
    ASSERT_TRUE(pSection);
    EXPECT_EQ(pSection->state(), WzDbSection::kVolume);
    EXPECT_TRUE(pManager->isLiveSectionEnabled(pSection));
    EXPECT_FALSE(pSection->isPersistent());
    const WzSmartPtr<WzDbSectionSettings> pSettings = pSection->getSettings(WzDb::kForRead);
    ASSERT_TRUE(pSettings);
    EXPECT_TRUE(pSettings->visibility(1, 8));
    EXPECT_EQ(pSettings->faceTransparency(1, 8), 0);
    EXPECT_FALSE(pSettings->fillVisibility(1, 2));
    // A map of the real manager remembers that nothing could be cut.
    const WzSmartPtr<WzGiSectionGeometryMap> pMap = pManager->createSectionGeometryMap();
    const Node node(newObject(), nullptr);
    EXPECT_EQ(pMap->sectionGeometry(&loose, &node, &loose, WzGeMatrix3d::kIdentity), nullptr);
}

TEST_F(SectionGeometryTest, BoxesAreClassifiedAgainstEveryPlaneOfTheLine)
{
    // A line along an arbitrary direction in the xy plane, vertical z: the
    // plane normal is z x (b - a).
    const WzGeVector3d dir = WzGeVector3d(3.0, 4.0, 0.0) / 5.0;
    const WzGePoint3d a(1.0, 2.0, 0.0);
    WzSectionLine line;
    line.m_vertices.append(a);
    line.m_vertices.append(a + dir * 10.0);
    line.m_verticalDir = WzGeVector3d(0, 0, 1);
    line.m_normal = WzGeVector3d(-dir.y, dir.x, 0.0);
    line.m_viewingDir = line.m_normal;
    const WzGeVector3d n(-dir.y, dir.x, 0.0); // the plane's unit normal
    auto box = [&](double offset, double half) {
        const WzGePoint3d c = a + dir * 3.0 + n * offset;
        return WzGeExtents3d(WzGePoint3d(c.x - half, c.y - half, -1.0), WzGePoint3d(c.x + half, c.y + half, 1.0));
    };
    const struct
    {
        const char* name;
        double offset, half;
        std::int32_t expected;
    } rows[] = {
        {"wholly on the normal's side", 2.0, 0.5, -1},
        {"wholly on the other side", -2.0, 0.5, 1},
        {"crossing", 0.2, 0.5, 0},
        // Axis-aligned box on a slanted plane: its nearest corner lies
        // offset - half * (|nx| + |ny|) from the plane.
        {"touching within 1e-10", 0.5 * (0.8 + 0.6) + 5e-11, 0.5, 0},
        {"clear by 1e-9", 0.5 * (0.8 + 0.6) + 1e-9, 0.5, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WzGiSectionGeometryManagerImpl::classifyAgainstLine(line, box(row.offset, row.half)), row.expected)
            << row.name;

    // Looking at the back reverses the sides.
    line.m_viewingDir = -line.m_normal;
    EXPECT_EQ(WzGiSectionGeometryManagerImpl::classifyAgainstLine(line, box(2.0, 0.5)), 1);

    // Degenerate segments and segments along the vertical are passed over;
    // with none left the answer is 0.
    WzSectionLine flat = line;
    flat.m_vertices.setLogicalLength(0);
    flat.m_vertices.append(a);
    flat.m_vertices.append(a + WzGeVector3d(0, 0, 1e-11));
    flat.m_vertices.append(a + WzGeVector3d(0, 0, 4.0));
    EXPECT_EQ(WzGiSectionGeometryManagerImpl::classifyAgainstLine(flat, box(2.0, 0.5)), 0);

    // Two segments: a box on the kept side of both is -1; one on the kept
    // side of the first and the other side of the second is 0.
    WzSectionLine bent;
    bent.m_verticalDir = WzGeVector3d(0, 0, 1);
    bent.m_normal = bent.m_viewingDir = WzGeVector3d(0, 1, 0);
    for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(10, 10, 0)})
        bent.m_vertices.append(p);
    // First plane normal (0, 1, 0), second (-1, 0, 0).
    EXPECT_EQ(WzGiSectionGeometryManagerImpl::classifyAgainstLine(
                  bent, WzGeExtents3d(WzGePoint3d(2, 2, 0), WzGePoint3d(3, 3, 1))),
              -1);
    EXPECT_EQ(WzGiSectionGeometryManagerImpl::classifyAgainstLine(
                  bent, WzGeExtents3d(WzGePoint3d(12, 2, 0), WzGePoint3d(13, 3, 1))),
              0);

    // Through the manager: a drawable with a plane line is classified.
    WzStaticRxObject<CountingManager> manager;
    manager.m_line = line;
    LooseDrawable section;
    EXPECT_EQ(manager.classifyExtents(&section, box(2.0, 0.5)), 1);
}

TEST_F(SectionGeometryTest, TheMapCutsEachEntityOncePerSectionAndPath)
{
    WzStaticRxObject<CountingManager> manager;
    const WzSmartPtr<WzGiSectionGeometryMap> pMap = manager.createSectionGeometryMap();
    LooseDrawable transientSection, entity, failing;
    manager.m_pFailing = &failing;
    const WzDbObjectPtr pSectionObject = newObject().open(WzDb::kForRead);
    const WzDbObjectId entityId = newObject(), outer = newObject(), inner = newObject();
    WzGeMatrix3d move;
    move(0, 3) = 7.0;

    // The entity alone, then inside one reference, then inside the same
    // reference held by another: three entries.
    const Node alone(entityId, nullptr);
    const Node ref(outer, nullptr);
    const Node nested(entityId, &ref);
    const Node deeper(inner, nullptr);
    const Node refInDeeper(outer, &deeper);
    const Node nestedDeeper(entityId, &refInDeeper);
    const WzGiSectionGeometry* pAlone = pMap->sectionGeometry(pSectionObject.get(), &alone, &entity, move);
    ASSERT_NE(pAlone, nullptr);
    EXPECT_EQ(pAlone->m_faceTransparency, 7);
    EXPECT_EQ(pAlone->m_edgeTransparency, 50);
    const WzGiSectionGeometry* pNested = pMap->sectionGeometry(pSectionObject.get(), &nested, &entity, move);
    const WzGiSectionGeometry* pDeeper = pMap->sectionGeometry(pSectionObject.get(), &nestedDeeper, &entity, move);
    EXPECT_EQ(manager.m_cuts, 3);
    EXPECT_NE(pNested, pAlone);
    EXPECT_NE(pDeeper, pNested);
    // Asked again: the kept records, no new cut.
    EXPECT_EQ(pMap->sectionGeometry(pSectionObject.get(), &nested, &entity, move), pNested);
    EXPECT_EQ(pMap->sectionGeometry(pSectionObject.get(), &alone, &entity, move), pAlone);
    EXPECT_EQ(manager.m_cuts, 3);

    // Another section keeps its own table.
    EXPECT_NE(pMap->sectionGeometry(&transientSection, &alone, &entity, move), nullptr);
    EXPECT_EQ(manager.m_cuts, 4);

    // A failed cut is remembered and not tried again.
    const Node failingNode(newObject(), nullptr);
    EXPECT_EQ(pMap->sectionGeometry(pSectionObject.get(), &failingNode, &failing, move), nullptr);
    EXPECT_EQ(pMap->sectionGeometry(pSectionObject.get(), &failingNode, &failing, move), nullptr);
    EXPECT_EQ(manager.m_cuts, 5);

    // A path whose innermost link is outside any database gives nothing.
    const Node outside(WzDbObjectId(), &ref);
    EXPECT_EQ(pMap->sectionGeometry(pSectionObject.get(), &outside, &entity, move), nullptr);
    EXPECT_EQ(manager.m_cuts, 5);

    // Cleared, everything is cut anew.
    pMap->clear();
    EXPECT_NE(pMap->sectionGeometry(pSectionObject.get(), &alone, &entity, move), nullptr);
    EXPECT_EQ(manager.m_cuts, 6);
}
} // namespace section_geometry_test
