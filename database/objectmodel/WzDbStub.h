#pragma once
// The id stub: one record per handle of a database, kept for the database's
// whole life. It holds the handle, the owner, the database, the erased state
// and, while the object is in memory, a counted reference to it (or to a
// resolver that reads the object when it is first opened).

#include <atomic>
#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzRxObject;

class WzDbStub
{
public:
    // Flag bits.
    enum : std::uint32_t
    {
        kChanged = 0x1,
        kErased = 0x2,
        kLoading = 0x8,
        kRedirected = 0x100,
        kLockExempt = 0x200,
        kSharedRead = 0x400,
        kConverted = 0x800,
        // A dimension named this block as its current one when it closed or
        // was loaded: the block counts as referenced, like one a hard
        // pointer reached during the read (the loader's own mark is cleared
        // after every load, this one stays).
        kDimensionBlockMark = 0x1000,
        kExtKindFirst = 0x10000,
        kExtKindRedirection = 0x20000,
        kDatabaseSelf = 0x80000,
        kDirectExtension = 0x800000,
        kPermanentlyErased = 0x10000000,
        kResolverLoad = 0x20000000,
        kAsRead = 0x40000000,
        kResolverOther = 0x80000000,

        kErasedMask = kErased | kPermanentlyErased,
        kResolverMask = kResolverLoad | kResolverOther,
        kExtKindMask = kExtKindFirst | kExtKindRedirection,
    };

    WzDbStub(WzDbDatabase* pDatabase, WzDbHandle handle) noexcept : m_handle(handle), m_pDatabase(pDatabase) {}
    WzDbStub(const WzDbStub&) = delete;
    WzDbStub& operator=(const WzDbStub&) = delete;

    // Shared-read opens test the flags without the object's lock while the
    // thread holding it sets them: every access is atomic, and setting a flag
    // publishes what was written before it (the object the flag hands out).
    std::uint32_t flags() const noexcept { return m_flags.load(std::memory_order_acquire); }
    bool isSet(std::uint32_t bits) const noexcept { return (m_flags.load(std::memory_order_acquire) & bits) != 0; }
    void setFlags(std::uint32_t bits) noexcept { m_flags.fetch_or(bits, std::memory_order_acq_rel); }
    void clearFlags(std::uint32_t bits) noexcept { m_flags.fetch_and(~bits, std::memory_order_acq_rel); }

    const WzDbHandle& handle() const noexcept { return m_handle; }
    WzDbDatabase* database() const noexcept { return m_pDatabase; }
    const WzDbObjectId& ownerId() const noexcept { return m_ownerId; }
    void setOwnerId(const WzDbObjectId& id) noexcept { m_ownerId = id; }

    // What the object field holds: the object, a resolver, or null.
    WzRxObject* object() const noexcept { return m_pObject; }
    // What WzDbObjectId(this).isErased() answers, without the call for a
    // stub that holds something (its id is valid then).
    bool readsErased() noexcept { return m_pObject ? isSet(kErasedMask) : WzDbObjectId(this).isErased(); }
    // The held database object, or null when the field is empty or holds a resolver.
    WzDbObject* realObject() const noexcept;
    // The object in memory that this stub is the id of, to be asked without
    // an open and a close that would change nothing: null for a redirected
    // stub, one whose object is not read yet, one holding an object of
    // another id, and a closed object with changes no close has seen.
    WzDbObject* ownObjectInMemory() const noexcept;

    // Stores the object with one reference (releasing the one held before);
    // nothing when it is held already.
    void setObject(WzRxObject* pObject);
    // setObject, then the erased states are cleared and the object's
    // implementation takes this stub as id and its database.
    void bindObject(WzDbObject* pObject);
    // Drops the stub's reference to a real object that is referenced elsewhere
    // too; an object still naming this stub becomes non-resident.
    void detachObject();
    // The object is gone for good: flag 0x10000000 and detachObject.
    void markPermanentlyErased();

    // Extension entries of a kind (kExtKindFirst or kExtKindRedirection); null
    // when the kind is absent.
    void* extension(std::uint32_t kind) const noexcept;
    // Sets (or with null removes) the entry of a kind.
    void setExtension(std::uint32_t kind, void* pValue);
    void freeExtensionList() noexcept;

    // The stub this one stands for: itself when not redirected; the target, or
    // null for a redirection without target.
    WzDbStub* resolved() noexcept;
    // Makes this stub stand for another (null: a redirection without target).
    void setRedirection(WzDbStub* pTarget);

    // The open paths (see WzDbObjectId::openObject).
    WzResult openObject(WzDbObjectPtr& result, int mode, bool openErased, int* pPreviousMode = nullptr);
    WzResult openObjectMultiThreaded(WzDbObjectPtr& result, int mode, bool openErased);

private:
    friend class WzDbStubExtFactory;
    struct ExtNode
    {
        void* m_pValue;
        ExtNode* m_pNext;
    };

    std::atomic<std::uint32_t> m_flags{0};
    void* m_pExtension = nullptr;
    WzDbHandle m_handle;
    WzRxObject* m_pObject = nullptr;  // one reference held
    WzDbObjectId m_ownerId;
    WzDbDatabase* m_pDatabase = nullptr;
};

// Makes and frees the stubs of one database.
class WzDbStubFactory
{
public:
    virtual ~WzDbStubFactory() = default;
    virtual WzDbStub* newStub(WzDbDatabase* pDatabase, WzDbHandle handle) = 0;
    virtual void freeStub(WzDbStub* pStub) noexcept = 0;
};

class WzDbStubExtFactory : public WzDbStubFactory
{
public:
    static WzDbStubFactory* create();
    WzDbStub* newStub(WzDbDatabase* pDatabase, WzDbHandle handle) override;
    // Detaches the object, releases the stub's reference, frees the extension
    // list and the stub.
    void freeStub(WzDbStub* pStub) noexcept override;
};
