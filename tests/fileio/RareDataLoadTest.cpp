// Entities and objects read from real drawings keep their rarely set data
// (visual styles, proxy graphics, the neighbours of older files, paging
// words, transient reactors) in a side record made only when one of them is
// set: a reader that stores null ids or empty bytes makes none, so a plain
// entity costs one pointer for all of it, and what a file does set is kept.

#include "DwgLoadFixture.h"

#include "database/objectmodel/WzDbEntityImpl.h"

namespace rare_data_load_test
{
class RareDataLoadTest : public DwgLoadFixture
{
};

// Whether an entity's record holds anything.
bool holdsRareData(const WzDbEntityImpl& impl)
{
    for (int i = 0; i < 3; ++i)
        if (!impl.visualStyleId(i).isNull()) return true;
    return !impl.graphicsBytes().isEmpty() || impl.entityLinks() || impl.rare().m_pMaterialMapping;
}

TEST_F(RareDataLoadTest, EntitiesOfDrawingsMakeTheSideRecordOnlyForDataTheyHold)
{
    // A DXF with a proxy entity, a 2018 DWG, and an R13 DWG, whose entities
    // are all read with their neighbours (the load takes them again).
    const char* names[] = {"example_r14.dxf", "example_2018.dwg", "example_r13.dwg"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        int plain = 0;
        for (const WzDbObjectPtr& p : modelEntities(pDb.get()))
        {
            ASSERT_TRUE(p);
            const auto* pImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()));
            EXPECT_EQ(pImpl->m_pRare != nullptr, holdsRareData(*pImpl)) << p->handle().value();
            if (!pImpl->m_pRare) ++plain;
            EXPECT_EQ(pImpl->m_pRareObjectData != nullptr,
                      pImpl->pagingWord() || pImpl->pagingTally() || !pImpl->transientReactors().isEmpty() ||
                          pImpl->nonResidentExtDict())
                << p->handle().value();
        }
        EXPECT_GT(plain, 0);
    }
}
} // namespace rare_data_load_test
