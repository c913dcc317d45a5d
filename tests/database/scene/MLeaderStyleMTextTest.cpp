// The multileader style and multiline text: the text properties an MText
// gives the style (its "TEXT" field copied along), the default MText the
// style makes, and the MText and field operations both rely on.

#include "fileio/DwgLoadFixture.h"

#include <cmath>

#include "database/entities/WzDbEntityClasses.h"
#include "database/mtext/WzDbMText.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace mleader_style_mtext_test
{
using wztest::thrownCode;

class MLeaderStyleMTextTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pDb->registerAppName(WzString(u"FIELDAPP"));
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    static WzDbMLeaderStyleImpl& impl(const WzDbMLeaderStyle& p)
    {
        return *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(&p));
    }
    WzDbObjectId addTextStyle(const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        p->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->textStyleTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }
    WzSmartPtr<WzDbMText> residentMText()
    {
        WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pBlock->appendEntity(p.get());
        return p;
    }
    // A field object (its class keeps only the object data yet) marked by
    // its extended data.
    static WzDbObjectPtr newField(const char16_t* mark)
    {
        const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::AcDbField)->createObject();
        WzDbObjectPtr p(dynamic_cast<WzDbObject*>(pMade.get()));
        WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"FIELDAPP"));
        pXData->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(mark)).get());
        p->setXData(pXData.get());
        return p;
    }
    static WzString markOf(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow();
        const WzResBufPtr pXData = p->xData(WzString(u"FIELDAPP"));
        return pXData && pXData->next() ? pXData->next()->stringValue() : WzString();
    }

    WzDbDatabasePtr m_pDb;
};

TEST_F(MLeaderStyleMTextTest, MTextPropertiesAndTheirRefusals)
{
    const WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
    EXPECT_TRUE(p->textStyle().isNull());
    EXPECT_TRUE(p->contents().isEmpty());
    // A new text has no height until a database gives it TEXTSIZE.
    EXPECT_DOUBLE_EQ(p->textHeight(), 0.0);
    p->setContents(WzString(u"{\\fArial|b1;Up}\\PDown"));
    p->setTextHeight(1e-9);
    EXPECT_EQ(p->contents(), WzString(u"{\\fArial|b1;Up}\\PDown"));
    for (const double refused : {0.0, -2.5, std::nan(""), -HUGE_VAL})
    {
        EXPECT_EQ(thrownCode([&] { p->setTextHeight(refused); }), eInvalidInput) << refused;
        EXPECT_DOUBLE_EQ(p->textHeight(), 1e-9);
    }
}

TEST_F(MLeaderStyleMTextTest, FieldsLiveInTheFieldDictionary)
{
    const WzSmartPtr<WzDbMText> p = residentMText();
    EXPECT_FALSE(p->hasFields());
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    EXPECT_EQ(p->removeField(WzString(u"TEXT")), eKeyNotFound);
    WzDbObjectPtr pFirst = newField(u"first");
    const WzDbObjectId first = p->setField(WzString(u"TEXT"), pFirst.get());
    // Setting the same field again keeps it.
    EXPECT_EQ(p->setField(WzString(u"TEXT"), pFirst.get()), first);
    EXPECT_FALSE(first.isErased());
    EXPECT_TRUE(p->hasFields());
    EXPECT_EQ(p->getFieldId(WzString(u"TEXT")), first);
    // The field dictionary is "ACAD_FIELD" of the extension dictionary.
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow().get());
        const WzDbDictionaryPtr pFields =
            checkedCast<WzDbDictionary>(pExt->getAt(WzString(u"ACAD_FIELD")).openOrThrow().get());
        EXPECT_EQ(pFields->getAt(WzString(u"TEXT")), first);
        EXPECT_EQ(pFirst->ownerId(), pFields->objectId());
    }
    pFirst = nullptr;
    // A second field under the name replaces the first, which goes.
    const WzDbObjectId second = p->setField(WzString(u"TEXT"), newField(u"second").get());
    EXPECT_EQ(p->getFieldId(WzString(u"TEXT")), second);
    EXPECT_TRUE(first.isErased());
    const WzDbObjectId other = p->setField(WzString(u"Other"), newField(u"other").get());
    EXPECT_EQ(p->removeFieldById(first), eKeyNotFound);
    EXPECT_EQ(p->removeFieldById(other), eOk);
    EXPECT_TRUE(other.isErased());
    EXPECT_EQ(p->removeField(WzString(u"TEXT")), eOk);
    EXPECT_TRUE(second.isErased());
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    EXPECT_EQ(thrownCode([&] { p->setField(WzString(u"TEXT"), nullptr); }), eInvalidInput);
}

