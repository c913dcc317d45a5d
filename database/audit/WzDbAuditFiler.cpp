/*
 * Audits one object at a time: auditObject runs the object's own audit, then has it write its
 * fields into this filer, whose write methods test the doubles and owned references they are
 * handed. Findings are reported at once and also noted in two stub sets and a counter, from which
 * the repairs work when the write is over. Bad references and values are repaired by writing the
 * object to a stream and reading it back through a filer that replaces them on the way.
 * beginObject must come before the field write, since the reports and the owner check use the
 * current object it sets.
 */
#include "database/audit/WzDbAuditFiler.h"

#include <cmath>
#include <exception>
#include <new>

#include "database/audit/WzDbAuditController.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxOverrule.h"

namespace
{
constexpr double kLargestValidMagnitude = 1e100;
constexpr double kZeroScale = 1e-10;

// Written with negated comparisons so that NaN, which fails both, counts as zero as well. The
// limits belong to the zero range: 1e-10 is zero, 2e-10 and -2e-10 are not.
bool isZeroScale(double value) noexcept { return !(value > kZeroScale) && !(value < -kZeroScale); }

double fixedValue(double value) noexcept { return isInvalidAuditValue(value) ? 0.0 : value; }

// Falls back to 1, the factor that changes nothing, because a scale of 0 would collapse the
// geometry along its axis.
double fixedScale(double value) noexcept
{
    return isInvalidAuditValue(value) || isZeroScale(value) ? 1.0 : value;
}

// Writes the whole object into the repair filer and reads it back through
// it. Should the read-back fail, the object is read once more through a plain
// copy of the same bytes so that it keeps its state, and the error goes on.
template <class TFiler>
void repairRoundTrip(WzDbObject* pObject, TFiler& filer)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    const bool graphicsChanged = pImpl && pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
    // Puts the flag back as it was, set or clear, whatever the write and read did to it. Both ways
    // out of the round trip call it.
    auto restoreFlag = [&] {
        if (!pImpl) return;
        if (graphicsChanged)
            pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
        else
            pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    };
    filer.seek(0, 0);
    pObject->writeDwg(&filer);
    // Back to the start, or the read would begin behind the bytes just written.
    filer.seek(0, 0);
    try
    {
        // A failure returned as a code is turned into an exception so that it takes the same
        // recovery path as one that is thrown.
        const WzResult result = pObject->readDwg(&filer);
        if (result != eOk) throw WzError(result);
    }
    catch (...)
    {
        try
        {
            // The repair filer replaces values only as they are read, so its stream still holds
            // the bytes as the object wrote them.
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> plain(filer.stream(), filer.database());
            plain.seek(0, 0);
            pObject->readDwg(&plain);
        }
        catch (...)
        {
            // The first error is the one to report.
        }
        restoreFlag();
        // The inner handler has ended by now, so this passes on the exception from the repair
        // read, not one from the second read.
        throw;
    }
    restoreFlag();
}
} // namespace

bool isInvalidAuditValue(double value) noexcept
{
    // NaN fails the comparison and counts as invalid too.
    return !(std::fabs(value) < kLargestValidMagnitude);
}

// Every double of every object passes here: the test stays inline in the
// writes, the report out of line.
inline void WzDbAuditFiler::checkValue(const char16_t* name, double value, double repairValue)
{
    // Must stay the same test as isInvalidAuditValue, which the repair filer uses: a value
    // reported here but accepted there would be counted as fixed and left unchanged.
    if (m_bCheckDoubles && !(std::fabs(value) < kLargestValidMagnitude)) [[unlikely]]
        reportInvalidValue(name, value, repairValue);
}

bool isBadDataError(int code) noexcept
{
    switch (code)
    {
    case eInvalidInput:
    case eBrokenHandle:
    case eInvalidIndex:
    case eInvalidExtents:
    case eInvalidSymbolTableName:
    case eEndOfOject:
    case eInvalidBlockName:
    case eDuplicateDxfField:
    case eInvalidGroupCode:
    case eInvalidResBuf:
    case eBadDxfSequence:
    case eInvalidRoundTripR14Data:
    case ePolyfaceMeshVertexAfterFace:
    case eInvalidVertexIndex:
    case eObjectImproperlyRead:
    case eOutOfRange:
    case eDegenerateGeometry:
    case eDwgNeedsRecovery: return true;
    // An unlisted code leaves the object in place: eOutOfMemory, for one, is reported as ignored
    // and erases nothing.
    default: return false;
    }
}

