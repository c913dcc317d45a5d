// Dictionaries saved to older versions and read back: keys fitted to the old
// name rules and restored from "EXTNAMES", the hard-owner flag through
// "TREAT_AS_HARD", malformed conversion data, nested and looping trees, and
// extension dictionaries with their round-trip xrecord.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DictionaryFixture.h"
#include "database/ObjectModelFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace dictionary_conversion_test
{
using Keys = std::vector<std::u16string>;

// This array is the template argument of the fixture, so it has to be a constant with static
// storage at namespace scope. The two registered-application classes are listed because SetUp
// builds that table, not because a test examines them.
const WzDbClass::Id kClasses[] = {WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                                  WzDbClass::AcDbRegAppTable, WzDbClass::AcDbRegAppTableRecord,
                                  WzDbClass::AcDbDictionary,  WzDbClass::AcDbXrecord};

// Host services that keep their warnings.
class WarningServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    // An override here hides the base's other warning overloads, which is why the
    // using-declaration stands above it. Texts are kept in the order they arrive, so a test can
    // check both how many there were and what the first one said.
    void warning(const void*, const WzString& text) override { m_warnings.push_back(text); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<WzString> m_warnings;
};

// Fixture for tests that call the save and load conversion steps directly on objects in memory. No
// file is written: decomposeForSave leaves a dictionary in its old-version form, and
// restoreAfterLoad or composeForLoad is then run on that same object.
class DictionaryConversionTest : public dictionary_fixture::RegisteredClassesTest<kClasses>
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The tests look up extended data under the application name ACAD. The table is therefore
        // created and its id set in the database first, and the name is registered after that.
        m_pDb->impl()->m_regAppTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbRegAppTable().get()).get());
        registerRegApp(m_pDb.get(), WzString(u"ACAD"));
        m_pDb->setAppServices(&m_services);
    }
    // m_services belongs to this class and m_pDb to a base, so C++ would destroy the services
    // first. Dropping the database reference here keeps the database from outliving the services
    // it was given in SetUp.
    void TearDown() override { m_pDb = nullptr; }

    // Adds a new dictionary to the database and gives it one new TestObject per key, with the keys
    // stored exactly as spelled. An empty list gives an empty dictionary.
    WzDbDictionaryPtr addDictionary(const std::vector<const char16_t*>& keys)
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        m_pDb->addObject(p.get());
        for (const char16_t* key : keys)
        {
            TestObjectPtr pEntry(new TestObject(), kWzAttach);
            p->setAt(WzString(key), pEntry.get());
        }
        return p;
    }
    // The cast is unchecked: the caller must pass an object that really is a dictionary. It takes
    // the base type so that results of openOrThrow can be passed without casting them first.
    static WzDbDictionaryImpl* implOf(const WzDbObject* p)
    {
        return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Lists the keys in the iterator's order, not the order they were added, so the expected lists
    // in the tests must be written in sorted order.
    static Keys keys(const WzDbDictionaryPtr& p)
    {
        Keys out;
        for (WzDbDictionaryIteratorPtr it = p->newIterator(0); !it->done(); it->next())
            out.emplace_back(it->name().chars());
        return out;
    }
    // Code and text (or 16-bit value as text) of each buffer.
    static std::vector<std::pair<int, std::u16string>> items(const WzResBuf* p)
    {
        std::vector<std::pair<int, std::u16string>> out;
        for (; p; p = p->next().get())
        {
            const int code = p->typeCode();
            std::u16string text;
            // Only group 1070 is read as a number; every other code is read as a string. Use this
            // only on chains where that holds: data with a group 70 is checked buffer by buffer
            // instead. The digits are appended one at a time because std::to_string gives narrow
            // characters and the text is UTF-16.
            if (code == 1070)
                for (char c : std::to_string(p->int16Value())) text += char16_t(c);
            else
                text = p->stringValue().chars();
            out.emplace_back(code, text);
        }
        return out;
    }
    // Returns null both when there is no extension dictionary and when its entry under the key is
    // not an xrecord, so a test has to check the result before using its data chain.
    WzDbXrecordPtr roundTripXrecord(const WzDbDictionaryPtr& p)
    {
        const WzDbObjectId extId = p->extensionDictionaryId();
        if (extId.isNull()) return nullptr;
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(extId.openOrThrow().get());
        return tryCast<WzDbXrecord>(pExt->openAt(WzString(u"ACAD_XREC_ROUNDTRIP"), WzDb::kForRead).get());
    }

    WzStaticRxObject<WarningServices> m_services;
};

