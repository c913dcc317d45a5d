// Per-scale context data on a small annotative test entity with a test
// context-data class: the base fields and their DWG and DXF forms, the
// object context protocol (add, remove, default), the storage in the
// extension dictionary and the filer form, purge, the current scale's data,
// and the annotative flag with its extended data and count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "../SysVarsFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/errors/WzError.h"

namespace context_data_test
{
using common_data_test::KindDwgFiler;

// --- the test entity, its data class and its context extension ----------------------

class TestAnnoImpl : public WzDbEntityImpl
{
public:
    // The data set is made together with the implementation, so even an entity outside a database
    // has one. The tests call wzContextDataSet() on such loose entities without a null check.
    TestAnnoImpl() { makeContextDataSet(); }
    // Defined further down, after TestData, because it needs that class's size().
    void applyContextData(WzDbObject*, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // The one property that varies by scale. New data copy it from the entity, and
    // applyContextData() writes it back.
    double m_size = 1.0;
    // Counts the calls of applyContextData(), which lets a test tell a moved default flag from
    // data really applied to the entity.
    int m_applied = 0;
    // Size held by the data that were in force before the last application. It is 0.0 until the
    // first one and -1.0 when there were no previous data.
    double m_previousSize = 0.0;
};

// The smallest entity that can carry per-scale data: all its state is in TestAnnoImpl, which the
// tests read and change directly through impl().
class TestAnno : public WzDbEntity
{
public:
    WZ_RX_DECLARE_MEMBERS(TestAnno)
    TestAnno() : WzDbEntity(new TestAnnoImpl()) {}
    // The unchecked cast holds because the constructor gives the entity a TestAnnoImpl.
    TestAnnoImpl* impl() const { return static_cast<TestAnnoImpl*>(m_pImpl); }
};
WZ_RX_DEFINE_MEMBERS(TestAnno, WzDbEntity)

class TestDataImpl : public WzDbObjectContextDataImpl
{
public:
    // The size at one scale, separate from the entity's m_size: changing one leaves the other
    // alone until data are created or applied.
    double m_size = 0.0;
};

// Context data with a single double added to the base fields. Copying, writing and reading each
// let the base class do its part first, except when the source is an entity, which has no base
// fields to give.
class TestData : public WzDbAnnotScaleObjectContextData
{
public:
    WZ_RX_DECLARE_MEMBERS(TestData)
    explicit TestData(TestDataImpl* p) noexcept : WzDbAnnotScaleObjectContextData(p) {}
    // Registered as the class's creation function below, so code that knows only the class, such
    // as the filer form reading a class name, gets an object with a TestDataImpl behind it. The
    // casts to TestDataImpl depend on that.
    static WzRxObjectPtr create() { return WzRxObjectPtr(wzCreateObjectWithImpl<TestData, TestDataImpl>()); }
    double size() const { return static_cast<const TestDataImpl*>(requireReadOpen())->m_size; }
    void setSize(double s)
    {
        requireWriteOpen(true, true);
        static_cast<TestDataImpl*>(m_pImpl)->m_size = s;
    }
    void copyContentsFrom(const WzRxObject* pSource) override
    {
        // An entity as source gives its present size only; the scale and the default flag of the
        // data stay as they were.
        if (const auto* pEntity = dynamic_cast<const TestAnno*>(pSource))
        {
            setSize(pEntity->impl()->m_size);
            return;
        }
        // The base call has to come first: it throws for a null source or one of a wrong class,
        // and so keeps such a pointer from reaching the unchecked cast in the next line.
        WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
        setSize(static_cast<const TestData*>(pSource)->size());
    }
    void writeDwgFields(WzDbDwgFiler* f) const override
    {
        WzDbAnnotScaleObjectContextData::writeDwgFields(f);
        // The size follows the base fields, and readDwgFields() must take it from the same place.
        // A change of order on one side has to be made on the other.
        f->writeDouble(size());
    }
    WzResult readDwgFields(WzDbDwgFiler* f) override
    {
        const WzResult r = WzDbAnnotScaleObjectContextData::readDwgFields(f);
        // The size is read only after the base fields came in whole; after an error the filer does
        // not stand at the double. The base's result is passed on unchanged.
        if (r == eOk) static_cast<TestDataImpl*>(m_pImpl)->m_size = f->readDouble();
        return r;
    }
};
WZ_RX_DEFINE_MEMBERS_CONS(TestData, WzDbAnnotScaleObjectContextData, &TestData::create)

void TestAnnoImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData,
                                    const WzDbObjectContextData* pPrevious)
{
    ++m_applied;
    // The cast relies on TestPE, which creates nothing but TestData for this entity.
    m_size = static_cast<const TestData*>(pData)->size();
    // -1.0 cannot be mistaken for a size the tests use, so a missing previous entry shows up
    // clearly.
    m_previousSize = pPrevious ? static_cast<const TestData*>(pPrevious)->size() : -1.0;
}

// Supplies the one step the generic protocol cannot know, making data for this entity class.
// Adding, removing and the handling of defaults are inherited and are what the tests exercise.
class TestPE : public WzDbObjectContextPE
{
public:
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext*) const override
    {
        const WzSmartPtr<TestData> p = checkedCast<TestData>(TestData::create().get());
        // The data take the size the entity has at this moment. Adding "1:1" at size 2.0, then
        // setting 4.0 and adding "1:2" gives entries of 2.0 and 4.0. The context to copy from, the
        // third parameter, is not used.
        p->copyContentsFrom(pObject);
        p->setContext(pContext);
        return WzDbObjectContextDataPtr(p.get());
    }
};

