// Identity changes of database objects: two resident objects exchanging ids
// (owners, owned objects, reactors, handles, extended data and extension
// dictionaries, erased state), one object taking another's place, the undo of
// both, and failures that leave everything as it was.

#include "database/audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/values/WzResBuf.h"

namespace object_identity_test
{
using wztest::narrow;
using wztest::thrownCode;

// A dictionary whose swap hook can refuse.
class HookedDictionary : public WzDbDictionary
{
public:
    explicit HookedDictionary(WzDbDictionaryImpl* pImpl) : WzDbDictionary(pImpl) {}
    int m_refuse = eOk;

protected:
    void subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtDict) override
    {
        WzDbDictionary::subSwapIdWith(otherId, swapXData, swapExtDict);
        if (m_refuse != eOk) throw WzError(WzResult(m_refuse));
    }
};

class SwapLog : public WzDbDatabaseReactor
{
public:
    void objectIdsSwapped(const WzDbDatabase*, const WzDbObject* p1, const WzDbObject* p2) override
    {
        m_pairs.emplace_back(p1->objectId(), p2->objectId());
    }
    std::vector<std::pair<WzDbObjectId, WzDbObjectId>> m_pairs;
};

class ObjectIdentityTest : public NewDatabaseFixture
{
protected:
    WzSmartPtr<WzDbDictionary> openDict(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(mode, true).get());
    }
    // A dictionary stored in `owner` under `key`.
    WzDbObjectId addDict(const WzDbObjectId& owner, const char16_t* key, WzDbDictionary* pNew = nullptr)
    {
        WzSmartPtr<WzDbDictionary> p(pNew ? pNew : WzDbDictionary::createObject().get());
        return openDict(owner, WzDb::kForWrite)->setAt(WzString(key), p.get());
    }
    WzDbObjectId addXrecord(const WzDbObjectId& owner, const char16_t* key)
    {
        WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        return openDict(owner, WzDb::kForWrite)->setAt(WzString(key), p.get());
    }
    static WzDbObjectId ownerOf(const WzDbObjectId& id) { return id.stub()->ownerId(); }
    WzDbObjectIdArray reactorsOf(const WzDbObjectId& id)
    {
        return id.openOrThrow(WzDb::kForRead, true)->persistentReactors();
    }
    // The key under which an object (by its contents' marker entry) is found.
    static WzDbObjectId entry(const WzSmartPtr<WzDbDictionary>& p, const char16_t* key)
    {
        return p->getAt(WzString(key));
    }
    void setAcadXData(const WzDbObjectId& id, std::int16_t value)
    {
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        pHead->setNextBuffer(WzResBuf::newInt16Buffer(1070, value).get());
        id.openOrThrow(WzDb::kForWrite)->setXData(pHead.get());
    }
    // The 1070 value of the object's ACAD group; -1 without one.
    int acadXData(const WzDbObjectId& id)
    {
        const WzResBufPtr p = id.openOrThrow(WzDb::kForRead, true)->xData(WzString(u"ACAD"));
        return p && p->next() ? p->next()->int16Value() : -1;
    }

    WzDbObjectId nod() const { return m_pDb->namedObjectsDictionaryId(); }
};