// The two keys agree in their first 38 characters and differ only in the last three, so any cut to
// a shorter length makes them collide.
const char16_t* const kLongA = u"a forty character key shared prefix xxAAA";
const char16_t* const kLongB = u"a forty character key shared prefix xxBBB";

TEST_F(DictionaryConversionTest, SaveTo21FitsKeysAndALoadRestoresThem)
{
    const WzDbDictionaryPtr p = addDictionary({u"lower case words", kLongA, kLongB, u"KEPT"});
    const WzDbObjectId longB = p->getAt(WzString(kLongB));
    // The second argument is the format, 0 for DWG and 1 for DXF, and the third is the version
    // saved to.
    implOf(p.get())->decomposeForSave(p.get(), 0, 21);
    const std::u16string prefix = u"A_FORTY_CHARACTER_KEY_SHAR";
    ASSERT_EQ(prefix.size(), 26u);
    // Digits sort before letters.
    EXPECT_EQ(keys(p), (Keys{prefix.substr(0, 25) + u"0", prefix, u"KEPT", u"LOWER_CASE_WORDS"}));
    // Both long keys fit to the same 26 characters. The first, ending in AAA, keeps the plain
    // prefix; the second has its last character replaced by a digit, giving
    // A_FORTY_CHARACTER_KEY_SHA0, which is still 26 long. Looking up the id shows that the entry
    // moved with its key.
    EXPECT_EQ(p->getAt(WzString((prefix.substr(0, 25) + u"0").c_str())), longB);

    const WzDbXrecordPtr pXrec = roundTripXrecord(p);
    ASSERT_TRUE(pXrec);
    // After the 102 marker come pairs: group 1 holds the fitted key and group 2 the original. The
    // pairs follow the order of the original keys. KEPT already satisfies the old rules, so it has
    // no pair.
    const std::vector<std::pair<int, std::u16string>> expected = {
        {102, u"EXTNAMES"}, {1, prefix}, {2, kLongA}, {1, prefix.substr(0, 25) + u"0"}, {2, kLongB},
        {1, u"LOWER_CASE_WORDS"}, {2, u"lower case words"}};
    EXPECT_EQ(items(pXrec->dataChain().get()), expected);
    // The id is taken before the load because the dictionary no longer reports one afterwards, and
    // the erased check below needs it.
    const WzDbObjectId extId = p->extensionDictionaryId();

    implOf(p.get())->restoreAfterLoad(p.get(), 0, 21);
    // KEPT sorts between the keys starting with "a" and "lower case words", so the order ignores
    // case; by character code the capital K would come first.
    EXPECT_EQ(keys(p), (Keys{kLongA, kLongB, u"KEPT", u"lower case words"}));
    EXPECT_EQ(p->getAt(WzString(kLongB)), longB);
    // The extension dictionary held only the round-trip xrecord: it is dropped.
    EXPECT_TRUE(extId.isErased());
    EXPECT_TRUE(p->extensionDictionaryId().isNull());
}

