// The steps around a proxy's filing: the choice of writing the stored object
// back for real filers of each kind, form and version, the wrapper classes,
// the drawing's class entry, the save step for older targets, and the view
// of a DWG stream as the 2007 split stream.

#include "../SysVarsFixture.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/proxies/WzDbProxyWrappers.h"
#include "database/registry/WzDbDrawingClasses.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/values/WzResBuf.h"

namespace proxy_filing_helpers_test
{
// A DWG filer of any kind and version.
class VersionedDwgFiler : public WzDwgStream
{
public:
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaintenance) const override
    {
        // Callers may leave the pointer null when they do not need the maintenance number.
        if (pMaintenance) *pMaintenance = 0;
        return m_version;
    }
    Kind m_kind = FileFiler;
    // A filer left as made is a file filer of version 27. The last part of the first test relies
    // on this: it sets the data's version to 27 to match and then changes only the kind.
    int m_version = 27;
};

// Adds one helper to the fixture, for classes that exist only as a name, as those of an
// application that is not loaded do.
class ProxyFilingHelpersTest : public SysVarsFixture
{
protected:
    // The class is neither registered nor listed in a drawing; a test that needs that does it
    // itself. Every class made here has the same DXF name, so only the class name tells them
    // apart.
    WzSmartPtr<WzProxyClass> proxyClass(const char16_t* name)
    {
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        pClass->setClassName(WzString(name));
        pClass->setDxfName(WzString(u"MY_THING"));
        return pClass;
    }
};

TEST_F(ProxyFilingHelpersTest, PrepareForOutFollowsTheFilerOfTheWrite)
{
    // The first two fields describe the stored data, the next three the filer of the write, and
    // asRead is the choice expected from prepareForOut.
    struct Case
    {
        bool dxfData;
        int dataVersion;
        bool dxfFiler;
        int kind;
        int target;
        bool asRead;
    };
    // Data goes out as read only to a filer of kind 0, in the form it was stored in and for a
    // version that fits. DWG data of 21 goes as read to a DWG filer of 21, but not to 23 and not
    // to a DXF filer of 21. The versions need not be equal: DXF data of 16 still fits a target of
    // 21. The last two cases match in form and version and fail by their kind alone.
    const Case cases[] = {
        {false, 21, false, 0, 21, true},  {false, 21, false, 0, 23, false}, {false, 21, true, 0, 21, false},
        {true, 16, true, 0, 21, true},    {true, 16, true, 0, 23, false},   {false, 25, false, 0, 23, false},
        {false, 25, false, 0, 25, true},  {true, 25, true, 0, 25, true},    {false, 25, false, 1, 25, false},
        {true, 25, true, 2, 25, false},
    };
    // One object serves all cases, so prepareForOut has to set the flag both ways and may not
    // leave over what an earlier case decided.
    WzProxyStuff stuff;
    stuff.m_data.m_pClass = WzRxClassPtr(proxyClass(u"MyThing").get());
    for (const Case& c : cases)
    {
        // Puts both versions into one number for the failure message: data of 21 written for 23
        // shows as 2123.
        SCOPED_TRACE(c.dataVersion * 100 + c.target);
        stuff.m_data.m_bDxfData = c.dxfData;
        stuff.m_data.m_fileVersion = c.dataVersion;
        if (c.dxfFiler)
        {
            WzStaticRxObject<WzDxfGroupFiler> filer;
            filer.setKind(WzDbFiler::Kind(c.kind));
            filer.setFileVersion(c.target);
            stuff.prepareForOut(&filer);
        }
        else
        {
            WzStaticRxObject<VersionedDwgFiler> filer;
            filer.m_kind = WzDbFiler::Kind(c.kind);
            filer.m_version = c.target;
            stuff.prepareForOut(&filer);
        }
        EXPECT_EQ(stuff.m_data.m_bWriteAsRead, c.asRead);
    }
    // A matching file first and a copy filer next ends false.
    stuff.m_data.m_bDxfData = false;
    stuff.m_data.m_fileVersion = 27;
    WzStaticRxObject<VersionedDwgFiler> file;
    stuff.prepareForOut(&file);
    EXPECT_TRUE(stuff.m_data.m_bWriteAsRead);
    // Only the kind changes here; the version and the data still match, so the flag must fall
    // because of the copy filer.
    file.m_kind = WzDbFiler::CopyFiler;
    stuff.prepareForOut(&file);
    EXPECT_FALSE(stuff.m_data.m_bWriteAsRead);
}

