// A multiline text with a "TEXT" field takes its plain text and its layout
// from the field's text; a "TEXT" entry of another class is no field. The
// field hooks: a text field with children set on the text gives it the
// field's evaluated text, one without children leaves the contents; removing
// answers 5 for the null id; a text changed while open shows its "TEXT"
// field's text when closed, and a "TEXT" entry that is no field changes
// nothing.

#include "fileio/DwgLoadFixture.h"
#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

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

namespace mtext_field_hooks_test
{
class MTextFieldHooksTest : public mtext_test::MTextTest
{
protected:
    static void SetUpTestSuite()
    {
        MTextTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbXrecord, WzDbClass::AcDbField, WzDbClass::AcDbFieldList});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        MTextTest::TearDownTestSuite();
    }
    static inline common_data_test::SuiteClasses s_classes;

    // A resident text field "<code>" with `children` child fields.
    WzDbFieldPtr textField(const char16_t* code, int children)
    {
        const WzDbFieldPtr pField = WzDbField::createObject();
        pField->setFieldCode(WzString(code), WzDbField::kTextField);
        m_pDb->addObject(pField.get(), m_otherOwner);
        for (int i = 0; i < children; ++i)
        {
            const WzDbFieldPtr pChild = WzDbField::createObject();
            pChild->setFieldCode(WzString(u"\\AcVar Date"));
            pField->setField(WzString(), pChild.get());
        }
        return pField;
    }
};

TEST_F(MTextFieldHooksTest, ATextFieldWithChildrenGivesItsText)
{
    for (int children : {0, 1})
    {
        const auto p = newMText();
        rec(p.get())->m_contents = WzString(u"stored");
        const WzDbFieldPtr pField = textField(u"is %<\\_FldIdx 0>%.", children);
        const WzString evaluated = pField->getFieldCode(WzDbField::kEvaluatedText);
        const WzDbObjectId id = p->setField(WzString(u"TEXT"), pField.get());
        EXPECT_EQ(id, pField->objectId());
        EXPECT_EQ(p->getFieldId(WzString(u"TEXT")), id);
        EXPECT_EQ(rec(p.get())->m_contents, children ? evaluated : WzString(u"stored")) << children;
        if (children)
        {
            EXPECT_NE(evaluated.find(u"is "), -1);
        }
    }
}

TEST_F(MTextFieldHooksTest, RemoveFieldTakesTheFieldAway)
{
    const auto p = newMText();
    const WzDbFieldPtr pField = textField(u"x", 0);
    const WzDbObjectId id = p->setField(WzString(u"TEXT"), pField.get());
    EXPECT_EQ(p->removeField(WzDbObjectId()), eInvalidInput);
    EXPECT_EQ(p->removeField(id), eOk);
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    // The name form of the object stays reachable.
    EXPECT_EQ(p->removeField(WzString(u"TEXT")), eKeyNotFound);
}

// The field engine, copies and undo hold the text as an object: the text's
// own field steps must run there too.
TEST_F(MTextFieldHooksTest, FieldStepsRunThroughTheObject)
{
    const auto p = newMText();
    rec(p.get())->m_contents = WzString(u"stored");
    WzDbObject* pObject = p.get();
    const WzDbFieldPtr pField = textField(u"is %<\\_FldIdx 0>%.", 1);
    const WzString evaluated = pField->getFieldCode(WzDbField::kEvaluatedText);
    const WzDbObjectId id = pObject->setField(WzString(u"TEXT"), pField.get());
    EXPECT_EQ(id, pField->objectId());
    EXPECT_EQ(rec(p.get())->m_contents, evaluated);
    EXPECT_EQ(pObject->removeField(WzDbObjectId()), eInvalidInput);
    EXPECT_EQ(pObject->removeField(id), eOk);
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    EXPECT_EQ(rec(p.get())->m_contents, evaluated);
    EXPECT_EQ(pObject->removeField(WzString(u"TEXT")), eKeyNotFound);
}

// Closing a changed text shows the field's text; an unchanged one, or a
// "TEXT" entry of another class, keeps the contents.
TEST_F(MTextFieldHooksTest, ClosingAChangedTextShowsItsFieldText)
{
    struct Case
    {
        const char* name;
        bool field, change;
        bool shown;
    } cases[] = {
        {"changed", true, true, true},
        {"unchanged", true, false, false},
        {"entry of another class", false, true, false},
    };
    for (const Case& c : cases)
    {
        WzDbObjectId textId;
        WzString evaluated;
        {
            auto p = newMText();
            textId = p->objectId();
            if (c.field)
            {
                const WzDbFieldPtr pField = textField(u"shown %<\\_FldIdx 0>%", 1);
                evaluated = pField->getFieldCode(WzDbField::kEvaluatedText);
                p->setField(WzString(u"TEXT"), pField.get());
            }
            else
            {
                const WzDbXrecordPtr pOther = WzDbXrecord::createObject();
                p->setField(WzString(u"TEXT"), pOther.get());
            }
        }
        {
            const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForWrite);
            auto* p = checkedCast<WzDbMText>(pObject.get()).get();
            rec(p)->m_contents = WzString(u"stale");
            if (c.change) p->setLocation(WzGePoint3d(1.0, 2.0, 3.0));
        }
        const WzDbObjectPtr pObject = textId.openOrThrow(WzDb::kForRead);
        const WzString contents = rec(checkedCast<WzDbMText>(pObject.get()).get())->m_contents;
        EXPECT_EQ(contents, c.shown ? evaluated : WzString(u"stale")) << c.name;
    }
}
} // namespace mtext_field_hooks_test
