#pragma once
// What the dimension tests share: a new drawing with its default objects,
// made the way the converter makes them.

#include "fileio/DwgLoadFixture.h"

namespace dimension_test
{
class DimensionDrawingTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        ASSERT_TRUE(m_pDb);
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    WzDbDatabasePtr m_pDb;
};
} // namespace dimension_test