TEST_F(ProxyFilingHelpersTest, WrapperClassesByKindOfProxy)
{
    WzSmartPtr<WzDbProxyEntity> pEntity = WzDbProxyEntity::createObject();
    auto* pEntityStuff = static_cast<WzDbProxyEntityImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
    // The proxy starts with a class that is no wrapper, so the call below has to exchange the
    // class and not just set the flag.
    pEntityStuff->m_data.m_pClass = WzRxClassPtr(proxyClass(u"MyEntity").get());
    pEntityStuff->setWrapperClass();
    EXPECT_TRUE(pEntityStuff->m_data.m_bWrapper);
    EXPECT_EQ(pEntityStuff->m_data.m_pClass.get(), WzDbProxyEntityWrapper::desc());
    // Already the wrapper: only the flag, the class keeps its count.
    const std::uint32_t count = WzDbProxyEntityWrapper::desc()->referenceCount();
    // The flag is cleared by hand while the class stays the wrapper, so the call has only the flag
    // left to set. The count was read before, to show that no reference is added or dropped on the
    // way.
    pEntityStuff->m_data.m_bWrapper = false;
    pEntityStuff->setWrapperClass();
    EXPECT_TRUE(pEntityStuff->m_data.m_bWrapper);
    EXPECT_EQ(WzDbProxyEntityWrapper::desc()->referenceCount(), count);

    WzSmartPtr<WzDbProxyObject> pObject = WzDbProxyObject::createObject();
    auto* pObjectStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
    // A proxy for an object has no entity part, whereas the proxy above is an entity; this is the
    // difference the choice of wrapper goes by.
    EXPECT_EQ(pObjectStuff->entityImpl(), nullptr);
    // Starts from the wrapper of the wrong kind. The class must be exchanged all the same, since
    // the kind of the proxy decides and not whether some wrapper is already set.
    pObjectStuff->m_data.m_pClass = WzRxClassPtr(WzDbProxyEntityWrapper::desc());
    pObjectStuff->setWrapperClass();
    EXPECT_EQ(pObjectStuff->m_data.m_pClass.get(), WzDbProxyObjectWrapper::desc());

    // The wrappers' creation marks the proxies the same way.
    WzRxObjectPtr pMade = WzDbProxyObjectWrapper::pseudoConstructor();
    auto* pMadeStuff = static_cast<WzDbProxyObjectImpl*>(
        WzDbObjectImpl::getImpl(static_cast<WzDbObject*>(pMade.get())));
    EXPECT_TRUE(pMadeStuff->m_data.m_bWrapper);
    EXPECT_EQ(pMadeStuff->m_data.m_pClass.get(), WzDbProxyObjectWrapper::desc());
}

