#pragma once
// A new database with its default objects, made through the host services
// of the engine the way the converter makes them, for the audit tests.

#include "fileio/DwgLoadFixture.h"

class NewDatabaseFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        ASSERT_TRUE(m_pDb);
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb.release();
        DwgLoadFixture::TearDown();
    }

    WzDbDatabasePtr m_pDb;
};