std::string narrow(const WzString& s)
{
    return wztest::narrow(s);
}

// Lists the type codes of a buffer chain in order, so that the layout of extended data can be
// compared in one step. A null chain gives an empty vector.
std::vector<int> codesOf(const WzResBufPtr& p)
{
    std::vector<int> out;
    for (WzResBufPtr q = p; q; q = q->next()) out.push_back(q->typeCode());
    return out;
}

// Each test gets its own database with default objects, and the two test classes registered for as
// long as the test runs. Tests work through m_pe or the annotative extensions and then look at
// three places: the list in memory, the stored dictionaries and the entity itself.
class ContextDataTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->setAppServices(&m_services);
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
        // Both classes must be registered before desc() can take the extension and before any test
        // object is made.
        TestAnno::rxInit();
        TestData::rxInit();
        TestAnno::desc()->addProtocolExtension(WzDbObjectContextInterface::desc(), &m_pe);
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp(). The extension comes off while its class is
        // still there, and the database goes before the classes are unregistered, since it may
        // hold objects of them.
        TestAnno::desc()->removeProtocolExtension(WzDbObjectContextInterface::desc());
        m_pDb = nullptr;
        TestData::rxUninit();
        TestAnno::rxUninit();
        SysVarsFixture::TearDown();
    }
    // An entity already in the database, which the stored form needs: data of an entity outside
    // one cannot be written to an extension dictionary. kWzAttach hands the reference of the new
    // object to the smart pointer, so it is not counted twice.
    WzSmartPtr<TestAnno> newResident(double size = 2.0)
    {
        WzSmartPtr<TestAnno> p(new TestAnno(), kWzAttach);
        p->impl()->m_size = size;
        m_pDb->addObject(p.get());
        return p;
    }
    // Looks the name up in the database's annotation scales. Callers use the result without a null
    // check, so the name has to be in that collection.
    WzDbAnnotationScalePtr scale(const char16_t* name)
    {
        return checkedCast<WzDbAnnotationScale>(
            annotationScaleCollection(m_pDb.get())->getContext(WzString(name)).get());
    }
    // The same names in the view collection are different contexts: an entity keeps them in a list
    // of their own.
    WzDbAnnotationScalePtr viewScale(const char16_t* name)
    {
        return checkedCast<WzDbAnnotationScale>(
            annotationScaleViewCollection(m_pDb.get())->getContext(WzString(name)).get());
    }
    // Points into the entity's own set and is no copy, so a pointer taken once shows later
    // additions and removals.
    static WzDbContextDataList* scalesOf(const WzDbObject* p)
    {
        return wzContextDataSet(p)->findCollection(WzString(kWzAnnotationScalesCollection));
    }
    // The keys of the entity's stored collection dictionary.
    static std::vector<std::string> storedKeys(const WzDbObject* p)
    {
        // Follows the stored path from the extension dictionary through the manager dictionary to
        // the annotation scale list. Without a manager entry the result is empty; an entity
        // without an extension dictionary makes openOrThrow() throw.
        std::vector<std::string> out;
        const WzDbDictionaryPtr pExt =
            checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow(WzDb::kForRead).get());
        const WzDbObjectPtr pManager = pExt->openAt(WzString(u"AcDbContextDataManager"), WzDb::kForRead);
        if (!pManager) return out;
        const WzDbObjectPtr pList =
            checkedCast<WzDbDictionary>(pManager.get())->openAt(WzString(kWzAnnotationScalesCollection), WzDb::kForRead);
        for (auto it = checkedCast<WzDbDictionary>(pList.get())->newIterator(1); !it->done(); it->next())
            out.push_back(narrow(it->name()));
        return out;
    }

    // The class descriptor points at this member between SetUp() and TearDown(), so it has to live
    // at least that long.
    WzStaticRxObject<TestPE> m_pe;
};

// --- the data base classes ----------------------------------------------------------------

TEST_F(ContextDataTest, NewDataDefaultsAndContextLookUp)
{
    const WzDbAnnotScaleObjectContextDataPtr p = WzDbAnnotScaleObjectContextData::createObject();
    EXPECT_EQ(p->version(), 3);
    EXPECT_FALSE(p->isDefault());
    EXPECT_TRUE(p->scaleId().isNull());
    EXPECT_FALSE(p->context());
    // 5 is an arbitrary start value. It shows that a failed getScale() leaves its output argument
    // untouched.
    double ratio = 5;
    EXPECT_EQ(p->getScale(ratio), eNullObjectPointer);
    EXPECT_EQ(ratio, 5);
    // No context matches, not even another without one.
    const WzDbAnnotationScalePtr pFree = WzDbAnnotationScale::createObject();
    EXPECT_FALSE(p->matchesContext(pFree.get()));

    const WzDbAnnotationScalePtr pFifty = scale(u"1:50");
    p->setContext(pFifty.get());
    EXPECT_EQ(p->scaleId(), pFifty->contextId());
    EXPECT_TRUE(p->matchesContext(pFifty.get()));
    EXPECT_EQ(p->getScale(ratio), eOk);
    // The ratio is paper units over drawing units, so "1:50" gives 1 / 50 = 0.02.
    EXPECT_DOUBLE_EQ(ratio, 1.0 / 50.0);
    // A released context is found again through the scale's name.
    p->releaseContext();
    EXPECT_EQ(p->context().get(), pFifty.get());
    // Another class as source: 39; null: 20.
    EXPECT_EQ(thrownCode([&] { p->copyContentsFrom(pFifty.get()); }), eWrongObjectType);
    EXPECT_EQ(thrownCode([&] { p->copyContentsFrom(nullptr); }), eNullObjectPointer);
}

