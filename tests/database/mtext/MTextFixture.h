#pragma once
// The text fixture with multiline text registered: resident texts open for
// write and their records.

#include "../text/TextFixture.h"

#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/mtext/WzDbMTextImpl.h"

namespace mtext_test
{
class MTextTest : public text_test::TextTest
{
protected:
    static void SetUpTestSuite()
    {
        TextTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbMText);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbMText);
        TextTest::TearDownTestSuite();
    }
    WzSmartPtr<WzDbMText> newMText() { return resident(WzDbMText::createObject()); }
    static WzDbMTextImpl* rec(const WzDbMText* p) { return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p)); }
};
} // namespace mtext_test
