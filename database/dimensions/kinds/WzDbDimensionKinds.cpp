// The nine dimension kinds: their descriptors and creation, accessors, and
// their own DWG and DXF sections (expanded from each kind's field table,
// with named steps where a field is not a plain value) and R12 groups.

#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"

#include "database/dimensions/WzDbDimensionFilingSteps.h"
#include "database/entities/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

// Descriptor, creation function and constructor of a kind X with record XImpl.
#define WZ_DB_DIMENSION_KIND(X, Sym)                                                         \
    WZ_DB_DEFINE_MEMBERS(X, WzDbDimension, Sym)                                             \
    WZ_DB_DEFINE_CREATOR(Sym, &X::pseudoConstructor)                                        \
    X::X(X##Impl* pImpl) noexcept : WzDbDimension(pImpl) {}                                 \
    WzSmartPtr<X> X::createObject() { return wzCreateObjectWithImpl<X, X##Impl>(); }       \
    WzRxObjectPtr X::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_DB_DIMENSION_KIND(WzDbRotatedDimension, AcDbRotatedDimension)
WZ_DB_DIMENSION_KIND(WzDbAlignedDimension, AcDbAlignedDimension)
WZ_DB_DIMENSION_KIND(WzDb3PointAngularDimension, AcDb3PointAngularDimension)
WZ_DB_DIMENSION_KIND(WzDb2LineAngularDimension, AcDb2LineAngularDimension)
WZ_DB_DIMENSION_KIND(WzDbRadialDimension, AcDbRadialDimension)
WZ_DB_DIMENSION_KIND(WzDbDiametricDimension, AcDbDiametricDimension)
WZ_DB_DIMENSION_KIND(WzDbOrdinateDimension, AcDbOrdinateDimension)
WZ_DB_DIMENSION_KIND(WzDbArcDimension, AcDbArcDimension)
WZ_DB_DIMENSION_KIND(WzDbRadialDimensionLarge, AcDbRadialDimensionLarge)
#undef WZ_DB_DIMENSION_KIND

namespace
{
template <class Impl> const Impl* kindRead(const WzDbObject* p)
{
    return static_cast<const Impl*>(WzDbObject::requireReadOpen(p));
}
template <class Impl> Impl* kindRecord(const WzDbObject* p)
{
    return static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
}

// Each kind's table as one visit.
#define WZ_FIELD WZ_FIELD_VISIT
struct RotatedRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbRotatedDimension.fields.def"
    }
};
struct AlignedRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbAlignedDimension.fields.def"
    }
};
struct ThreePointRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDb3PointAngularDimension.fields.def"
    }
};
// What the 2-line table files: the record, the dimension (for reports) and,
// in a DXF read, the arc point as it came (16, plane coordinates).
struct TwoLineFiling
{
    WzDb2LineAngularDimensionImpl& impl;
    WzDbDimension* pDim;
    WzGePoint3d arc{};
    bool arcCame = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The arc point: DWG x and y in the plane (two raw doubles) at the
// elevation, a value that is not finite taking the origin (reported); DXF
// 16 in the plane, taken to the world once the groups are read.
struct TwoLineArcPointStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TwoLineFiling& r)
    {
        const WzGePoint2d xy = wzdim::finiteOr(pFiler->readRawPoint2d(), WzGePoint2d(), pFiler, r.pDim, u"Arc point");
        r.impl.m_arcPoint = WzGePoint3d(xy.x, xy.y, r.impl.m_elevation);
        r.impl.arcPointToWorld();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TwoLineFiling& r)
    {
        const WzGePoint3d inPlane = r.impl.arcPointInPlane();
        pFiler->writeRawPoint2d(WzGePoint2d(inPlane.x, inPlane.y));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TwoLineFiling& r)
    {
        if (code != 16) return false;
        r.arc = pFiler->readPoint3d();
        r.arcCame = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TwoLineFiling& r) { pFiler->writePoint3d(16, r.impl.arcPointInPlane()); }
    static WzResult endDxf(WzDbDxfFiler* pFiler, TwoLineFiling& r)
    {
        if (!r.arcCame) return eOk;
        r.impl.m_arcPoint = wzdim::finiteOr(r.arc, WzGePoint3d(), pFiler, r.pDim, u"Arc point");
        r.impl.arcPointToWorld();
        return eOk;
    }
};

