// Cloning under hostile ownership and pointer graphs: objects owning or
// pointing to themselves, ownership and hard-pointer cycles, clones into
// another drawing, and the duplicate-record modes with the clone's own
// source as the clashing entry.

#include "database/audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "runtime/values/WzResBuf.h"

namespace object_clone_hostile_test
{
using wztest::narrow;
using wztest::thrownCode;

class ObjectCloneHostileTest : public NewDatabaseFixture
{
protected:
    static WzSmartPtr<WzDbDictionary> openDict(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(mode, true).get());
    }
    static WzSmartPtr<WzDbXrecord> openXrecord(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbXrecord>(id.openOrThrow(mode, true).get());
    }
    WzDbObjectId addXrecord(const WzDbObjectId& owner, const char16_t* key)
    {
        WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        return openDict(owner, WzDb::kForWrite)->setAt(WzString(key), p.get());
    }
    // The xrecord's data: its text (group 1) and ids under the given code.
    static void setData(const WzDbObjectId& id, const char16_t* text, int idCode,
                        const std::vector<WzDbObjectId>& ids)
    {
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1, WzString(text));
        WzResBuf* pTail = pHead.get();
        for (const WzDbObjectId& target : ids)
        {
            WzResBufPtr p = WzResBuf::newBuffer(idCode);
            p->setObjectId(target);
            pTail->setNextBuffer(p.get());
            pTail = p.get();
        }
        ASSERT_EQ(openXrecord(id, WzDb::kForWrite)->setDataChain(pHead.get()), eOk);
    }
    // The text and the ids of an xrecord's data.
    static std::pair<std::string, std::vector<WzDbObjectId>> dataOf(const WzDbObjectId& id)
    {
        std::pair<std::string, std::vector<WzDbObjectId>> out;
        for (WzResBufPtr p = openXrecord(id)->dataChain(); p; p = p->next())
        {
            if (p->typeCode() == 1)
                out.first = narrow(p->stringValue());
            else if (p->typeCode() >= 330 && p->typeCode() <= 369)
                out.second.push_back(p->objectId(id.database()));
        }
        return out;
    }
    static WzDbIdPair pairOf(const WzDbIdMapping& mapping, const WzDbObjectId& key)
    {
        WzDbIdPair pair;
        pair.m_key = key;
        EXPECT_TRUE(mapping.lookup(pair)) << "no pair";
        return pair;
    }
    static WzDbObjectId ownerOf(const WzDbObjectId& id) { return id.stub()->ownerId(); }
    WzDbDatabasePtr newDrawing()
    {
        WzDbDatabasePtr p(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        if (p) p->createDefaultObjects(0);
        return p;
    }
    WzDbObjectId nod() const { return m_pDb->namedObjectsDictionaryId(); }
};

