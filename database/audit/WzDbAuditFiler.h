#pragma once
// The filers of a database audit. While an object is checked it writes its
// fields into WzDbAuditFiler, which sees every double, point, vector and scale
// and every reference to an object it owns: it reports values out of range,
// objects owned twice and owned objects that name another owner, and queues
// the owned objects so that the audit reaches them. With fixing on, the two
// repair filers read the object back with the bad references or values
// replaced.

#include <cstdint>
#include <set>

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbWriteOnlyFiler.h"
#include "database/filing/WzFlatFiler.h"

class WzDbAuditController;
class WzDbObject;
class WzAuditInfo;

class WzDbAuditFiler : public WzDbWriteOnlyDwgFiler
{
public:
    explicit WzDbAuditFiler(WzDbAuditController* pController);

    Kind kind() const override { return CopyFiler; }
    // Version code 33, maintenance release 1.
    int fileVersion(int* pMaintenance = nullptr) const override;
    WzDbFilerController* controller() const override;
    WzDbDatabase* database() const override;

    // The per-object step of the audit: the object's own audit, its fields
    // written through this filer, then with fixing the repairs. An error
    // thrown by any of them is reported as "Audit Failed"; with fixing an
    // object whose data is bad is erased.
    void auditObject(WzDbObject* pObject);

    // Prepares the filer for the object's field write and returns it to the
    // between-objects state (also used by tests that drive the steps alone).
    void beginObject(WzDbObject* pObject);
    void endObject() noexcept;

    [[gnu::cold, gnu::noinline]] void reportInvalidValue(const char16_t* name, double value, double repairValue);
    void visitOwnedReference(const WzDbObjectId& id, WzDb::ReferenceType type);
    void reportDuplicateOwnership(const WzDbObjectId& id);
    void reportWrongOwner(WzDbObject* pOwned);
    void removeDuplicateReferences(WzDbObject* pObject);
    void fixOwners(WzDbObject* pObject);
    void fixInvalidDoubles(WzDbObject* pObject);

    std::int32_t invalidDoubleCount() const noexcept { return m_invalidDoubles; }
    std::size_t duplicateReferenceCount() const noexcept { return m_duplicates.size(); }
    std::size_t wrongOwnerCount() const noexcept { return m_wrongOwners.size(); }
    bool checksDoubles() const noexcept { return m_bCheckDoubles; }

    // --- the filer: what it checks (everything else is ignored) ----------------------------
    void writeDouble(double value) override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    void writePoint2d(const WzGePoint2d& value) override;
    void writePoint3d(const WzGePoint3d& value) override;
    void writeVector2d(const WzGeVector2d& value) override;
    void writeVector3d(const WzGeVector3d& value) override;
    void writeScale3d(const WzGeScale3d& value) override;

private:
    void checkValue(const char16_t* name, double value, double repairValue);
    WzAuditInfo* auditInfo() const;
    // Reports the failure of the object's audit or repair; erases the
    // object when fixing and the error says its data is bad.
    void reportAuditFailure(WzDbObject* pObject, int code);

    WzDbAuditController* m_pController;
    WzDbObjectId m_currentId;
    WzDbObject* m_pCurrent = nullptr;
    std::set<WzDbStub*> m_duplicates;
    std::set<WzDbStub*> m_wrongOwners;
    std::int32_t m_invalidDoubles = 0;
    bool m_bCheckDoubles = true;
    // The class of the object begun last and whether its doubles are
    // checked: a drawing's objects come in runs of one class.
    const WzRxClass* m_pLastClass = nullptr;
    bool m_bLastClassChecksDoubles = true;
};

// Whether an error thrown by an object's audit or field write says that the
// object's data is bad (the audit may then erase it), rather than that code
// or resources are missing (reported only).
bool isBadDataError(int code) noexcept;

// True for a value the audit repairs: magnitude 1e100 or more, or no number.
bool isInvalidAuditValue(double value) noexcept;

// The repair filer that reads one ownership reference back as null.
class WzDbIdRemoveFiler : public WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>
{
public:
    WzDbIdRemoveFiler(WzDbDatabase* pDatabase, const WzDbObjectId& idToRemove);
    Kind kind() const override { return IdTranslationFiler; }
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;

private:
    WzDbObjectId m_idToRemove;
};

// The repair filer that reads values out of range back as 0 (scales as 1).
class WzDbDoubleFixFiler : public WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>
{
public:
    explicit WzDbDoubleFixFiler(WzDbDatabase* pDatabase);
    double readDouble() override;
    WzGePoint2d readPoint2d() override;
    WzGePoint3d readPoint3d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;
};

// Finds block references that insert a block containing themselves, directly
// or through other blocks; each is reported and, with fixing, erased.
void auditBlockReferenceCycles(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo);
