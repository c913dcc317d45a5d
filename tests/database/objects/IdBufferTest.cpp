// The id buffer's walk removing ids: every other id, a run at the end, and
// the list read, appended to or walked by a second iterator while the first
// has removed ids and not yet moved on.

#include "../curves/CurveFixture.h"

#include <vector>

#include "database/objects/WzDbIdBuffer.h"
#include "tests/support/WzTestSupport.h"

namespace id_buffer_test
{
using curve_test::CurveTest;
using wztest::thrownCode;

class IdBufferTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbIdBuffer);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbIdBuffer);
        CurveTest::TearDownTestSuite();
    }
    // A resident buffer holding n ids of new objects, and those ids.
    WzDbIdBufferPtr filled(std::uint32_t n, std::vector<WzDbObjectId>& ids)
    {
        WzDbIdBufferPtr p = WzDbIdBuffer::createObject();
        m_pDb->addObject(p.get());
        for (std::uint32_t i = 0; i < n; ++i)
        {
            ids.push_back(addClosed());
            p->appendId(ids.back());
        }
        return p;
    }
    static std::vector<WzDbObjectId> listOf(const WzDbIdBuffer* p)
    {
        const WzDbObjectIdArray a = p->ids();
        return std::vector<WzDbObjectId>(a.begin(), a.end());
    }
};

TEST_F(IdBufferTest, RemovalsDuringAWalkKeepTheOthersInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<bool> remove;  // per id, in order
    } cases[] = {
        {"every other", {true, false, true, false, true, false, true}},
        {"a run at the end", {false, false, true, true, true}},
        {"a run at the start", {true, true, true, false, false}},
        {"all", {true, true, true}},
        {"none", {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<WzDbObjectId> ids, kept, walked;
        const WzDbIdBufferPtr p = filled(std::uint32_t(c.remove.size()), ids);
        {
            const WzDbIdBufferIteratorPtr pIt = p->newIdIterator();
            for (std::size_t i = 0; i < c.remove.size(); ++i)
            {
                ASSERT_FALSE(pIt->done());
                ASSERT_EQ(pIt->currentId(), ids[i]);
                if (c.remove[i])
                    pIt->removeCurrent();
                else
                {
                    kept.push_back(ids[i]);
                    pIt->advance();
                }
            }
            EXPECT_TRUE(pIt->done());
            EXPECT_EQ(thrownCode([&] { pIt->removeCurrent(); }), eInvalidIndex);
            EXPECT_EQ(listOf(p.get()), kept);
            for (pIt->restart(); !pIt->done(); pIt->advance()) walked.push_back(pIt->currentId());
            EXPECT_EQ(walked, kept);
        }
    }
}

TEST_F(IdBufferTest, OtherReadersSeeTheListWithoutTheRemovedIds)
{
    std::vector<WzDbObjectId> ids;
    const WzDbIdBufferPtr p = filled(6, ids);
    const WzDbIdBufferIteratorPtr pIt = p->newIdIterator();
    pIt->advance();
    pIt->removeCurrent();
    pIt->removeCurrent();
    // Read mid-walk: ids 1 and 2 are gone, the walk stands on id 3.
    EXPECT_EQ(listOf(p.get()), (std::vector<WzDbObjectId>{ids[0], ids[3], ids[4], ids[5]}));
    EXPECT_EQ(pIt->currentId(), ids[3]);
    pIt->removeCurrent();
    // A second walk finds the list as it stands and removes too.
    const WzDbIdBufferIteratorPtr pOther = p->newIdIterator();
    EXPECT_FALSE(pOther->seekId(ids[5]));
    pOther->removeCurrent();
    EXPECT_TRUE(pOther->done());
    EXPECT_EQ(pIt->currentId(), ids[4]);
    p->appendId(ids[1]);
    pIt->advance();
    EXPECT_EQ(pIt->currentId(), ids[1]);
    pIt->removeCurrent();
    EXPECT_TRUE(pIt->done());
    EXPECT_EQ(listOf(p.get()), (std::vector<WzDbObjectId>{ids[0], ids[4]}));
    EXPECT_TRUE(pOther->done());
}
} // namespace id_buffer_test