TEST_F(ProxyFilingHelpersTest, ClassEntryAndSaveStep)
{
    // The round-trip data needs the application table.
    m_pDb->createDefaultObjects(0);
    WzProxyStuff stuff;
    // Kept in a variable of its own, because the proxy's class is replaced further down while the
    // drawing's entry must still be this one.
    WzSmartPtr<WzProxyClass> pOwn = proxyClass(u"MyThing");
    stuff.m_data.m_pClass = WzRxClassPtr(pOwn.get());
    WzRxClassesDictionaryImpl& classes = m_pDb->drawingClasses();
    const std::uint32_t before = classes.numEntries();
    stuff.addClassToDatabase(m_pDb.get());
    EXPECT_EQ(classes.numEntries(), before + 1);
    EXPECT_TRUE(classes.has(WzString(u"MyThing")));
    // An entry of that name stays whatever it is.
    const WzRxObjectPtr pEntry = classes.getAt(WzString(u"MyThing"));
    // A different class object under the same name. Neither the number of entries nor the object
    // behind the name may change, so the first class added wins.
    stuff.m_data.m_pClass = WzRxClassPtr(proxyClass(u"MyThing").get());
    stuff.addClassToDatabase(m_pDb.get());
    EXPECT_EQ(classes.numEntries(), before + 1);
    EXPECT_EQ(classes.getAt(WzString(u"MyThing")).get(), pEntry.get());

    // Data of a 2004 file saved as R14 goes under the wrapper, which the
    // drawing then lists; saved as 2004 it stays.
    WzSmartPtr<WzDbProxyObject> pSaved = WzDbProxyObject::createObject();
    m_pDb->addObject(pSaved.get());
    auto* pSavedStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pSaved.get()));
    WzSmartPtr<WzProxyClass> pOther = proxyClass(u"Other");
    pSavedStuff->m_data.m_pClass = WzRxClassPtr(pOther.get());
    pSavedStuff->addClassToDatabase(m_pDb.get());
    // The number has to be asked for now: wrapForSave puts the wrapper in place of pOther, and the
    // round-trip data must name the class that was there before.
    const std::int32_t number = dwgClassNumber(m_pDb.get(), pOther.get());
    pSavedStuff->m_data.m_fileVersion = 25;
    pSavedStuff->m_data.m_maintenance = 3;
    pSavedStuff->m_data.m_bDxfData = true;
    // Version 25 can hold the data as it is, so the call returns false and leaves both the class
    // and the extended data untouched. The same proxy can therefore be used for the older target
    // next.
    EXPECT_FALSE(pSavedStuff->wrapForSave(pSaved.get(), 25));
    EXPECT_FALSE(pSavedStuff->m_data.m_bWrapper);
    EXPECT_EQ(pSaved->xData(WzString(u"AcadProxyRoundTripData")), nullptr);
    EXPECT_TRUE(pSavedStuff->wrapForSave(pSaved.get(), 21));
    EXPECT_TRUE(pSavedStuff->m_data.m_bWrapper);
    EXPECT_EQ(pSavedStuff->m_data.m_pClass.get(), WzDbProxyObjectWrapper::desc());
    EXPECT_TRUE(classes.has(WzDbProxyObjectWrapper::desc()->className()));
    // The round-trip data: the class number, maintenance << 16 | version, DXF.
    WzResBufPtr pItem = pSaved->xData(WzString(u"AcadProxyRoundTripData"));
    ASSERT_NE(pItem, nullptr);
    // The items must come in this order after the head with the application name. Maintenance 3
    // and version 25 make 3 * 65536 + 25 = 196633, which is why the second item needs a 32-bit
    // group.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {1071, number}, {1071, (3 << 16) | 25}, {1070, 1}};
    for (const auto& e : expected)
    {
        pItem = pItem->next();
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->typeCode(), e.first);
        EXPECT_EQ(e.first == 1070 ? pItem->int16Value() : pItem->int32Value(), e.second);
    }
    EXPECT_EQ(pItem->next(), nullptr);

    // Loading again (the pass after a file read): the class, versions and
    // kind come back and the items go.
    const WzDbObjectId savedId = pSaved->objectId();
    // The bare pointer goes first, as it points into the object that the next line releases. The
    // object has to be released so that the restoring pass can open it by its id.
    pSavedStuff = nullptr;
    pSaved = nullptr;
    // The pass works through this list of ids, so the proxy is put on it by hand in place of a
    // file read.
    m_pDb->impl()->m_proxiesToRestore.append(savedId);
    restoreProxiesAfterLoad(m_pDb.get(), nullptr);
    const WzDbObjectPtr pBack = savedId.openOrThrow(WzDb::kForRead);
    ASSERT_NE(dynamic_cast<WzDbProxyObject*>(pBack.get()), nullptr);
    auto* pBackStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
    EXPECT_FALSE(pBackStuff->m_data.m_bWrapper);
    // The very same class object comes back, found through its number in the drawing's class list.
    EXPECT_EQ(pBackStuff->m_data.m_pClass.get(), pOther.get());
    EXPECT_EQ(pBackStuff->m_data.m_fileVersion, 25);
    EXPECT_EQ(pBackStuff->m_data.m_maintenance, 3);
    EXPECT_TRUE(pBackStuff->m_data.m_bDxfData);
    EXPECT_EQ(pBack->xData(WzString(u"AcadProxyRoundTripData")), nullptr);
    // The first restoring took the items away, so there is nothing to go by and the call returns
    // false.
    EXPECT_FALSE(pBackStuff->restoreFromRoundTrip(pBack.get()));
}

