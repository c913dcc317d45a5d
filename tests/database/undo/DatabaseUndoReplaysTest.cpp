// Replays of the database's own undo records on a new drawing: the current
// layout switched back and forth by undo and redo.

#include "../audit/NewDatabaseFixture.h"

namespace
{
class DatabaseUndoReplaysTest : public NewDatabaseFixture
{
};

TEST_F(DatabaseUndoReplaysTest, ALayoutSwitchIsUndoneAndRedone)
{
    const WzDbObjectId model = m_pDb->currentLayoutId();
    const WzDbObjectId paper = m_pDb->layoutIdByName(WzString(u"Layout1"));
    ASSERT_FALSE(paper.isNull());
    ASSERT_NE(model, paper);
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));

    m_pDb->startUndoRecord();
    m_pDb->setCurrentLayout(paper);
    ASSERT_EQ(m_pDb->currentLayoutId(), paper);
    m_pDb->undo();
    EXPECT_EQ(m_pDb->currentLayoutId(), model);
    m_pDb->redo();
    EXPECT_EQ(m_pDb->currentLayoutId(), paper);
    m_pDb->undo();
    EXPECT_EQ(m_pDb->currentLayoutId(), model);
}
} // namespace
