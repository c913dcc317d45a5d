// The hatch moved by a matrix: its plane, loops, pattern, seed points and
// drawing caches, and the per-scale data beside it.

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

WzResult WzDbHatchImpl::transformBy(const WzGeMatrix3d& xform)
{
    // The new normal is checked before anything changes.
    const WzGeVector3d oldNormal = m_normal.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : m_normal.normal();
    const WzGeVector3d moved = WzGeVector3d(oldNormal).transformBy(xform);
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y) || !std::isfinite(moved.z) || moved.length() <= 1e-12)
        return eInvalidInput;
    const WzGeVector3d newNormal = moved.normal();
    // Old plane coordinates, through the world, to the new plane's.
    const WzGeMatrix3d a = WzGeMatrix3d::planeToWorld(newNormal).inverse() * xform *
                           WzGeMatrix3d::planeToWorld(oldNormal) *
                           WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, m_elevation));
    const double newElevation = a(2, 3);
    for (unsigned k = 0; k < 4; ++k)
        if (!std::isfinite(a(0, k)) || !std::isfinite(a(1, k)) || !std::isfinite(a(2, k))) return eInvalidInput;
    const WzGeMatrix3d t = WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, -newElevation)) * a;
    WzGeMatrix2d flat;
    for (unsigned row = 0; row < 2; ++row)
    {
        flat(row, 0) = t(row, 0);
        flat(row, 1) = t(row, 1);
        flat(row, 2) = t(row, 3);
    }
    if (m_strokeEnds.length() < m_strokeStarts.length()) throw WzError_InvalidIndex();
    for (std::uint32_t i = 0; i < m_strokeStarts.length(); ++i)
    {
        m_strokeStarts[i] = flat.multiplyPoint(m_strokeStarts[i]);
        m_strokeEnds[i] = flat.multiplyPoint(m_strokeEnds[i]);
    }
    if (m_cachedFill)
    {
        // Drawings in flight keep the mesh they hold.
        auto pMoved = std::make_shared<WzDbHatchFillMesh>(*m_cachedFill);
        for (std::uint32_t i = 0; i < pMoved->vertices.length(); ++i) pMoved->vertices[i].transformBy(t);
        m_cachedFill = std::move(pMoved);
    }
    for (std::uint32_t i = 0; i < m_seedPoints.length(); ++i) m_seedPoints[i] = flat.multiplyPoint(m_seedPoints[i]);
    if (m_solidFill == 0)
    {
        // The pattern direction's image gives angle and scale, measured in
        // the new plane (a mirror included).
        const double dx = flat(0, 0) * std::cos(m_patternAngle) + flat(0, 1) * std::sin(m_patternAngle);
        const double dy = flat(1, 0) * std::cos(m_patternAngle) + flat(1, 1) * std::sin(m_patternAngle);
        m_patternAngle = std::atan2(dy, dx);
        m_patternScale *= std::hypot(dx, dy);
    }
    for (WzHatchPatternLine& line : m_patternLines) wzTransformHatchPatternLine(line, flat);
    for (WzDbHatchLoop& loop : m_loops) loop.transformBy(flat, false);
    m_normal = newNormal;
    m_elevation = newElevation;
    if (WzDbContextDataSet* pSet = contextDataSet())
    {
        for (const char16_t* name : {kWzAnnotationScalesCollection, kWzAnnotationScaleViewCollection})
        {
            WzDbContextDataList* pList = pSet->findCollection(WzString(name));
            if (!pList) continue;
            for (std::size_t i = 0; i < pList->size(); ++i)
                if (auto* pData = dynamic_cast<WzDbHatchScaleContextData*>(pList->entry(i).m_pData.get()))
                    pData->transformBy(flat);
        }
    }
    return eOk;
}

namespace
{
// Whether the matrix keeps every number of the hatch finite: tried on a copy,
// since the hatch is moved in place and a huge scale overflows far loops.
WzResult hatchTransformStaysFinite(const WzDbHatch* pHatch, const WzGeMatrix3d& xform)
{
    const WzRxObjectPtr pClone = pHatch->cloneObject();
    if (!pClone) return eNotApplicable;
    const WzSmartPtr<WzDbHatch> pTrial = checkedCast<WzDbHatch>(pClone.get());
    auto* pImpl = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pTrial.get()));
    const WzResult result = pImpl->transformBy(xform);
    if (result != eOk) return result;
    return wzKeepSoundHatchData(*pImpl) == 0 ? eOk : eInvalidInput;
}
} // namespace

WzResult WzDbHatch::subTransformBy(const WzGeMatrix3d& xform)
{
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    requireWriteOpen(true, true);
    const WzResult trial = hatchTransformStaysFinite(this, xform);
    if (trial != eOk) return trial;
    auto* p = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(this));
    const WzResult result = p->transformBy(xform);
    if (result == eOk) transformXData(this, xform);
    return result;
}

WzResult WzDbHatch::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // A copy may take any matrix: its loops are mapped as the matrix says.
    const WzRxObjectPtr pClone = cloneObject();
    if (!pClone) return eNotApplicable;
    const WzSmartPtr<WzDbHatch> pHatch = checkedCast<WzDbHatch>(pClone.get());
    auto* pImpl = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch.get()));
    const WzResult result = pImpl->transformBy(xform);
    if (result != eOk) return result;
    // A matrix that overflows the loops makes no copy.
    if (wzKeepSoundHatchData(*pImpl) != 0) return eInvalidInput;
    transformXData(pHatch.get(), xform);
    pCopy = WzSmartPtr<WzDbEntity>(pHatch.get());
    return eOk;
}
