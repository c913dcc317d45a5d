/*
 * Shared steps for filing and copying planar entities, which hold a normal and a thickness. A DWG
 * read rejects non-finite numbers and validates the normal before storing it. A normal within
 * tolerance of +Z counts as the default, so point conversions become the identity and DXF output
 * can omit it.
 */
#include "database/curves/WzDbCurveFiling.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "runtime/errors/WzError.h"

namespace wzcurves
{
void requireFinite(bool allFinite)
{
    if (!allFinite) throw WzError_DwgObjectImproperlyRead();
}

bool isNonDefaultNormal(const WzGeVector3d& normal) noexcept
{
    // Negating the whole test makes a NaN component count as non-default. (0, 0, -1) is also
    // non-default, since its z differs from 1 by 2.
    return !(std::fabs(normal.x) <= 1e-10 && std::fabs(normal.y) <= 1e-10 && std::fabs(normal.z - 1.0) <= 1e-10);
}

WzGePoint3d worldToEcs(const WzGeVector3d& normal, const WzGePoint3d& p)
{
    // Returning the point untouched keeps its coordinates exact, with no matrix rounding.
    if (!isNonDefaultNormal(normal)) return p;
    return transformed(WzGeMatrix3d::worldToPlane(normal), p);
}

WzGePoint3d ecsToWorld(const WzGeVector3d& normal, const WzGePoint3d& p)
{
    if (!isNonDefaultNormal(normal)) return p;
    return transformed(WzGeMatrix3d::planeToWorld(normal), p);
}

WzGeVector3d validatedNormal(const WzGeVector3d& given, WzDbFiler* pFiler, const WzDbObjectImpl* pImpl)
{
    WzGeVector3d out;
    const WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    WzAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr;
    // Without a filer or controller the audit pointer is null; an object with a null id passes no
    // id.
    validateNormal(out, given, pAudit, pImpl && !pImpl->m_id.isNull() ? &pImpl->m_id : nullptr);
    return out;
}

void readPlanarDwg(WzDbDwgFiler* pFiler, WzDb2dEntityImpl* pImpl)
{
    // Thickness precedes extrusion, matching writePlanarDwg; swapping them would misread the
    // stream.
    const double thickness = pFiler->readThickness();
    const WzGeVector3d extrusion = pFiler->readExtrusion();
    // Throws before either member is assigned.
    requireFinite(isFinite(thickness) && isFinite(extrusion));
    pImpl->m_thickness = thickness;
    pImpl->m_normal = validatedNormal(extrusion, pFiler, pImpl);
}

void writePlanarDwg(WzDbDwgFiler* pFiler, const WzDb2dEntityImpl* pImpl)
{
    pFiler->writeThickness(pImpl->m_thickness);
    pFiler->writeExtrusion(pImpl->m_normal);
}

void writeDxfThickness(WzDbDxfFiler* pFiler, double thickness)
{
    if (thickness != 0.0 || pFiler->wantsDefaultValues()) pFiler->writeDouble(39, thickness);
}

void writeDxfNormal(WzDbDxfFiler* pFiler, const WzGeVector3d& normal)
{
    // A bag filer receives even a default normal.
    if (isNonDefaultNormal(normal) || pFiler->wantsDefaultValues() || pFiler->kind() == WzDbFiler::BagFiler)
        pFiler->writeVector3d(210, normal, 16);
}

void copyEntityContents(const WzRxObject* pSource, WzDbEntity* pTarget)
{
    const auto* pFrom = dynamic_cast<const WzDbEntity*>(pSource);
    // Classes must match exactly; a derived source is refused before the target changes.
    if (!pFrom || !pSource->dynamicClass() || pSource->dynamicClass() != pTarget->dynamicClass())
        throw WzError(eWrongObjectType);
    pTarget->copyPropertiesFrom(pFrom);
    copyXData(pFrom, pTarget);
}

void copyPlanarPart(WzDb2dEntityImpl* pTarget, const WzDb2dEntityImpl* pSource)
{
    pTarget->m_normal = pSource->m_normal;
    pTarget->m_thickness = pSource->m_thickness;
}
} // namespace wzcurves