TEST_F(ObjectIdentityTest, SwappedObjectsTradePlacesAndTheirOwnedObjectsFollowThem)
{
    // Two dictionaries under the root, each owning one xrecord; the first
    // has extended data, the second an extension dictionary.
    const WzDbObjectId a = addDict(nod(), u"ONE");
    const WzDbObjectId b = addDict(nod(), u"TWO");
    const WzDbObjectId xa = addXrecord(a, u"INA");
    const WzDbObjectId xb = addXrecord(b, u"INB");
    setAcadXData(a, 11);
    b.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId extB = b.openOrThrow()->extensionDictionary();
    ASSERT_FALSE(extB.isNull());
    const WzDbHandle handleA = a.ownHandle(), handleB = b.ownHandle();
    WzStaticRxObject<SwapLog> log;
    m_pDb->addReactor(&log);

    {
        WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
        pA->swapIdWith(b);
        EXPECT_EQ(pA->objectId(), b);
        EXPECT_EQ(pA->handle(), handleB);
    }
    m_pDb->removeReactor(&log);

    // Ids, handles and the root's keys now reach the other object.
    EXPECT_EQ(entry(openDict(a), u"INB"), xb);
    EXPECT_EQ(entry(openDict(b), u"INA"), xa);
    EXPECT_EQ(m_pDb->objectIdForHandle(handleA), a);
    EXPECT_EQ(entry(openDict(entry(openDict(nod()), u"ONE")), u"INB"), xb);
    // Owned objects name their owner's new id; both stay owned by the root.
    EXPECT_EQ(ownerOf(xa), b);
    EXPECT_EQ(ownerOf(xb), a);
    EXPECT_EQ(ownerOf(a), nod());
    EXPECT_EQ(ownerOf(b), nod());
    // Without the swap flags extended data and extension dictionaries stay
    // with their objects, and the dictionary names its owner's new id.
    EXPECT_EQ(acadXData(b), 11);
    EXPECT_EQ(acadXData(a), -1);
    EXPECT_EQ(a.openOrThrow()->extensionDictionary(), extB);
    EXPECT_TRUE(b.openOrThrow()->extensionDictionary().isNull());
    EXPECT_EQ(ownerOf(extB), a);
    // The database's reactors heard of it once, each object under its new id.
    ASSERT_EQ(log.m_pairs.size(), 1u);
    EXPECT_EQ(log.m_pairs[0].first, b);
    EXPECT_EQ(log.m_pairs[0].second, a);
}

TEST_F(ObjectIdentityTest, SwapFlagsCarryExtendedDataAndExtensionDictionariesWithTheIds)
{
    struct Case
    {
        bool swapXData, swapExtDict;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}})
    {
        SCOPED_TRACE(std::to_string(c.swapXData) + std::to_string(c.swapExtDict));
        const WzDbObjectId a = addDict(nod(), u"*A");
        const WzDbObjectId b = addDict(nod(), u"*A");
        setAcadXData(a, 5);
        a.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
        const WzDbObjectId extA = a.openOrThrow()->extensionDictionary();
        a.openOrThrow(WzDb::kForWrite)->swapIdWith(b, c.swapXData, c.swapExtDict);
        // The id a now holds the object that was b.
        EXPECT_EQ(acadXData(a), c.swapXData ? 5 : -1);
        EXPECT_EQ(acadXData(b), c.swapXData ? -1 : 5);
        EXPECT_EQ(a.openOrThrow()->extensionDictionary(), c.swapExtDict ? extA : WzDbObjectId());
        EXPECT_EQ(b.openOrThrow()->extensionDictionary(), c.swapExtDict ? WzDbObjectId() : extA);
        // Whichever object has the dictionary is its owner.
        EXPECT_EQ(ownerOf(extA), c.swapExtDict ? a : b);
    }
}