struct TwoLineRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#define WZ_STEP WZ_STEP_VISIT
#include "database/dimensions/kinds/WzDb2LineAngularDimension.fields.def"
#undef WZ_STEP
    }
};
struct RadialRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbRadialDimension.fields.def"
    }
};
struct DiametricRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbDiametricDimension.fields.def"
    }
};
struct OrdinateRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbOrdinateDimension.fields.def"
    }
};
struct ArcRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbArcDimension.fields.def"
    }
};
struct LargeRadialRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.fields.def"
    }
};
#undef WZ_FIELD

// The highest rank of each table's DXF rows.
constexpr int kRotatedRanks = 3, kAlignedRanks = 2, kAngularRanks = 3, kTwoLineRanks = 4, kRadialRanks = 2,
              kOrdinateRanks = 2, kArcRanks = 9, kLargeRadialRanks = 4;

// What a kind's section does with a code its table does not take.
enum class OtherGroups
{
    Skip,    // passed over
    Common,  // the entity's common groups
};

// The kind's DWG section after the shared one.
template <class Impl, class Rows> WzResult readKindDwg(WzDbDimension* pDim, WzDbDwgFiler* pFiler, Rows rows)
{
    wzfields::readDwgTable(pFiler, *kindRecord<Impl>(pDim), rows);
    return eOk;
}

// The kind's DXF section under its marker; `ignored` codes are read and
// dropped, the others the table does not take go as `other` says.
template <class Impl, class Rows, class Ignored>
WzResult readKindDxfGroups(WzDbDimension* pDim, WzDbDxfFiler* pFiler, Rows rows, OtherGroups other, Ignored ignored)
{
    Impl* p = kindRecord<Impl>(pDim);
    return wzfields::readDxfTable(pFiler, *p, rows, [&](int code) {
        if (ignored(code) || other == OtherGroups::Skip) return;
        p->readDxfGroup(pDim, pFiler, code, nullptr);
    });
}

template <class Impl, class Rows, class Ignored>
WzResult readKindDxf(WzDbDimension* pDim, WzDbDxfFiler* pFiler, const char16_t* marker, Rows rows, OtherGroups other,
                     Ignored ignored)
{
    if (!pFiler->atSubclassData(WzString(marker))) return eOk;
    return readKindDxfGroups<Impl>(pDim, pFiler, rows, other, ignored);
}

template <class Impl, class Rows>
void writeKindDxf(const WzDbDimension* pDim, WzDbDxfFiler* pFiler, const char16_t* marker, Rows rows, int ranks)
{
    pFiler->writeSubclassMarker(WzString(marker));
    wzfields::writeDxfTable(pFiler, *kindRead<Impl>(pDim), rows, ranks);
}

bool noneIgnored(int) { return false; }
} // namespace

// --- R12 groups of the classic kinds ---------------------------------------------------

bool WzDbAlignedDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    if (wzdim::takeR12Point(pFiler, pSelf, code, 13, bag, m_extLine1Origin)) return true;
    if (wzdim::takeR12Point(pFiler, pSelf, code, 14, bag, m_extLine2Origin)) return true;
    if (code == 52)
    {
        m_obliqueAngle = wzdim::finiteOr(pFiler->readAngle(), 0.0, pFiler, pSelf, u"Oblique angle");
        return true;
    }
    if (code == 50)
    {
        // The aligned kind has no rotation of its own.
        pFiler->readAngle();
        return true;
    }
    return false;
}