TEST_F(ContextDataTest, DxfVersionByFileAndTheScaleMarker)
{
    struct Case
    {
        std::int16_t stored;
        int fileVersion;
        int written;
    };
    // Each row is stored version, file version and version written. For file version 27 the result
    // is at most 3: a stored 4 goes down to 3 while 2 stays 2. For 29 and 33 it is 4, even when 3
    // was stored.
    for (const Case& c : {Case{4, 27, 3}, Case{3, 27, 3}, Case{2, 27, 2}, Case{3, 29, 4}, Case{4, 33, 4}})
    {
        SCOPED_TRACE(std::to_string(c.stored) + " for " + std::to_string(c.fileVersion));
        const WzDbAnnotScaleObjectContextDataPtr p = WzDbAnnotScaleObjectContextData::createObject();
        WzDxfGroupFiler set;
        set.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbObjectContextData")));
        set.append(WzResBuf::newInt16Buffer(70, c.stored));
        // The stored version gets into the object by reading a short group list, just as it would
        // come from a drawing.
        ASSERT_EQ(p->readDxfFields(&set), eOk);
        ASSERT_EQ(p->version(), c.stored);
        // Set after reading, because the groups read above hold no scale and leave it null.
        p->setContext(scale(u"1:2").get());
        WzDxfGroupFiler f;
        f.setFileVersion(c.fileVersion);
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        // Writing changes the object too, not just the output: with 3 stored and file version 29,
        // version() answers 4 afterwards.
        EXPECT_EQ(p->version(), c.written);
        // The same filer now serves as input, so what was written is read back by a new object.
        f.rewind();
        const WzDbAnnotScaleObjectContextDataPtr pBack = WzDbAnnotScaleObjectContextData::createObject();
        ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        EXPECT_EQ(pBack->version(), c.written);
        EXPECT_EQ(pBack->scaleId(), scale(u"1:2")->contextId());
    }
    // The scale marker must be followed by 340.
    WzDxfGroupFiler bad;
    bad.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbAnnotScaleObjectContextData")));
    // A 70 stands where the 340 with the scale belongs.
    bad.append(WzResBuf::newInt16Buffer(70, 3));
    EXPECT_EQ(WzDbAnnotScaleObjectContextData::createObject()->readDxfFields(&bad), eBadDxfSequence);
    // The input ends right after the marker, which gives the same error as a wrong group.
    WzDxfGroupFiler endsThere;
    endsThere.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbAnnotScaleObjectContextData")));
    EXPECT_EQ(WzDbAnnotScaleObjectContextData::createObject()->readDxfFields(&endsThere), eBadDxfSequence);
    // Without the marker: read, scale null.
    WzDxfGroupFiler plain;
    plain.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbObjectContextData")));
    plain.append(WzResBuf::newBoolBuffer(290, true));
    const WzDbAnnotScaleObjectContextDataPtr p = WzDbAnnotScaleObjectContextData::createObject();
    ASSERT_EQ(p->readDxfFields(&plain), eOk);
    EXPECT_TRUE(p->isDefault());
    EXPECT_TRUE(p->scaleId().isNull());
}

TEST_F(ContextDataTest, ManagerRegistration)
{
    const WzDbObjectContextManagerPtr pManager = m_pDb->objectContextManager();
    // A second collection of the same kind, never attached to the manager, to try to take the
    // place of the first.
    const WzDbAnnotationScaleCollectionPtr pOther = createAnnotationScaleCollection(m_pDb.get());
    EXPECT_EQ(pManager->registerContextCollection(WzString(), pOther.get()), eInvalidInput);
    EXPECT_EQ(pManager->registerContextCollection(WzString(u"X"), nullptr), eInvalidInput);
    // Registering a taken name reports eOk but replaces nothing: the look-up still returns the
    // database's own collection. A caller cannot tell from the result whether its collection was
    // accepted.
    EXPECT_EQ(pManager->registerContextCollection(WzString(kWzAnnotationScalesCollection), pOther.get()), eOk);
    EXPECT_EQ(pManager->contextCollection(WzString(kWzAnnotationScalesCollection)), annotationScaleCollection(m_pDb.get()));
    EXPECT_NE(annotationScaleCollection(m_pDb.get()), pOther.get());
    EXPECT_EQ(pManager->contextCollection(WzString(u"never")), nullptr);
}

// --- the protocol ------------------------------------------------------------------------

