// Record-valued variables given what they must not hold: names of erased
// records and records of the wrong class. Each is refused and the variable
// keeps its value.

#include "database/audit/NewDatabaseFixture.h"

#include <functional>
#include <string>

#include "database/header/WzSysVarConverters.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/values/WzResBuf.h"

namespace name_valued_sysvars_hostile_test
{
using wztest::narrow;
using wztest::thrownCode;

class NameValuedSysVarsHostileTest : public NewDatabaseFixture
{
protected:
    // A record of the given class added to the table under the name.
    template <class Record>
    static WzDbObjectId addRecord(const WzDbObjectId& tableId, const char16_t* name)
    {
        const WzRxObjectPtr pMade = Record::desc()->createObject();
        const WzSmartPtr<Record> p = checkedCast<Record>(pMade.get());
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
    static void erase(const WzDbObjectId& id) { ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(true), eOk); }
    // The id the variable's converter gives the name in the drawing; null
    // when it refuses.
    static WzDbObjectId idByName(WzDbDatabase* pDb, const char16_t* variable, const char16_t* name)
    {
        const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(variable));
        if (!pInfo || !pInfo->formCallback) return WzDbObjectId();
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(name));
        try
        {
            pInfo->formCallback(pDb, p.get(), 1);
        }
        catch (const WzError&)
        {
            return WzDbObjectId();
        }
        return p->typeCode() == 330 ? p->objectId(pDb) : WzDbObjectId();
    }
    WzDbObjectId valueOf(const char16_t* variable)
    {
        const WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(variable));
        return p && p->typeCode() == 330 ? p->objectId(m_pDb.get()) : WzDbObjectId();
    }
};

// Names of records that were erased are no names any more.
TEST_F(NameValuedSysVarsHostileTest, ErasedRecordsAreNotFoundByName)
{
    struct Case
    {
        const char16_t* variable;
        const char16_t* name;
        std::function<WzDbObjectId(WzDbDatabase*)> add;
    };
    const Case cases[] = {
        {u"CELTYPE", u"DASHED",
         [](WzDbDatabase* p) { return addRecord<WzDbLinetypeTableRecord>(p->linetypeTableId(), u"DASHED"); }},
        {u"TEXTSTYLE", u"ROMANS",
         [](WzDbDatabase* p) { return addRecord<WzDbTextStyleTableRecord>(p->textStyleTableId(), u"ROMANS"); }},
        {u"DIMLAYER", u"DIMS",
         [](WzDbDatabase* p) { return addRecord<WzDbLayerTableRecord>(p->layerTableId(), u"DIMS"); }},
        {u"DIMBLK", u"_GONE",
         [](WzDbDatabase* p) { return addRecord<WzDbBlockTableRecord>(p->blockTableId(), u"_GONE"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(WzString(c.variable)));
        const WzDbObjectId id = c.add(m_pDb.get());
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(idByName(m_pDb.get(), c.variable, c.name), id);
        erase(id);
        const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(c.variable));
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(c.name));
        EXPECT_EQ(thrownCode([&] { pInfo->formCallback(m_pDb.get(), p.get(), 1); }), eInvalidInput);
        EXPECT_EQ(p->typeCode(), 5005);
    }
}

// Each record-valued variable refuses a record of another class (a layer,
// or for the layer variable a linetype) and keeps what it held.
TEST_F(NameValuedSysVarsHostileTest, RecordsOfAnotherClassAreRefused)
{
    const char16_t* const variables[] = {
        u"CELTYPE",  u"DIMLTYPE",  u"DIMLTEX1",  u"DIMLTEX2",    u"TEXTSTYLE", u"DIMTXSTY",
        u"DIMSTYLE", u"DIMLAYER",  u"DIMBLK",    u"DIMBLK1",     u"DIMBLK2",   u"DIMLDRBLK",
        u"CMLSTYLE", u"PUCSBASE",  u"CTABLESTYLE", u"CMLEADERSTYLE", u"CVIEWDETAILSTYLE", u"CVIEWSECTIONSTYLE",
    };
    for (const char16_t* variable : variables)
    {
        SCOPED_TRACE(narrow(WzString(variable)));
        ASSERT_TRUE(findSysVarInfo(WzString(variable)));
        const WzDbObjectId before = valueOf(variable);
        const bool layerVariable = WzString(variable) == WzString(u"DIMLAYER");
        WzResBufPtr p = WzResBuf::newBuffer(330);
        p->setObjectId(layerVariable ? m_pDb->byLayerLinetypeId() : m_pDb->layerZeroId());
        EXPECT_NE(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(variable), p.get()); }), eOk);
        EXPECT_EQ(valueOf(variable), before);
    }
}
} // namespace name_valued_sysvars_hostile_test