TEST_F(MLeaderStyleMTextTest, StyleTakesTheTextPropertiesAndTheTextField)
{
    const WzDbObjectId textStyle = addTextStyle(u"Notes");
    const WzSmartPtr<WzDbMText> pMText = residentMText();
    pMText->setTextStyle(textStyle);
    pMText->setTextHeight(3.5);
    pMText->setContents(WzString(u"%<\\AcVar Date>%"));
    WzCmColor rgb;
    rgb.setRGB(12, 34, 56);
    pMText->setColor(rgb, false);
    const WzDbObjectId mtextField = pMText->setField(WzString(u"TEXT"), newField(u"from mtext").get());

    WzDbMLeaderStylePtr pStyle = WzDbMLeaderStyle::createObject();
    pStyle->postToDatabase(m_pDb.get(), WzString(u"FromText"));
    const WzDbObjectId oldField = pStyle->setField(WzString(u"TEXT"), newField(u"old").get());
    WzDbObjectImpl::getImpl(pStyle.get())->setModified(false);
    ASSERT_FALSE(WzDbMLeaderStyle::isChanged(pStyle.get()));

    pStyle->setFromMText(pMText.get());
    EXPECT_EQ(pStyle->textStyleId(), textStyle);
    EXPECT_DOUBLE_EQ(pStyle->textHeight(), 3.5);
    EXPECT_EQ(impl(*pStyle).m_defaultMTextContents, WzString(u"%<\\AcVar Date>%"));
    EXPECT_EQ(pStyle->textColor().color(), 0xC20C2238u);
    EXPECT_TRUE(WzDbMLeaderStyle::isChanged(pStyle.get()));
    // The style's own "TEXT" field went; a copy of the MText's came, the
    // MText keeping its own.
    EXPECT_TRUE(oldField.isErased());
    const WzDbObjectId copied = pStyle->getFieldId(WzString(u"TEXT"));
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied, mtextField);
    EXPECT_EQ(markOf(copied), WzString(u"from mtext"));
    EXPECT_EQ(copied.openOrThrow()->dynamicClass(), mtextField.openOrThrow()->dynamicClass());
    EXPECT_EQ(pMText->getFieldId(WzString(u"TEXT")), mtextField);
    EXPECT_FALSE(mtextField.isErased());

    // An MText without fields leaves the style's field alone.
    const WzSmartPtr<WzDbMText> pPlain = residentMText();
    pPlain->setTextHeight(0.75);
    pStyle->setFromMText(pPlain.get());
    EXPECT_DOUBLE_EQ(pStyle->textHeight(), 0.75);
    EXPECT_EQ(pStyle->getFieldId(WzString(u"TEXT")), copied);
    EXPECT_EQ(thrownCode([&] { pStyle->setFromMText(nullptr); }), eNullObjectPointer);
}