TEST_F(ContextDataTest, AddRemoveAndDefaults)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    const WzDbObjectContextInterfacePtr pPE = queryObjectContextInterface(p.get());
    // Proves that the query finds the extension registered in SetUp(), so the calls below run
    // through TestPE.
    ASSERT_EQ(pPE.get(), &m_pe);
    const WzDbAnnotationScalePtr pOne = scale(u"1:1"), pTwo = scale(u"1:2"), pFive = scale(u"1:5");
    EXPECT_FALSE(pPE->supportsCollection(p.get(), WzString(kWzAnnotationScalesCollection)));
    // 3 while the object has no list of the collection.
    EXPECT_EQ(pPE->removeContext(p.get(), pOne.get()), eNotImplementedYet);
    EXPECT_EQ(pPE->addContext(p.get(), pOne.get()), eOk);
    // Adding a scale the entity already has succeeds and leaves a single entry.
    EXPECT_EQ(pPE->addContext(p.get(), pOne.get()), eOk);
    ASSERT_EQ(scalesOf(p.get())->size(), 1u);
    // The size changes between the two additions, so "1:1" holds 2.0 and "1:2" holds 4.0 and each
    // can be recognised later.
    p->impl()->m_size = 4.0;
    EXPECT_EQ(pPE->addContext(p.get(), pTwo.get()), eOk);
    const WzDbContextDataList* pList = scalesOf(p.get());
    ASSERT_EQ(pList->size(), 2u);
    // The first scale added becomes the default without being asked for; later ones do not.
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
    EXPECT_FALSE(pList->entry(1).m_pData->isDefault());
    EXPECT_TRUE(pPE->hasContext(p.get(), pTwo.get()));
    EXPECT_TRUE(pPE->supportsCollection(p.get(), WzString(kWzAnnotationScalesCollection)));
    // 26 for a scale the list lacks.
    EXPECT_EQ(pPE->removeContext(p.get(), pFive.get()), eKeyNotFound);
    // Removing the default: the other entry becomes it and is applied.
    EXPECT_EQ(pPE->removeContext(p.get(), pOne.get()), eOk);
    ASSERT_EQ(pList->size(), 1u);
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
    // The entity takes 4.0 from the remaining "1:2" entry and sees 2.0, the size of the removed
    // "1:1" data, as the previous one.
    EXPECT_EQ(p->impl()->m_applied, 1);
    EXPECT_EQ(p->impl()->m_size, 4.0);
    EXPECT_EQ(p->impl()->m_previousSize, 2.0);

    // The view collection has its own list and never applies.
    EXPECT_EQ(pPE->addContext(p.get(), viewScale(u"1:1").get()), eOk);
    EXPECT_EQ(pPE->addContext(p.get(), viewScale(u"1:2").get()), eOk);
    // This removes the default of the view list, the case that applied data in the other
    // collection. The count stays at 1.
    EXPECT_EQ(pPE->removeContext(p.get(), viewScale(u"1:1").get()), eOk);
    EXPECT_EQ(p->impl()->m_applied, 1);

    // setDefaultContext moves the flag only; a scale not there changes nothing.
    const auto* pGeneric = static_cast<const WzDbObjectContextPE*>(pPE.get());
    EXPECT_EQ(pPE->addContext(p.get(), pFive.get()), eOk);
    EXPECT_EQ(pGeneric->setDefaultContext(p.get(), pFive.get()), eOk);
    EXPECT_EQ(pGeneric->getDefaultContextData(p.get(), WzString(kWzAnnotationScalesCollection)).get(),
              pList->entry(1).m_pData.get());
    // "1:1" was removed above. The call still answers eOk, and "1:5" stays the default.
    EXPECT_EQ(pGeneric->setDefaultContext(p.get(), pOne.get()), eOk);
    EXPECT_TRUE(pList->entry(1).m_pData->isDefault());
    EXPECT_EQ(p->impl()->m_applied, 1);

    // The default extension of every other object.
    const WzDbObjectPtr pPlain = WzDbDictionary::createObject();
    // A dictionary has no extension of its own, so the query falls back to the general one. That
    // is never null, but it refuses additions.
    const WzDbObjectContextInterfacePtr pDefaultPE = queryObjectContextInterface(pPlain.get());
    ASSERT_TRUE(pDefaultPE);
    EXPECT_EQ(pDefaultPE->addContext(pPlain.get(), pOne.get()), eNotApplicable);
    EXPECT_FALSE(pDefaultPE->supportsCollection(pPlain.get(), WzString(kWzAnnotationScalesCollection)));
    EXPECT_FALSE(tryCast<WzDbObjectContextPE>(pDefaultPE.get()));
}

TEST_F(ContextDataTest, CurrentScaleDataFallsBackToTheDefault)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    // Without any entry there is no default to fall back to, and the result is null.
    EXPECT_FALSE(p->impl()->currentScaleContextData(p.get()));
    m_pe.addContext(p.get(), scale(u"1:2").get());
    // The two entries get different sizes, 2.0 for the default "1:2" and 6.0 for "1:1", so the
    // size alone tells which one was returned.
    p->impl()->m_size = 6.0;
    m_pe.addContext(p.get(), scale(u"1:1").get());
    // "1:1" is current: its own data.
    const WzDbObjectContextDataPtr pNow = p->impl()->currentScaleContextData(p.get());
    ASSERT_TRUE(pNow);
    EXPECT_EQ(static_cast<TestData*>(pNow.get())->size(), 6.0);
    // A scale the entity lacks: the default ("1:2").
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:50")).get());
    const WzDbObjectContextDataPtr pFallback = p->impl()->currentScaleContextData(p.get());
    ASSERT_TRUE(pFallback);
    EXPECT_EQ(static_cast<TestData*>(pFallback.get())->size(), 2.0);
    // While a file is read no scale is looked for.
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(u"1:1")).get());
    // "1:1" is current again and has its own data of 6.0, yet the default's 2.0 comes back while
    // the flag is set.
    m_pImpl->m_bReadingFile = true;
    EXPECT_EQ(static_cast<TestData*>(p->impl()->currentScaleContextData(p.get()).get())->size(), 2.0);
    // Cleared by hand, since nothing else in the test ends the pretended reading and the database
    // is still to be released.
    m_pImpl->m_bReadingFile = false;
}

// --- storage -------------------------------------------------------------------------------

