// The tolerance frame: its data, filing, transform and audit. Its layout and
// drawing are in WzDbFcfLayout.cpp.

#include "database/leaders/WzDbFcf.h"

#include <cmath>

#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimensions/overrides/WzDimVarResolvers.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "database/leaders/WzDbDimStyleNameStep.h"
#include "database/leaders/WzDbFcfImpl.h"
#include "database/leaders/WzDimVarOrDefault.h"
#include "database/leaders/WzDimStyleRefAudit.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

using namespace wzcurves;

// Holds a tolerance frame's text, placement and dimension style, and files, transforms and audits
// them. Location and direction may come from the scale data of the current annotation scale, so
// getters and setters look there before the frame's own fields. Laid-out text is cached in the
// record per scale, and a change to anything a layout was built from has to drop or clear it. Size
// changes are stored as overrides on the frame and leave the shared dimension style alone.
WZ_DB_DEFINE_MEMBERS(WzDbFcf, WzDbEntity, AcDbFcf)
WZ_DB_DEFINE_CREATOR(AcDbFcf, &WzDbFcf::pseudoConstructor)

WzDbFcf::WzDbFcf(WzDbFcfImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbFcf> WzDbFcf::createObject() { return wzCreateObjectWithImpl<WzDbFcf, WzDbFcfImpl>(); }
WzRxObjectPtr WzDbFcf::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Finds a layout by linear search and can append one from a const method, as m_layouts is mutable.
// Use the reference only until the next change of m_layouts, such as another scale key being added
// or dropLayouts.
WzDbFcfLayout& WzDbFcfImpl::layoutFor(double scaleKey) const
{
    for (std::uint32_t i = 0; i < m_layouts.length(); ++i)
        if (std::fabs(m_layouts[i].scaleKey - scaleKey) <= 1e-10) return m_layouts[i];
    WzDbFcfLayout layout;
    layout.scaleKey = scaleKey;
    m_layouts.append(layout);
    // Returns the element in the cache, not the local copy, so that what the caller lays out is
    // kept.
    return m_layouts[m_layouts.length() - 1];
}

namespace
{
WzDbFcfImpl* fcfRead(const WzDbFcf* p) { return readable<WzDbFcfImpl>(p); }
WzDbFcfImpl* fcfWrite(const WzDbFcf* p) { return writable<WzDbFcfImpl>(p); }

// The frame's scale data in force, null when the frame's own fields are.
WzSmartPtr<WzDbFcfObjectContextData> currentFcfData(const WzDbFcf* pFcf, const WzDbFcfImpl* p)
{
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pFcf);
    // Default scale data count as none: callers then use the frame's own location and direction,
    // which the setters keep in step with it.
    if (!pData || pData->isDefault()) return WzSmartPtr<WzDbFcfObjectContextData>();
    return checkedCast<WzDbFcfObjectContextData>(pData.get());
}

// Wraps the value in a 1040 item, the extended data group for a real number, and files it as the
// override of the dimension variable with this group code.
void setFcfDoubleOverride(WzDbObject* pObject, int groupCode, double value)
{
    const WzResBufPtr pItem = WzResBuf::newBuffer(1040);
    pItem->setDoubleValue(value);
    setDimVarOverride(pObject, groupCode, pItem.get());
}

using FcfDimStyleName = WzDbDimStyleNameStep<WzDbFcfImpl>;

// Files the text as a single row of the field table. The DXF read answers false for other codes
// without touching the filer, leaving the group to another row.
struct FcfText
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbFcfImpl& r) { r.m_text = pFiler->readString(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbFcfImpl& r) { pFiler->writeString(r.m_text); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbFcfImpl& r)
    {
        if (code != 1) return false;
        r.m_text = pFiler->readStringValue();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbFcfImpl& r) { pFiler->writeString(1, r.m_text); }
};

#define WZ_ROWS FcfFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbFcf.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- properties ------------------------------------------------------------------------------

WzString WzDbFcf::text() const { return fcfRead(this)->m_text; }
// The text is common to all scales, so every cached layout goes, not just the current one.
void WzDbFcf::setText(const WzString& text)
{
    WzDbFcfImpl* p = fcfWrite(this);
    p->dropLayouts();
    p->m_text = text;
}

WzGePoint3d WzDbFcf::location() const
{
    const WzDbFcfImpl* p = fcfRead(this);
    const auto pData = currentFcfData(this, p);
    return pData ? pData->location() : p->m_location;
}

// Non-default scale data take the point alone, and the frame's own location stays as it was.
// Default data and the frame are both set, and then all layouts are dropped.
void WzDbFcf::setLocation(const WzGePoint3d& point)
{
    WzDbFcfImpl* p = fcfWrite(this);
    const WzDbObjectContextDataPtr pAny = p->currentScaleContextData(this);
    if (pAny)
    {
        const auto pData = checkedCast<WzDbFcfObjectContextData>(pAny.get());
        pData->upgradeOpen();
        pData->setLocation(point);
        double scale = 1.0;
        // Layout keys are the inverse of the scale: a scale of 0.02 clears the layout of key 50. A
        // scale near zero has no usable inverse and is passed over.
        if (pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10)
        {
            p->layoutFor(1.0 / scale).clear();
        }
        if (!pData->isDefault()) return;
    }
    p->dropLayouts();
    p->m_location = point;
}

