#pragma once
// Object ids: one pointer to the per-handle id stub of a database; the null
// pointer is the null id. Ids are copied, compared and tested without taking a
// lock or allocating.
//
// The value type and its comparisons sit below the graphics interface, whose
// drawables and traits carry ids; what reads an object through its stub
// (opening, validity, handles) is the database library's.

#include <cstdint>

#include "runtime/values/WzDbHandle.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzDbStub;
class WzDbDatabase;
class WzDbObject;
class WzString;

using WzDbObjectPtr = WzSmartPtr<WzDbObject>;

namespace WzDb
{
// Open modes; kNotOpen is what an object that is closed reports.
enum OpenMode : int
{
    kNotOpen = -1,
    kForRead = 0,
    kForWrite = 1,
    kForNotify = 2,
};
} // namespace WzDb

class WzDbObjectId
{
public:
    constexpr WzDbObjectId() noexcept = default;
    constexpr explicit WzDbObjectId(WzDbStub* pStub) noexcept : m_pStub(pStub) {}

    // A shared id that is always null, for functions returning an id by reference.
    static const WzDbObjectId kNull;

    bool isNull() const noexcept { return m_pStub == nullptr; }
    void setNull() noexcept { m_pStub = nullptr; }
    WzDbStub* stub() const noexcept { return m_pStub; }

    // The stub's database; null for the null id.
    WzDbDatabase* database() const noexcept;
    // The database after following a redirection (null for a redirection without target).
    WzDbDatabase* resolvedDatabase() const noexcept;
    // The handle of the id's own stub; a shared zero handle for the null id.
    const WzDbHandle& ownHandle() const noexcept;
    // The handle after following a redirection.
    const WzDbHandle& handleRef() const noexcept;
    // The handle as "(hex)"; "(0)" for the null id.
    static WzString handleText(const WzDbObjectId& id);

    // In memory, or being read right now while the database loads on demand.
    bool isValid() const noexcept;
    // True for the null id and ids that are not valid.
    bool isErased() const noexcept;
    bool isLoadPending() const noexcept;
    // Replaces a redirected id by its target (null when there is none).
    void resolveRedirection() noexcept;

    // Opens the object in a mode (WzDb::OpenMode). Answers 0 with the object,
    // or a nonzero code with a null result: 21 null id, 88 erased (also an
    // object that became erased while it was opened), 89 permanently erased,
    // 93 notifying, 92 open for undo, or the refusal of the object's open hook.
    WzResult openObject(WzDbObjectPtr& result, int mode = WzDb::kForRead, bool openErased = false) const;
    // The object, or null on any failure.
    WzDbObjectPtr open(int mode = WzDb::kForRead, bool openErased = false) const;
    // The object; any failure throws WzError_WithId.
    WzDbObjectPtr openOrThrow(int mode = WzDb::kForRead, bool openErased = false) const;

    // Binds an object to this id's stub (the stub holds one reference).
    void bindObject(WzDbObject* pObject) const;

    // Ids of one database are equal only when they share the stub; across
    // databases redirections are followed first.
    friend bool operator==(const WzDbObjectId& a, const WzDbObjectId& b) noexcept;
    friend bool operator!=(const WzDbObjectId& a, const WzDbObjectId& b) noexcept { return !(a == b); }
    friend bool operator<(const WzDbObjectId& a, const WzDbObjectId& b) noexcept;

    // How two stubs of different databases compare: replaces each by the stub
    // it stands for when they belong to different databases. The database
    // library installs it; without it ids compare by their stubs.
    using StubResolver = void (*)(WzDbStub*& pA, WzDbStub*& pB) noexcept;
    static void setStubResolver(StubResolver pResolver) noexcept;

private:
    WzDbStub* m_pStub = nullptr;
};

class WzDbObjectIdArray : public WzArray<WzDbObjectId>
{
public:
    using WzArray<WzDbObjectId>::WzArray;

    // Removes the first element equal to id at or after start; false when there
    // is none. A start at or past the end of a non-empty array throws
    // WzError_InvalidIndex.
    bool removeFirst(const WzDbObjectId& id, size_type start = 0);
};