TEST_F(ObjectIdentityTest, SwapAcrossOwnersMovesTheOwnerReactorAndTheErasedState)
{
    // Undo keeps erased objects in memory, to be swapped.
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    m_pDb->startUndoRecord();
    const WzDbObjectId d1 = addDict(nod(), u"D1");
    const WzDbObjectId d2 = addDict(nod(), u"D2");
    const WzDbObjectId r = addXrecord(d1, u"R");
    const WzDbObjectId s = addXrecord(d2, u"S");
    const WzDbObjectId keep = addXrecord(d1, u"KEEP");
    // r carries another reactor beside its owner; its order must hold.
    r.openOrThrow(WzDb::kForWrite)->addPersistentReactor(keep);
    ASSERT_EQ(reactorsOf(r).length(), 2u);

    r.openOrThrow(WzDb::kForWrite)->swapIdWith(s);

    // The object that was r is now s: under D2's key, owned by D2, hearing D2.
    EXPECT_EQ(ownerOf(s), d2);
    const WzDbObjectIdArray moved = reactorsOf(s);
    ASSERT_EQ(moved.length(), 2u);
    EXPECT_EQ(moved[0], d2);
    EXPECT_EQ(moved[1], keep);
    const WzDbObjectIdArray other = reactorsOf(r);
    ASSERT_EQ(other.length(), 1u);
    EXPECT_EQ(other[0], d1);
    EXPECT_EQ(entry(openDict(d2), u"S"), s);
    // Erasing it now reaches the dictionary that holds it, not the old one.
    ASSERT_EQ(s.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    EXPECT_FALSE(openDict(d2)->has(WzString(u"S")));
    EXPECT_EQ(entry(openDict(d1), u"R"), r);

    // An erased object goes to the other place still erased.
    const WzDbObjectId t = addXrecord(d1, u"T");
    const WzDbObjectId u = addXrecord(d2, u"U");
    ASSERT_EQ(u.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    t.openOrThrow(WzDb::kForWrite)->swapIdWith(u);
    EXPECT_TRUE(t.isErased());
    EXPECT_FALSE(u.isErased());
}

TEST_F(ObjectIdentityTest, FailedSwapsChangeNothing)
{
    WzSmartPtr<HookedDictionary> pHooked = wzCreateObjectWithImpl<HookedDictionary, WzDbDictionaryImpl>();
    const WzDbObjectId a = addDict(nod(), u"HOOKED", pHooked.get());
    pHooked.release();
    const WzDbObjectId b = addDict(nod(), u"PLAIN");
    const WzDbObjectId xa = addXrecord(a, u"X");
    setAcadXData(a, 3);
    const WzDbDatabasePtr pOtherDb = newDrawing();
    const WzDbObjectId foreign = addXrecord(pOtherDb->namedObjectsDictionaryId(), u"FOREIGN");

    struct Case
    {
        const char* what;
        WzDbObjectId other;
        int refuse;
        int expected;
    };
    const Case cases[] = {
        {"other database", foreign, eOk, eWrongDatabase},
        {"null id", WzDbObjectId(), eOk, eNoDatabase},
        {"hook refuses", b, eInvalidInput, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectPtr pOpened = a.openOrThrow(WzDb::kForWrite);
        auto* p = dynamic_cast<HookedDictionary*>(pOpened.get());
        ASSERT_TRUE(p);
        p->m_refuse = c.refuse;
        EXPECT_EQ(thrownCode([&] { p->swapIdWith(c.other, true, true); }), c.expected);
        p->m_refuse = eOk;
        EXPECT_EQ(p->objectId(), a);
    }
    EXPECT_EQ(entry(openDict(nod()), u"HOOKED"), a);
    EXPECT_TRUE(dynamic_cast<HookedDictionary*>(a.openOrThrow().get()));
    EXPECT_EQ(ownerOf(xa), a);
    EXPECT_EQ(acadXData(a), 3);
    EXPECT_EQ(acadXData(b), -1);

    // An object that is not in a database has no id to give.
    WzSmartPtr<WzDbXrecord> pLoose = WzDbXrecord::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->swapIdWith(b); }), eNoDatabase);
    // A swap with itself is no change.
    a.openOrThrow(WzDb::kForWrite)->swapIdWith(a);
    EXPECT_EQ(ownerOf(xa), a);
}

TEST_F(ObjectIdentityTest, SwapIsUndoneAndRedoneWithWhatItCarried)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const WzDbObjectId a = addDict(nod(), u"ONE");
    const WzDbObjectId b = addDict(nod(), u"TWO");
    const WzDbObjectId xa = addXrecord(a, u"INA");
    setAcadXData(a, 7);
    a.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId extA = a.openOrThrow()->extensionDictionary();

    m_pDb->startUndoRecord();
    a.openOrThrow(WzDb::kForWrite)->swapIdWith(b, true, false);
    ASSERT_TRUE(openDict(b)->has(WzString(u"INA")));
    ASSERT_EQ(acadXData(a), 7);

    m_pDb->undo();
    // Ids, xdata and owners are back; the extension dictionary never moved.
    EXPECT_TRUE(openDict(a)->has(WzString(u"INA")));
    EXPECT_FALSE(openDict(b)->has(WzString(u"INA")));
    EXPECT_EQ(ownerOf(xa), a);
    EXPECT_EQ(acadXData(a), 7);
    EXPECT_EQ(acadXData(b), -1);
    EXPECT_EQ(a.openOrThrow()->extensionDictionary(), extA);
    EXPECT_EQ(ownerOf(extA), a);

    m_pDb->redo();
    EXPECT_TRUE(openDict(b)->has(WzString(u"INA")));
    EXPECT_EQ(ownerOf(xa), b);
    EXPECT_EQ(acadXData(a), 7);
    EXPECT_EQ(b.openOrThrow()->extensionDictionary(), extA);
}