TEST_F(ProxyFilingHelpersTest, RoundTripDataThatDoesNotFitChangesNothing)
{
    m_pDb->createDefaultObjects(0);
    WzSmartPtr<WzDbProxyEntity> pProxy = WzDbProxyEntity::createObject();
    m_pDb->addObject(pProxy.get());
    auto* pStuff = static_cast<WzDbProxyEntityImpl*>(WzDbObjectImpl::getImpl(pProxy.get()));
    // Extended data goes under a registered application name. wrapForSave is not used in this
    // test, so the name is registered here.
    m_pDb->registerAppName(WzString(u"AcadProxyRoundTripData"));
    // Builds the chain from the head with the application name and links the items in the order
    // given, with pLast moving to the item just added. Each call replaces the data of the call
    // before, so the cases do not mix.
    const auto attach = [&](std::vector<WzResBufPtr> items) {
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"AcadProxyRoundTripData"));
        WzResBuf* pLast = pHead.get();
        for (const WzResBufPtr& p : items) pLast = pLast->setNextBuffer(p.get()).get();
        pProxy->setXData(pHead.get());
    };
    pStuff->setWrapperClass();
    // The wrapper class has to be in the drawing's list before it has a number, so it is added
    // first. The cases below then differ from good data only in the point they are meant to test.
    const std::int32_t wrapperNumber = [&] {
        pStuff->addClassToDatabase(m_pDb.get());
        return std::int32_t(dwgClassNumber(m_pDb.get(), WzDbProxyEntityWrapper::desc()));
    }();
    // The first two lists are too short, and the third has a 16-bit item where the class number
    // belongs. If the wrapper's number were 500, the last two would hold 66036 and -65036, whose
    // low 16 bits both read 500; a number cut to 16 bits before the check would pass for the
    // listed class.
    const std::vector<std::vector<WzResBufPtr>> bad = {
        {WzResBuf::newInt32Buffer(1071, wrapperNumber)},
        {WzResBuf::newInt32Buffer(1071, wrapperNumber), WzResBuf::newInt32Buffer(1071, 25)},
        {WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt32Buffer(1071, 25), WzResBuf::newInt16Buffer(1070, 0)},
        // Number 0 (a class the list did not hold) and a number past the list.
        {WzResBuf::newInt32Buffer(1071, 0), WzResBuf::newInt32Buffer(1071, 25), WzResBuf::newInt16Buffer(1070, 0)},
        {WzResBuf::newInt32Buffer(1071, 0x7FFFFFFF), WzResBuf::newInt32Buffer(1071, 25),
         WzResBuf::newInt16Buffer(1070, 0)},
        // Numbers whose low 16 bits name the listed class, beyond the range
        // and negative.
        {WzResBuf::newInt32Buffer(1071, wrapperNumber + 0x10000), WzResBuf::newInt32Buffer(1071, 25),
         WzResBuf::newInt16Buffer(1070, 0)},
        {WzResBuf::newInt32Buffer(1071, std::int32_t(0xFFFF0000u | std::uint32_t(wrapperNumber))),
         WzResBuf::newInt32Buffer(1071, 25), WzResBuf::newInt16Buffer(1070, 0)},
    };
    for (const std::vector<WzResBufPtr>& items : bad)
    {
        SCOPED_TRACE(items.size());
        attach(items);
        // A refusal leaves the flag, the class and the extended data as they were, which is also
        // what lets one proxy go through all the cases.
        EXPECT_FALSE(pStuff->restoreFromRoundTrip(pProxy.get()));
        EXPECT_TRUE(pStuff->m_data.m_bWrapper);
        EXPECT_EQ(pStuff->m_data.m_pClass.get(), WzDbProxyEntityWrapper::desc());
        EXPECT_NE(pProxy->xData(WzString(u"AcadProxyRoundTripData")), nullptr);
    }
    // Items after the four stay.
    attach({WzResBuf::newInt32Buffer(1071, wrapperNumber), WzResBuf::newInt32Buffer(1071, 25),
            WzResBuf::newInt16Buffer(1070, 0), WzResBuf::newInt16Buffer(1070, 77)});
    EXPECT_TRUE(pStuff->restoreFromRoundTrip(pProxy.get()));
    const WzResBufPtr pLeft = pProxy->xData(WzString(u"AcadProxyRoundTripData"));
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pLeft->next(), nullptr);
    EXPECT_EQ(pLeft->next()->int16Value(), 77);
    EXPECT_EQ(pLeft->next()->next(), nullptr);
}

