// Fields of database objects: the field dictionary under the extension
// dictionary, the drawing's field list, fields held by an object before it
// has an id, child fields of a field, and the refusals.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include "database/entities/WzDbEntityClasses.h"
#include "database/mtext/WzDbMText.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldContainer.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace object_fields_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// Sets, finds and removes fields on MText objects and on other fields in a fresh database, and
// checks where each field ends up. An owner with an id keeps its fields in a dictionary under its
// extension dictionary, an owner without one holds them itself until it is appended, and a field
// keeps them as children. The tests compare the ids reported by the owner, by the dictionary and
// by the drawing's field list, so a change that reaches one but not the others shows up. newMText,
// residentMText and listedFields read m_pDb, so they work only after SetUp.
class ObjectFieldsTest : public DwgLoadFixture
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
        // Drops the fixture's database reference before the base fixture goes down, the reverse of
        // SetUp. Smart pointers local to a test body are already released by then.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // The result has taken its defaults from the database but is appended to no block, so it has
    // no id yet. Tests of held fields start from this state.
    WzSmartPtr<WzDbMText> newMText()
    {
        WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        return p;
    }
    WzSmartPtr<WzDbMText> residentMText()
    {
        WzSmartPtr<WzDbMText> p = newMText();
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        // Appending is what gives the object its id. pBlock is a local, so this write open of
        // model space is not carried into the test.
        pBlock->appendEntity(p.get());
        return p;
    }
    // The ids the drawing's field list holds; empty without a list.
    std::vector<WzDbObjectId> listedFields()
    {
        std::vector<WzDbObjectId> out;
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow().get());
        const WzDbObjectId listId = pNamed->getAt(WzString(u"ACAD_FIELDLIST"));
        if (listId.isNull()) return out;
        const WzDbFieldListPtr pList = checkedCast<WzDbFieldList>(listId.openOrThrow().get());
        // List order is kept, so comparing whole vectors checks order and duplicates as well as
        // membership.
        for (std::uint32_t i = 0; i < pList->count(); ++i) out.push_back(pList->idAt(i));
        return out;
    }
    // Adds the field straight to the database, with no owner given. It is still open on return, so
    // tests that later reach it through its id call downgradeOpen first.
    static WzDbFieldPtr residentField(WzDbDatabase* pDb)
    {
        WzDbFieldPtr p = WzDbField::createObject();
        pDb->addObject(p.get());
        return p;
    }

    WzDbDatabasePtr m_pDb;
};

