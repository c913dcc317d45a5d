/*
 * Draws a coordination model as a flat rectangle and keeps the link to its definition, the
 * placement matrix and the units factor in one record. The accessors reach that record through two
 * helpers, one for reading and one for writing. Drawing opens the definition, scales its extents
 * by the factor, applies the matrix and sends one polygon. The filing class near the top drives
 * the DWG and DXF methods that the macros at the end produce.
 */
#include "database/underlays/WzDbNavisworksReference.h"

#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/underlays/WzDbNavisworksDefinition.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"

WZ_DB_DEFINE_MEMBERS(WzDbNavisworksReference, WzDbEntity, AcDbNavisworksModel)
WZ_DB_DEFINE_CREATOR(AcDbNavisworksModel, &WzDbNavisworksReference::pseudoConstructor)

namespace
{
using NavisRefImpl = WzDbNavisworksReferenceImpl;

// The cast relies on createObject having paired the object with a NavisRefImpl record.
NavisRefImpl* navisReadable(const WzDbObject* p) { return static_cast<NavisRefImpl*>(WzDbObject::requireReadOpen(p)); }
NavisRefImpl* navisWritable(const WzDbObject* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<NavisRefImpl*>(WzDbObjectImpl::getImpl(p));
}

// The include below turns the field table into a type with this name, which the filing class then
// uses as Rows.
#define WZ_ROWS NavisworksReferenceFieldRows
#define WZ_ROWS_TABLE "database/underlays/WzDbNavisworksReference.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The reference's filing (WzDbFiledClass.h): both reads open it first, and
// a DXF group missing or out of its place makes it a proxy.
struct NavisworksReferenceFiledClass
{
    using Impl = NavisRefImpl;
    using Rows = NavisworksReferenceFieldRows;
    // Files know the class under this name, the one it is registered with above, and not under its
    // C++ name.
    static constexpr const char16_t* kMarker = u"AcDbNavisworksModel";
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kDxfReadOpens = true;
    static constexpr WzResult kDxfOutOfOrder = eMakeMeProxy;
};

bool finiteNavisPoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

WzDbNavisworksReference::WzDbNavisworksReference(WzDbNavisworksReferenceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbNavisworksReference> WzDbNavisworksReference::createObject()
{
    return wzCreateObjectWithImpl<WzDbNavisworksReference, WzDbNavisworksReferenceImpl>();
}

WzRxObjectPtr WzDbNavisworksReference::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectId WzDbNavisworksReference::definitionId() const { return navisReadable(this)->m_definitionId; }
void WzDbNavisworksReference::setDefinitionId(const WzDbObjectId& id) { navisWritable(this)->m_definitionId = id; }
WzGeMatrix3d WzDbNavisworksReference::transform() const { return navisReadable(this)->m_transform; }
void WzDbNavisworksReference::setTransform(const WzGeMatrix3d& m) { navisWritable(this)->m_transform = m; }
double WzDbNavisworksReference::unitsFactor() const { return navisReadable(this)->m_unitsFactor; }
void WzDbNavisworksReference::setUnitsFactor(double factor) { navisWritable(this)->m_unitsFactor = factor; }

WzResult WzDbNavisworksReference::subTransformBy(const WzGeMatrix3d& xform)
{
    NavisRefImpl* p = navisWritable(this);
    // With a matrix that scales by 2 and an xform that moves by (1, 0, 0), the model's origin ends
    // at (2, 0, 0), because xform acts first.
    p->m_transform = p->m_transform * xform;
    return eOk;
}

std::uint32_t WzDbNavisworksReference::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);
    // The bit is added to the flags already set; traits of another type are passed over.
    if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSub->setDrawFlags(pSub->drawFlags() | 0x4000000u);
    return flags;
}

bool WzDbNavisworksReference::subWorldDraw(WzGiWorldDraw* pWd)
{
    const NavisRefImpl* p = navisReadable(this);
    // Opened for read: a drawing never changes the definition.
    const WzDbObjectPtr pObject = p->m_definitionId.open(WzDb::kForRead);
    const WzDbNavisworksDefinitionPtr pDef = checkedCast<WzDbNavisworksDefinition>(pObject.get());
    if (!pDef || !pDef->isVisible()) return true;
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    const std::uint32_t transparency = traits.transparency(), drawFlags = traits.drawFlags();
    const std::int32_t fill = traits.fillType();
    WzGePoint3d lo, hi;
    pDef->extents(lo, hi);
    const double f = p->m_unitsFactor;
    // The factor comes before the matrix: extents from 0 to 10 with factor 0.5 and a move by 3
    // give 3 to 8.
    WzGeExtents3d box(WzGePoint3d(lo.x * f, lo.y * f, lo.z * f), WzGePoint3d(hi.x * f, hi.y * f, hi.z * f));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(p->m_transform.entry[i][j])) return true;
    // The scaled corners are tested as well, so a factor that is not finite, or a product that
    // overflows, ends the drawing here.
    if (!finiteNavisPoint(box.minPoint()) || !finiteNavisPoint(box.maxPoint())) return true;
    box.transformBy(p->m_transform);
    const WzGePoint3d a = box.minPoint(), b = box.maxPoint();
    // Finite input can still overflow in the transform, as 1e200 times 1e200 does.
    if (!finiteNavisPoint(a) || !finiteNavisPoint(b)) return true;
    const WzGePoint3d corners[4] = {{a.x, a.y, 0.0}, {b.x, a.y, 0.0}, {b.x, b.y, 0.0}, {a.x, b.y, 0.0}};
    pWd->geometry().polygon(4, corners);
    // The returns above leave before this point with the traits untouched; after the polygon the
    // values read at the start are put back.
    traits.setDrawFlags(drawFlags);
    traits.setFillType(fill);
    traits.setTransparency(transparency);
    traits.setSelectionGeom(false);
    return true;
}

WZ_FILED_DWG(WzDbNavisworksReference, WzDbEntity, NavisworksReferenceFiledClass)
WZ_FILED_DXF(WzDbNavisworksReference, WzDbEntity, NavisworksReferenceFiledClass)