TEST_F(MLeaderStyleMTextTest, DefaultMTextCarriesTheStyle)
{
    const WzDbObjectId textStyle = addTextStyle(u"Callouts");
    WzDbMLeaderStylePtr pStyle = WzDbMLeaderStyle::createObject();
    pStyle->postToDatabase(m_pDb.get(), WzString(u"Made"));
    pStyle->setDatabaseDefaults();
    WzDbMLeaderStyleImpl& s = impl(*pStyle);
    s.m_textStyleId = textStyle;
    s.m_textHeight = 2.25;
    s.m_textColor.setColorIndex(4);
    s.m_defaultMTextContents = WzString(u"Label");

    const WzSmartPtr<WzDbMText> p = pStyle->defaultMText();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->objectId().isNull());
    EXPECT_EQ(p->textStyle(), textStyle);
    EXPECT_DOUBLE_EQ(p->textHeight(), 2.25);
    EXPECT_EQ(p->colorIndex(), 4);
    EXPECT_EQ(p->contents(), WzString(u"Label"));
    // The database's defaults: its current layer.
    EXPECT_EQ(p->layerId(), m_pDb->getCLAYER());

    // A height a file gave as 0 is no MText height: the MText keeps its own.
    s.m_textHeight = 0.0;
    EXPECT_DOUBLE_EQ(pStyle->defaultMText()->textHeight(), 0.2);
    // A style outside a database makes one without database defaults.
    const WzDbMLeaderStylePtr pLoose = WzDbMLeaderStyle::createObject();
    const WzSmartPtr<WzDbMText> pFromLoose = pLoose->defaultMText();
    EXPECT_DOUBLE_EQ(pFromLoose->textHeight(), 0.2);
    EXPECT_TRUE(pFromLoose->textStyle().isNull());
}

// The default MText takes a copy of the style's "TEXT" field: held while
// the MText has no id, in its field dictionary once it joins the database;
// the style keeps its own field.
TEST_F(MLeaderStyleMTextTest, DefaultMTextTakesACopyOfTheStyleField)
{
    WzDbMLeaderStylePtr pStyle = WzDbMLeaderStyle::createObject();
    pStyle->postToDatabase(m_pDb.get(), WzString(u"WithField"));
    const WzDbObjectId styleField = pStyle->setField(WzString(u"TEXT"), newField(u"style").get());

    const WzSmartPtr<WzDbMText> p = pStyle->defaultMText();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->objectId().isNull());
    EXPECT_TRUE(p->hasFields());
    // Held without an id yet.
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    EXPECT_TRUE(p->extensionDictionary().isNull());

    const auto pBlock =
        checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    pBlock->appendEntity(p.get());
    const WzDbObjectId moved = p->getFieldId(WzString(u"TEXT"));
    ASSERT_FALSE(moved.isNull());
    EXPECT_NE(moved, styleField);
    EXPECT_EQ(markOf(moved), WzString(u"style"));
    EXPECT_EQ(moved.openOrThrow()->dynamicClass(), styleField.openOrThrow()->dynamicClass());
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow().get());
        const WzDbObjectId fieldsId = pExt->getAt(WzString(u"ACAD_FIELD"));
        EXPECT_EQ(moved.openOrThrow()->ownerId(), fieldsId);
    }
    // The style's field stays where it was, the same object.
    EXPECT_EQ(pStyle->getFieldId(WzString(u"TEXT")), styleField);
    EXPECT_FALSE(styleField.isErased());
    EXPECT_EQ(markOf(styleField), WzString(u"style"));

    // A style without a field gives an MText without one.
    WzDbMLeaderStylePtr pPlain = WzDbMLeaderStyle::createObject();
    pPlain->postToDatabase(m_pDb.get(), WzString(u"NoField"));
    EXPECT_FALSE(pPlain->defaultMText()->hasFields());
}