TEST_F(ObjectFieldsTest, FieldDictionaryAndFieldListOfAResidentObject)
{
    const WzSmartPtr<WzDbMText> p = residentMText();
    // Asking an object without fields gives null or false and throws nothing; the dictionary id is
    // still null after hasFields.
    EXPECT_FALSE(p->hasFields());
    EXPECT_TRUE(p->fieldDictionaryId().isNull());
    EXPECT_FALSE(p->openFieldDictionary(WzDb::kForRead));
    EXPECT_FALSE(p->getField(WzString(u"TEXT"), WzDb::kForRead));

    const WzDbFieldPtr pText = WzDbField::createObject();
    const WzDbObjectId textId = p->setField(WzString(u"TEXT"), pText.get());
    ASSERT_FALSE(textId.isNull());
    EXPECT_EQ(pText->objectId(), textId);
    // The temporary pointer is gone after this statement, so from here on the field is reached by
    // name or id only.
    const WzDbObjectId otherId = p->setField(WzString(u"Height"), WzDbField::createObject().get());

    // "ACAD_FIELD" of the extension dictionary, owning its fields.
    const WzDbObjectId dictId = p->fieldDictionaryId();
    {
        // The block ends these opens before the removals below, which have to change the same
        // dictionaries.
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(p->extensionDictionaryId().openOrThrow().get());
        EXPECT_EQ(pExt->getAt(WzString(u"ACAD_FIELD")), dictId);
        const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForRead);
        ASSERT_TRUE(pFields);
        EXPECT_EQ(pFields->objectId(), dictId);
        EXPECT_TRUE(pFields->isTreatElementsAsHard());
        // The owner is the field dictionary, not the MText that setField was called on.
        EXPECT_EQ(pText->ownerId(), dictId);
    }
    EXPECT_TRUE(p->hasFields());
    // Names ignore case like every dictionary key.
    EXPECT_EQ(p->getFieldId(WzString(u"text")), textId);
    EXPECT_EQ(p->getField(WzString(u"HEIGHT"), WzDb::kForRead)->objectId(), otherId);
    // Ids appear in the order the fields were set: TEXT, then Height.
    EXPECT_EQ(listedFields(), (std::vector<WzDbObjectId>{textId, otherId}));

    // The same field again changes nothing.
    EXPECT_EQ(p->setField(WzString(u"TEXT"), pText.get()), textId);
    // A second registration of the same field would make this 3.
    EXPECT_EQ(listedFields().size(), 2u);

    // A null id is bad input, while a valid id that is not one of this object's fields, here the
    // MText's own, is merely not found.
    EXPECT_EQ(p->removeFieldById(WzDbObjectId()), eInvalidInput);
    EXPECT_EQ(p->removeFieldById(p->objectId()), eKeyNotFound);
    EXPECT_EQ(p->removeField(WzString(u"Height")), eOk);
    // Removal erases the field itself as well as taking it out of the dictionary and the drawing's
    // list.
    EXPECT_TRUE(otherId.isErased());
    EXPECT_EQ(listedFields(), std::vector<WzDbObjectId>{textId});
    EXPECT_EQ(p->removeField(WzString(u"Height")), eKeyNotFound);

    // The last field takes "ACAD_FIELD" with it; the extension dictionary stays.
    const WzDbObjectId extId = p->extensionDictionaryId();
    EXPECT_EQ(p->removeFieldById(textId), eOk);
    EXPECT_FALSE(p->hasFields());
    EXPECT_TRUE(listedFields().empty());
    EXPECT_TRUE(dictId.isErased());
    EXPECT_EQ(p->extensionDictionaryId(), extId);
    EXPECT_FALSE(checkedCast<WzDbDictionary>(extId.openOrThrow().get())->has(WzString(u"ACAD_FIELD")));
}

TEST_F(ObjectFieldsTest, RefusalsAndEntriesOfOtherClasses)
{
    const WzSmartPtr<WzDbMText> p = residentMText();
    EXPECT_EQ(thrownCode([&] { p->setField(WzString(u"TEXT"), nullptr); }), eInvalidInput);
    // Made without newMText, so nothing has tied it to a database. setField then throws, whereas
    // an MText from newMText, which has no id either, accepts fields.
    const WzSmartPtr<WzDbMText> pLoose = WzDbMText::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->setField(WzString(u"TEXT"), WzDbField::createObject().get()); }),
              eNoDatabase);

    // An "ACAD_FIELD" entry that is no dictionary: found as the field
    // dictionary's id, refused when opened or written to.
    p->ensureExtensionDictionary();
    const WzDbObjectId xrecId = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_FIELD"), 1)->objectId();
    EXPECT_EQ(p->fieldDictionaryId(), xrecId);
    // The answer follows from the entry being there, not from its class: the xrecord holds no
    // field, yet this is true.
    EXPECT_TRUE(p->hasFields());
    EXPECT_EQ(thrownCode([&] { p->openFieldDictionary(WzDb::kForRead); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { p->setField(WzString(u"TEXT"), WzDbField::createObject().get()); }),
              eNotThatKindOfClass);

    // An erased extension dictionary counts as none.
    const WzDbObjectId extId = p->extensionDictionaryId();
    checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get())->erase(true);
    // The xrecord id was returned a few lines up; with its parent dictionary erased the lookup
    // gives null instead of throwing.
    EXPECT_TRUE(p->fieldDictionaryId().isNull());
    EXPECT_FALSE(p->hasFields());
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
}

