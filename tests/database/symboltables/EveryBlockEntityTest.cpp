// The walk of the steps after a read over every entity of every block: what a
// step does not want is passed over unopened, what it wants is opened and
// handed over, an erased entity never; while an overrule may watch opens,
// every entity is opened as before.

#include "database/audit/NewDatabaseFixture.h"

#include <set>
#include <vector>

#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxOverrule.h"

namespace every_block_entity_test
{
// Counts the opens of the lines it watches.
class CountingOpens : public WzDbObjectOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    WzResult open(WzDbObject* pSubject, int mode) override
    {
        ++m_opens;
        return WzDbObjectOverrule::open(pSubject, mode);
    }
    int m_opens = 0;
};

class EveryBlockEntityTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        auto pModel = checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        auto pTable = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"Walked"));
        pTable->add(pBlock.get());
        // Lines and circles mixed, in model space and in a block.
        for (int i = 0; i < 12; ++i)
        {
            WzDbBlockTableRecord* pOwner = i % 3 == 2 ? pBlock.get() : pModel.get();
            if (i % 2)
            {
                WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
                pCircle->setCenter(WzGePoint3d(i, -2.5 * i, 0.5));
                pCircle->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
                pCircle->setRadius(0.25 + i);
                m_circles.insert(pOwner->appendEntity(pCircle.get()).stub());
            }
            else
            {
                WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
                pLine->setStartPoint(WzGePoint3d(0.1 * i, 3.0, -1.0));
                pLine->setEndPoint(WzGePoint3d(7.0, 0.3 * i, 2.0));
                m_lines.push_back(pOwner->appendEntity(pLine.get()));
            }
        }
        // One erased circle: never handed over.
        const WzDbObjectId erased(const_cast<WzDbStub*>(*m_circles.begin()));
        ASSERT_EQ(erased.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
        m_circles.erase(erased.stub());
    }

    // The stubs the walk hands over, when it wants the circles only.
    std::set<const WzDbStub*> walkWantingCircles()
    {
        std::set<const WzDbStub*> handed;
        const auto isCircle = [](const WzDbObject* pObject) {
            return dynamic_cast<const WzDbCircle*>(pObject) != nullptr;
        };
        forEveryBlockEntity(m_pDb.get(), isCircle, [&](WzDbObjectPtr& pObject, const WzDbObjectId& id) {
            EXPECT_TRUE(pObject->isReadEnabled());
            EXPECT_EQ(pObject->objectId(), id);
            if (isCircle(pObject.get())) handed.insert(id.stub());
        });
        return handed;
    }

    std::vector<WzDbObjectId> m_lines;
    std::set<const WzDbStub*> m_circles;
};

TEST_F(EveryBlockEntityTest, WantedEntitiesAreOpenedAndTheOthersPassedOverUnlessOverruled)
{
    WzStaticRxObject<CountingOpens> counting;
    ASSERT_TRUE(WzDbLine::desc()->addOverrule(WzDbObject::kObjectOverrule, &counting));

    // Overruling off: the lines are not opened at all.
    EXPECT_EQ(walkWantingCircles(), m_circles);
    WzRxOverrule::setIsOverruling(true);
    EXPECT_EQ(counting.m_opens, 0);
    // An overrule may watch opens: every line is opened, the same circles handed over.
    EXPECT_EQ(walkWantingCircles(), m_circles);
    EXPECT_EQ(counting.m_opens, int(m_lines.size()));
    WzRxOverrule::setIsOverruling(false);
    WzDbLine::desc()->removeOverrule(WzDbObject::kObjectOverrule, &counting);

    // The walk without a wish hands over every live entity.
    std::size_t all = 0;
    forEveryBlockEntity(m_pDb.get(), [&](WzDbObjectPtr&, const WzDbObjectId& id) {
        EXPECT_FALSE(id.isErased());
        ++all;
    });
    EXPECT_EQ(all, m_lines.size() + m_circles.size());
}
} // namespace every_block_entity_test
