#include "fileio/helpers/WzDbR12FieldReaders.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "fileio/r12/WzDwgR12FileLoader.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
template <class TImpl>
TImpl* r12ImplOf(WzDbObject* pObject)
{
    return static_cast<TImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// A scale factor the reference can use: magnitude strictly inside (1e-15, 1e99).
bool usableScale(double s)
{
    const double m = std::fabs(s);
    return m > 1e-15 && m < 1e99;
}

} // namespace

void reportR12FieldDefault(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const char16_t* field,
                           const char16_t* fallback)
{
    WzString message(field);
    message += u": ";
    message += WzString(messageText(eInvalid));
    if (WzDbAuditInfo* pAudit = pContext->auditInfo())
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pObject, message, WzString(messageText(eInvalid)), WzString(fallback));
        return;
    }
    WzDbDatabase* pDb = pContext->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(message);
}

namespace
{
// A double field: one the filer could only read as 0 because it was not a
// number takes the field's default instead, reported.
double readR12Double(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbObject* pObject,
                     const char16_t* field, double fallback, const char16_t* fallbackText)
{
    const std::uint32_t before = pFiler->nonFiniteCount();
    const double value = pFiler->readDouble();
    if (pFiler->nonFiniteCount() == before) return value;
    reportR12FieldDefault(pContext, pObject, field, fallbackText);
    return fallback;
}

// A 2D point field: non-numbers read as 0 (the point's default), reported.
WzGePoint2d readR12Point2d(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbObject* pObject,
                           const char16_t* field)
{
    const std::uint32_t before = pFiler->nonFiniteCount();
    const WzGePoint2d value = pFiler->readPoint2d();
    if (pFiler->nonFiniteCount() != before) reportR12FieldDefault(pContext, pObject, field, u"0,0");
    return value;
}
} // namespace

void readR12InsertFields(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference)
{
    auto* pImpl = r12ImplOf<WzDbBlockReferenceImpl>(pReference);
    const std::uint16_t opts = pContext->entity.opts;
    pImpl->m_blockRecordId = pContext->recordIdByIndex(kR12Block, pFiler->readInt16());
    const WzGePoint2d at = readR12Point2d(pContext, pFiler, pReference, u"Insertion point");
    pImpl->m_position = WzGePoint3d(at.x, at.y, pContext->entity.elevation);
    if (pContext->entity.flags & 0x80) pContext->attributesFollow = true;
    double scale[3] = {1.0, 1.0, 1.0};
    if (opts & 0x01) scale[0] = pFiler->readDouble();
    if (opts & 0x02) scale[1] = pFiler->readDouble();
    if (opts & 0x04) pImpl->m_rotation = readR12Double(pContext, pFiler, pReference, u"Rotation", 0.0, u"0");
    if (opts & 0x08) scale[2] = pFiler->readDouble();
    if (!usableScale(scale[0]) || !usableScale(scale[1]) || !usableScale(scale[2]))
    {
        WzString message;
        message.format(messageText(eScaleHasZeroComponent), scale[0], scale[1], scale[2]);
        for (double& s : scale)
            if (!usableScale(s)) s = 1.0;
        WzDbDatabase* pDb = pContext->database();
        if (WzDbAuditInfo* pAudit = pContext->auditInfo())
        {
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
            pAudit->reportError(pReference, message, WzString(messageText(eInvalid)),
                                WzString(messageText(eScaleMustHaveNoZeroComponents)));
        }
        else if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(message);
    }
    for (int i = 0; i < 3; ++i) pImpl->m_scale[i] = scale[i];
}

void readR12InsertExtrusion(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference)
{
    if (before(pContext->fileVersion(), WzDwgVersion::AC1005) || !(pContext->entity.opts & 0x100)) return;
    WzGeVector3d normal;
    validateNormal(normal, pFiler->readVector3d());
    r12ImplOf<WzDbBlockReferenceImpl>(pReference)->m_normal = normal;
}

void copyDimensionData(WzDbDimension* pTarget, const WzDbDimension* pSource)
{
    auto* pTo = r12ImplOf<WzDbDimensionImpl>(pTarget);
    const auto* pFrom = static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pSource));
    pTo->copyDimensionFields(*pFrom);
}