TEST_F(DictionaryConversionTest, RoundTripDataIsCutOutOfOtherXrecordData)
{
    const WzDbDictionaryPtr p = addDictionary({u"a b"});
    // Data the xrecord held before: it follows the pairs and survives the load.
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    // (Data starting with group 1 would read as one more pair.)
    const WzResBufPtr pOld = WzResBuf::newInt16Buffer(70, 3);
    // The old chain is group 70 with 3, then group 1 with "earlier". After the save the pair for
    // "A_B" and "a b" stands in front of it. Reading pairs ends at the group 70, so the later
    // group 1 is not taken for a short name.
    pOld->setNextBuffer(WzResBuf::newStringBuffer(1, WzString(u"earlier")).get());
    pXrec->setDataChain(pOld.get());
    implOf(p.get())->decomposeForSave(p.get(), 0, 19);
    EXPECT_EQ(keys(p), Keys{u"A_B"});
    implOf(p.get())->restoreAfterLoad(p.get(), 0, 19);
    EXPECT_EQ(keys(p), Keys{u"a b"});
    const WzDbXrecordPtr pAfter = roundTripXrecord(p);
    ASSERT_TRUE(pAfter);
    // Exactly the two earlier buffers must be left: the marker and the pair are cut out, and the
    // xrecord stays because it still holds data.
    const WzResBufPtr pData = pAfter->dataChain();
    ASSERT_TRUE(pData);
    EXPECT_EQ(pData->int16Value(), 3);
    ASSERT_TRUE(pData->next());
    EXPECT_EQ(pData->next()->stringValue(), WzString(u"earlier"));
    EXPECT_FALSE(pData->next()->next());
}

TEST_F(DictionaryConversionTest, DxfSaveAndRoundTripOffRenameWithoutXrecord)
{
    for (const bool dxf : {true, false})
    {
        // Each pass has one reason to leave out the xrecord. With DXF the setting is on, so the
        // format alone prevents it; with DWG the setting is off, so the setting alone does. The
        // key is renamed in both.
        m_services.setSAVEROUNDTRIP(dxf);  // on for DXF (no xrecord anyway), off for DWG
        const WzDbDictionaryPtr p = addDictionary({u"mixed Case"});
        implOf(p.get())->decomposeForSave(p.get(), dxf ? 1 : 0, 21);
        EXPECT_EQ(keys(p), Keys{u"MIXED_CASE"});
        EXPECT_TRUE(p->extensionDictionaryId().isNull());
    }
    // The setting is turned on again after the DWG pass, so that the unchanged key below is due to
    // the version and not to the setting.
    m_services.setSAVEROUNDTRIP(true);
    // Newer versions keep their keys.
    const WzDbDictionaryPtr p = addDictionary({u"mixed Case"});
    implOf(p.get())->decomposeForSave(p.get(), 0, 23);
    EXPECT_EQ(keys(p), Keys{u"mixed Case"});
}

TEST_F(DictionaryConversionTest, SaveTo19KeepsTheHardFlagInExtendedData)
{
    for (const bool hard : {true, false})
    {
        const WzDbDictionaryPtr p = addDictionary({u"K"});
        // The flag is set only in the true pass; in the other the dictionary keeps the soft
        // ownership it was created with.
        if (hard) p->setTreatElementsAsHard(true);
        implOf(p.get())->decomposeForSave(p.get(), 0, 19);
        const std::vector<std::pair<int, std::u16string>> expected = {
            {1001, u"ACAD"}, {1000, u"TREAT_AS_HARD"}, {1070, hard ? u"1" : u"0"}};
        // The flag is written in both cases, as 1 or as 0, so a soft dictionary is recorded
        // explicitly rather than by leaving the item out.
        EXPECT_EQ(items(p->xData(WzString(u"ACAD")).get()), expected);
        // A second save adds nothing.
        implOf(p.get())->decomposeForSave(p.get(), 0, 19);
        EXPECT_EQ(items(p->xData(WzString(u"ACAD")).get()).size(), 3u);

        // Clearing the flags first means that a hard result after the load can only have come from
        // the extended data. The load then removes that data, leaving nothing under ACAD.
        implOf(p.get())->m_dictFlags = 0;
        implOf(p.get())->restoreAfterLoad(p.get(), 0, 19);
        EXPECT_EQ(p->isTreatElementsAsHard(), hard);
        EXPECT_FALSE(p->xData(WzString(u"ACAD")));
    }
}