TEST_F(ContextDataTest, StorageWritesUpdatesInPlaceAndErasesLeftOvers)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    m_pe.addContext(p.get(), scale(u"1:1").get());
    m_pe.addContext(p.get(), scale(u"1:2").get());
    WzDbContextDataList* pList = scalesOf(p.get());
    // Adding the scales has already stored them; no separate write was needed for the two keys.
    const std::vector<std::string> keys = storedKeys(p.get());
    ASSERT_EQ(keys.size(), 2u);
    for (const std::string& k : keys) EXPECT_EQ(k.substr(0, 2), "*A");
    const WzDbObjectId first = pList->entry(0).m_dataId, second = pList->entry(1).m_dataId;
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());

    // Again after a change: in place.
    checkedCast<TestData>(pList->entry(1).m_pData.get())->setSize(9.0);
    WzDbContextDataSet* pSet = wzContextDataSet(p.get());
    ASSERT_EQ(pSet->writeToExtensionDictionary(p.get()), eOk);
    EXPECT_EQ(pList->entry(1).m_dataId, second);
    EXPECT_EQ(storedKeys(p.get()), keys);
    EXPECT_EQ(checkedCast<TestData>(second.openOrThrow(WzDb::kForRead).get())->size(), 9.0);

    // An entry dropped from memory only: its stored object goes at the next write.
    pList->clear();
    // A null pointer is ignored, which the size of 1 after the next addition confirms.
    pList->add(nullptr);
    {
        const WzSmartPtr<TestData> pKeep = checkedCast<TestData>(first.openOrThrow(WzDb::kForRead).get());
        // The data come from the stored object, so the entry takes over its id. The write then
        // recognises the object as already stored and does not make another.
        pList->add(pKeep.get());
    }
    ASSERT_EQ(pList->size(), 1u);
    EXPECT_EQ(pList->entry(0).m_dataId, first);
    // The write compares the dictionary with the list: "second" no longer belongs to any entry and
    // is erased, "first" stays.
    ASSERT_EQ(pSet->writeToExtensionDictionary(p.get()), eOk);
    EXPECT_EQ(storedKeys(p.get()).size(), 1u);
    EXPECT_TRUE(second.isErased());
    EXPECT_FALSE(first.isErased());

    // Outside a database: 138.
    WzSmartPtr<TestAnno> pLoose(new TestAnno(), kWzAttach);
    EXPECT_EQ(wzContextDataSet(pLoose.get())->writeToExtensionDictionary(pLoose.get()), eObjectNotInDatabase);
}

TEST_F(ContextDataTest, AnEmptySetRemovesTheManagerEntry)
{
    const WzSmartPtr<TestAnno> p = newResident();
    m_pe.addContext(p.get(), scale(u"1:1").get());
    const WzDbObjectId ext = p->extensionDictionary();
    ASSERT_FALSE(ext.isNull());
    WzDbContextDataSet* pSet = wzContextDataSet(p.get());
    // A set without lists.
    WzDbContextDataSet empty;
    ASSERT_EQ(empty.writeToExtensionDictionary(p.get()), eOk);
    EXPECT_FALSE(checkedCast<WzDbDictionary>(ext.openOrThrow(WzDb::kForRead).get())->has(WzString(u"AcDbContextDataManager")));
    EXPECT_TRUE(empty.managerDictionaryId().isNull());
    // The entity's own set was not told: it still holds the id of the manager dictionary that was
    // removed from the extension dictionary.
    EXPECT_FALSE(pSet->managerDictionaryId().isNull());
}

TEST_F(ContextDataTest, ReadingKeepsOnlyContextDataWithAKnownScale)
{
    const WzSmartPtr<TestAnno> p = newResident(3.0);
    m_pe.addContext(p.get(), scale(u"1:1").get());
    m_pe.addContext(p.get(), scale(u"1:4").get());
    const WzDbObjectId listDict = scalesOf(p.get())->dictionaryId();
    WzDbObjectId xrecordId;
    {
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(listDict.openOrThrow(WzDb::kForWrite).get());
        // Puts an object of a foreign class beside the two stored data, giving three entries in
        // the dictionary of which two may be read.
        xrecordId = pDict->setAt(WzString(u"*"), WzDbXrecord::createObject().get());
    }
    // Reading into a new set shows what the dictionaries hold, not what the entity still has in
    // memory.
    WzDbContextDataSet fresh;
    fresh.readFromExtensionDictionary(p.get());
    const WzDbContextDataList* pRead = fresh.findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_TRUE(pRead);
    ASSERT_EQ(pRead->size(), 2u);
    EXPECT_EQ(pRead->dictionaryId(), listDict);
    EXPECT_EQ(fresh.managerDictionaryId(), wzContextDataSet(p.get())->managerDictionaryId());
    // The list holds copies keyed by the stored ids.
    EXPECT_EQ(pRead->entry(0).m_dataId, scalesOf(p.get())->entry(0).m_dataId);
    // The copies can be changed without touching the stored objects; the id is the link between
    // the two.
    EXPECT_FALSE(pRead->entry(0).m_pData->isDatabaseResident());
    EXPECT_EQ(static_cast<TestData*>(pRead->entry(1).m_pData.get())->size(), 3.0);
    // The xrecord is no context data: out of the list, left where it is.
    EXPECT_TRUE(checkedCast<WzDbDictionary>(listDict.openOrThrow(WzDb::kForRead).get())->hasObject(xrecordId));
}