bool WzDbRotatedDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    if (code == 50)
    {
        m_rotation = wzdim::finiteOr(pFiler->readAngle(), 0.0, pFiler, pSelf, u"Rotation");
        return true;
    }
    return WzDbAlignedDimensionImpl::readR12KindGroup(pFiler, pSelf, code, bag);
}

bool WzDb3PointAngularDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return wzdim::takeR12Point(pFiler, pSelf, code, 13, bag, m_extLine1Origin) ||
           wzdim::takeR12Point(pFiler, pSelf, code, 14, bag, m_extLine2Origin) ||
           wzdim::takeR12Point(pFiler, pSelf, code, 15, bag, m_angleVertex);
}

bool WzDb2LineAngularDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return WzDb3PointAngularDimensionImpl::readR12KindGroup(pFiler, pSelf, code, bag) ||
           wzdim::takeR12Point(pFiler, pSelf, code, 16, bag, m_arcPoint);
}

void WzDb2LineAngularDimensionImpl::arcPointToWorld()
{
    if (m_normal != WzGeVector3d::kZAxis) m_arcPoint.transformBy(WzGeMatrix3d::planeToWorld(m_normal));
}

WzGePoint3d WzDb2LineAngularDimensionImpl::arcPointInPlane() const
{
    WzGePoint3d inPlane = m_arcPoint;
    if (m_normal != WzGeVector3d::kZAxis) inPlane.transformBy(WzGeMatrix3d::worldToPlane(m_normal));
    return inPlane;
}

bool WzDbRadialDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    if (wzdim::takeR12Point(pFiler, pSelf, code, 15, bag, m_chordPoint)) return true;
    if (code != 40) return false;
    m_leaderLength = wzdim::finiteOr(pFiler->readDouble(), 0.0, pFiler, pSelf, u"Leader length");
    return true;
}

bool WzDbOrdinateDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return wzdim::takeR12Point(pFiler, pSelf, code, 13, bag, m_featurePoint) ||
           wzdim::takeR12Point(pFiler, pSelf, code, 14, bag, m_leaderEndPoint);
}

void wzdim::writeR12KindGroups(const WzDbDimensionImpl* p, WzDbDxfFiler* pFiler)
{
    const bool flat = before(pFiler->fileVersion(), WzDwgVersion::AC1005);
    const bool dflt = pFiler->wantsDefaultValues();
    const auto point = [&](int code, const WzGePoint3d& at, bool always3d) {
        if (flat && !always3d)
            pFiler->writePoint2d(code, WzGePoint2d(at.x, at.y));
        else
            pFiler->writePoint3d(code, at);
    };
    if (const auto* pAligned = dynamic_cast<const WzDbAlignedDimensionImpl*>(p))
    {
        const auto* pRotated = dynamic_cast<const WzDbRotatedDimensionImpl*>(p);
        point(13, pAligned->m_extLine1Origin, pRotated != nullptr);
        point(14, pAligned->m_extLine2Origin, pRotated != nullptr);
        if (pRotated && (dflt || pRotated->m_rotation != 0.0)) pFiler->writeAngle(50, pRotated->m_rotation);
        if (dflt || p->m_obliqueAngle != 0.0) pFiler->writeAngle(52, p->m_obliqueAngle);
    }
    else if (const auto* pAngular = dynamic_cast<const WzDb3PointAngularDimensionImpl*>(p))
    {
        point(13, pAngular->m_extLine1Origin, false);
        point(14, pAngular->m_extLine2Origin, false);
        point(15, pAngular->m_angleVertex, false);
        if (const auto* pTwoLine = dynamic_cast<const WzDb2LineAngularDimensionImpl*>(p))
            point(16, pTwoLine->arcPointInPlane(), false);
    }
    else if (const auto* pRadial = dynamic_cast<const WzDbRadialDimensionImpl*>(p))
    {
        point(15, pRadial->m_chordPoint, false);
        pFiler->writeDouble(40, pRadial->m_leaderLength);
    }
    else if (const auto* pOrdinate = dynamic_cast<const WzDbOrdinateDimensionImpl*>(p))
    {
        point(13, pOrdinate->m_featurePoint, false);
        point(14, pOrdinate->m_leaderEndPoint, false);
    }
}

