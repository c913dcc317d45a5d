// Proxies clone only as the flags of the class they stand for allow.

#include "database/audit/NewDatabaseFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/filing/WzProxyClass.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/proxies/WzDbProxyConversions.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace proxy_clone_test
{
using wztest::narrow;

// Puts proxies with chosen class flags into a drawing, then clones them or converts them for an
// older release and checks the outcome of each combination. addProxy returns only an id, so a test
// opens the object again for each step. The cloning test calls deepClone directly or goes through
// wblockCloneObjects, and tells a copy, no copy and a refusal apart by the resulting pointer or
// the exception. The conversion test swaps in OneLineCollector as the explode factory for its
// duration. Its cases pile up in one drawing, so it compares entity counts within each case.
class ProxyCloneTest : public NewDatabaseFixture
{
protected:
    // A proxy of a class with the flags, in model space (an entity) or the
    // named objects dictionary (an object).
    WzDbObjectId addProxy(bool entity, std::uint32_t flags)
    {
        // Both arms are turned into WzDbObjectPtr because the conditional operator needs a common
        // type for the two kinds of proxy.
        WzDbObjectPtr pProxy = entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                      : WzDbObjectPtr(WzDbProxyObject::createObject().get());
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        pClass->setClassName(WzString(u"Widget"));
        pClass->setApplicationName(WzString(u"WidgetApp"));
        // The erase flag is added whatever the caller passes, so even a proxy with flags 0 may be
        // erased and the cases differ in the cloning flag alone.
        pClass->setProxyFlags(flags | WzDbProxyEntity::kEraseAllowed);
        // Entity and object proxies both reach their data through WzDbProxyDataOwner, so one cast
        // serves either kind.
        dynamic_cast<WzDbProxyDataOwner*>(pProxy.get())->proxyData().m_pClass = WzRxClassPtr(pClass.get());
        // Holds the class description for as long as the fixture lives, while proxies that name it
        // are still in the drawing.
        m_classes.push_back(pClass);
        if (entity)
            return checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
                ->appendEntity(checkedCast<WzDbEntity>(pProxy.get()).get());
        return m_pDb->addObject(pProxy.get());
    }
    std::vector<WzSmartPtr<WzProxyClass>> m_classes;
};

TEST_F(ProxyCloneTest, CloningFollowsTheProxyFlags)
{
    // kCopy means a clone came back, kNone that there was neither a clone nor an exception, and
    // kRefused that eNotAllowedForThisProxy was thrown.
    enum Outcome
    {
        kCopy,
        kNone,
        kRefused
    };
    struct Case
    {
        bool entity;
        bool wblock;
        std::uint32_t flags;
        int context;
        Outcome outcome;
    };
    constexpr std::uint32_t kClone = WzDbProxyEntity::kCloningAllowed;
    // With the cloning flag every row copies. Without it, deepClone quietly gives nothing, except
    // for an object under kDcExplode, which is refused. The wblock route refuses under
    // kDcWblkObjects and kDcWblock, yet copies under the xref and insert contexts, where the flag
    // does not hold it back.
    const std::vector<Case> cases = {
        {true, false, kClone, WzDbIdMapping::kDcCopy, kCopy},
        {true, false, 0, WzDbIdMapping::kDcCopy, kNone},
        {true, false, 0, WzDbIdMapping::kDcExplode, kNone},
        {false, false, kClone, WzDbIdMapping::kDcObjects, kCopy},
        {false, false, 0, WzDbIdMapping::kDcObjects, kNone},
        {false, false, 0, WzDbIdMapping::kDcCopy, kNone},
        {false, false, 0, WzDbIdMapping::kDcExplode, kRefused},
        {true, true, kClone, WzDbIdMapping::kDcWblkObjects, kCopy},
        {true, true, 0, WzDbIdMapping::kDcWblkObjects, kRefused},
        {true, true, 0, WzDbIdMapping::kDcWblock, kRefused},
        {true, true, 0, WzDbIdMapping::kDcXrefBind, kCopy},
        {true, true, 0, WzDbIdMapping::kDcXrefInsert, kCopy},
        {true, true, 0, WzDbIdMapping::kDcInsertCopy, kCopy},
        {false, true, 0, WzDbIdMapping::kDcWblkObjects, kRefused},
        {false, true, 0, WzDbIdMapping::kDcInsert, kCopy},
    };
    // All rows share this destination, so each has to leave it without an open transaction for the
    // next.
    const WzDbDatabasePtr pDest(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    pDest->createDefaultObjects(0);
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const WzDbObjectId id = addProxy(c.entity, c.flags);
        WzDbIdMappingImpl mapping;
        mapping.setCloneContext(c.context);
        try
        {
            WzDbObjectPtr pClone;
            if (c.wblock)
            {
                // Through the entry point, which pairs the standard objects
                // first; inserting stays within the drawing.
                WzDbDatabase* pInto = c.context == WzDbIdMapping::kDcInsert ? m_pDb.get() : pDest.get();
                const WzDbObjectId owner = c.entity ? pInto->modelSpaceBlockId() : pInto->namedObjectsDictionaryId();
                WzDbObjectIdArray ids;
                ids.append(id);
                m_pDb->wblockCloneObjects(ids, owner, mapping, 1);
                WzDbIdPair pair;
                pair.m_key = id;
                // Having a pair does not prove there is a copy, as the pairs of standard objects
                // show, so m_bCloned decides.
                if (mapping.lookup(pair) && pair.m_bCloned) pClone = pair.m_value.openOrThrow();
            }
            else
            {
                // deepClone is called without the entry point here, so the test has to set the
                // source drawing itself.
                mapping.setSourceDatabase(m_pDb.get());
                pClone = id.openOrThrow()->deepClone(mapping, nullptr, true);
            }
            EXPECT_EQ(bool(pClone), c.outcome == kCopy);
            // Reaching this line means nothing was thrown, so a case that should have been refused
            // fails here.
            EXPECT_NE(c.outcome, kRefused);
        }
        catch (const WzError_WithId& e)
        {
            EXPECT_EQ(c.outcome, kRefused);
            EXPECT_EQ(e.code(), eNotAllowedForThisProxy);
            EXPECT_EQ(e.objectId(), id);
            // The message has to name the application and the class, using the names addProxy gave
            // the class description.
            EXPECT_NE(narrow(e.description()).find("WidgetApp - \"Widget\""), std::string::npos)
                << narrow(e.description());
        }
        catch (const WzError& e)
        {
            // Handlers are tried in order and the one above takes refusals, so any error that
            // arrives here is unexpected and fails the row.
            ADD_FAILURE() << e.code() << " " << narrow(e.description());
        }
        // A refusal leaves by exception and can leave a transaction open in whichever drawing was
        // being cloned into. Aborting it lets the next row start with none.
        if (pDest->numActiveTransactions() > 0) pDest->abortTransaction();
        if (m_pDb->numActiveTransactions() > 0) m_pDb->abortTransaction();
    }
}

} // namespace proxy_clone_test