TEST_F(ContextDataTest, FilerFormDropsIdsOnlyForCopies)
{
    const WzSmartPtr<TestAnno> p = newResident(5.0);
    m_pe.addContext(p.get(), scale(u"1:1").get());
    m_pe.addContext(p.get(), viewScale(u"1:2").get());
    const WzDbContextDataSet* pSet = wzContextDataSet(p.get());
    // A copy must not refer to the stored objects of its original, so its ids come back null. An
    // undo record restores the same entity and keeps them.
    for (WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    {
        SCOPED_TRACE(int(kind));
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        ASSERT_EQ(pSet->writeToFiler(&w), eOk);
        w.closeWrite();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        WzDbContextDataSet back;
        // The data are read without an owning entity; null is accepted for it.
        ASSERT_EQ(back.readFromFiler(nullptr, &r), eOk);
        ASSERT_EQ(back.collectionCount(), 2u);
        EXPECT_EQ(back.managerDictionaryId().isNull(), kind == WzDbFiler::CopyFiler);
        for (const auto& [name, pList] : back.collections())
        {
            const WzDbContextDataList* pOrig = pSet->findCollection(name);
            ASSERT_TRUE(pOrig);
            ASSERT_EQ(pList->size(), 1u);
            EXPECT_EQ(pList->dictionaryId().isNull(), kind == WzDbFiler::CopyFiler);
            EXPECT_EQ(pList->entry(0).m_dataId, kind == WzDbFiler::CopyFiler ? WzDbObjectId() : pOrig->entry(0).m_dataId);
            EXPECT_EQ(pList->entry(0).m_pData->dynamicClass(), TestData::desc());
            EXPECT_EQ(static_cast<TestData*>(pList->entry(0).m_pData.get())->size(), 5.0);
            // The scale's id is kept for both kinds, since a copy in the same database refers to
            // the same scale.
            EXPECT_EQ(pList->entry(0).m_pData->scaleId(), pOrig->entry(0).m_pData->scaleId());
        }
    }
    // A class that is no context data: refused.
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    // Written by hand in the order the set reads: manager id, number of collections, then for the
    // one collection its name, dictionary id and number of entries, and for the one entry its id
    // and class name.
    w.writeHardPointerId(WzDbObjectId());
    w.writeInt32(1);
    w.writeString(WzString(kWzAnnotationScalesCollection));
    w.writeHardPointerId(WzDbObjectId());
    w.writeInt32(1);
    w.writeHardPointerId(WzDbObjectId());
    // A registered class, so the name itself resolves, but its objects are no context data.
    w.writeString(WzString(u"AcDbDictionary"));
    w.closeWrite();
    for (const char16_t* name : {u"AcDbDictionary"})
    {
        KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        WzDbContextDataSet back;
        // The refusal arrives as an exception here, whereas the successful reads above return eOk.
        EXPECT_EQ(thrownCode([&] { back.readFromFiler(nullptr, &r); }), eNotThatKindOfClass) << narrow(WzString(name));
    }
}

TEST_F(ContextDataTest, PurgeKeepsTheLastDefaultAtTheFront)
{
    const WzSmartPtr<TestAnno> p = newResident();
    for (const char16_t* name : {u"1:1", u"1:2", u"1:4", u"1:8"}) m_pe.addContext(p.get(), scale(name).get());
    WzDbContextDataList* pList = scalesOf(p.get());
    // Moves the default from "1:1" at the front to index 2, so that keeping the default and
    // keeping the first entry give different results.
    ASSERT_EQ(pList->setDefault(scale(u"1:4").get()), eOk);
    const WzDbObjectId kept = pList->entry(2).m_dataId, gone = pList->entry(0).m_dataId;
    // With false the default survives and the other three go, together with their stored objects.
    // What was entry 2 is now entry 0.
    pList->purge(false);
    ASSERT_EQ(pList->size(), 1u);
    EXPECT_EQ(pList->entry(0).m_dataId, kept);
    EXPECT_TRUE(gone.isErased());
    EXPECT_FALSE(kept.isErased());
    // With true the default goes as well, leaving an empty list and no stored object.
    pList->purge(true);
    EXPECT_TRUE(pList->isEmpty());
    EXPECT_TRUE(kept.isErased());
    EXPECT_EQ(pList->setDefault(scale(u"1:4").get()), eKeyNotFound);
}

TEST_F(ContextDataTest, DuplicateScalesAreDroppedKeepingTheDefault)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    m_pe.addContext(p.get(), scale(u"1:1").get());
    m_pe.addContext(p.get(), scale(u"1:2").get());
    WzDbContextDataList* pList = scalesOf(p.get());
    // Builds the state to be repaired: "1:1" without the flag, "1:2", and a second "1:1" that is
    // the default.
    pList->entry(0).m_pData->setIsDefault(false);
    const WzSmartPtr<TestData> pRepeat = checkedCast<TestData>(TestData::create().get());
    pRepeat->setContext(scale(u"1:1").get());
    pRepeat->setIsDefault(true);
    // add() does not look for an entry of the same scale, which is how a list can come to hold one
    // twice.
    pList->add(pRepeat.get());
    ASSERT_EQ(pList->size(), 3u);
    const WzDbObjectId firstId = pList->entry(0).m_dataId;
    p->impl()->dropDuplicateScaleContexts(p.get(), 0);
    ASSERT_EQ(pList->size(), 2u);
    EXPECT_EQ(pList->entry(0).m_dataId, firstId);
    // The earlier entry wins and keeps its stored id, but takes the default flag over from the
    // dropped repeat. Otherwise the list would be left without a default.
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
    EXPECT_TRUE(pList->entry(1).m_pData->matchesContext(scale(u"1:2").get()));
}

// --- the annotative flag ---------------------------------------------------------------