// ------------------------------------------------------------------ audit filer

WzDbAuditFiler::WzDbAuditFiler(WzDbAuditController* pController) : m_pController(pController) {}

int WzDbAuditFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = 1;
    return WzDb::kCurrentFileVersion;
}

WzDbFilerController* WzDbAuditFiler::controller() const { return m_pController; }

WzDbDatabase* WzDbAuditFiler::database() const { return m_pController ? m_pController->database() : nullptr; }

// Throws instead of returning null when there is no controller or no report, so the callers use
// the result without a test. database() has no such guarantee and may return null.
WzAuditInfo* WzDbAuditFiler::auditInfo() const
{
    WzAuditInfo* pInfo = m_pController ? m_pController->auditInfo() : nullptr;
    if (!pInfo) throw WzError(eNullObjectPointer);
    return pInfo;
}

// Clears the findings of the object before and decides whether doubles are checked: only for
// classes whose name starts with "AcDb" in any case. "ACDBLINE" is checked, "MyLine" and the
// three-letter "Acd" are not. With a null object or no class descriptor the check stays on.
void WzDbAuditFiler::beginObject(WzDbObject* pObject)
{
    m_pCurrent = pObject;
    m_currentId = pObject ? pObject->objectId() : WzDbObjectId();
    m_duplicates.clear();
    m_wrongOwners.clear();
    m_invalidDoubles = 0;
    m_bCheckDoubles = true;
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    // The decision hangs on the class alone, so a run of objects of one class reads and compares
    // the name once.
    if (pClass && pClass == m_pLastClass)
        m_bCheckDoubles = m_bLastClassChecksDoubles;
    else if (pClass)
    {
        const WzString name = pClass->className();
        const char16_t* c = name.chars();
        const auto ascii = [](char16_t ch) { return ch < 0x80; };
        // The length is tested first, so the four characters read after it exist.
        if (name.getLength() >= 4 && ascii(c[0]) && ascii(c[1]) && ascii(c[2]) && ascii(c[3]))
        {
            // Plain ASCII compares without case as its letters fold: no
            // strings made for every object audited.
            const auto lower = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch; };
            m_bCheckDoubles = lower(c[0]) == u'a' && lower(c[1]) == u'c' && lower(c[2]) == u'd' && lower(c[3]) == u'b';
        }
        else
            m_bCheckDoubles = name.getLength() >= 4 && name.left(4).compareNoCase(WzString(u"AcDb")) == 0;
        m_pLastClass = pClass;
        m_bLastClassChecksDoubles = m_bCheckDoubles;
    }
}

// Leaves the remembered class and its decision alone, since they hold from one object to the next.
void WzDbAuditFiler::endObject() noexcept
{
    m_pCurrent = nullptr;
    m_currentId = WzDbObjectId();
    m_duplicates.clear();
    m_wrongOwners.clear();
    m_invalidDoubles = 0;
    m_bCheckDoubles = true;
}

// Counts and reports the failure in every case; erasing needs both fixing on and an error that
// speaks of bad data.
void WzDbAuditFiler::reportAuditFailure(WzDbObject* pObject, int code)
{
    WzAuditInfo* pInfo = auditInfo();
    WzDbDatabase* pDb = database();
    pInfo->errorsFound(1);
    // Only data that is bad goes: an error saying that code or resources are
    // missing must not cost the drawing its objects.
    const bool erasable = isBadDataError(code);
    pInfo->reportError(pObject, auditMessage(pDb, eAuditFailed), auditMessage(pDb, eInvalid),
                       auditMessage(pDb, erasable ? eRemoved : eIgnored));
    if (!pInfo->fixErrors() || !erasable) return;
    try
    {
        // An object already erased, or one that refuses to be, is not counted as fixed, so the
        // error total can stay above the fix total.
        if (pObject->isErased() || pObject->erase(true) != eOk) return;
    }
    catch (const WzError&)
    {
        // The finding is already in the report, so a failed erase ends here and the audit can go
        // on with the next object.
        return;
    }
    pInfo->errorsFixed(1);
}