// --- rotated -----------------------------------------------------------------------------

WzGePoint3d WzDbRotatedDimension::extLine1Origin() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbRotatedDimension::extLine2Origin() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_extLine2Origin; }
double WzDbRotatedDimension::obliqueAngle() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_obliqueAngle; }
double WzDbRotatedDimension::rotation() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_rotation; }

WzResult WzDbRotatedDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDbRotatedDimensionImpl>(this, pFiler, RotatedRows{});
}

void WzDbRotatedDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbRotatedDimensionImpl>(this), RotatedRows{});
}

WzResult WzDbRotatedDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    result = readKindDxf<WzDbRotatedDimensionImpl>(this, pFiler, u"AcDbAlignedDimension", RotatedRows{},
                                                  OtherGroups::Common,
                                                  [](int code) { return code == 12 || code == 15 || code == 16 || code == 40; });
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbRotatedDimension"))) return eOk;
    WzDbRotatedDimensionImpl* p = kindRecord<WzDbRotatedDimensionImpl>(this);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        p->readDxfGroup(this, pFiler, code, nullptr);
    }
    return eOk;
}

void WzDbRotatedDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbRotatedDimensionImpl>(this, pFiler, u"AcDbAlignedDimension", RotatedRows{}, kRotatedRanks);
    pFiler->writeSubclassMarker(WzString(u"AcDbRotatedDimension"));
}

// --- aligned -----------------------------------------------------------------------------

WzGePoint3d WzDbAlignedDimension::extLine1Origin() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbAlignedDimension::extLine2Origin() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_extLine2Origin; }
double WzDbAlignedDimension::obliqueAngle() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_obliqueAngle; }

WzResult WzDbAlignedDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDbAlignedDimensionImpl>(this, pFiler, AlignedRows{});
}

void WzDbAlignedDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbAlignedDimensionImpl>(this), AlignedRows{});
}

WzResult WzDbAlignedDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    // 15, 16, 40 and 50 are passed over like every code the table lacks.
    return readKindDxf<WzDbAlignedDimensionImpl>(this, pFiler, u"AcDbAlignedDimension", AlignedRows{},
                                                 OtherGroups::Skip, noneIgnored);
}

void WzDbAlignedDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbAlignedDimensionImpl>(this, pFiler, u"AcDbAlignedDimension", AlignedRows{}, kAlignedRanks);
}

// --- 3-point angular ---------------------------------------------------------------------

WzGePoint3d WzDb3PointAngularDimension::extLine1Origin() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDb3PointAngularDimension::extLine2Origin() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDb3PointAngularDimension::angleVertex() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_angleVertex; }

WzResult WzDb3PointAngularDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDb3PointAngularDimensionImpl>(this, pFiler, ThreePointRows{});
}

void WzDb3PointAngularDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDb3PointAngularDimensionImpl>(this), ThreePointRows{});
}

WzResult WzDb3PointAngularDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readKindDxf<WzDb3PointAngularDimensionImpl>(this, pFiler, u"AcDb3PointAngularDimension", ThreePointRows{},
                                                       OtherGroups::Common,
                                                       [](int code) { return code == 16 || code == 40 || code == 50; });
}

void WzDb3PointAngularDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDb3PointAngularDimensionImpl>(this, pFiler, u"AcDb3PointAngularDimension", ThreePointRows{},
                                                 kAngularRanks);
}

// --- 2-line angular ----------------------------------------------------------------------

WzGePoint3d WzDb2LineAngularDimension::line1Start() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDb2LineAngularDimension::line1End() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDb2LineAngularDimension::line2Start() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_angleVertex; }
WzGePoint3d WzDb2LineAngularDimension::line2End() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_definitionPoint; }