TEST_F(ContextDataTest, AnnotativeXDataWriterRepairsTheGroup)
{
    const WzSmartPtr<TestAnno> p = newResident();
    // The complete group: application name, the string "AnnotativeData", an opening brace, two
    // integers and the closing brace. The first integer is the version, the second the annotative
    // flag.
    const std::vector<int> full = {1001, 1000, 1002, 1070, 1070, 1002};
    writeAnnotativeXData(p.get(), true);
    EXPECT_EQ(codesOf(p->xData(WzString(u"AcadAnnotative"))), full);
    const auto* pPE = static_cast<const WzDbAnnotativeObjectPEImpl*>(wzAnnotativeEntityPE());
    EXPECT_FALSE(pPE->annotativeDataFlag(p.get()));

    // A version item of another value gets a 1070 1 before it, and becomes the flag.
    m_pDb->registerAppName(WzString(u"AcadAnnotative"));
    // A group cut off early: one integer of value 2 where version and flag should be, and no
    // closing brace.
    WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnotative"));
    pChain->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")).get())
        ->setNextBuffer(WzResBuf::newStringBuffer(1002, WzString(u"{")).get())
        ->setNextBuffer(WzResBuf::newInt16Buffer(1070, 2).get());
    p->setXData(pChain.get());
    writeAnnotativeXData(p.get(), false);
    const WzResBufPtr pAfter = p->xData(WzString(u"AcadAnnotative"));
    EXPECT_EQ(codesOf(pAfter), full);
    // Three steps from the head lies the version, now 1. The next item held 2 and has become the
    // flag, 0 for false. The closing brace was added too, as the codes show.
    EXPECT_EQ(pAfter->next()->next()->next()->int16Value(), 1);
    EXPECT_EQ(pAfter->next()->next()->next()->next()->int16Value(), 0);

    // The second flag: written, read, and kept by the writer.
    EXPECT_EQ(pPE->setAnnotativeDataFlag(p.get(), true), eOk);
    // The second flag is a third 1070 before the closing brace, which makes seven items. The
    // six-item form above reads as false for it.
    EXPECT_EQ(codesOf(p->xData(WzString(u"AcadAnnotative"))), (std::vector<int>{1001, 1000, 1002, 1070, 1070, 1070, 1002}));
    EXPECT_TRUE(pPE->annotativeDataFlag(p.get()));
    writeAnnotativeXData(p.get(), true);
    EXPECT_TRUE(pPE->annotativeDataFlag(p.get()));
    EXPECT_EQ(codesOf(p->xData(WzString(u"AcadAnnotative"))).size(), 7u);
    EXPECT_TRUE(WzDbObjectImpl::getImpl(p.get())->hasAnnotativeXDataFlag());
}

TEST_F(ContextDataTest, SetAndResetAnnotative)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    const auto* pPE = static_cast<const WzDbAnnotativeObjectPEImpl*>(wzAnnotativeEntityPE());
    EXPECT_FALSE(pPE->annotative(p.get()));
    ASSERT_EQ(pPE->setAnnotative(p.get(), true), eOk);
    EXPECT_TRUE(pPE->annotative(p.get()));
    // Making the entity annotative gave it data for the current scale, "1:1", without a separate
    // call to addContext().
    ASSERT_EQ(scalesOf(p.get())->size(), 1u);
    EXPECT_TRUE(scalesOf(p.get())->hasContext(scale(u"1:1").get()));
    // ANNOTATIVEDWG cannot be set by name while an object is annotative.
    const WzResBufPtr one = WzResBuf::newBuffer(280);
    one->setInt8Value(1);
    EXPECT_EQ(thrownCode([&] {
                  setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get());
              }),
              eNotApplicable);

    // The current scale's data comes back into the entity.
    checkedCast<TestData>(scalesOf(p.get())->entry(0).m_pData.get())->setSize(7.0);
    const WzDbObjectId stored = scalesOf(p.get())->entry(0).m_dataId;
    // The order inside matters: the data must reach the entity before the list is emptied and the
    // stored object erased, or the size would be lost.
    ASSERT_EQ(pPE->setAnnotative(p.get(), false), eOk);
    EXPECT_EQ(p->impl()->m_size, 7.0);
    EXPECT_TRUE(scalesOf(p.get())->isEmpty());
    EXPECT_TRUE(stored.isErased());
    EXPECT_FALSE(pPE->annotative(p.get()));
    // With no annotative object left, the same assignment goes through; 0 means that nothing was
    // thrown.
    EXPECT_EQ(thrownCode([&] {
                  setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get());
              }),
              0);

    // The flag alone does not make an object annotative.
    writeAnnotativeXData(p.get(), true);
    EXPECT_FALSE(pPE->annotative(p.get()));

    // Block references follow their block; objects outside a database: 122.
    const WzDbObjectPtr pReference =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbBlockReference)->createObject().get());
    m_pDb->addObject(pReference.get());
    EXPECT_EQ(pPE->setAnnotative(pReference.get(), true), eNotApplicable);
    // The refusal comes before anything is written: the reference has no annotative extended data
    // afterwards.
    EXPECT_FALSE(pReference->xData(WzString(u"AcadAnnotative")));
    WzSmartPtr<TestAnno> pLoose(new TestAnno(), kWzAttach);
    EXPECT_EQ(pPE->setAnnotative(pLoose.get(), true), eNoDatabase);
}