void WzDbAuditFiler::auditObject(WzDbObject* pObject)
{
    // Objects of another database are passed over: the owner checks and repairs below work against
    // this filer's own database.
    if (!pObject || pObject->database() != database()) return;
    // Fetched outside the try blocks, so a missing report reaches the caller as an exception
    // instead of being taken for a failure of the object.
    WzAuditInfo* pInfo = auditInfo();
    auto failed = [&](int code) {
        // Comes first so that m_pCurrent no longer points to the object when the failure step may
        // erase it.
        endObject();
        reportAuditFailure(pObject, code);
    };
    try
    {
        pObject->audit(pInfo);
    }
    catch (const WzError& e)
    {
        failed(e.code());
    }
    catch (const std::bad_alloc&)
    {
        failed(eOutOfMemory);
    }
    // A failure above does not end the step: the fields are still checked unless the object has
    // been erased or is not in the database.
    if (!pObject->isDatabaseResident() || pObject->isErased()) return;
    try
    {
        beginObject(pObject);
        pObject->writeDwgFields(this);
        if (pInfo->fixErrors())
        {
            // The repairs below write the object into their own filers, not into this one, so the
            // two sets and the counter stay as the field write left them.
            const bool rerun = !m_duplicates.empty() || !m_wrongOwners.empty();
            removeDuplicateReferences(pObject);
            fixOwners(pObject);
            fixInvalidDoubles(pObject);
            // Runs the object's own audit again on the repaired references; replaced doubles alone
            // do not call for it.
            if (rerun) pObject->audit(pInfo);
        }
        endObject();
    }
    catch (const WzError& e)
    {
        failed(e.code());
    }
    catch (const std::bad_alloc&)
    {
        failed(eOutOfMemory);
    }
}


void WzDbAuditFiler::reportInvalidValue(const char16_t* name, double value, double repairValue)
{
    WzAuditInfo* pInfo = auditInfo();
    WzDbDatabase* pDb = database();
    // Counts values, not objects: a point with NaN in x and 1e200 in y adds two errors, and
    // fixInvalidDoubles later adds two fixes.
    ++m_invalidDoubles;
    pInfo->errorsFound(1);
    WzString valueText, fixText;
    valueText.format(auditMessage(pDb, eNameValueReal).chars(), name, value);
    fixText.format(auditMessage(pDb, eSetToReal).chars(), repairValue);
    pInfo->reportError(m_pCurrent, valueText, auditMessage(pDb, eInvalid), fixText);
}

// The last argument only words the report. The replacement itself is made by WzDbDoubleFixFiler,
// so the values given in these writes must match what it reads back: 0 here and for points and
// vectors, 1 for scales.
void WzDbAuditFiler::writeDouble(double value) { checkValue(u"Double", value, 0.0); }

void WzDbAuditFiler::writePoint2d(const WzGePoint2d& v)
{
    checkValue(u"X coordinate", v.x, 0.0);
    checkValue(u"Y coordinate", v.y, 0.0);
}

void WzDbAuditFiler::writePoint3d(const WzGePoint3d& v)
{
    checkValue(u"X coordinate", v.x, 0.0);
    checkValue(u"Y coordinate", v.y, 0.0);
    checkValue(u"Z coordinate", v.z, 0.0);
}

void WzDbAuditFiler::writeVector2d(const WzGeVector2d& v)
{
    checkValue(u"X offset", v.x, 0.0);
    checkValue(u"Y offset", v.y, 0.0);
}

void WzDbAuditFiler::writeVector3d(const WzGeVector3d& v)
{
    checkValue(u"X offset", v.x, 0.0);
    checkValue(u"Y offset", v.y, 0.0);
    checkValue(u"Z offset", v.z, 0.0);
}

void WzDbAuditFiler::writeScale3d(const WzGeScale3d& v)
{
    checkValue(u"X scale", v.sx, 1.0);
    checkValue(u"Y scale", v.sy, 1.0);
    checkValue(u"Z scale", v.sz, 1.0);
}

