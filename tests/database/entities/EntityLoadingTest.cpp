// The raw operations the readers of files before release 13 use on the
// entities they read, given entities of another class: a clear error, never
// a follower or sequence end hung on an entity that keeps none.

#include "database/audit/NewDatabaseFixture.h"

#include <functional>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntityLoading.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "support/WzTestSupport.h"

namespace entity_loading_test
{
using wztest::thrownCode;

class EntityLoadingTest : public NewDatabaseFixture
{
protected:
    // The entity in model space.
    void add(WzDbEntity* pEntity)
    {
        WzDbObjectPtr pObject = m_pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pEntity);
    }
};

TEST_F(EntityLoadingTest, FollowerLinksRefuseEntitiesOfAnotherClass)
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    WzSmartPtr<WzDbLine> pOtherLine = WzDbLine::createObject();
    WzSmartPtr<WzDb2dPolyline> pPolyline = WzDb2dPolyline::createObject();
    WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
    WzSmartPtr<WzDbSequenceEnd> pSequenceEnd = WzDbSequenceEnd::createObject();
    add(pLine.get());
    add(pOtherLine.get());
    add(pPolyline.get());
    m_pDb->addObject(pSequenceEnd.get());
    const WzDbObjectId modelSpace = m_pDb->modelSpaceBlockId();
    const struct
    {
        const char* what;
        std::function<void()> call;
        WzResult expected;
    } cases[] = {
        {"vertex following a line", [&] { WzDbEntityLoading::appendFollowerRaw(pLine.get(), pVertex.get()); },
         eNotThatKindOfClass},
        {"line following a polyline", [&] { WzDbEntityLoading::appendFollowerRaw(pPolyline.get(), pLine.get()); },
         eIllegalEntityType},
        {"sequence end of a line", [&] { WzDbEntityLoading::setSequenceEndRaw(pLine.get(), pSequenceEnd.get()); },
         eNotThatKindOfClass},
        {"line as a polyline's sequence end",
         [&] { WzDbEntityLoading::setSequenceEndRaw(pPolyline.get(), pOtherLine.get()); }, eNotThatKindOfClass},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownCode(c.call), c.expected) << c.what;
    // Nothing refused was linked: the line stays owned by model space.
    EXPECT_TRUE(pVertex->objectId().isNull());
    EXPECT_TRUE(pSequenceEnd->ownerId().isNull());
    EXPECT_EQ(pOtherLine->ownerId(), modelSpace);
    EXPECT_NO_THROW(WzDbEntityLoading::appendFollowerRaw(pPolyline.get(), pVertex.get()));
    EXPECT_EQ(pVertex->ownerId(), pPolyline->objectId());
    EXPECT_NO_THROW(WzDbEntityLoading::setSequenceEndRaw(pPolyline.get(), pSequenceEnd.get()));
    EXPECT_EQ(pSequenceEnd->ownerId(), pPolyline->objectId());
}
} // namespace entity_loading_test