TEST_F(ObjectIdentityTest, TransferredIdentityDetachesTheOldOwnedObjectsAndIsUndone)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const WzDbObjectId d = addDict(nod(), u"OLD");
    const WzDbObjectId x = addXrecord(d, u"CHILD");
    setAcadXData(d, 9);
    d.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId ext = d.openOrThrow()->extensionDictionary();
    const WzDbHandle handle = d.ownHandle();

    m_pDb->startUndoRecord();
    WzSmartPtr<WzDbXrecord> pNew = WzDbXrecord::createObject();
    {
        WzDbObjectPtr pOld = d.openOrThrow(WzDb::kForWrite);
        pOld->transferIdentityTo(pNew.get(), true, true);
        EXPECT_FALSE(pOld->isDatabaseResident());
        EXPECT_FALSE(pOld->objectId() == d);
    }
    EXPECT_EQ(pNew->objectId(), d);
    EXPECT_EQ(pNew->handle(), handle);
    pNew.release();
    EXPECT_TRUE(dynamic_cast<WzDbXrecord*>(d.openOrThrow().get()));
    EXPECT_EQ(m_pDb->objectIdForHandle(handle), d);
    EXPECT_EQ(entry(openDict(nod()), u"OLD"), d);
    // Kept: xdata and extension dictionary, owned by the id as before; the
    // old object's entry no longer has an owner.
    EXPECT_EQ(acadXData(d), 9);
    EXPECT_EQ(d.openOrThrow()->extensionDictionary(), ext);
    EXPECT_EQ(ownerOf(ext), d);
    EXPECT_TRUE(ownerOf(x).isNull());

    m_pDb->undo();
    // The dictionary is back under its id with its entry, xdata and owner links.
    const WzSmartPtr<WzDbDictionary> pBack = openDict(d);
    EXPECT_EQ(entry(pBack, u"CHILD"), x);
    EXPECT_EQ(ownerOf(x), d);
    EXPECT_EQ(acadXData(d), 9);
    EXPECT_EQ(ownerOf(d), nod());
}

TEST_F(ObjectIdentityTest, RefusedTransfersChangeNothing)
{
    const WzDbObjectId d = addDict(nod(), u"OLD");
    const WzDbObjectId resident = addXrecord(nod(), u"RESIDENT");
    WzDbObjectPtr pOld = d.openOrThrow(WzDb::kForWrite);
    // A resident replacement, the object itself, and a replacement for an
    // object not in a database.
    WzDbObjectPtr pResident = resident.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(thrownCode([&] { pOld->transferIdentityTo(pResident.get()); }), eIllegalReplacement);
    EXPECT_EQ(thrownCode([&] { pOld->transferIdentityTo(pOld.get()); }), eIllegalReplacement);
    WzSmartPtr<WzDbXrecord> pLoose = WzDbXrecord::createObject();
    WzSmartPtr<WzDbXrecord> pOtherLoose = WzDbXrecord::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->transferIdentityTo(pOtherLoose.get()); }), eIllegalReplacement);
    EXPECT_EQ(pOld->objectId(), d);
    EXPECT_EQ(pResident->objectId(), resident);
    EXPECT_TRUE(pOtherLoose->objectId().isNull());
}