TEST_F(DictionaryConversionTest, MalformedDataStaysAndTheLoadGoesOn)
{
    // A group 1 without its group 2.
    const WzDbDictionaryPtr p = addDictionary({u"SHORT"});
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    const WzResBufPtr pBad = WzResBuf::newStringBuffer(102, WzString(u"EXTNAMES"));
    pBad->setNextBuffer(WzResBuf::newStringBuffer(1, WzString(u"SHORT")).get());
    pXrec->setDataChain(pBad.get());
    // A TREAT_AS_HARD without its 1070.
    const WzResBufPtr pX = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    pX->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"TREAT_AS_HARD")).get());
    p->setXData(pX.get());

    // The dictionary now has two separate faults, one in the xrecord and one in the extended data.
    // Each gives its own warning, hence two in all, and neither stops the other from being looked
    // at. Both chains keep their two buffers.
    EXPECT_NO_THROW(implOf(p.get())->restoreAfterLoad(p.get(), 0, 19));
    EXPECT_EQ(keys(p), Keys{u"SHORT"});
    EXPECT_EQ(items(roundTripXrecord(p)->dataChain().get()).size(), 2u);
    EXPECT_EQ(items(p->xData(WzString(u"ACAD")).get()).size(), 2u);
    ASSERT_EQ(m_services.m_warnings.size(), 2u);
    EXPECT_EQ(m_services.m_warnings[0], WzString(u"Invalid ResBuf"));

    // A non-string item before the marker is malformed as well.
    const WzDbDictionaryPtr q = addDictionary({u"Q"});
    const WzResBufPtr pNum = WzResBuf::newInt16Buffer(70, 1);
    pNum->setNextBuffer(WzResBuf::newStringBuffer(102, WzString(u"EXTNAMES")).get());
    getOrCreateXrecord(q.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->setDataChain(pNum.get());
    EXPECT_NO_THROW(implOf(q.get())->restoreAfterLoad(q.get(), 0, 21));
    // The count runs through the whole test: two warnings from the first dictionary and one more
    // from this one.
    EXPECT_EQ(m_services.m_warnings.size(), 3u);
}

TEST_F(DictionaryConversionTest, NestedAndLoopingTreesAreWalkedOnce)
{
    // A chain deeper than any stack would bear through recursion, closed into a loop.
    const int depth = 20000;
    const WzDbDictionaryPtr pRoot = addDictionary({u"root key"});
    WzDbObjectId parentId = pRoot->objectId();
    WzDbObjectId deepest;
    for (int i = 0; i < depth; ++i)
    {
        WzDbDictionaryPtr pChild = WzDbDictionary::createObject();
        m_pDb->addObject(pChild.get());
        TestObjectPtr pEntry(new TestObject(), kWzAttach);
        pChild->setAt(WzString(u"leaf key"), pEntry.get());
        deepest = pChild->objectId();
        // Only ids link the chain. The child is let go here, and the next round opens it again
        // through parentId to append its own child.
        pChild = nullptr;
        // Appended as a reader would, so no owner changes are needed.
        const WzDbObjectPtr pParent = parentId.openOrThrow(WzDb::kForWrite);
        implOf(pParent.get())->appendUnchecked(WzString(u"child"), deepest);
        parentId = deepest;
    }
    {
        const WzDbObjectPtr pLast = deepest.openOrThrow(WzDb::kForWrite);
        // This entry leads from the deepest dictionary back to the root, so a walk that did not
        // remember where it had been would never end.
        implOf(pLast.get())->appendUnchecked(WzString(u"back"), pRoot->objectId());
    }
    // One call on the root has to reach the whole chain. The DXF format is used, which writes no
    // round-trip xrecords, so the tree does not grow while it is walked.
    implOf(pRoot.get())->decomposeForSave(pRoot.get(), 1, 21);
    // Lookups ignore case, so it is the underscore in place of the space that shows the key was
    // converted.
    EXPECT_TRUE(pRoot->has(WzString(u"ROOT_KEY")));
    const WzDbDictionaryPtr pDeep = checkedCast<WzDbDictionary>(deepest.openOrThrow().get());
    EXPECT_TRUE(pDeep->has(WzString(u"LEAF_KEY")));
    EXPECT_TRUE(pDeep->has(WzString(u"BACK")));
}