TwoLineFiling twoLineFiling(const WzDbDimension* pDim)
{
    return TwoLineFiling{*kindRecord<WzDb2LineAngularDimensionImpl>(pDim), const_cast<WzDbDimension*>(pDim)};
}

WzResult WzDb2LineAngularDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    if (result != eOk) return result;
    TwoLineFiling filing = twoLineFiling(this);
    wzfields::readDwgTable(pFiler, filing, TwoLineRows{});
    return eOk;
}

void WzDb2LineAngularDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    kindRead<WzDb2LineAngularDimensionImpl>(this);
    wzfields::writeDwgTable(pFiler, twoLineFiling(this), TwoLineRows{});
}

WzResult WzDb2LineAngularDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDb2LineAngularDimension"))) return eOk;
    TwoLineFiling filing = twoLineFiling(this);
    return wzfields::readDxfTable(pFiler, filing, TwoLineRows{}, [&](int code) {
        if (code != 40 && code != 50) filing.impl.readDxfGroup(this, pFiler, code, nullptr);
    });
}

void WzDb2LineAngularDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    kindRead<WzDb2LineAngularDimensionImpl>(this);
    pFiler->writeSubclassMarker(WzString(u"AcDb2LineAngularDimension"));
    wzfields::writeDxfTable(pFiler, twoLineFiling(this), TwoLineRows{}, kTwoLineRanks);
}

// --- radial ------------------------------------------------------------------------------

WzGePoint3d WzDbRadialDimension::center() const { return kindRead<WzDbRadialDimensionImpl>(this)->m_definitionPoint; }
double WzDbRadialDimension::leaderLength() const { return kindRead<WzDbRadialDimensionImpl>(this)->m_leaderLength; }

WzResult WzDbRadialDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDbRadialDimensionImpl>(this, pFiler, RadialRows{});
}

void WzDbRadialDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbRadialDimensionImpl>(this), RadialRows{});
}

namespace
{
bool radialIgnored(int code) { return code == 13 || code == 14 || code == 16 || code == 50; }
} // namespace

WzResult WzDbRadialDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readKindDxf<WzDbRadialDimensionImpl>(this, pFiler, u"AcDbRadialDimension", RadialRows{},
                                                OtherGroups::Common, radialIgnored);
}

void WzDbRadialDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbRadialDimensionImpl>(this, pFiler, u"AcDbRadialDimension", RadialRows{}, kRadialRanks);
}

// --- diametric ---------------------------------------------------------------------------

double WzDbDiametricDimension::leaderLength() const { return kindRead<WzDbDiametricDimensionImpl>(this)->m_leaderLength; }

WzResult WzDbDiametricDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDbDiametricDimensionImpl>(this, pFiler, DiametricRows{});
}

void WzDbDiametricDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbDiametricDimensionImpl>(this), DiametricRows{});
}

WzResult WzDbDiametricDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readKindDxf<WzDbDiametricDimensionImpl>(this, pFiler, u"AcDbDiametricDimension", DiametricRows{},
                                                   OtherGroups::Common, radialIgnored);
}

void WzDbDiametricDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbDiametricDimensionImpl>(this, pFiler, u"AcDbDiametricDimension", DiametricRows{}, kRadialRanks);
}

// --- ordinate ----------------------------------------------------------------------------

WzGePoint3d WzDbOrdinateDimension::featurePoint() const { return kindRead<WzDbOrdinateDimensionImpl>(this)->m_featurePoint; }
bool WzDbOrdinateDimension::isUsingXAxis() const { return kindRead<WzDbOrdinateDimensionImpl>(this)->m_xTypeOrdinate; }

WzResult WzDbOrdinateDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    return result != eOk ? result : readKindDwg<WzDbOrdinateDimensionImpl>(this, pFiler, OrdinateRows{});
}

void WzDbOrdinateDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbOrdinateDimensionImpl>(this), OrdinateRows{});
}