TEST_F(ObjectIdentityTest, OwnerUpdateFilerReadsInAndRepointsEachOwnedIdOnce)
{
    const WzDbObjectId d = addDict(nod(), u"D");
    const WzDbObjectId x = addXrecord(d, u"X");
    const WzDbObjectId y = addXrecord(d, u"Y");
    const WzDbObjectId target = addDict(nod(), u"TARGET");
    WzStaticRxObject<OwnerIdUpdateFiler> filer(m_pDb.get(), target);
    EXPECT_EQ(filer.kind(), WzDbFiler::IdFiler);
    // Null ids, pointers and the same id twice change nothing more.
    filer.writeHardOwnershipId(WzDbObjectId());
    filer.writeSoftPointerId(d);
    filer.writeHardPointerId(d);
    filer.addReference(x, WzDb::kHardPointerRef);
    EXPECT_EQ(filer.ownedIds().length(), 0u);
    d.openOrThrow()->writeDwgFields(&filer);
    filer.addReference(y, WzDb::kSoftOwnershipRef);
    ASSERT_EQ(filer.ownedIds().length(), 2u);
    EXPECT_EQ(ownerOf(x), target);
    EXPECT_EQ(ownerOf(y), target);
    EXPECT_EQ(ownerOf(d), nod());
    EXPECT_EQ(thrownCode([&] { filer.readHardOwnershipId(); }), eNotApplicable);
}
} // namespace object_identity_test

namespace object_identity_test
{
// A model that writes down which objects left it and which arrived.
class ArrivalsModel : public WzGsModel
{
public:
    void highlight(const WzGiPathNode&, bool) override {}
    void onAdded(WzGiDrawable* pAdded, WzGiDrawable*) override { m_log.push_back("+" + key(pAdded)); }
    void onRemoved(WzGiDrawable* pRemoved, WzGiDrawable*) override { m_log.push_back("-" + key(pRemoved)); }
    static std::string key(WzGiDrawable* p)
    {
        const WzDbObjectPtr pObject(dynamic_cast<WzDbObject*>(p));
        return pObject ? narrow(pObject->objectId().ownHandle().toHexString()) : "?";
    }
    std::vector<std::string> m_log;
};

// A node, or a cache of another kind (the layout helper's), of a model; it
// notes that its object went.
template <class Base>
class IdentityCacheOf : public Base
{
public:
    explicit IdentityCacheOf(WzGsModel* pModel) : m_pCacheModel(pModel) {}
    WzGsModel* model() const override { return m_pCacheModel; }
    void drawableDestroyed() override { m_dropped = true; }
    WzGsModel* m_pCacheModel;
    bool m_dropped = false;
};
using IdentityNode = IdentityCacheOf<WzGsNode>;
using IdentityCache = IdentityCacheOf<WzGsCache>;

// Nodes cache what is drawn under an id: a swap within one model trades the
// nodes; across models (or with one node) both go and the models hear who
// left and who came; a transfer hands the node to the new object, changed.
TEST_F(ObjectIdentityTest, GraphicsNodesFollowTheIds)
{
    const WzDbObjectId a = addDict(nod(), u"GA");
    const WzDbObjectId b = addDict(nod(), u"GB");
    const std::string ha = narrow(a.ownHandle().toHexString()), hb = narrow(b.ownHandle().toHexString());
    WzStaticRxObject<ArrivalsModel> one, two;
    {
        IdentityNode nodeA(&one), nodeB(&one);
        WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
        WzDbObjectPtr pB = b.openOrThrow(WzDb::kForWrite);
        pA->setGsNode(&nodeA);
        pB->setGsNode(&nodeB);
        pA->swapIdWith(b);
        // The object now under b took the node of b, and the other way round.
        EXPECT_EQ(pA->gsNode(), &nodeB);
        EXPECT_EQ(pB->gsNode(), &nodeA);
        EXPECT_FALSE(nodeA.m_dropped || nodeB.m_dropped);
        EXPECT_TRUE(one.m_log.empty());
        pA->setGsNode(nullptr);
        pB->setGsNode(nullptr);
    }
    {
        IdentityNode nodeA(&one), nodeB(&two);
        WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
        WzDbObjectPtr pB = b.openOrThrow(WzDb::kForWrite);
        pA->setGsNode(&nodeA);
        pB->setGsNode(&nodeB);
        pA->swapIdWith(b);
        EXPECT_EQ(pA->gsNode(), nullptr);
        EXPECT_EQ(pB->gsNode(), nullptr);
        EXPECT_TRUE(nodeA.m_dropped && nodeB.m_dropped);
        // Each model: its object (by the id it now has) left, the other came.
        EXPECT_EQ(one.m_log, (std::vector<std::string>{"-" + hb, "+" + ha}));
        EXPECT_EQ(two.m_log, (std::vector<std::string>{"-" + ha, "+" + hb}));
    }
    {
        IdentityNode node(&one);
        WzSmartPtr<WzDbXrecord> pNew = WzDbXrecord::createObject();
        WzDbObjectPtr pOld = a.openOrThrow(WzDb::kForWrite);
        pOld->setGsNode(&node);
        pOld->transferIdentityTo(pNew.get(), false, false);
        EXPECT_EQ(pOld->isDatabaseResident(), false);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode, &node);
        EXPECT_NE(node.flags() & WzGsNode::kChanged, 0u);
        EXPECT_FALSE(node.m_dropped);
        WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode = nullptr;
    }
}