TEST_F(DictionaryConversionTest, ExtensionDictionariesReadFromFilesBecomeHard)
{
    const WzDbObjectId ownerId = addClosed();
    WzDbObjectId extId;
    {
        const WzDbObjectPtr pOwner = ownerId.openOrThrow(WzDb::kForWrite);
        pOwner->ensureExtensionDictionary();
        extId = pOwner->extensionDictionaryId();
    }
    const WzDbObjectPtr pExt = extId.openOrThrow(WzDb::kForWrite);
    // The flags are cleared to give the state of a dictionary read as soft, so the hard flag
    // checked below must have been set by the load step.
    implOf(pExt.get())->m_dictFlags = 0;
    TestObjectPtr pEntry(new TestObject(), kWzAttach);
    static_cast<WzDbDictionary*>(pExt.get())->setAt(WzString(u"k"), pEntry.get());
    implOf(pExt.get())->restoreAfterLoad(pExt.get(), 0, 23);
    EXPECT_TRUE(implOf(pExt.get())->isHard());

    // A plain dictionary owned by an object keeps its soft ownership.
    const WzDbDictionaryPtr pOther = addDictionary({u"x"});
    // Having an ordinary object as owner is not enough to make a dictionary hard: this one is not
    // its owner's extension dictionary, so it stays soft.
    pOther->setOwnerId(ownerId);
    implOf(pOther.get())->restoreAfterLoad(pOther.get(), 0, 23);
    EXPECT_FALSE(implOf(pOther.get())->isHard());
}

TEST_F(DictionaryConversionTest, ExtensionDictionaryOperations)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    EXPECT_TRUE(p->extensionDictionaryId().isNull());
    // With no extension dictionary there is nothing to drop, and that counts as success. False is
    // returned only further down, while the dictionary still has an entry.
    EXPECT_TRUE(p->dropEmptyExtensionDictionary());
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"DATA"), true, 2);
    EXPECT_TRUE(pXrec->isWriteEnabled());
    EXPECT_EQ(pXrec->mergeStyle(), 2);  // a new one takes the style
    const WzDbObjectId extId = p->extensionDictionaryId();
    ASSERT_FALSE(extId.isNull());
    EXPECT_EQ(pXrec->ownerId(), extId);
    // Found again by key, its style kept.
    EXPECT_EQ(getOrCreateXrecord(p.get(), WzString(u"data"), true, 3)->objectId(), pXrec->objectId());
    EXPECT_EQ(pXrec->mergeStyle(), 2);
    EXPECT_FALSE(p->dropEmptyExtensionDictionary());
    checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get())->removeByKey(WzString(u"DATA"));
    EXPECT_TRUE(p->dropEmptyExtensionDictionary());
    EXPECT_TRUE(extId.isErased());
    EXPECT_TRUE(p->extensionDictionaryId().isNull());

    TestObjectPtr pLoose(new TestObject(), kWzAttach);
    // An object outside a database has nowhere to put an extension dictionary, so the call throws
    // instead of returning quietly.
    EXPECT_EQ(thrownCode([&] { pLoose->ensureExtensionDictionary(); }), eNoDatabase);
}
TEST_F(DictionaryConversionTest, ExtensionXrecordTakesTheCloningStyleOrReplacesAnotherClass)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    const int newStyle = WzDbXrecord::createObject()->mergeStyle();
    // Chosen to differ from the default whatever that is: a default of 3 gives 2, and any other
    // gives 3. The checks below can then tell a style that was kept from one that was taken.
    const int otherStyle = newStyle == 3 ? 2 : 3;

    // Made with the extension dictionary; a new xrecord keeps its own style.
    const WzDbXrecordPtr pMade = getOrCreateExtensionXrecord(p.get(), WzString(u"K"), otherStyle);
    EXPECT_TRUE(pMade->isWriteEnabled());
    EXPECT_EQ(pMade->mergeStyle(), newStyle);
    EXPECT_EQ(pMade->ownerId(), p->extensionDictionaryId());
    // Found again (the key ignores case): it takes the style given.
    const WzDbXrecordPtr pFound = getOrCreateExtensionXrecord(p.get(), WzString(u"k"), otherStyle);
    EXPECT_EQ(pFound->objectId(), pMade->objectId());
    EXPECT_EQ(pFound->mergeStyle(), otherStyle);

    // Another class under the key gives way to a new xrecord and is erased.
    const WzDbDictionaryPtr pExt =
        checkedCast<WzDbDictionary>(p->extensionDictionaryId().openOrThrow(WzDb::kForWrite).get());
    TestObjectPtr pOther(new TestObject(), kWzAttach);
    const WzDbObjectId otherId = pExt->setAt(WzString(u"OTHER"), pOther.get());
    // The test lets go of its pointer before the entry is replaced and keeps only the id, which is
    // enough to check the erasure afterwards.
    pOther = nullptr;
    const WzDbXrecordPtr pReplacing = getOrCreateExtensionXrecord(p.get(), WzString(u"OTHER"), otherStyle);
    EXPECT_NE(pReplacing->objectId(), otherId);
    EXPECT_EQ(pExt->getAt(WzString(u"OTHER")), pReplacing->objectId());
    EXPECT_TRUE(otherId.isErased());

    TestObjectPtr pLoose(new TestObject(), kWzAttach);
    EXPECT_EQ(thrownCode([&] { getOrCreateExtensionXrecord(pLoose.get(), WzString(u"K"), 1); }), eNoDatabase);
}