// Fields of an object without an id: refused without a database, replaced
// and removed by name, gone with the object when it never joins one.
TEST_F(MLeaderStyleMTextTest, FieldsOfAnObjectWithoutIdWaitForItsDatabase)
{
    const WzSmartPtr<WzDbMText> pLoose = WzDbMText::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->setField(WzString(u"TEXT"), newField(u"x").get()); }), eNoDatabase);
    EXPECT_FALSE(pLoose->hasFields());

    const WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
    p->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(p->removeField(WzString(u"TEXT")), eKeyNotFound);
    p->setField(WzString(u"TEXT"), newField(u"first").get());
    p->setField(WzString(u"TEXT"), newField(u"second").get());
    p->setField(WzString(u"Other"), newField(u"other").get());
    EXPECT_TRUE(p->hasFields());
    EXPECT_EQ(p->removeField(WzString(u"Other")), eOk);
    EXPECT_EQ(p->removeField(WzString(u"Other")), eKeyNotFound);
    EXPECT_TRUE(p->hasFields());

    const auto pBlock =
        checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    pBlock->appendEntity(p.get());
    // Only the field left under its name joins: the one that replaced the first.
    EXPECT_EQ(markOf(p->getFieldId(WzString(u"TEXT"))), WzString(u"second"));
    EXPECT_TRUE(p->getFieldId(WzString(u"Other")).isNull());
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow().get());
        const WzDbDictionaryPtr pFields =
            checkedCast<WzDbDictionary>(pExt->getAt(WzString(u"ACAD_FIELD")).openOrThrow().get());
        EXPECT_EQ(pFields->numEntries(), 1u);
    }

    // Removing the last field leaves no field container.
    const WzSmartPtr<WzDbMText> q = WzDbMText::createObject();
    q->applyDatabaseDefaults(m_pDb.get());
    q->setField(WzString(u"TEXT"), newField(u"only").get());
    EXPECT_EQ(q->removeField(WzString(u"TEXT")), eOk);
    EXPECT_FALSE(q->hasFields());
    pBlock->appendEntity(q.get());
    EXPECT_FALSE(q->hasFields());
    EXPECT_TRUE(q->extensionDictionary().isNull());
}

// An object that takes the identity of a resident one gets its held fields
// there, beside what the extension dictionary it takes over holds.
TEST_F(MLeaderStyleMTextTest, HeldFieldsJoinWithATakenIdentity)
{
    const WzSmartPtr<WzDbMText> pOld = residentMText();
    pOld->ensureExtensionDictionary();
    const WzDbObjectId id = pOld->objectId();
    const WzSmartPtr<WzDbMText> pNew = WzDbMText::createObject();
    pNew->applyDatabaseDefaults(m_pDb.get());
    pNew->setField(WzString(u"TEXT"), newField(u"taker").get());
    pOld->transferIdentityTo(pNew.get());
    EXPECT_EQ(pNew->objectId(), id);
    const WzDbObjectId field = pNew->getFieldId(WzString(u"TEXT"));
    ASSERT_FALSE(field.isNull());
    EXPECT_EQ(markOf(field), WzString(u"taker"));
    const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(pNew->extensionDictionary().openOrThrow().get());
    EXPECT_EQ(pExt->ownerId(), id);
    EXPECT_TRUE(pExt->has(WzString(u"ACAD_FIELD")));
}

// Copying into an object replaces its "TEXT" field.
TEST_F(MLeaderStyleMTextTest, CopyFieldIntoReplacesTheTextField)
{
    const WzSmartPtr<WzDbMText> pTarget = residentMText();
    const WzSmartPtr<WzDbMText> pHolder = residentMText();
    const WzDbObjectId source = pHolder->setField(WzString(u"TEXT"), newField(u"source").get());
    const WzDbObjectPtr pSource = source.openOrThrow();
    copyFieldInto(pSource.get(), pTarget.get());
    const WzDbObjectId first = pTarget->getFieldId(WzString(u"TEXT"));
    EXPECT_EQ(markOf(first), WzString(u"source"));
    copyFieldInto(pSource.get(), pTarget.get());
    EXPECT_TRUE(first.isErased());
    EXPECT_EQ(markOf(pTarget->getFieldId(WzString(u"TEXT"))), WzString(u"source"));
    EXPECT_EQ(thrownCode([&] { copyFieldInto(nullptr, pTarget.get()); }), eNullObjectPointer);
}
} // namespace mleader_style_mtext_test
