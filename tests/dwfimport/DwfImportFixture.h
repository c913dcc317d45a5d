#pragma once
// The engine started as the component starts it, with host services that make
// databases, and an importer whose reader hands out packages built in memory.

#include <gtest/gtest.h>

#include <string>

#include "database/registry/WzDbDatabase.h"
#include "dwfimport/DwfImporter.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzVariant.h"
#include "tests/support/DwfPackageBuilder.h"

class DwfImportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new database with the default objects.
    WzDbDatabasePtr newDatabase();
    // A new importer whose "Database" is db and whose "Stream" holds the bytes.
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> newImporter(WzDbDatabase* db, const std::string& bytes);
    // The names of the database's layouts in dictionary order.
    static std::vector<std::u16string> layoutNames(WzDbDatabase* db);
    // The number of entities in the block of the layout of that name (-1: no layout).
    static int entityCount(WzDbDatabase* db, const std::u16string& layoutName);

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
};

// Sets a property through the importer's dictionary.
void putVariant(HV_DWF_IMPORT::DwfImporter& importer, const char16_t* name, const WzVariant& value);
WzVariant int32Variant(std::int32_t value);
WzVariant boolVariant(bool value);
WzVariant doubleVariant(double value);
WzVariant stringVariant(const char16_t* value);
// A property's value read through the dictionary (a variant).
WzRxVariantPtr getVariant(HV_DWF_IMPORT::DwfImporter& importer, const char16_t* name);