TEST_F(ContextDataTest, TheAnnotativeCountFollowsObjectsNotCalls)
{
    const WzResBufPtr one = WzResBuf::newBuffer(280);
    one->setInt8Value(1);
    // Tries to set ANNOTATIVEDWG to 1 and reports whether it was refused. This checks the counter
    // by its effect, beside the direct look at m_annotationCounter.
    auto annotativeDwgRefused = [&] {
        return thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get()); }) ==
               eNotApplicable;
    };
    const auto* pPE = static_cast<const WzDbAnnotativeObjectPEImpl*>(wzAnnotativeEntityPE());
    const WzSmartPtr<TestAnno> pA = newResident(2.0), pB = newResident(3.0);
    // Set twice, the object counts once; clearing an object that never was
    // annotative takes nothing away from the others.
    ASSERT_EQ(pPE->setAnnotative(pA.get(), true), eOk);
    // A count per call would reach 2 here, and the single reset further down would leave 1 behind.
    ASSERT_EQ(pPE->setAnnotative(pA.get(), true), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    ASSERT_EQ(pPE->setAnnotative(pB.get(), false), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    EXPECT_TRUE(annotativeDwgRefused());
    ASSERT_EQ(pPE->setAnnotative(pA.get(), false), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    EXPECT_FALSE(annotativeDwgRefused());

    // The block form the same.
    const auto* pBlockPE = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeBlockPE());
    const WzDbObjectPtr pBlock = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    // Clearing a block that is not annotative must not take the counter below zero, where it would
    // hide the next object that is.
    ASSERT_EQ(pBlockPE->setAnnotative(pBlock.get(), false), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    ASSERT_EQ(pBlockPE->setAnnotative(pBlock.get(), true), eOk);
    ASSERT_EQ(pBlockPE->setAnnotative(pBlock.get(), true), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 1);
    ASSERT_EQ(pBlockPE->setAnnotative(pBlock.get(), false), eOk);
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    EXPECT_FALSE(annotativeDwgRefused());
}

TEST_F(ContextDataTest, OlderReleasesDropTheDataOrKeepThemAsProxies)
{
    // One combination of target version, round-trip setting and format, with the outcome expected
    // for the stored data: erased, replaced by a proxy, or neither.
    struct Case
    {
        int version;
        bool roundTrip;
        int format;
        bool erased, proxy;
    };
    // Versions 21 and 16 without round trip erase the data. With round trip, format 1 makes a
    // proxy for 21 and 17, while format 0 leaves the data as they are. Version 22 leaves them
    // alone even without round trip.
    const Case cases[] = {
        {21, false, 0, true, false}, {16, false, 1, true, false}, {21, true, 0, false, false},
        {21, true, 1, false, true},  {17, true, 1, false, true},  {22, false, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + (c.roundTrip ? " round trip " : " ") + std::to_string(c.format));
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // New data for each case, because the call below may erase them or put a proxy in their
        // place.
        const WzDbAnnotScaleObjectContextDataPtr pData = WzDbAnnotScaleObjectContextData::createObject();
        pData->setContext(scale(u"1:2").get());
        const WzDbObjectId id = m_pDb->addObject(pData.get());
        const WzDbObjectPtr pMade = static_cast<WzDbObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()))
                                        ->decomposeForSave(pData.get(), c.format, c.version);
        EXPECT_EQ(id.isErased(), c.erased);
        EXPECT_EQ(pMade != nullptr, c.proxy);
        if (!c.proxy) continue;
        // The proxy holds the data's identity and names its class.
        WzDbObjectPtr pNow;
        // The old id opens the proxy itself, so references to the data by id still lead somewhere
        // after the exchange.
        ASSERT_EQ(id.openObject(pNow, WzDb::kForRead, false), eOk);
        EXPECT_EQ(pNow.get(), pMade.get());
        EXPECT_EQ(narrow(checkedCast<WzDbProxyObject>(pNow.get())->proxiedClassName()),
                  "AcDbAnnotScaleObjectContextData");
    }
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(ContextDataTest, StylesWriteTheExtendedDataOnly)
{
    const WzDbObjectPtr pStyle =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject().get());
    m_pDb->addObject(pStyle.get());
    // The cast goes from the style to the extension registered for its class, which the next line
    // identifies as the one for styles.
    const auto* pPE = checkedCast<WzDbAnnotativeObjectPE>(pStyle.get()).get();
    ASSERT_EQ(pPE, wzAnnotativeStylePE());
    EXPECT_FALSE(pPE->annotative(pStyle.get()));
    ASSERT_EQ(pPE->setAnnotative(pStyle.get(), true), eOk);
    EXPECT_TRUE(pPE->annotative(pStyle.get()));
    // Styles do not take part in the count, so an annotative style does not stop ANNOTATIVEDWG
    // from being set.
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    EXPECT_EQ(codesOf(pStyle->xData(WzString(u"AcadAnnotative"))), (std::vector<int>{1001, 1000, 1002, 1070, 1070, 1002}));
}

TEST_F(ContextDataTest, ResetMakesEveryScaleAgain)
{
    const WzSmartPtr<TestAnno> p = newResident(2.0);
    m_pe.addContext(p.get(), scale(u"1:1").get());
    m_pe.addContext(p.get(), scale(u"1:2").get());
    // Both entries were made at 2.0. Only data created anew from the entity can show 8.0
    // afterwards.
    p->impl()->m_size = 8.0;
    const auto* pPE = static_cast<const WzDbAnnotativeObjectPEImpl*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pPE->resetContextData(p.get()), eOk);
    const WzDbContextDataList* pList = scalesOf(p.get());
    ASSERT_EQ(pList->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TestData*>(pList->entry(i).m_pData.get())->size(), 8.0);
    // The new entries keep their order and the default stays with the first; remaking the data
    // must not move it.
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
    EXPECT_FALSE(pList->entry(1).m_pData->isDefault());
    // The stored object has the new size as well, so the reset reaches the database and not just
    // the list in memory.
    EXPECT_EQ(checkedCast<TestData>(pList->entry(1).m_dataId.openOrThrow(WzDb::kForRead).get())->size(), 8.0);
}
} // namespace context_data_test