void WzDbAuditFiler::writeSoftOwnershipId(const WzDbObjectId& id) { visitOwnedReference(id, WzDb::kSoftOwnershipRef); }
void WzDbAuditFiler::writeHardOwnershipId(const WzDbObjectId& id) { visitOwnedReference(id, WzDb::kHardOwnershipRef); }

// Checks one reference to an owned object. Null references and erased objects are passed over
// without a finding.
void WzDbAuditFiler::visitOwnedReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    WzDbStub* pStub = id.stub();
    if (!pStub || pStub->isSet(WzDbStub::kErasedMask)) return;
    // A stub already marked as owned when it is reached has another reference to it. It is
    // reported and goes no further, so it is neither passed on again nor checked for its owner.
    if (pStub->isSet(WzDbFilerController::kOwnedMark))
    {
        reportDuplicateOwnership(id);
        return;
    }
    // Stands before the owner check, as the shortcut below returns early: an object with the right
    // owner must be passed on too.
    addReference(id, type);
    // An object in memory keeps its owner in its stub: one that names this
    // owner is not opened to be asked (unless an overrule may watch opens).
    if (!WzRxOverrule::isOverruling() && !pStub->isSet(WzDbStub::kRedirected))
        if (const WzDbObject* pInMemory = pStub->realObject();
            pInMemory && WzDbObjectImpl::getImpl(pInMemory)->m_id.stub() == pStub && pStub->ownerId() == m_currentId)
            return;
    // Objects the shortcut cannot vouch for are opened and asked. One that cannot be opened yields
    // no finding here.
    const WzDbObjectPtr pOwned = id.open(WzDb::kForRead);
    if (pOwned && pOwned->ownerId() != m_currentId) reportWrongOwner(pOwned.get());
}

void WzDbAuditFiler::reportDuplicateOwnership(const WzDbObjectId& id)
{
    // The set lets each stub through once, so several marked references to one object in the same
    // field write make one error and, later, one fix.
    if (!m_duplicates.insert(id.stub()).second) return;
    WzAuditInfo* pInfo = auditInfo();
    WzDbDatabase* pDb = database();
    pInfo->errorsFound(1);
    WzString text;
    text.format(auditMessage(pDb, eDuplicateOwnershipOfReference).chars(), WzDbObjectId::handleText(id).chars());
    pInfo->reportError(m_pCurrent, text, auditMessage(pDb, eInvalid), auditMessage(pDb, eRemoved));
}

void WzDbAuditFiler::reportWrongOwner(WzDbObject* pOwned)
{
    // Also kept to one report for each owned object, however often the current object refers to
    // it.
    if (!pOwned || !m_wrongOwners.insert(pOwned->objectId().stub()).second) return;
    WzAuditInfo* pInfo = auditInfo();
    WzDbDatabase* pDb = database();
    pInfo->errorsFound(1);
    WzString ownerText, fixText;
    ownerText.format(auditMessage(pDb, eOwnerId).chars(), WzDbObjectId::handleText(pOwned->ownerId()).chars());
    fixText.format(auditMessage(pDb, eSetToString).chars(), describeObject(m_pCurrent).chars());
    // Filed against the owned object, as its owner id is the wrong value; the current object
    // appears as the owner to be set.
    pInfo->reportError(pOwned, ownerText, auditMessage(pDb, eInvalid), fixText);
}

void WzDbAuditFiler::removeDuplicateReferences(WzDbObject* pObject)
{
    if (m_duplicates.empty()) return;
    // The remove filer knows a single id, so the object makes one full round trip for each
    // duplicate.
    for (WzDbStub* pStub : m_duplicates)
    {
        WzStaticRxObject<WzDbIdRemoveFiler> filer(database(), WzDbObjectId(pStub));
        repairRoundTrip(pObject, filer);
    }
    // Reached only when every round trip succeeded. An exception from one skips the count and ends
    // in auditObject as a failed audit.
    auditInfo()->errorsFixed(std::int32_t(m_duplicates.size()));
}