TEST_F(ObjectFieldsTest, FieldsHeldBeforeTheObjectHasAnId)
{
    const WzSmartPtr<WzDbMText> p = newMText();
    const WzDbFieldPtr pLoose = WzDbField::createObject();
    const WzDbFieldPtr pResident = residentField(m_pDb.get());
    pResident->downgradeOpen();

    // Null here does not mean failure: the field is held, but has no id to return.
    EXPECT_TRUE(p->setField(WzString(u"TEXT"), pLoose.get()).isNull());
    EXPECT_EQ(p->setField(WzString(u"Other"), pResident.get()), pResident->objectId());
    EXPECT_TRUE(p->hasFields());
    EXPECT_TRUE(p->fieldDictionaryId().isNull());
    // A field without id comes back as the object held; one with an id by it.
    EXPECT_TRUE(p->getFieldId(WzString(u"TEXT")).isNull());
    EXPECT_EQ(p->getField(WzString(u"text"), WzDb::kForRead).get(), pLoose.get());
    EXPECT_EQ(p->getFieldId(WzString(u"Other")), pResident->objectId());
    // A field in the database is listed at once.
    EXPECT_EQ(listedFields(), std::vector<WzDbObjectId>{pResident->objectId()});

    const auto pBlock =
        checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    // Joining the database moves the held fields into a real field dictionary: the loose field
    // gets its id now, the resident one keeps its own, and both get the dictionary as owner.
    pBlock->appendEntity(p.get());
    ASSERT_FALSE(pLoose->objectId().isNull());
    const WzDbDictionaryPtr pFields = p->openFieldDictionary(WzDb::kForRead);
    ASSERT_TRUE(pFields);
    EXPECT_TRUE(pFields->isTreatElementsAsHard());
    EXPECT_EQ(pFields->getAt(WzString(u"TEXT")), pLoose->objectId());
    EXPECT_EQ(pFields->getAt(WzString(u"Other")), pResident->objectId());
    EXPECT_EQ(pLoose->ownerId(), pFields->objectId());
    EXPECT_EQ(pResident->ownerId(), pFields->objectId());
    // The temporary store must be empty after the move, or the same fields would be kept in two
    // places.
    EXPECT_TRUE(WzDbObjectImpl::getImpl(p.get())->nonResidentExtDict().isNull());

    // Removing by id from the container before the object joins.
    const WzSmartPtr<WzDbMText> q = newMText();
    const WzDbFieldPtr pHeldResident = residentField(m_pDb.get());
    pHeldResident->downgradeOpen();
    q->setField(WzString(u"A"), pHeldResident.get());
    // pResident belongs to p, so q does not find it even though the id is valid and in the same
    // database.
    EXPECT_EQ(q->removeFieldById(pResident->objectId()), eKeyNotFound);
    EXPECT_EQ(q->removeFieldById(pHeldResident->objectId()), eOk);
    EXPECT_FALSE(q->hasFields());
}

TEST_F(ObjectFieldsTest, ContainerEntryHoldsTheIdOrTheObject)
{
    const FieldContainerPtr pEmpty = FieldContainer::create();
    EXPECT_FALSE(pEmpty->openField(WzDb::kForRead));

    const WzDbFieldPtr pLoose = WzDbField::createObject();
    const FieldContainerPtr pHeld = FieldContainer::create();
    pHeld->hold(pLoose.get());
    EXPECT_TRUE(pHeld->fieldId().isNull());
    // The very same object comes back, whatever the open mode, since there is no id to open
    // through.
    EXPECT_EQ(pHeld->openField(WzDb::kForWrite).get(), pLoose.get());

    const WzDbFieldPtr pResident = residentField(m_pDb.get());
    const WzDbObjectId id = pResident->objectId();
    pResident->downgradeOpen();
    const FieldContainerPtr pById = FieldContainer::create();
    pById->hold(pResident.get());
    EXPECT_EQ(pById->fieldId(), id);
    // With an id present the container keeps just the id and no object pointer, so openField has
    // to go through the database.
    EXPECT_EQ(pById->heldField(), nullptr);
    EXPECT_EQ(pById->openField(WzDb::kForRead)->objectId(), id);
}

