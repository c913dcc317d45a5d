// The point each dimension kind keeps per annotation scale: what the bag
// filer writes as group 10 for the current scale, and what one scale's data
// give back to the dimension after the shared part.

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"

// Moves one point per dimension kind between the dimension's record and its data for one
// annotation scale. The contextPoint methods read that point out without changing the record,
// while the applyContextData methods write it back into the record. Both find the kind's own data
// type by dynamic_cast, so null data or data of another kind gives the origin on reading and
// leaves the kind's points alone on applying. Applying runs the shared step first, then the kind's
// own points.
WzGePoint3d WzDbAlignedDimensionImpl::contextPoint(const WzDbDimensionObjectContextData* pData) const
{
    const auto* p = dynamic_cast<const WzDbAlignedDimensionObjectContextData*>(pData);
    return p ? p->dimLinePoint() : WzGePoint3d();
}

void WzDbAlignedDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                                const WzDbObjectContextData* pPrevious)
{
    // The shared step goes first so that the scale's point has the last word on m_definitionPoint.
    // pPrevious matters to that step only.
    WzDbDimensionImpl::applyContextData(pEntity, pData, pPrevious);
    if (const auto* p = dynamic_cast<const WzDbAlignedDimensionObjectContextData*>(pData))
        m_definitionPoint = p->dimLinePoint();
}

WzGePoint3d WzDb3PointAngularDimensionImpl::contextPoint(const WzDbDimensionObjectContextData* pData) const
{
    const auto* p = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pData);
    return p ? p->arcPoint() : WzGePoint3d();
}

void WzDb3PointAngularDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                                      const WzDbObjectContextData* pPrevious)
{
    WzDbDimensionImpl::applyContextData(pEntity, pData, pPrevious);
    if (const auto* p = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pData))
        m_definitionPoint = p->arcPoint();
}

// Sets m_arcPoint and not m_definitionPoint, which in this kind is the end of the second line
// (line2End). The point is stored with no plane-to-world step, so it has to be in world
// coordinates already, as the filing code expects of m_arcPoint.
void WzDb2LineAngularDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                                     const WzDbObjectContextData* pPrevious)
{
    WzDbDimensionImpl::applyContextData(pEntity, pData, pPrevious);
    if (const auto* p = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pData)) m_arcPoint = p->arcPoint();
}

WzGePoint3d WzDbArcDimensionImpl::contextPoint(const WzDbDimensionObjectContextData* pData) const
{
    const auto* p = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pData);
    return p ? p->arcPoint() : WzGePoint3d();
}

void WzDbArcDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                            const WzDbObjectContextData* pPrevious)
{
    WzDbDimensionImpl::applyContextData(pEntity, pData, pPrevious);
    // The arc point stays the definition point.
    if (const auto* p = dynamic_cast<const WzDbAngularDimensionObjectContextData*>(pData))
        m_arcPoint = m_definitionPoint = p->arcPoint();
}

// The scale data are ignored: the point is the centre, read from the record, so a null argument is
// fine here.
WzGePoint3d WzDbRadialDimensionImpl::contextPoint(const WzDbDimensionObjectContextData*) const
{
    return m_definitionPoint;
}

// The scale's first point is the file's 10, the second its 15.
WzGePoint3d WzDbDiametricDimensionImpl::contextPoint(const WzDbDimensionObjectContextData* pData) const
{
    const auto* p = dynamic_cast<const WzDbDiametricDimensionObjectContextData*>(pData);
    return p ? p->chordPoint() : WzGePoint3d();
}

void WzDbDiametricDimensionImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                                  const WzDbObjectContextData* pPrevious)
{
    WzDbDimensionImpl::applyContextData(pEntity, pData, pPrevious);
    if (const auto* p = dynamic_cast<const WzDbDiametricDimensionObjectContextData*>(pData))
    {
        // Mind the names: with chordPoint (1,0,0) and farChordPoint (5,0,0), m_definitionPoint
        // becomes (1,0,0) and m_chordPoint (5,0,0).
        m_definitionPoint = p->chordPoint();
        m_chordPoint = p->farChordPoint();
    }
}

WzGePoint3d WzDbOrdinateDimensionImpl::contextPoint(const WzDbDimensionObjectContextData* pData) const
{
    const auto* p = dynamic_cast<const WzDbOrdinateDimensionObjectContextData*>(pData);
    // The origin returned for unsuitable data looks the same as a real point at 0,0,0, so callers
    // can't detect a mismatch from the result.
    return p ? p->definingPoint() : WzGePoint3d();
}