void WzDbAuditFiler::fixOwners(WzDbObject* pObject)
{
    if (m_wrongOwners.empty()) return;
    const WzDbObjectId ownerId = pObject->objectId();
    for (WzDbStub* pStub : m_wrongOwners)
    {
        const WzDbObjectPtr pOwned = WzDbObjectId(pStub).open(WzDb::kForWrite);
        // The repair goes to the owned object: the current object keeps its reference and the
        // other one is made to name it as owner.
        if (pOwned) pOwned->setOwnerId(ownerId);
    }
    auditInfo()->errorsFixed(std::int32_t(m_wrongOwners.size()));
}

void WzDbAuditFiler::fixInvalidDoubles(WzDbObject* pObject)
{
    if (m_invalidDoubles <= 0) return;
    // The read-back changes the object, so it must be open for write first. A refused upgrade is
    // thrown and reported by auditObject under its own code.
    if (!pObject->isWriteEnabled())
    {
        const WzResult result = pObject->upgradeOpen();
        if (result != eOk) throw WzError(result);
    }
    WzStaticRxObject<WzDbDoubleFixFiler> filer(database());
    repairRoundTrip(pObject, filer);
    auditInfo()->errorsFixed(m_invalidDoubles);
}

// Reads: an audit filer is never read.

// ------------------------------------------------------------------ repair filers

WzDbIdRemoveFiler::WzDbIdRemoveFiler(WzDbDatabase* pDatabase, const WzDbObjectId& idToRemove)
    : WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>(nullptr, pDatabase), m_idToRemove(idToRemove)
{
}

// Matches by id, so each soft ownership reference in the object that equals it comes back null.
WzDbObjectId WzDbIdRemoveFiler::readSoftOwnershipId()
{
    // The id is read from the stream even when it is then dropped; otherwise every field behind it
    // would be read from the wrong place.
    const WzDbObjectId id = WzDbDwgFilerWithStreamBuf::readSoftOwnershipId();
    return id == m_idToRemove ? WzDbObjectId() : id;
}

WzDbObjectId WzDbIdRemoveFiler::readHardOwnershipId()
{
    const WzDbObjectId id = WzDbDwgFilerWithStreamBuf::readHardOwnershipId();
    return id == m_idToRemove ? WzDbObjectId() : id;
}

WzDbDoubleFixFiler::WzDbDoubleFixFiler(WzDbDatabase* pDatabase)
    : WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>(nullptr, pDatabase)
{
}

double WzDbDoubleFixFiler::readDouble() { return fixedValue(WzDbDwgFilerWithStreamBuf::readDouble()); }

WzGePoint2d WzDbDoubleFixFiler::readPoint2d()
{
    const WzGePoint2d p = WzDbDwgFilerWithStreamBuf::readPoint2d();
    return WzGePoint2d(fixedValue(p.x), fixedValue(p.y));
}

// Each coordinate is judged alone: (NaN, 5, -1e100) comes back as (0, 5, 0), since a magnitude of
// exactly 1e100 is already out of range.
WzGePoint3d WzDbDoubleFixFiler::readPoint3d()
{
    const WzGePoint3d p = WzDbDwgFilerWithStreamBuf::readPoint3d();
    return WzGePoint3d(fixedValue(p.x), fixedValue(p.y), fixedValue(p.z));
}

WzGeVector2d WzDbDoubleFixFiler::readVector2d()
{
    const WzGeVector2d v = WzDbDwgFilerWithStreamBuf::readVector2d();
    return WzGeVector2d(fixedValue(v.x), fixedValue(v.y));
}

WzGeVector3d WzDbDoubleFixFiler::readVector3d()
{
    const WzGeVector3d v = WzDbDwgFilerWithStreamBuf::readVector3d();
    return WzGeVector3d(fixedValue(v.x), fixedValue(v.y), fixedValue(v.z));
}

// Scales have their own rule, which also replaces factors near zero: (1e200, 0, 2) comes back as
// (1, 1, 2).
WzGeScale3d WzDbDoubleFixFiler::readScale3d()
{
    WzGeScale3d s = WzDbDwgFilerWithStreamBuf::readScale3d();
    s.sx = fixedScale(s.sx);
    s.sy = fixedScale(s.sy);
    s.sz = fixedScale(s.sz);
    return s;
}