// A class listed past what a 16-bit class number reaches cannot be named:
// the round-trip data says 0 (as for an unlisted class) and the save step
// still wraps.
TEST_F(ProxyFilingHelpersTest, AClassPastTheNumberRangeIsSavedAsUnlisted)
{
    m_pDb->createDefaultObjects(0);
    std::vector<WzSmartPtr<WzProxyClass>> classes;
    // Class numbers start at 500, so the class made at step i gets at least 500 + i. The last step
    // is 65036, which gives 65536, the first number that 16 bits cannot hold.
    for (int i = 0; i < 0x10000 - 500 + 1; ++i)
    {
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        WzString name;
        // The names have to differ, because a name already in the list gets no second entry and
        // the list would not grow far enough.
        name.format(u"C%d", i);
        pClass->setClassName(name);
        m_pDb->addDrawingClass(pClass.get(), false);
        classes.push_back(pClass);
    }
    WzSmartPtr<WzDbProxyObject> pSaved = WzDbProxyObject::createObject();
    m_pDb->addObject(pSaved.get());
    auto* pStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pSaved.get()));
    // The last class added is the one past the range. It is in the list all the same, so the 0
    // expected below comes from its number and not from a missing entry.
    pStuff->m_data.m_pClass = WzRxClassPtr(classes.back().get());
    pStuff->m_data.m_fileVersion = 25;
    EXPECT_TRUE(pStuff->wrapForSave(pSaved.get(), 21));
    const WzResBufPtr pHead = pSaved->xData(WzString(u"AcadProxyRoundTripData"));
    ASSERT_NE(pHead, nullptr);
    ASSERT_NE(pHead->next(), nullptr);
    EXPECT_EQ(pHead->next()->int32Value(), 0);
}

TEST_F(ProxyFilingHelpersTest, SplitStreamView)
{
    // The view is given only for streams of the 2007 layout or built on it. Null, a plain stream
    // and the older split stream all give null, and none of them throws.
    EXPECT_EQ(castToR21FileSplitStream(nullptr), nullptr);
    WzStaticRxObject<WzDwgStream> plain;
    EXPECT_EQ(castToR21FileSplitStream(&plain), nullptr);
    WzStaticRxObject<WzDwgFileSplitStream> older;
    EXPECT_EQ(castToR21FileSplitStream(&older), nullptr);
    WzStaticRxObject<WzDwgR21FileSplitStream> r21;
    EXPECT_EQ(castToR21FileSplitStream(&r21).get(), &r21);
    WzStaticRxObject<WzDwgR24FileSplitStream> r24;
    const WzSmartPtr<WzDwgR21FileSplitStream> pView = castToR21FileSplitStream(&r24);
    // The later stream is seen through its 2007 base, so the view must be the same object and not
    // a copy. The cast makes the two addresses comparable.
    ASSERT_EQ(pView.get(), static_cast<WzDwgR21FileSplitStream*>(&r24));
    EXPECT_NE(pView->stringStream(), nullptr);
}
} // namespace proxy_filing_helpers_test