// Hard-owner (360) and hard-pointer (340) references that close on
// themselves, in a deep clone within the drawing and a wblock clone into
// another one: each object is cloned once and the clones refer to each other
// exactly as the sources did.
TEST_F(ObjectCloneHostileTest, CyclesAndSelfReferencesCloneOnceAndCloseOnTheClones)
{
    struct Case
    {
        const char* what;
        int code;
        bool wblock;
        bool otherDrawing;
    };
    const Case cases[] = {
        {"deep clone, owner cycle", 360, false, false},
        {"wblock clone, owner cycle, same drawing", 360, true, false},
        {"wblock clone, owner cycle, other drawing", 360, true, true},
        {"wblock clone, hard pointer cycle, other drawing", 340, true, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::u16string suffix(1, char16_t(u'0' + n++));
        // A points to itself and to B; B points to C; C points back to A.
        const WzDbObjectId a = addXrecord(nod(), (u"A" + suffix).c_str());
        const WzDbObjectId b = addXrecord(nod(), (u"B" + suffix).c_str());
        const WzDbObjectId cId = addXrecord(nod(), (u"C" + suffix).c_str());
        setData(a, u"a", c.code, {a, b});
        setData(b, u"b", c.code, {cId});
        setData(cId, u"c", c.code, {a});

        WzDbDatabasePtr pOther = c.otherDrawing ? newDrawing() : WzDbDatabasePtr();
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        if (pOther) mapping.setDestinationDatabase(pOther.get());
        mapping.setCloneContext(c.wblock ? WzDbIdMapping::kDcWblock : WzDbIdMapping::kDcCopy);
        {
            WzDbObjectPtr pA = a.openOrThrow();
            const WzDbObjectPtr pClone =
                c.wblock ? pA->wblockClone(mapping, nullptr, true) : pA->deepClone(mapping, nullptr, true);
            ASSERT_TRUE(pClone);
        }
        WzDbDatabase* pDest = pOther ? pOther.get() : m_pDb.get();
        const WzDbObjectId a2 = pairOf(mapping, a).m_value;
        const WzDbObjectId b2 = pairOf(mapping, b).m_value;
        const WzDbObjectId c2 = pairOf(mapping, cId).m_value;
        for (const WzDbObjectId& clone : {a2, b2, c2})
        {
            ASSERT_FALSE(clone.isNull());
            EXPECT_EQ(clone.database(), pDest);
        }
        // A wblock clone brings the owner along (its owner is filed as a
        // hard pointer): the named-objects dictionary, without its entries.
        EXPECT_EQ(mapping.size(), c.wblock ? 4u : 3u);
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        xlate.translateAll(mapping);
        using Data = std::pair<std::string, std::vector<WzDbObjectId>>;
        EXPECT_EQ(dataOf(a2), (Data{"a", {a2, b2}}));
        EXPECT_EQ(dataOf(b2), (Data{"b", {c2}}));
        EXPECT_EQ(dataOf(c2), (Data{"c", {a2}}));
        // The sources still refer to themselves.
        EXPECT_EQ(dataOf(a), (Data{"a", {a, b}}));
        for (const WzDbObjectId& clone : {a2, b2, c2}) EXPECT_FALSE(clone.openOrThrow()->isCloneInProgress());
    }
}

// A dictionary holding itself as an entry (a damaged drawing can say so):
// the clone holds its clone, nothing is cloned twice.
TEST_F(ObjectCloneHostileTest, ADictionaryThatHoldsItselfIsClonedOnce)
{
    const WzSmartPtr<WzDbDictionary> pMade = WzDbDictionary::createObject();
    const WzDbObjectId self = openDict(nod(), WzDb::kForWrite)->setAt(WzString(u"SELF"), pMade.get());
    {
        auto* pImpl = static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pMade.get()));
        const WzDbObjectPtr pOpen = self.openOrThrow(WzDb::kForWrite);
        pImpl->appendUnchecked(WzString(u"ME"), self);
    }
    ASSERT_EQ(openDict(self)->getAt(WzString(u"ME")), self);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    ASSERT_TRUE(self.openOrThrow()->deepClone(mapping, nullptr, true));
    EXPECT_EQ(mapping.size(), 1u);
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    const WzDbObjectId clone = pairOf(mapping, self).m_value;
    EXPECT_EQ(openDict(clone)->getAt(WzString(u"ME")), clone);
    EXPECT_EQ(openDict(clone)->numEntries(), 1u);
}

// Ids the mapping does not hold: kept when they belong to the drawing the
// clone lives in, null when they belong to another drawing.
TEST_F(ObjectCloneHostileTest, UnmappedSoftPointersStayInTheirDrawingOnly)
{
    const WzDbObjectId target = addXrecord(nod(), u"TARGET");
    const WzDbObjectId source = addXrecord(nod(), u"SOURCE");
    setData(source, u"s", 330, {target});
    for (const bool otherDrawing : {false, true})
    {
        SCOPED_TRACE(otherDrawing);
        WzDbDatabasePtr pOther = otherDrawing ? newDrawing() : WzDbDatabasePtr();
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        if (pOther) mapping.setDestinationDatabase(pOther.get());
        mapping.setCloneContext(otherDrawing ? WzDbIdMapping::kDcWblock : WzDbIdMapping::kDcCopy);
        ASSERT_TRUE(source.openOrThrow()->deepClone(mapping, nullptr, true));
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        xlate.translateAll(mapping);
        const WzDbObjectId clone = pairOf(mapping, source).m_value;
        const auto data = dataOf(clone);
        EXPECT_EQ(data.first, "s");
        ASSERT_EQ(data.second.size(), 1u);
        if (otherDrawing)
        {
            EXPECT_TRUE(data.second[0].isNull());
        }
        else
            EXPECT_EQ(data.second[0], target);
    }
}

