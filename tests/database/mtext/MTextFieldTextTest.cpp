// A multiline text with a "TEXT" field takes its plain text and its layout
// from the field's text; a "TEXT" entry of another class is no field.

#include "../dwgload/DwgLoadFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include "database/fields/WzDbField.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace mtext_field_text_test
{
class MTextFieldTextTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzSmartPtr<WzDbMText> residentMText(const char16_t* contents)
    {
        WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pBlock->appendEntity(p.get());
        p->setContents(WzString(contents));
        p->setTextHeight(1.0);
        return p;
    }
    WzDbDatabasePtr m_pDb;
    text_test::FixedBoxesInUse m_boxes;
};

TEST_F(MTextFieldTextTest, TheFieldsTextIsTheTextsText)
{
    WzSmartPtr<WzDbMText> p = residentMText(u"stored");
    EXPECT_EQ(p->text(), WzString(u"stored"));
    const WzDbFieldPtr pField = WzDbField::createObject();
    pField->setFieldCode(WzString(u"from the field"), WzDbField::kTextField);
    p->setField(WzString(u"TEXT"), pField.get());
    EXPECT_EQ(p->text(), WzString(u"from the field"));
    // Laid out from the field: one advance per character, the shape font's
    // ink 0.1 in at both ends.
    static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p.get()))->clearLayoutCache();
    EXPECT_NEAR(p->actualWidth(), 14.0 - 0.2, 1e-9);
    EXPECT_EQ(p->contents(), WzString(u"stored"));

    WzSmartPtr<WzDbMText> q = residentMText(u"stored");
    const WzDbXrecordPtr pOther = WzDbXrecord::createObject();
    q->setField(WzString(u"TEXT"), pOther.get());
    EXPECT_EQ(q->text(), WzString(u"stored"));
    EXPECT_NEAR(q->actualWidth(), 6.0 - 0.2, 1e-9);
}
} // namespace mtext_field_text_test
