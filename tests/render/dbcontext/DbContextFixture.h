#pragma once
// The engine started as the component starts it: the database module, which
// loads the root module of the render library, and host services that read
// drawings.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

class DbContextEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new database with the default objects.
    WzDbDatabasePtr newDatabase();
    // A line type record of the dash lengths (negative: gaps) added to the
    // database's line type table.
    static WzDbObjectId addLinetype(WzDbDatabase* pDb, const char16_t* name, const std::vector<double>& dashes,
                                    double patternLength);
    // A drawing of the shared test data ("drawings/example_2000.dwg").
    WzDbDatabasePtr readDrawing(const std::string& relativePath);

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
};

// The groups of every item of a kind ("LAYER", "VIEW") of an ASCII DXF of
// the shared test data ("drawings/example_2000.dxf"), in file order.
std::vector<std::multimap<int, std::string>> dxfItemsOf(const std::string& relativePath, const std::string& kind);