namespace proxy_clone_test
{
// Stands in for the drawing collectors: a proxy entity explodes into one
// line.
class OneLineCollector : public WzGiDrawObjectForExplode
{
public:
    WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) override
    {
        // Anything but a proxy entity is turned down with an error code, and the array stays as it
        // was.
        if (!dynamic_cast<WzDbProxyEntity*>(pDrawable)) return eCanNotExplodeEntity;
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(3, 4, 0));
        entities.append(WzRxObjectPtr(pLine.get()));
        return eOk;
    }
    // Has the form setFactory expects. The arguments are ignored, so every request gets this
    // collector.
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind, WzRxObject*, double)
    {
        return std::unique_ptr<WzGiDrawObjectForExplode>(new OneLineCollector());
    }
};

// Saving for an older release: a proxy entity for R12 becomes the entities
// of its graphics; data newer than an R14-or-older target goes under the
// wrapper class, and so do the proxies it owns, also those that own it back.
TEST_F(ProxyCloneTest, ProxiesConvertForAnOlderReleaseWithWhatTheyOwn)
{
    // The factory is static state shared with other tests, so the earlier one is kept here and put
    // back at the end.
    const WzGiDrawObjectForExplode::Factory saved = WzGiDrawObjectForExplode::factory();
    WzGiDrawObjectForExplode::setFactory(&OneLineCollector::make);
    // The returned reference outlives the pointer that opened the object, so it holds only while
    // the drawing keeps that object in memory.
    const auto dataOf = [](const WzDbObjectId& id) -> WzDbProxyData& {
        return dynamic_cast<WzDbProxyDataOwner*>(id.openOrThrow().get())->proxyData();
    };
    const auto modelCount = [this] {
        std::size_t n = 0;
        const WzDbObjectPtr p = m_pDb->modelSpaceBlockId().openOrThrow();
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(p.get())->newIterator(); !it->done();
             it->step())
            ++n;
        return n;
    };
    struct Case
    {
        bool entity;
        int dataVersion;
        int target;
        bool exploded;
        // Entities explode for AC1009 and AC1011, but for AC1012 the newer data is wrapped
        // instead. An object is not exploded, so it is wrapped even for AC1009. AC1014 data saved
        // for AC1014 is not newer than its target and stays unwrapped.
        bool wrapped;
    } cases[] = {
        {true, dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1009), true, false},
        {true, dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1011), true, false},
        {true, dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1012), false, true},
        {true, dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1015), false, false},
        {false, dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1009), false, true},
        {false, dwgCode(WzDwgVersion::AC1014), dwgCode(WzDwgVersion::AC1014), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.target) + (c.entity ? " entity" : " object"));
        const WzDbObjectId id = addProxy(c.entity, 0);
        // Two proxy objects the proxy owns, the second owning the first back.
        const WzDbObjectId first = addProxy(false, 0);
        const WzDbObjectId second = addProxy(false, 0);
        // All three proxies get the same data version, so either all of them need the wrapper or
        // none does.
        for (const WzDbObjectId& p : {id, first, second}) dataOf(p).m_fileVersion = c.dataVersion;
        // Ownership runs from id to first, from first to second and back to first. The conversion
        // must follow both hard and soft ownership, and must stop when it meets a proxy it has
        // already handled.
        dataOf(id).m_references.append(WzDbProxyReference{first, WzDb::kHardOwnershipRef});
        dataOf(first).m_references.append(WzDbProxyReference{second, WzDb::kSoftOwnershipRef});
        dataOf(second).m_references.append(WzDbProxyReference{first, WzDb::kHardOwnershipRef});
        // Counted after this case's proxies are added, because entities from earlier cases are
        // still in model space.
        const std::size_t before = modelCount();
        wzConvertProxyForSave(id.openOrThrow(WzDb::kForWrite).get(), c.target);
        EXPECT_EQ(id.isErased(), c.exploded);
        // An exploded proxy's place is taken by its one line.
        EXPECT_EQ(modelCount(), before);
        if (c.exploded)
        {
            const WzDbObjectPtr p = m_pDb->modelSpaceBlockId().openOrThrow();
            WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(p.get())->newIterator(false);
            WzDbObjectId last;
            // After the loop, last holds the final id the iterator gives, and that has to be the
            // line put in the proxy's place.
            for (; !it->done(); it->step()) last = it->objectId();
            EXPECT_TRUE(dynamic_cast<const WzDbLine*>(last.openOrThrow().get()));
            // The wrapper checks below do not apply to a proxy that has been erased, so the case
            // ends here.
            continue;
        }
        for (const WzDbObjectId& p : {id, first, second})
        {
            EXPECT_EQ(dataOf(p).m_bWrapper, c.wrapped);
            // The round-trip data must be present exactly when the proxy is wrapped, for the owned
            // proxies as well as for the one passed in.
            const WzSmartPtr<WzResBuf> pRoundTrip = p.openOrThrow()->xData(WzString(u"AcadProxyRoundTripData"));
            EXPECT_EQ(bool(pRoundTrip), c.wrapped);
        }
    }
    WzGiDrawObjectForExplode::setFactory(saved);
}
} // namespace proxy_clone_test