// Gives a dictionary the round-trip names an older save left: its entry
// "SHORT" was "long name".
void giveShortName(const WzDbDictionaryPtr& pDict)
{
    // The entry must exist under the short key, since the load renames an entry that is already
    // there. The chain built below has the layout a save writes: the marker, the short key in
    // group 1, the original in group 2.
    TestObjectPtr pEntry(new TestObject(), kWzAttach);
    pDict->setAt(WzString(u"SHORT"), pEntry.get());
    const WzResBufPtr pData = WzResBuf::newStringBuffer(102, WzString(u"EXTNAMES"));
    const WzResBufPtr pShort = WzResBuf::newStringBuffer(1, WzString(u"SHORT"));
    pData->setNextBuffer(pShort.get());
    pShort->setNextBuffer(WzResBuf::newStringBuffer(2, WzString(u"long name")).get());
    getOrCreateXrecord(pDict.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->setDataChain(pData.get());
}

// Stands for a load in progress.
class AttachedController : public WzDbFilerController
{
};

// As if read from a file: not converted yet.
void markUnconverted(const WzDbObjectId& id)
{
    // The mark is kept on the stub, not in the object, so it can be cleared through the id without
    // opening the object.
    id.stub()->clearFlags(WzDbStub::kConverted);
}

TEST_F(DictionaryConversionTest, ObjectLoadStepConvertsItsExtensionDictionary)
{
    struct Case
    {
        int version;
        bool loaderAttached;
        // Whether the long name is expected back. Version 23 restores it too, although a save to
        // 23 renames nothing: stored names are honoured wherever they are found.
        bool restored;
    };
    // Release 12 files and loads still in progress leave it alone.
    for (const Case c : {Case{21, false, true}, Case{23, false, true}, Case{16, false, false}, Case{21, true, false}})
    {
        const WzDbObjectId ownerId = addClosed();
        const WzDbObjectPtr pOwner = ownerId.openOrThrow(WzDb::kForWrite);
        pOwner->ensureExtensionDictionary();
        const WzDbObjectId extId = pOwner->extensionDictionaryId();
        giveShortName(checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get()));
        // Both marks have to go: the owner's so that its load step runs, and the extension
        // dictionary's so that the step has something to convert.
        markUnconverted(ownerId);
        markUnconverted(extId);
        WzStaticRxObject<AttachedController> controller;
        // Version 21 appears in the cases both with and without a controller, so the controller is
        // the only thing that can account for the different results.
        if (c.loaderAttached) m_pDb->impl()->m_pFilerController = &controller;
        pOwner->composeForLoad(0, c.version);
        // The database holds a plain pointer to a controller that lives only for this pass, so the
        // pointer is cleared before the controller goes out of scope.
        m_pDb->impl()->m_pFilerController = nullptr;
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(extId.openOrThrow().get());
        // Exactly one of the two names must be present: the entry is renamed, not copied. The
        // version is printed to show which case failed.
        EXPECT_EQ(pExt->has(WzString(u"long name")), c.restored) << c.version;
        EXPECT_EQ(pExt->has(WzString(u"SHORT")), !c.restored) << c.version;
    }

    // An extension dictionary id that names no dictionary is dropped.
    const WzDbObjectId ownerId = addClosed();
    const WzDbObjectPtr pOwner = ownerId.openOrThrow(WzDb::kForWrite);
    // The id is written straight into the implementation, because ensureExtensionDictionary would
    // create a real dictionary and the case could not arise.
    WzDbObjectImpl::getImpl(pOwner.get())->m_extDictId = addClosed();
    markUnconverted(ownerId);
    pOwner->composeForLoad(0, 23);
    EXPECT_TRUE(pOwner->extensionDictionary().isNull());
}

