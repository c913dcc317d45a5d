/*
 * Starts the engine before each import test, stops it afterwards, and supplies drawings, importers
 * and property values to the tests. SetUp and TearDown mirror each other around the saved host
 * hooks, so a drawing or importer should be made and released between the two. Importers are
 * filled through their property dictionary, by name, and the variant helpers wrap plain values for
 * it. The layout helpers read the results back from the drawing itself, not from the importer.
 */
#include "tests/dwfimport/DwfImportFixture.h"

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDwgModule.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/values/WzVariant.h"

void DwfImportTest::SetUp()
{
    m_savedHooks = hostAppHooks();
    // A copy goes through the database and render set-up and is installed before the engine
    // starts; m_savedHooks stays as it was for TearDown.
    WzHostAppHooks hooks = m_savedHooks;
    wzDbSetHostAppHooks(hooks);
    wzRenderSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(&m_system);
    m_services.setMeterQuiet(true);
}

void DwfImportTest::TearDown()
{
    // The engine stops while the hooks it ran with are still installed; the earlier ones return
    // after that.
    engineUninitialize();
    setHostAppHooks(m_savedHooks);
}

WzDbDatabasePtr DwfImportTest::newDatabase()
{
    const WzRxObjectPtr p = m_services.createDatabase(true, 0);
    // An object of another class becomes a null pointer here, and the caller gets null instead of
    // a drawing without its default objects.
    WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
    if (db) db->createDefaultObjects(0);
    return db;
}

WzSmartPtr<HV_DWF_IMPORT::DwfImporter> DwfImportTest::newImporter(WzDbDatabase* db, const std::string& bytes)
{
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Database"), db);
    importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream(bytes).get());
    return importer;
}

std::vector<std::u16string> DwfImportTest::layoutNames(WzDbDatabase* db)
{
    std::vector<std::u16string> names;
    // A missing dictionary or one of the wrong class raises an error, so it can't pass for a
    // drawing without layouts.
    const WzSmartPtr<WzDbDictionary> dict =
        checkedCast<WzDbDictionary>(db->layoutDictionaryId(true).openOrThrow(WzDb::kForRead).get());
    for (WzDbDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next())
    {
        const WzString name = it->name();
        names.emplace_back(name.chars(), static_cast<std::size_t>(name.getLength()));
    }
    return names;
}

int DwfImportTest::entityCount(WzDbDatabase* db, const std::u16string& layoutName)
{
    const WzDbObjectId layoutId = db->layoutIdByName(WzString(layoutName.c_str()));
    // -1 keeps an unknown name apart from a layout whose block is empty, which gives 0.
    if (layoutId.isNull()) return -1;
    const WzSmartPtr<WzDbLayout> layout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
    const WzDbBlockTableRecordPtr block =
        checkedCast<WzDbBlockTableRecord>(layout->blockTableRecordId().openOrThrow(WzDb::kForRead).get());
    int n = 0;
    for (WzDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

void putVariant(HV_DWF_IMPORT::DwfImporter& importer, const char16_t* name, const WzVariant& value)
{
    // The dictionary takes objects, so the value is wrapped in one. The cast picks the plain
    // variant part of the wrapper, and the assignment fills that part alone.
    WzRxVariantPtr v = WzRxVariant::createObject();
    static_cast<WzVariant&>(*v) = value;
    importer.properties()->putAt(WzString(name), v.get());
}

WzVariant int32Variant(std::int32_t value)
{
    WzVariant v;
    v.setInt32(value);
    return v;
}

WzVariant boolVariant(bool value)
{
    WzVariant v;
    v.setBool(value);
    return v;
}

WzVariant doubleVariant(double value)
{
    WzVariant v;
    v.setDouble(value);
    return v;
}

WzVariant stringVariant(const char16_t* value)
{
    WzVariant v;
    v.setString(WzString(value));
    return v;
}

WzRxVariantPtr getVariant(HV_DWF_IMPORT::DwfImporter& importer, const char16_t* name)
{
    const WzRxObjectPtr p = importer.properties()->getAt(WzString(name));
    // Null when the property holds no variant, as with "Database"; test the pointer before reading
    // a value whose kind is in doubt.
    return WzRxVariantPtr(dynamic_cast<WzRxVariant*>(p.get()));
}