// A cache that is not a node (the layout helper's) was stored for the object,
// not for its id: it stays with the object through a swap and a transfer,
// and only the node on the other side follows the ids.
TEST_F(ObjectIdentityTest, OtherCachesStayWithTheirObject)
{
    const WzDbObjectId a = addDict(nod(), u"CA");
    const WzDbObjectId b = addDict(nod(), u"CB");
    const std::string hb = narrow(b.ownHandle().toHexString());
    WzStaticRxObject<ArrivalsModel> one;
    {
        IdentityCache cache(&one);
        IdentityNode node(&one);
        WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
        WzDbObjectPtr pB = b.openOrThrow(WzDb::kForWrite);
        pA->setGsNode(&cache);
        pB->setGsNode(&node);
        pA->swapIdWith(b);
        EXPECT_EQ(pA->gsNode(), &cache);
        EXPECT_FALSE(cache.m_dropped);
        EXPECT_EQ(pB->gsNode(), nullptr);
        EXPECT_TRUE(node.m_dropped);
        // Only the node's model hears of the swap.
        EXPECT_EQ(one.m_log, (std::vector<std::string>{"-" + narrow(a.ownHandle().toHexString()), "+" + hb}));
        pA->setGsNode(nullptr);
    }
    {
        IdentityCache cache(&one);
        WzSmartPtr<WzDbXrecord> pNew = WzDbXrecord::createObject();
        WzDbObjectPtr pOld = a.openOrThrow(WzDb::kForWrite);
        pOld->setGsNode(&cache);
        pOld->transferIdentityTo(pNew.get(), false, false);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode, nullptr);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pOld.get())->m_pGsNode, &cache);
        EXPECT_FALSE(cache.m_dropped);
        // The object's end tells its cache.
        pOld = nullptr;
        EXPECT_TRUE(cache.m_dropped);
    }
    {
        // The new object's own cache keeps its slot: the node under the id
        // does not go over it and forgets the object instead.
        IdentityCache cache(&one);
        IdentityNode node(&one);
        WzSmartPtr<WzDbXrecord> pNew = WzDbXrecord::createObject();
        WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode = &cache;
        WzDbObjectPtr pOld = b.openOrThrow(WzDb::kForWrite);
        pOld->setGsNode(&node);
        pOld->transferIdentityTo(pNew.get(), false, false);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode, &cache);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pOld.get())->m_pGsNode, nullptr);
        EXPECT_FALSE(cache.m_dropped);
        EXPECT_TRUE(node.m_dropped);
        WzDbObjectImpl::getImpl(pNew.get())->m_pGsNode = nullptr;
    }
}
} // namespace object_identity_test
