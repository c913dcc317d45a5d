#pragma once
// What the text tests share: the curve tests' database (layers, linetypes,
// filers of any kind and version, DXF text in and out) with a text style
// table holding "Standard" and "Other", the text classes registered, and
// resident texts open for write.

#include "../curves/CurveFixture.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "tests/support/WzTestSupport.h"

namespace text_test
{
using curve_test::CurveTest;
using wztest::thrownCode;

constexpr double kTextTestPi = 3.14159265358979323846;

inline const WzDbClass::Id kTextClasses[] = {
    WzDbClass::AcDbTextStyleTable, WzDbClass::AcDbTextStyleTableRecord, WzDbClass::AcDbText,
    WzDbClass::AcDbAttribute,      WzDbClass::AcDbAttributeDefinition,  WzDbClass::AcDbObjectContextData,
    WzDbClass::AcDbAnnotScaleObjectContextData, WzDbClass::AcDbTextObjectContextData};

class TextTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        for (WzDbClass::Id id : kTextClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kTextClasses); it != std::rend(kTextClasses); ++it) wzDbUnregisterClass(*it);
        CurveTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        CurveTest::SetUp();
        m_pDb->impl()->m_textStyleTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbTextStyleTable().get()).get());
        m_standard = addStyle(u"Standard");
        m_other = addStyle(u"Other");
    }
    WzDbObjectId addStyle(const char16_t* name)
    {
        const auto pRecord = checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        return addSymbolRecord(m_pDb->textStyleTableId(), pRecord.get(), WzString(name));
    }
    WzDbTextPtr newText() { return resident(WzDbText::createObject()); }
    static const WzDbTextImpl* rec(const WzDbText* p)
    {
        return static_cast<const WzDbTextImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbTextImpl* rec(WzDbText* p) { return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p)); }
    // The primitives of the entity's world draw for the test's database.
    std::vector<curve_test::Primitive> drawn(WzDbEntity* p, bool* pDone = nullptr)
    {
        curve_test::RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        const bool done = p->subWorldDraw(&wd);
        if (pDone) *pDone = done;
        return wd.geometry_.prims;
    }

    WzDbObjectId m_standard, m_other;
};
} // namespace text_test