WzResult WzDbOrdinateDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readKindDxf<WzDbOrdinateDimensionImpl>(
        this, pFiler, u"AcDbOrdinateDimension", OrdinateRows{}, OtherGroups::Common,
        [](int code) { return code == 15 || code == 16 || code == 40 || code == 50; });
}

void WzDbOrdinateDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbOrdinateDimensionImpl>(this, pFiler, u"AcDbOrdinateDimension", OrdinateRows{}, kOrdinateRanks);
}

// --- arc length --------------------------------------------------------------------------

WzGePoint3d WzDbArcDimension::extLine1Origin() const { return kindRead<WzDbArcDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbArcDimension::extLine2Origin() const { return kindRead<WzDbArcDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDbArcDimension::arcCenter() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcCenter; }
bool WzDbArcDimension::isPartial() const { return kindRead<WzDbArcDimensionImpl>(this)->m_isPartial; }
double WzDbArcDimension::arcStartParam() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcStartParam; }
double WzDbArcDimension::arcEndParam() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcEndParam; }
bool WzDbArcDimension::hasLeader() const { return kindRead<WzDbArcDimensionImpl>(this)->m_hasLeader; }

WzResult WzDbArcDimension::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    if (result != eOk) return result;
    readKindDwg<WzDbArcDimensionImpl>(this, pFiler, ArcRows{});
    WzDbArcDimensionImpl* p = kindRecord<WzDbArcDimensionImpl>(this);
    p->m_definitionPoint = p->m_arcPoint;
    return eOk;
}

void WzDbArcDimension::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbArcDimensionImpl>(this), ArcRows{});
}

WzResult WzDbArcDimension::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Without the section the arc point stays as it was.
    if (!pFiler->atSubclassData(WzString(u"AcDbArcDimension"))) return eOk;
    WzDbArcDimensionImpl* p = kindRecord<WzDbArcDimensionImpl>(this);
    result = readKindDxfGroups<WzDbArcDimensionImpl>(this, pFiler, ArcRows{}, OtherGroups::Skip, noneIgnored);
    p->m_arcPoint = p->m_definitionPoint;
    return result;
}

void WzDbArcDimension::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    // The arc point is the shared section's definition point.
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbArcDimensionImpl>(this, pFiler, u"AcDbArcDimension", ArcRows{}, kArcRanks);
}

// --- jogged radial -----------------------------------------------------------------------

WzGePoint3d WzDbRadialDimensionLarge::center() const { return kindRead<WzDbRadialDimensionLargeImpl>(this)->m_center; }

WzResult WzDbRadialDimensionLarge::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbDimension::readDwgFields(pFiler);
    if (result != eOk) return result;
    readKindDwg<WzDbRadialDimensionLargeImpl>(this, pFiler, LargeRadialRows{});
    WzDbRadialDimensionLargeImpl* p = kindRecord<WzDbRadialDimensionLargeImpl>(this);
    p->m_definitionPoint = p->m_center;
    p->m_unusedLeaderLength = 0.0;
    return eOk;
}

void WzDbRadialDimensionLarge::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbDimension::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *kindRead<WzDbRadialDimensionLargeImpl>(this), LargeRadialRows{});
}

WzResult WzDbRadialDimensionLarge::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzResult result = WzDbDimension::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzDbRadialDimensionLargeImpl* p = kindRecord<WzDbRadialDimensionLargeImpl>(this);
    result = readKindDxf<WzDbRadialDimensionLargeImpl>(this, pFiler, u"AcDbRadialDimensionLarge", LargeRadialRows{},
                                                       OtherGroups::Skip, noneIgnored);
    p->m_unusedLeaderLength = 0.0;
    p->m_center = p->m_definitionPoint;
    return result;
}

void WzDbRadialDimensionLarge::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbDimension::writeDxfFields(pFiler);
    writeKindDxf<WzDbRadialDimensionLargeImpl>(this, pFiler, u"AcDbRadialDimensionLarge", LargeRadialRows{},
                                               kLargeRadialRanks);
}