// The clashing entry is the clone's own source, placed back into the source's
// dictionary: ignoring the duplicate maps the source onto itself and leaves
// the dictionary as it was; replacing it gives the source's id to the clone.
TEST_F(ObjectCloneHostileTest, PlacingACloneBackBesideItsSource)
{
    for (const int mode : {WzDbIdMapping::kDrcIgnore, WzDbIdMapping::kDrcReplace})
    {
        SCOPED_TRACE(mode);
        const std::u16string key = mode == WzDbIdMapping::kDrcIgnore ? u"IGNORED" : u"REPLACED";
        const WzDbObjectId source = addXrecord(nod(), key.c_str());
        setData(source, u"source", 330, {});
        const std::uint32_t entriesBefore = openDict(nod())->numEntries();
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setCloneContext(WzDbIdMapping::kDcCopy);
        mapping.setDuplicateRecordMode(mode);
        WzDbObjectPtr pClone = source.openOrThrow()->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        const WzDbObjectId madeId = pClone->objectId();
        WzDbIdPair pair = pairOf(mapping, source);
        pClone->appendToOwner(pair, openDict(nod(), WzDb::kForWrite).get(), mapping);
        pClone = nullptr;
        EXPECT_EQ(openDict(nod())->numEntries(), entriesBefore);
        EXPECT_EQ(openDict(nod())->getAt(WzString(key.c_str())), source);
        EXPECT_EQ(pairOf(mapping, source).m_value, source);
        EXPECT_EQ(ownerOf(source), nod());
        EXPECT_EQ(dataOf(source).first, "source");
        if (mode == WzDbIdMapping::kDrcReplace)
        {
            // The old object now answers the made id, out of the dictionary.
            EXPECT_EQ(dataOf(madeId).first, "source");
            EXPECT_FALSE(openDict(nod())->hasObject(madeId));
        }
    }
}

// Two primaries that both claim to own one object (a damaged drawing): the
// object is cloned once and both clones hold that one clone.
TEST_F(ObjectCloneHostileTest, AnObjectClaimedByTwoPrimariesIsClonedOnce)
{
    const WzDbObjectId shared = addXrecord(nod(), u"SHARED");
    const WzDbObjectId first = addXrecord(nod(), u"FIRST");
    const WzDbObjectId second = addXrecord(nod(), u"SECOND");
    setData(shared, u"shared", 330, {});
    setData(first, u"first", 360, {shared});
    setData(second, u"second", 360, {shared});
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    for (const WzDbObjectId& primary : {first, second})
        ASSERT_TRUE(primary.openOrThrow()->deepClone(mapping, nullptr, true));
    EXPECT_EQ(mapping.size(), 3u);
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    const WzDbObjectId sharedClone = pairOf(mapping, shared).m_value;
    EXPECT_FALSE(pairOf(mapping, shared).m_bPrimary);
    EXPECT_EQ(dataOf(pairOf(mapping, first).m_value).second, std::vector<WzDbObjectId>{sharedClone});
    EXPECT_EQ(dataOf(pairOf(mapping, second).m_value).second, std::vector<WzDbObjectId>{sharedClone});
    // The shared object's owner is neither primary: its clone keeps that
    // owner, which the mapping does not hold and which is of this drawing.
    EXPECT_EQ(ownerOf(sharedClone), nod());
}
} // namespace object_clone_hostile_test