TEST_F(ObjectFieldsTest, FieldsOfAFieldAreItsChildren)
{
    const WzDbFieldPtr pHost = residentField(m_pDb.get());
    const WzDbFieldPtr pChild = WzDbField::createObject();
    const WzDbObjectId childId = pHost->setField(WzString(), pChild.get());
    ASSERT_FALSE(childId.isNull());
    EXPECT_EQ(pChild->ownerId(), pHost->objectId());
    EXPECT_EQ(pHost->childCount(), 1u);
    EXPECT_EQ(pHost->getChild(0, WzDb::kForRead).get(), pChild.get());
    // An index equal to the count gives null rather than an exception.
    EXPECT_FALSE(pHost->getChild(1, WzDb::kForRead));
    // A field holds its children itself: no field dictionary.
    EXPECT_TRUE(pHost->extensionDictionaryId().isNull());
    EXPECT_EQ(listedFields(), std::vector<WzDbObjectId>{childId});

    // A child removed is handed back, not erased.
    EXPECT_EQ(pHost->removeFieldById(pHost->objectId()), eKeyNotFound);
    pChild->downgradeOpen();
    EXPECT_EQ(pHost->removeFieldById(childId), eOk);
    EXPECT_EQ(pHost->childCount(), 0u);
    EXPECT_FALSE(childId.isErased());
    // The child stays in the database with a null owner, so the caller has to give it a new owner
    // or erase it.
    EXPECT_TRUE(childId.openOrThrow()->ownerId().isNull());

    // A field without an id holds no children.
    const WzDbFieldPtr pLooseHost = WzDbField::createObject();
    // The database is set by hand so that the missing id alone is tested; without a database
    // setField would throw eNoDatabase, as it does for a loose MText.
    WzDbObjectImpl::getImpl(pLooseHost.get())->m_pDatabase = m_pDb.get();
    EXPECT_TRUE(pLooseHost->setField(WzString(), WzDbField::createObject().get()).isNull());
    EXPECT_EQ(pLooseHost->childCount(), 0u);
}

TEST_F(ObjectFieldsTest, ChildIdsTravelThroughMemoryFilersButNotIntoCopies)
{
    const WzDbFieldPtr pHost = residentField(m_pDb.get());
    const WzDbObjectId first = pHost->setField(WzString(), WzDbField::createObject().get());
    const WzDbObjectId second = pHost->setField(WzString(), WzDbField::createObject().get());
    pHost->downgradeOpen();

    // A copy owns nothing of the original's.
    const WzDbFieldPtr pCopy = WzDbField::createObject();
    // Copying the child ids would leave two fields claiming the same children, although each child
    // has one owner.
    pCopy->copyContentsFrom(pHost.get());
    EXPECT_EQ(pCopy->childCount(), 0u);

    struct Case
    {
        WzDbFiler::Kind kind;
        std::uint32_t children;
    };
    // Every filer carries the field's whole layout, children included.
    for (const Case c : {Case{WzDbFiler::UndoFiler, 2}, Case{WzDbFiler::PageFiler, 2}, Case{WzDbFiler::FileFiler, 2}})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, 33, m_pDb.get());
        w.openWrite(bytes);
        pHost->writeDwgFields(&w);
        w.closeWrite();
        const WzDbFieldPtr pRead = WzDbField::createObject();
        KindDwgFiler r(c.kind, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk) << c.kind;
        // Fewer than 8 bits may remain, the padding of the last byte. More would mean the reader
        // skipped something the writer had put there.
        EXPECT_LT(r.bitsLeft(), 8u) << c.kind;
        ASSERT_EQ(pRead->childCount(), c.children) << c.kind;
        if (c.children == 0) continue;
        // Compares the raw ids, so the children need not be opened; their order must survive the
        // round trip too.
        const auto& ids = static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pRead.get()))->m_childIds;
        EXPECT_EQ(ids[0], first);
        EXPECT_EQ(ids[1], second);
    }

    // A count past the data left fails the read instead of reserving.
    for (const std::uint32_t count : {3u, 0xFFFFFFFFu})
    {
        WzUInt8Array forged;
        KindDwgFiler f(WzDbFiler::UndoFiler, 33, m_pDb.get());
        f.openWrite(forged);
        // The qualified call writes the base object's part only and bypasses the field's own
        // override, so the rest can be laid out by hand. The order of these writes must follow the
        // field's layout, or the read would fail for another reason.
        WzDbField::createObject()->WzDbObject::writeDwgFields(&f);
        f.writeString(WzString(u"_text"));  // evaluator and code come before the children
        f.writeString(WzString());
        f.writeInt32(static_cast<std::int32_t>(count));
        f.closeWrite();
        const WzDbFieldPtr pRead = WzDbField::createObject();
        KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(forged);
        EXPECT_EQ(thrownCode([&] { pRead->readDwgFields(&r); }), eObjectImproperlyRead) << count;
    }
}
} // namespace object_fields_test