WzGeVector3d WzDbFcf::normal() const { return fcfRead(this)->m_normal; }
WzGeVector3d WzDbFcf::direction() const
{
    const WzDbFcfImpl* p = fcfRead(this);
    const auto pData = currentFcfData(this, p);
    return pData ? pData->direction() : p->m_direction;
}

// The direction follows the same path as the point in setLocation; the normal is written to the
// frame itself in every case.
void WzDbFcf::setOrientation(const WzGeVector3d& normal, const WzGeVector3d& direction)
{
    WzDbFcfImpl* p = fcfWrite(this);
    p->m_normal = normal;
    const WzDbObjectContextDataPtr pAny = p->currentScaleContextData(this);
    if (pAny)
    {
        const auto pData = checkedCast<WzDbFcfObjectContextData>(pAny.get());
        pData->upgradeOpen();
        pData->setDirection(direction);
        double scale = 1.0;
        if (pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10)
        {
            p->layoutFor(1.0 / scale).clear();
        }
        if (!pData->isDefault()) return;
    }
    p->dropLayouts();
    p->m_direction = direction;
}

WzDbObjectId WzDbFcf::dimensionStyle() const { return fcfRead(this)->m_dimStyleId; }
void WzDbFcf::setDimensionStyle(const WzDbObjectId& styleId)
{
    WzDbFcfImpl* p = fcfRead(this);
    // Compared under read access, so setting the style already in use neither needs write access
    // nor drops the layouts.
    if (p->m_dimStyleId == styleId) return;
    p = fcfWrite(this);
    p->dropLayouts();
    p->m_dimStyleId = styleId;
}

// --- transform and audit --------------------------------------------------------------------------

WzResult WzDbFcf::subTransformBy(const WzGeMatrix3d& xform)
{
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDbFcfImpl* p = fcfRead(this);
    const double scale = xform.scale();
    const double textHeight = dimVarOrDefault([&] { return resolveDimtxt(p->m_dimStyleId, this); }, 0.18) * scale;
    // Checked before anything changes, so that a refused height leaves the
    // frame as it was.
    if (!(textHeight > 0.0)) throw WzError_InvalidSysvarValue(WzString(u"Dimtxt"));
    const double gap = dimVarOrDefault([&] { return resolveDimgap(p->m_dimStyleId, this); }, 0.09) * scale;
    p = fcfWrite(this);
    p->dropLayouts();
    p->m_location.transformBy(xform);
    const bool mirrored = xform.det() < 0.0;
    if (mirrored)
    {
        p->m_direction = -p->m_direction;
        p->m_normal = -p->m_normal;
    }
    else
    {
        p->m_direction.transformBy(xform);
        p->m_normal.transformBy(xform);
        // The matrix also scales the vectors, so they are brought back to unit length; one of near
        // zero length is left alone rather than divided by it.
        if (p->m_direction.length() > 1e-10) p->m_direction.normalize();
        if (p->m_normal.length() > 1e-10) p->m_normal.normalize();
    }
    // The new values were resolved before the record changed, so each override is the old
    // effective value times the scale, whether it came from the style or from an earlier override.
    setFcfDoubleOverride(this, 147, gap);
    setFcfDoubleOverride(this, 140, textHeight);
    transformXData(this, xform);
    return eOk;
}

void WzDbFcf::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    // Reaches the record through getImpl, without the open check that fcfRead makes.
    auditDimStyleRef(pAuditInfo, this, static_cast<WzDbFcfImpl*>(WzDbObjectImpl::getImpl(this))->m_dimStyleId);
    auditDimVarOverrides(pAuditInfo, this);
}

// --- filing ----------------------------------------------------------------------------------------

namespace
{
// The frame's filing for its entry points (WzDbFiledClass.h): a read drops
// the frame's layouts first; DXF files before R13 have the entity's part
// alone.
struct FcfFiledClass
{
    using Impl = WzDbFcfImpl;
    using Rows = FcfFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbFcf";
    // The rows read straight into the record, so the layouts are dropped before the first field
    // changes; a read that stops half way then leaves none built from the old text.
    static void startDwg(WzDbFcfImpl& r) { r.dropLayouts(); }
    static void startDxf(WzDbFcfImpl& r) { r.dropLayouts(); }
    static bool writesOwnDxf(const WzDbDxfFiler* pFiler) { return since(pFiler->fileVersion(), WzDwgVersion::R13); }
};
} // namespace

WZ_FILED_DWG(WzDbFcf, WzDbEntity, FcfFiledClass)
WZ_FILED_DXF(WzDbFcf, WzDbEntity, FcfFiledClass)
