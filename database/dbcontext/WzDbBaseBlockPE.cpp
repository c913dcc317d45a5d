// The block and block reference extensions.

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/dbcontext/WzDbDatabaseWalk.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseBlockPE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbBaseBlockRefPE, WzRxObject)

namespace
{
// A reference's attributes as runtime objects, each opened for read.
class AttribIteratorWrapper : public WzDbDatabaseWalk<WzDbObjectIterator>
{
public:
    // Expects an iterator that attributeIterator() has already started with the same skipErased
    // value; nothing here starts it.
    AttribIteratorWrapper(WzDbDatabase* pDb, WzDbObjectIteratorPtr pIter, bool skipErased)
        : WzDbDatabaseWalk(pDb, std::move(pIter)), m_skipErased(skipErased)
    {
    }

private:
    void step(WzDbObjectIterator& iter) override { iter.step(true, m_skipErased); }
    WzRxObjectPtr current(WzDbObjectIterator& iter) const override
    {
        // The flag is inverted because entity() is told whether to open erased objects: a walk
        // that does not skip erased attributes must also be able to open them when it lands on
        // one.
        return WzRxObjectPtr(iter.entity(WzDb::kForRead, !m_skipErased).get());
    }

    // Used by both step() and current(), so moving and opening agree on whether erased attributes
    // count.
    bool m_skipErased;
};

class WzDbBaseBlockPEImpl : public WzDbBaseBlockPE
{
public:
    bool hasRegisteredReferences(const WzRxObject* pBlock) const override
    {
        // The static_cast is unchecked and relies on extensionTarget having narrowed the object to
        // a block table record first.
        const auto* pImpl = static_cast<const WzDbBlockTableRecordImpl*>(
            WzDbObjectImpl::getImpl(extensionTarget<WzDbBlockTableRecord>(pBlock)));
        // Reads a state bit and does not look at the reference list, so true does not promise that
        // referenceIds() returns anything.
        return pImpl->stateSet(WzDbBlockTableRecordImpl::kReferencesChanged);
    }
    bool isFromExternalReference(const WzRxObject* pBlock) const override
    {
        return extensionTarget<WzDbBlockTableRecord>(pBlock)->isFromExternalReference();
    }
    WzDbDatabase* xrefDatabase(const WzRxObject* pBlock) const override
    {
        return extensionTarget<WzDbBlockTableRecord>(pBlock)->xrefDatabase();
    }
    WzDbObjectId layoutId(const WzRxObject* pBlock) const override
    {
        return extensionTarget<WzDbBlockTableRecord>(pBlock)->getLayoutId();
    }
    std::vector<WzDbObjectId> referenceIds(const WzRxObject* pBlock) const override
    {
        const WzDbObjectIdArray ids = extensionTarget<WzDbBlockTableRecord>(pBlock)->blockReferenceIds();
        // Null and erased ids are dropped while order is kept: from five ids with one null and two
        // erased, two come back. An empty result is therefore possible even when the record lists
        // references.
        std::vector<WzDbObjectId> live;
        for (const WzDbObjectId& id : ids)
            if (!id.isNull() && !id.isErased()) live.push_back(id);
        return live;
    }
};

class WzDbBaseBlockRefPEImpl : public WzDbBaseBlockRefPE
{
public:
    WzDbObjectId blockId(const WzRxObject* pReference) const override
    {
        return extensionTarget<WzDbBlockReference>(pReference)->blockTableRecord();
    }
    WzGeMatrix3d blockTransform(const WzRxObject* pReference) const override
    {
        return extensionTarget<WzDbBlockReference>(pReference)->blockTransform();
    }
    WzSmartPtr<WzRxIterator> attributeIterator(const WzRxObject* pReference, bool skipErased) const override
    {
        const WzDbBlockReference* pRef = extensionTarget<WzDbBlockReference>(pReference);
        WzDbObjectIteratorPtr pIter = pRef->attributeIterator();
        // Without an iterator the start is skipped, yet a wrapper around the null pointer is still
        // returned.
        if (pIter) pIter->start(true, skipErased);
        return WzRxObjectImpl<AttribIteratorWrapper, WzRxIterator>::createObject(pRef->database(), std::move(pIter),
                                                                                 skipErased);
    }
    bool isAttribute(const WzRxObject* pObject) const override { return hasProtocol<WzDbAttribute>(pObject); }
    // Answers true without looking at the argument, even for null.
    bool isBlockReference(const WzRxObject*) const override { return true; }
    bool isMInsert(const WzRxObject* pObject) const override
    {
        // Compares the exact runtime class, so an object of a derived class answers false, as does
        // null.
        return pObject && pObject->dynamicClass() == WzDbMInsertBlock::desc();
    }
    bool isPlainBlockReference(const WzRxObject* pObject) const override
    {
        // Also an exact match, which keeps a WzDbMInsertBlock from counting as plain.
        return pObject && pObject->dynamicClass() == WzDbBlockReference::desc();
    }
};

// Neither implementation has data members of its own, so one static instance can serve every
// object; the accessors below hand out its address, and callers must not delete it.
WzStaticRxObject<WzDbBaseBlockPEImpl> g_blockBasePE;
WzStaticRxObject<WzDbBaseBlockRefPEImpl> g_blockRefBasePE;
} // namespace

WzRxObject* wzBlockBasePE()
{
    return &g_blockBasePE;
}

WzRxObject* wzBlockRefBasePE()
{
    return &g_blockRefBasePE;
}