TEST_F(DictionaryConversionTest, ExtensionDictionaryChainsConvertOnceWithoutRecursion)
{
    // Each object's extension dictionary holds the next object: a chain deeper
    // than recursion would bear, closed into a loop back to the first.
    const int depth = 20000;
    const WzDbObjectId firstId = addClosed();
    WzDbObjectId objectId = firstId;
    WzDbObjectId lastExtId;
    // The bound is inclusive, so 20001 objects get an extension dictionary. The last pass stops
    // before adding a next object, leaving lastExtId on the end of the chain.
    for (int i = 0; i <= depth; ++i)
    {
        const WzDbObjectPtr pObject = objectId.openOrThrow(WzDb::kForWrite);
        pObject->ensureExtensionDictionary();
        lastExtId = pObject->extensionDictionaryId();
        markUnconverted(objectId);
        markUnconverted(lastExtId);
        if (i == depth) break;
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(lastExtId.openOrThrow(WzDb::kForWrite).get());
        TestObjectPtr pNext(new TestObject(), kWzAttach);
        objectId = pExt->setAt(WzString(u"next"), pNext.get());
    }
    {
        const WzDbDictionaryPtr pLast = checkedCast<WzDbDictionary>(lastExtId.openOrThrow(WzDb::kForWrite).get());
        // Only the last dictionary gets names to restore, so finding "long name" there proves that
        // the conversion went all the way down from the first object.
        giveShortName(pLast);
        implOf(pLast.get())->appendUnchecked(WzString(u"back"), firstId);
    }
    // The count is compared with its value before the load, so the check covers only warnings the
    // conversion itself gives, for example on meeting the loop.
    const std::size_t warningsBefore = m_services.m_warnings.size();
    firstId.openOrThrow(WzDb::kForWrite)->composeForLoad(0, 21);
    const WzDbDictionaryPtr pLast = checkedCast<WzDbDictionary>(lastExtId.openOrThrow().get());
    EXPECT_TRUE(pLast->has(WzString(u"long name")));
    EXPECT_EQ(m_services.m_warnings.size(), warningsBefore);
    // Converted once: the marks are set, a second load step finds nothing to do.
    EXPECT_TRUE(lastExtId.stub()->isSet(WzDbStub::kConverted));
}
} // namespace dictionary_conversion_test
