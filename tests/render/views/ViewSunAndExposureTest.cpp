// The sun and the exposure settings of every database view kind through the
// viewport-data protocol: a sun joins the database owned by its view, other
// objects are refused, exposure settings read back as written, and setters
// on an object open for read leave it open for read.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace view_sun_test
{
using wztest::thrownCode;

class ViewSunAndExposureTest : public DbContextEngineTest
{
protected:
    struct Kind
    {
        const char* name;
        WzDbObjectId id;
    };
    WzDbObjectId addRecord(WzDbClass::Id row, const WzDbObjectId& tableId, const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(row)->createObject();
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(pNew.get());
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }
    std::vector<Kind> everyKind(WzDbDatabase* db)
    {
        std::vector<Kind> kinds;
        kinds.push_back({"view record", addRecord(WzDbClass::AcDbViewTableRecord, db->viewTableId(), u"V")});
        kinds.push_back(
            {"viewport record", addRecord(WzDbClass::AcDbViewportTableRecord, db->viewportTableId(), u"P")});
        const WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
        pViewport->setCenterPoint(WzGePoint3d(3, 2, 0));
        pViewport->setWidth(4);
        pViewport->setHeight(3);
        WzDbObjectPtr block = db->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        kinds.push_back(
            {"viewport entity", static_cast<WzDbBlockTableRecord*>(block.get())->appendEntity(pViewport.get())});
        return kinds;
    }
};

TEST_F(ViewSunAndExposureTest, EveryDatabaseKindTakesItsSunAndExposure)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    for (const Kind& kind : everyKind(db.get()))
    {
        SCOPED_TRACE(kind.name);
        ASSERT_FALSE(kind.id.isNull());
        const WzDbObjectPtr pObject = kind.id.openOrThrow(WzDb::kForRead);
        const WzDbAbstractViewportData* pe = abstractViewportDataOf(pObject.get());
        ASSERT_NE(pe, nullptr);

        // Nothing stored: the defaults.
        WzGiToneOperatorParameters read;
        read.setToneMode(1);
        pe->toneOperatorParameters(pObject.get(), read);
        EXPECT_TRUE(read == WzGiToneOperatorParameters());

        // Written while open for read: back to read afterwards.
        WzGiToneOperatorParameters written;
        ASSERT_TRUE(written.setBrightness(73.5));
        ASSERT_TRUE(written.setToneScale(0.37));
        ASSERT_TRUE(written.setToneMode(2));
        written.setToneFlag3(true);
        pe->setToneOperatorParameters(pObject.get(), written);
        EXPECT_FALSE(pObject->isWriteEnabled());
        EXPECT_TRUE(pObject->isReadEnabled());
        pe->toneOperatorParameters(pObject.get(), read);
        EXPECT_TRUE(read == written);
        // Photographic settings come back whole into a photographic object.
        WzGiPhotographicExposureParameters photo, photoRead;
        ASSERT_TRUE(photo.setExposure(-3.25));
        ASSERT_TRUE(photo.setWhitePoint(4100));
        pe->setToneOperatorParameters(pObject.get(), photo);
        pe->toneOperatorParameters(pObject.get(), photoRead);
        EXPECT_TRUE(photoRead == photo);

        // A line is no sun: refused, the sun stays.
        const WzDbObjectId before = pe->sunId(pObject.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        EXPECT_EQ(thrownCode([&] { pe->setSun(pObject.get(), pLine.get()); }), eNotThatKindOfClass);
        EXPECT_EQ(thrownCode([&] { pe->setSun(pObject.get(), nullptr); }), eNotThatKindOfClass);
        EXPECT_EQ(pe->sunId(pObject.get()), before);
        EXPECT_TRUE(pLine->objectId().isNull());

        // A sun joins the database owned by the view and becomes its sun.
        const WzSmartPtr<WzDbSun> pSun = WzDbSun::createObject();
        pSun->setIntensity(0.625);
        const WzDbObjectId sunId = pe->setSun(pObject.get(), pSun.get());
        ASSERT_FALSE(sunId.isNull());
        EXPECT_NE(sunId, before);
        EXPECT_EQ(pe->sunId(pObject.get()), sunId);
        EXPECT_EQ(sunId.database(), db.get());
        EXPECT_EQ(pSun->ownerId(), kind.id);
        EXPECT_FALSE(pObject->isWriteEnabled());
        // A sun already in the database joins no second time: refused, the
        // view keeps its sun.
        EXPECT_EQ(thrownCode([&] { pe->setSun(pObject.get(), pSun.get()); }), eAlreadyInDatabase);
        EXPECT_EQ(pe->sunId(pObject.get()), sunId);
        EXPECT_EQ(pSun->objectId(), sunId);
        EXPECT_FALSE(pObject->isWriteEnabled());
    }
}

TEST_F(ViewSunAndExposureTest, ViewsOutsideADatabaseTakeNoSun)
{
    // A viewport record and a viewport not added to any database.
    WzRxObjectPtr pRecord = wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject();
    const WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
    for (WzRxObject* pObject : {pRecord.get(), static_cast<WzRxObject*>(pViewport.get())})
    {
        const WzDbAbstractViewportData* pe = abstractViewportDataOf(pObject);
        ASSERT_NE(pe, nullptr);
        const WzSmartPtr<WzDbSun> pSun = WzDbSun::createObject();
        EXPECT_EQ(thrownCode([&] { pe->setSun(pObject, pSun.get()); }), eNoDatabase);
        EXPECT_TRUE(pSun->objectId().isNull());
        EXPECT_TRUE(pe->sunId(pObject).isNull());
    }
}

TEST_F(ViewSunAndExposureTest, AClosedViewIsRefusedAndStaysWhole)
{
    // (A closed view once kept a reference it could not give back.)
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    for (const Kind& kind : everyKind(db.get()))
    {
        SCOPED_TRACE(kind.name);
        const WzDbObject* pClosed = kind.id.openOrThrow().get();
        const WzDbAbstractViewportData* pe = abstractViewportDataOf(pClosed);
        ASSERT_NE(pe, nullptr);
        WzGiToneOperatorParameters read;
        EXPECT_EQ(thrownCode([&] { pe->toneOperatorParameters(pClosed, read); }), eNotOpenedForRead);
        EXPECT_EQ(thrownCode([&] { pe->sunId(pClosed); }), eNotOpenedForRead);
        EXPECT_EQ(thrownCode([&] { pe->brightness(pClosed); }), eNotOpenedForRead);
        const WzDbObjectPtr pOpen = kind.id.openOrThrow();
        EXPECT_EQ(pOpen->referenceCount(), 2u);
        EXPECT_NO_THROW(pe->sunId(pOpen.get()));
    }
}
} // namespace view_sun_test
