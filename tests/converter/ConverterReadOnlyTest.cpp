// Converting draws what was read: the view set-ups look the drawing's render
// objects up without creating them, so the named objects dictionary of a
// drawing that holds none is the same after the conversion as before it.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "converter/CConverter.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbRenderLookups.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/properties/WzGsProperties.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace converter_read_only
{
// Every entry of the named objects dictionary, key and handle, in key order.
std::string namedObjectsListing(WzDbDatabase* pDb)
{
    WzDbObjectPtr pObject;
    if (pDb->namedObjectsDictionaryId().openObject(pObject, WzDb::kForRead) != eOk) return "unopened";
    const WzSmartPtr<WzDbDictionary> pNamed = tryCast<WzDbDictionary>(pObject.get());
    if (!pNamed) return "no dictionary";
    std::string listing;
    for (const WzDbDictionaryIteratorPtr it = pNamed->newIterator(); !it->done(); it->next())
        listing += u8(std::u16string(it->name().chars())) + "=" + u8(std::u16string(WzDbObjectId::handleText(it->objectId()).chars())) + "\n";
    return listing;
}

TEST(ConverterReadOnlyTest, ConvertingLeavesTheNamedObjectsDictionaryAsRead)
{
    const wz::gdiplus::Session gdiplus;
    IConverterPtr c = createConverter();
    auto& converter = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb =
        converter.readOrRecover(u16(testdata("drawings/example_2018.dwg")));
    ASSERT_TRUE(pDb);
    const std::string before = namedObjectsListing(pDb.get());
    ASSERT_NE(before.find("ACAD_LAYOUT="), std::string::npos) << before;
    // None of the render keys is there, so a lookup that created would show.
    for (const char* key : {"ACAD_RENDER_GLOBAL=", "ACAD_RENDER_ENVIRONMENT=", "ACAD_RENDER_ACTIVE_SETTINGS=",
                            "ACAD_RENDER_ACTIVE_RAPIDRT_SETTINGS="})
        ASSERT_EQ(before.find(key), std::string::npos) << key;

    CIMGRender& context = converter.context();
    context.settings().imageFormat = 3;
    context.settings().width = 200;
    context.settings().height = 150;
    ScratchFolder scratch;
    std::u16string error;
    ASSERT_EQ(context.renderAndSave(pDb.get(), u16(scratch.file("example")), error), 0) << u8(error);
    EXPECT_EQ(namedObjectsListing(pDb.get()), before);

    // The conversion may not have asked every view record for its render
    // objects; asking each one directly adds nothing either.
    WzDbObjectPtr pTable;
    ASSERT_EQ(pDb->viewportTableId().openObject(pTable, WzDb::kForRead), eOk);
    int records = 0;
    for (const WzDbSymbolTableIteratorPtr it = static_cast<WzDbSymbolTable*>(pTable.get())->newIterator(); !it->done();
         it->step())
    {
        WzDbObjectPtr pRecord;
        ASSERT_EQ(it->getRecordId().openObject(pRecord, WzDb::kForRead), eOk);
        const auto pTraits = wzGsCollectTraits<WzGiViewportTraitsImpl>(*pRecord);
        EXPECT_TRUE(pTraits->renderEnvironment().isNull());
        EXPECT_TRUE(pTraits->renderSettings().isNull());
        ++records;
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(namedObjectsListing(pDb.get()), before);
}

// A view record hands the render environment and, of the active render
// settings, the rapid RT ones before the mental ray ones.
TEST(ConverterReadOnlyTest, AViewRecordHandsTheDrawingsRenderObjects)
{
    const wz::gdiplus::Session gdiplus;
    IConverterPtr c = createConverter();
    auto& converter = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(testdata("drawings/example_2018.dwg")));
    ASSERT_TRUE(pDb);
    // Drawn once so that the graphics module, whose traits collect what the
    // record hands over, is loaded.
    CIMGRender& context = converter.context();
    context.settings().imageFormat = 3;
    context.settings().width = 40;
    context.settings().height = 30;
    ScratchFolder scratch;
    std::u16string error;
    ASSERT_EQ(context.renderAndSave(pDb.get(), u16(scratch.file("example")), error), 0) << u8(error);
    const auto handed = [&] {
        WzDbObjectPtr pRecord;
        EXPECT_EQ(pDb->activeViewportId().openObject(pRecord, WzDb::kForRead), eOk);
        const auto pTraits = wzGsCollectTraits<WzGiViewportTraitsImpl>(*pRecord);
        return std::make_pair(pTraits->renderEnvironment(), pTraits->renderSettings());
    };
    const WzDbObjectId mentalRay = activeRenderSettingsId(pDb.get(), true);
    EXPECT_EQ(handed(), std::make_pair(WzDbObjectId(), mentalRay));
    const WzDbObjectId environment = renderEnvironmentId(pDb.get(), true);
    const WzDbObjectId rapidRT = activeRapidRTSettingsId(pDb.get(), true);
    ASSERT_NE(rapidRT, mentalRay);
    EXPECT_EQ(handed(), std::make_pair(environment, rapidRT));
}
} // namespace converter_read_only
