// The array insert: its grid values, the transformation that scales the
// spacing with the matrix, explode answers and the audit of its counts.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Adds a grid of rows and columns to a block reference and keeps it consistent under
// transformation and audit. Accessors go through arrayRead and arrayWrite, which fetch the
// implementation object for reading or writing. A transformation works out the new spacings first,
// lets the base class transform the reference, and stores the spacings last. Counts are stored
// unchecked by their setters and judged by the audit, while spacings are checked when set.
WZ_DB_DEFINE_MEMBERS(WzDbMInsertBlock, WzDbBlockReference, AcDbMInsertBlock)
WZ_DB_DEFINE_CREATOR(AcDbMInsertBlock, &WzDbMInsertBlock::pseudoConstructor)

WzDbMInsertBlock::WzDbMInsertBlock(WzDbMInsertBlockImpl* pImpl) noexcept : WzDbBlockReference(pImpl) {}
WzSmartPtr<WzDbMInsertBlock> WzDbMInsertBlock::createObject()
{
    return wzCreateObjectWithImpl<WzDbMInsertBlock, WzDbMInsertBlockImpl>();
}
WzRxObjectPtr WzDbMInsertBlock::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// Hands out a non-const pointer even for reading; changes must go through arrayWrite instead.
WzDbMInsertBlockImpl* arrayRead(const WzDbMInsertBlock* p) { return readable<WzDbMInsertBlockImpl>(p); }
WzDbMInsertBlockImpl* arrayWrite(const WzDbMInsertBlock* p) { return writable<WzDbMInsertBlockImpl>(p); }

// One count of the audit: reported when not above 0, set to 1 when fixing.
bool auditCount(WzDbObject* pObject, WzAuditInfo* pAuditInfo, std::int16_t& count, std::uint32_t message)
{
    if (count > 0) return false;
    // Reported before the fix below, so the message carries the bad value, say -3, and not the 1
    // that replaces it.
    pAuditInfo->reportError(pObject, formatMessageArgs(message, int(count)), WzString(messageText(eNotPositive)),
                            formatMessageArgs(eSetToInteger, 1));
    if (pAuditInfo->fixErrors()) count = 1;
    return true;
}
} // namespace

std::int16_t WzDbMInsertBlock::columns() const { return arrayRead(this)->m_columns; }
// Zero and negative counts are accepted here and reported by audit.
void WzDbMInsertBlock::setColumns(std::int16_t count) { arrayWrite(this)->m_columns = count; }
std::int16_t WzDbMInsertBlock::rows() const { return arrayRead(this)->m_rows; }
void WzDbMInsertBlock::setRows(std::int16_t count) { arrayWrite(this)->m_rows = count; }
double WzDbMInsertBlock::columnSpacing() const { return arrayRead(this)->m_columnSpacing; }
void WzDbMInsertBlock::setColumnSpacing(double spacing)
{
    // Refuses infinities and NaN before the object is touched; zero and negative spacings pass.
    if (!std::isfinite(spacing)) throw WzError(eInvalidInput);
    arrayWrite(this)->m_columnSpacing = spacing;
}
double WzDbMInsertBlock::rowSpacing() const { return arrayRead(this)->m_rowSpacing; }
void WzDbMInsertBlock::setRowSpacing(double spacing)
{
    if (!std::isfinite(spacing)) throw WzError(eInvalidInput);
    arrayWrite(this)->m_rowSpacing = spacing;
}

WzResult WzDbMInsertBlock::subTransformBy(const WzGeMatrix3d& xform)
{
    // Spacings the matrix would carry past what numbers hold stop it first.
    const double factor = xform.scale();
    const WzDbMInsertBlockImpl* pRead = arrayRead(this);
    const double rowSpacing = pRead->m_rowSpacing * factor, columnSpacing = pRead->m_columnSpacing * factor;
    // A spacing of 1e308 under a scale of 100 overflows to infinity and is refused here, while the
    // reference is still unchanged.
    if (!std::isfinite(rowSpacing) || !std::isfinite(columnSpacing)) return eInvalidInput;
    const WzResult result = WzDbBlockReference::subTransformBy(xform);
    if (result != eOk) return result;
    // Reached only after the base class has succeeded, so a matrix it refuses leaves the spacings
    // as they were. The values stored are those checked above, not recomputed.
    WzDbMInsertBlockImpl* p = arrayWrite(this);
    p->m_rowSpacing = rowSpacing;
    p->m_columnSpacing = columnSpacing;
    return eOk;
}

WzResult WzDbMInsertBlock::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // The copy is transformed by transformBy, which scales the spacing too.
    return WzDbBlockReference::subGetTransformedCopy(xform, pCopy);
}

WzResult WzDbMInsertBlock::subExplode(WzArray<WzRxObjectPtr>&) const
{
    // Called for its access check alone; the result is not needed, and the output array stays
    // untouched.
    arrayRead(this);
    return eNotApplicable;
}

void WzDbMInsertBlockImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbBlockReferenceImpl::audit(pObject, pAuditInfo);
    // The base audit runs even without an audit info; the count checks need one to report to.
    if (!pAuditInfo) return;
    int found = 0;
    if (auditCount(pObject, pAuditInfo, m_rows, eNumberOfRows)) ++found;
    if (auditCount(pObject, pAuditInfo, m_columns, eNumberOfColumns)) ++found;
    if (!found) return;
    // Rows 0 and columns -3 give a total of 2 found; when fixing, both become 1 and the same 2 are
    // counted as fixed.
    pAuditInfo->errorsFound(found);
    if (pAuditInfo->fixErrors()) pAuditInfo->errorsFixed(found);
}

// Adds no checks at this level; those of the counts are in the implementation object's audit.
void WzDbMInsertBlock::audit(WzAuditInfo* pAuditInfo) { WzDbBlockReference::audit(pAuditInfo); }

WzResult WzDbMInsertBlock::subExplodeToBlock(WzDbBlockTableRecord*, WzDbObjectIdArray*) const
{
    requireReadOpen();
    // Answers with a different code than subExplode, so callers can tell the two refusals apart.
    return eCanNotExplodeEntity;
}