namespace proxy_filing_helpers_test
{
// The pass after a read of an R14-or-older file takes the text of
// 2007-and-later data (kept inside its bits there) back into the string
// part, also for data whose version only its round-trip data gives; other
// files, older data and DXF data stay as read, and bits whose end is no
// string part stay as read with one error reported.
TEST_F(ProxyFilingHelpersTest, TheLoadOfAnOlderFileSplitsTheTextOutOfNewerData)
{
    m_pDb->createDefaultObjects(0);
    // Makes a buffer whose bits are all valid, eight for each byte given.
    const auto bitsOf = [](std::initializer_list<std::uint8_t> bytes) {
        WzUInt8Array array;
        for (const std::uint8_t b : bytes) array.append(b);
        return WzBitBuffer(array, 8 * bytes.size());
    };
    const WzBitBuffer bits = bitsOf({0xA5, 0x3C});
    const WzBitBuffer text = bitsOf({0x5A, 0x0F, 0xC3});
    // The text is appended to a copy, so bits and text stay as they are and serve as the expected
    // halves after the split.
    WzBitBuffer merged(bits.bytes(), bits.validBitCount());
    WzBitBuffer::appendStringPart(merged, text);
    // Stands for data whose end cannot be taken as a string part.
    const WzBitBuffer broken = bitsOf({0xFF, 0xFF, 0xFF});
    // fileVersion is that of the drawing read and dataVersion that of the proxy's data. A split
    // needs a file of 21 or older, data of 27 or newer that is not DXF, and a readable string part
    // at the end; the cases without a split each miss just one of these.
    struct Case
    {
        const char* name;
        int fileVersion;
        int dataVersion;
        bool dxfData;
        bool wrapped;
        bool brokenBits;
        bool split;
    } cases[] = {
        {"R14 file, 2007 data", 21, 27, false, false, false, true},
        {"R13 file, 2018 data", 19, 33, false, false, false, true},
        {"R14 file, 2007 data known by its round trip", 21, 27, false, true, false, true},
        {"2000 file", 23, 27, false, false, false, false},
        {"R14 file, 2004 data", 21, 25, false, false, false, false},
        {"R14 file, DXF data", 21, 27, true, false, false, false},
        {"R14 file, bits without a string part", 21, 27, false, false, true, false},
    };
    // No application registers this name, so the proxies stay proxies through the pass and their
    // data can be looked at afterwards.
    WzSmartPtr<WzProxyClass> pUnknown = proxyClass(u"NotRegisteredAnywhere");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pass takes the version of the file from the database, so it is set anew for each
        // case before the pass runs.
        m_pDb->impl()->m_originalFileVersion = c.fileVersion;
        WzSmartPtr<WzDbProxyObject> pProxy = WzDbProxyObject::createObject();
        m_pDb->addObject(pProxy.get());
        auto* pStuff = static_cast<WzDbProxyObjectImpl*>(WzDbObjectImpl::getImpl(pProxy.get()));
        pStuff->m_data.m_pClass = WzRxClassPtr(pUnknown.get());
        pStuff->m_data.m_fileVersion = c.dataVersion;
        pStuff->m_data.m_bDxfData = c.dxfData;
        const WzBitBuffer& stored = c.brokenBits ? broken : merged;
        pStuff->m_data.m_data = stored;
        if (c.wrapped)
        {
            // The class must be listed before the save step, or the round-trip data would hold the
            // number 0 and restoring would refuse it.
            pStuff->addClassToDatabase(m_pDb.get());
            ASSERT_TRUE(pStuff->wrapForSave(pProxy.get(), c.fileVersion));
            // As read from the older file: the data's version is the file's.
            pStuff->m_data.m_fileVersion = c.fileVersion;
        }
        const WzDbObjectId id = pProxy->objectId();
        pStuff = nullptr;
        pProxy = nullptr;
        m_pDb->impl()->m_proxiesToRestore.append(id);
        WzDbAuditInfo audit;
        // With fixing on, the one error for bits without a string part is also counted as fixed,
        // which the last two checks rely on.
        audit.setFixErrors(true);
        restoreProxiesAfterLoad(m_pDb.get(), &audit);
        const WzDbObjectPtr pBack = id.openOrThrow(WzDb::kForRead);
        const WzDbProxyData& data = dynamic_cast<WzDbProxyDataOwner*>(pBack.get())->proxyData();
        EXPECT_EQ(data.m_fileVersion, c.dataVersion);
        if (c.split)
        {
            // The bits must be back to their 16 valid ones, so the appended text and whatever
            // marks its end are both gone from them. The 24 bits of text then stand alone in the
            // string part.
            EXPECT_EQ(data.m_data.validBitCount(), bits.validBitCount());
            EXPECT_EQ(data.m_data.bytes()[0], bits.bytes()[0]);
            EXPECT_EQ(data.m_data.bytes()[1], bits.bytes()[1]);
            ASSERT_EQ(data.m_strings.validBitCount(), text.validBitCount());
            for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(data.m_strings.bytes()[i], text.bytes()[i]) << i;
        }
        else
        {
            // Without a split the bits keep their full length and the string part stays empty,
            // also in the case where the split was tried and failed.
            EXPECT_EQ(data.m_data.validBitCount(), stored.validBitCount());
            EXPECT_EQ(data.m_strings.bitCount(), 0u);
        }
        EXPECT_EQ(audit.errorCount(), c.brokenBits ? 1 : 0);
        EXPECT_EQ(audit.fixCount(), c.brokenBits ? 1 : 0);
    }
}
} // namespace proxy_filing_helpers_test
