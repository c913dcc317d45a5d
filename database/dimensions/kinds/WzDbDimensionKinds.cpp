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
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

#include <type_traits>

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

// DXF groups a kind's section takes and drops (other kinds' points, angles
// it has no use for); the value is not read.
template <int... Codes> struct DxfDropped
{
    template <class R> static bool readDxf(WzDbDxfFiler*, int code, R&) { return ((code == Codes) || ...); }
};
using RotatedDxfDropped = DxfDropped<12, 15, 16, 40>;
using ThreePointDxfDropped = DxfDropped<16, 40, 50>;
using TwoLineDxfDropped = DxfDropped<40, 50>;
using RadialDxfDropped = DxfDropped<13, 14, 16, 50>;
using OrdinateDxfDropped = DxfDropped<15, 16, 40, 50>;

// The arc length dimension's arc point is the definition point: after a
// DWG read it gives the shared one, after a DXF read it takes it.
struct ArcPointIsDefinitionPoint
{
    template <class R> static void readDwg(WzDbDwgFiler*, R& r) { r.m_definitionPoint = r.m_arcPoint; }
    template <class R> static WzResult endDxf(WzDbDxfFiler*, R& r)
    {
        r.m_arcPoint = r.m_definitionPoint;
        return eOk;
    }
};
// The jogged radial dimension's centre likewise; the leader-length slot it
// reads is dropped.
struct CenterIsDefinitionPoint
{
    template <class R> static void readDwg(WzDbDwgFiler*, R& r)
    {
        r.m_definitionPoint = r.m_center;
        r.m_unusedLeaderLength = 0.0;
    }
    template <class R> static WzResult endDxf(WzDbDxfFiler*, R& r)
    {
        r.m_unusedLeaderLength = 0.0;
        r.m_center = r.m_definitionPoint;
        return eOk;
    }
};

// Each kind's table as one visit.
#define WZ_ROWS RotatedRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbRotatedDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
// The rotated kind's second section, "AcDbRotatedDimension", holds no fields
// of its own: every group in it goes to the entity's common groups.
struct RotatedSectionRows
{
    template <class V, class R> void operator()(V&, R&) const {}
};
// R12: the aligned kind reads a 50 and drops it.
struct AlignedR12RotationStep
{
    template <class R> static bool readR12(WzDbDxfFiler* pFiler, int code, R&)
    {
        if (code != 50) return false;
        pFiler->readAngle();
        return true;
    }
};
#define WZ_ROWS AlignedRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbAlignedDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS ThreePointRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDb3PointAngularDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
// What the 2-line table files: the record, the dimension (for reports) and,
// in a DXF read, the arc point as it came (16, plane coordinates).
struct TwoLineFiling
{
    WzDb2LineAngularDimensionImpl& impl;
    WzDbObject* pDim;
    WzGePoint3d arc{};
    bool arcCame = false;
    // An R12 read's points come whole (a bag filer).
    bool wholePoints = false;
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
    // R12: 16, 26, 36 in the plane (the kind takes it to the world after
    // the groups); written 2D below version 12.
    static bool readR12(WzDbDxfFiler* pFiler, int code, TwoLineFiling& r)
    {
        return wzdim::takeR12Point(pFiler, r.pDim, code, 16, r.wholePoints, r.impl.m_arcPoint);
    }
    static void writeR12(WzDbDxfFiler* pFiler, const TwoLineFiling& r)
    {
        const WzGePoint3d inPlane = r.impl.arcPointInPlane();
        if (before(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint2d(16, WzGePoint2d(inPlane.x, inPlane.y));
        else
            pFiler->writePoint3d(16, inPlane);
    }
    static WzResult endDxf(WzDbDxfFiler* pFiler, TwoLineFiling& r)
    {
        if (!r.arcCame) return eOk;
        r.impl.m_arcPoint = wzdim::finiteOr(r.arc, WzGePoint3d(), pFiler, r.pDim, u"Arc point");
        r.impl.arcPointToWorld();
        return eOk;
    }
};

#define WZ_ROWS TwoLineRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDb2LineAngularDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS RadialRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbRadialDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS DiametricRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbDiametricDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS OrdinateRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbOrdinateDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS ArcRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbArcDimension.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS LargeRadialRows
#define WZ_ROWS_TABLE "database/dimensions/kinds/WzDbRadialDimensionLarge.fields.def"
#include "database/filing/WzDbFieldRows.inc"

static_assert(RotatedRows::kDxfRanks == 3);
static_assert(AlignedRows::kDxfRanks == 2);
static_assert(ThreePointRows::kDxfRanks == 3);
static_assert(TwoLineRows::kDxfRanks == 4);
static_assert(RadialRows::kDxfRanks == 2);
static_assert(OrdinateRows::kDxfRanks == 2);
static_assert(ArcRows::kDxfRanks == 9);
static_assert(LargeRadialRows::kDxfRanks == 4);
static_assert(DiametricRows::kDxfRanks == 2);

// The section of a kind after the shared one (WzDbFiledClass.h): DWG, and
// DXF under the kind's marker (a record without it keeps the kind's fields).
template <class I, class R> struct KindFiledClass
{
    using Impl = I;
    using Rows = R;
};
struct AlignedFiledClass : KindFiledClass<WzDbAlignedDimensionImpl, AlignedRows>
{
    static constexpr const char16_t* kMarker = u"AcDbAlignedDimension";
    // 15, 16, 40 and 50 are passed over like every code the table lacks.
    static void otherGroup(WzDbAlignedDimension*, WzDbAlignedDimensionImpl&, WzDbDxfFiler*, int) {}
};
struct ThreePointFiledClass : KindFiledClass<WzDb3PointAngularDimensionImpl, ThreePointRows>
{
    static constexpr const char16_t* kMarker = u"AcDb3PointAngularDimension";
};
struct RadialFiledClass : KindFiledClass<WzDbRadialDimensionImpl, RadialRows>
{
    static constexpr const char16_t* kMarker = u"AcDbRadialDimension";
};
struct DiametricFiledClass : KindFiledClass<WzDbDiametricDimensionImpl, DiametricRows>
{
    static constexpr const char16_t* kMarker = u"AcDbDiametricDimension";
};
struct OrdinateFiledClass : KindFiledClass<WzDbOrdinateDimensionImpl, OrdinateRows>
{
    static constexpr const char16_t* kMarker = u"AcDbOrdinateDimension";
};
struct ArcFiledClass : KindFiledClass<WzDbArcDimensionImpl, ArcRows>
{
    // Without the section the arc point stays as it was; it is written as
    // the shared section's definition point. Codes the table lacks are
    // passed over.
    static constexpr const char16_t* kMarker = u"AcDbArcDimension";
    static void otherGroup(WzDbArcDimension*, WzDbArcDimensionImpl&, WzDbDxfFiler*, int) {}
};
struct LargeRadialFiledClass : KindFiledClass<WzDbRadialDimensionLargeImpl, LargeRadialRows>
{
    // A record without the section still takes its centre from the shared
    // one; codes the table lacks are passed over.
    static constexpr const char16_t* kMarker = u"AcDbRadialDimensionLarge";
    static constexpr bool kDxfEndsWithoutMarker = true;
    static void otherGroup(WzDbRadialDimensionLarge*, WzDbRadialDimensionLargeImpl&, WzDbDxfFiler*, int) {}
};

// The rotated kind files the aligned kind's section, then a section of its
// own that holds no fields: its groups go to the entity's common groups.
struct RotatedFiledClass : KindFiledClass<WzDbRotatedDimensionImpl, RotatedRows>
{
    static constexpr const char16_t* kMarker = u"AcDbAlignedDimension";
    static WzResult readDxfAfterRows(WzDbRotatedDimension* pSelf, WzDbDxfFiler* pFiler)
    {
        if (!pFiler->atSubclassData(WzString(u"AcDbRotatedDimension"))) return eOk;
        WzDbRotatedDimensionImpl* p = kindRecord<WzDbRotatedDimensionImpl>(pSelf);
        return wzfields::readDxfTable(pFiler, *p, RotatedSectionRows{},
                                      [&](int code) { p->readDxfGroup(pSelf, pFiler, code, nullptr); });
    }
    static void writeDxfAfterRows(const WzDbRotatedDimension*, WzDbDxfFiler* pFiler)
    {
        pFiler->writeSubclassMarker(WzString(u"AcDbRotatedDimension"));
    }
};
} // namespace

// --- R12 groups of the classic kinds ---------------------------------------------------

namespace
{
// What a value row of a kind is called when its R12 number is not finite.
const char16_t* r12ValueName(int code)
{
    switch (code)
    {
    case 50: return u"Rotation";
    case 52: return u"Oblique angle";
    default: return u"Leader length";
    }
}

// The R12 form of a kind's rows: a point row by coordinate (13, 23, 33; a
// bag filer's whole under 13), an angle or number row as its value, each
// taking its default (reported) when not finite; steps give their readR12.
class KindR12Reader
{
public:
    KindR12Reader(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
        : m_pFiler(pFiler), m_pSelf(pSelf), m_code(code), m_bBag(bag)
    {
    }
    bool taken() const noexcept { return m_bTaken; }

    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int gc, int, T& member, Cond)
    {
        if (m_bTaken) return;
        if constexpr (std::is_same_v<Dxf, wzfields::P3>)
            m_bTaken = wzdim::takeR12Point(m_pFiler, m_pSelf, m_code, gc, m_bBag, member);
        else if constexpr (std::is_same_v<Dxf, wzfields::A> || std::is_same_v<Dxf, wzfields::D>)
        {
            if (gc != m_code) return;
            const double value = std::is_same_v<Dxf, wzfields::A> ? m_pFiler->readAngle() : m_pFiler->readDouble();
            member = wzdim::finiteOr(value, 0.0, m_pFiler, m_pSelf, r12ValueName(gc));
            m_bTaken = true;
        }
    }
    template <class Step, class When, class R> void step(When, int, R& record)
    {
        if constexpr (requires { Step::readR12(m_pFiler, m_code, record); })
        {
            if (!m_bTaken) m_bTaken = Step::readR12(m_pFiler, m_code, record);
        }
    }

private:
    WzDbDxfFiler* m_pFiler;
    WzDbObject* m_pSelf;
    int m_code;
    bool m_bBag;
    bool m_bTaken = false;
};

// Writes the R12 groups of a kind's rows of one DXF rank: points 2D below
// version 12 (unless the kind keeps them 3D), angles when not 0 or the filer
// wants defaults, numbers always; steps give their writeR12. The UNWRITTEN
// rows (rank 0) hold the values the full DXF section leaves to the shared one
// (52).
class KindR12Writer
{
public:
    KindR12Writer(WzDbDxfFiler* pFiler, bool always3d)
        : m_pFiler(pFiler), m_bFlat(!always3d && before(pFiler->fileVersion(), WzDwgVersion::AC1005)),
          m_bDefaults(pFiler->wantsDefaultValues())
    {
    }
    void setRank(int rank) noexcept { m_rank = rank; }

    template <class Dwg, class Dxf, class When, class T, class Cond> void field(When, int gc, int rank, const T& member, Cond)
    {
        if (rank != m_rank) return;
        if constexpr (std::is_same_v<Dxf, wzfields::P3>)
        {
            if (m_bFlat)
                m_pFiler->writePoint2d(gc, WzGePoint2d(member.x, member.y));
            else
                m_pFiler->writePoint3d(gc, member);
        }
        else if constexpr (std::is_same_v<Dxf, wzfields::A>)
        {
            if (m_bDefaults || member != 0.0) m_pFiler->writeAngle(gc, member);
        }
        else if constexpr (std::is_same_v<Dxf, wzfields::D>)
            m_pFiler->writeDouble(gc, member);
    }
    template <class Step, class When, class R> void step(When, int rank, const R& record)
    {
        if constexpr (requires { Step::writeR12(m_pFiler, record); })
        {
            if (rank == m_rank) Step::writeR12(m_pFiler, record);
        }
    }

private:
    WzDbDxfFiler* m_pFiler;
    bool m_bFlat;
    bool m_bDefaults;
    int m_rank = 0;
};

template <class Rows, class R> bool readKindR12(Rows rows, R& record, WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    KindR12Reader reader(pFiler, pSelf, code, bag);
    rows(reader, record);
    return reader.taken();
}

// The rows in DXF order, then the UNWRITTEN ones (R12 has them last).
template <class Rows, class R> void writeKindR12(Rows rows, const R& record, WzDbDxfFiler* pFiler, bool always3d)
{
    KindR12Writer writer(pFiler, always3d);
    for (int rank = 1; rank <= Rows::kDxfRanks; ++rank)
    {
        writer.setRank(rank);
        rows(writer, record);
    }
    writer.setRank(0);
    rows(writer, record);
}
} // namespace

bool WzDbAlignedDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return readKindR12(AlignedRows{}, *this, pFiler, pSelf, code, bag);
}
void WzDbAlignedDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(AlignedRows{}, *this, pFiler, false);
}

bool WzDbRotatedDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return readKindR12(RotatedRows{}, *this, pFiler, pSelf, code, bag);
}
// The rotated kind's points are always 3D.
void WzDbRotatedDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(RotatedRows{}, *this, pFiler, true);
}

bool WzDb3PointAngularDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return readKindR12(ThreePointRows{}, *this, pFiler, pSelf, code, bag);
}
void WzDb3PointAngularDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(ThreePointRows{}, *this, pFiler, false);
}

bool WzDb2LineAngularDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    TwoLineFiling filing{*this, pSelf};
    filing.wholePoints = bag;
    return readKindR12(TwoLineRows{}, filing, pFiler, pSelf, code, bag);
}
void WzDb2LineAngularDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(TwoLineRows{}, TwoLineFiling{*const_cast<WzDb2LineAngularDimensionImpl*>(this), nullptr}, pFiler, false);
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
    return readKindR12(RadialRows{}, *this, pFiler, pSelf, code, bag);
}
void WzDbRadialDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(RadialRows{}, *this, pFiler, false);
}

bool WzDbOrdinateDimensionImpl::readR12KindGroup(WzDbDxfFiler* pFiler, WzDbObject* pSelf, int code, bool bag)
{
    return readKindR12(OrdinateRows{}, *this, pFiler, pSelf, code, bag);
}
void WzDbOrdinateDimensionImpl::writeR12KindGroups(WzDbDxfFiler* pFiler) const
{
    writeKindR12(OrdinateRows{}, *this, pFiler, false);
}

// --- rotated -----------------------------------------------------------------------------

WzGePoint3d WzDbRotatedDimension::extLine1Origin() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbRotatedDimension::extLine2Origin() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_extLine2Origin; }
double WzDbRotatedDimension::obliqueAngle() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_obliqueAngle; }
double WzDbRotatedDimension::rotation() const { return kindRead<WzDbRotatedDimensionImpl>(this)->m_rotation; }

WZ_FILED_DWG(WzDbRotatedDimension, WzDbDimension, RotatedFiledClass)

WZ_FILED_DXF(WzDbRotatedDimension, WzDbDimension, RotatedFiledClass)

// --- aligned -----------------------------------------------------------------------------

WzGePoint3d WzDbAlignedDimension::extLine1Origin() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbAlignedDimension::extLine2Origin() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_extLine2Origin; }
double WzDbAlignedDimension::obliqueAngle() const { return kindRead<WzDbAlignedDimensionImpl>(this)->m_obliqueAngle; }

WZ_FILED_DWG(WzDbAlignedDimension, WzDbDimension, AlignedFiledClass)

WZ_FILED_DXF(WzDbAlignedDimension, WzDbDimension, AlignedFiledClass)

// --- 3-point angular ---------------------------------------------------------------------

WzGePoint3d WzDb3PointAngularDimension::extLine1Origin() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDb3PointAngularDimension::extLine2Origin() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDb3PointAngularDimension::angleVertex() const { return kindRead<WzDb3PointAngularDimensionImpl>(this)->m_angleVertex; }

WZ_FILED_DWG(WzDb3PointAngularDimension, WzDbDimension, ThreePointFiledClass)

WZ_FILED_DXF(WzDb3PointAngularDimension, WzDbDimension, ThreePointFiledClass)

// --- 2-line angular ----------------------------------------------------------------------

WzGePoint3d WzDb2LineAngularDimension::line1Start() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDb2LineAngularDimension::line1End() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDb2LineAngularDimension::line2Start() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_angleVertex; }
WzGePoint3d WzDb2LineAngularDimension::line2End() const { return kindRead<WzDb2LineAngularDimensionImpl>(this)->m_definitionPoint; }

namespace
{
// The 2-line kind's section (WzDbFiledClass.h): its rows file through the
// record with the dimension beside it.
struct TwoLineFiledClass : KindFiledClass<WzDb2LineAngularDimensionImpl, TwoLineRows>
{
    static constexpr const char16_t* kMarker = u"AcDb2LineAngularDimension";
    static TwoLineFiling filed(WzDb2LineAngularDimensionImpl* p, const WzDb2LineAngularDimension* pSelf)
    {
        return TwoLineFiling{*p, const_cast<WzDb2LineAngularDimension*>(pSelf)};
    }
};
} // namespace

WZ_FILED_DWG(WzDb2LineAngularDimension, WzDbDimension, TwoLineFiledClass)

WZ_FILED_DXF(WzDb2LineAngularDimension, WzDbDimension, TwoLineFiledClass)

// --- radial ------------------------------------------------------------------------------

WzGePoint3d WzDbRadialDimension::center() const { return kindRead<WzDbRadialDimensionImpl>(this)->m_definitionPoint; }
double WzDbRadialDimension::leaderLength() const { return kindRead<WzDbRadialDimensionImpl>(this)->m_leaderLength; }

WZ_FILED_DWG(WzDbRadialDimension, WzDbDimension, RadialFiledClass)

WZ_FILED_DXF(WzDbRadialDimension, WzDbDimension, RadialFiledClass)

// --- diametric ---------------------------------------------------------------------------

double WzDbDiametricDimension::leaderLength() const { return kindRead<WzDbDiametricDimensionImpl>(this)->m_leaderLength; }

WZ_FILED_DWG(WzDbDiametricDimension, WzDbDimension, DiametricFiledClass)

WZ_FILED_DXF(WzDbDiametricDimension, WzDbDimension, DiametricFiledClass)

// --- ordinate ----------------------------------------------------------------------------

WzGePoint3d WzDbOrdinateDimension::featurePoint() const { return kindRead<WzDbOrdinateDimensionImpl>(this)->m_featurePoint; }
bool WzDbOrdinateDimension::isUsingXAxis() const { return kindRead<WzDbOrdinateDimensionImpl>(this)->m_xTypeOrdinate; }

WZ_FILED_DWG(WzDbOrdinateDimension, WzDbDimension, OrdinateFiledClass)

WZ_FILED_DXF(WzDbOrdinateDimension, WzDbDimension, OrdinateFiledClass)

// --- arc length --------------------------------------------------------------------------

WzGePoint3d WzDbArcDimension::extLine1Origin() const { return kindRead<WzDbArcDimensionImpl>(this)->m_extLine1Origin; }
WzGePoint3d WzDbArcDimension::extLine2Origin() const { return kindRead<WzDbArcDimensionImpl>(this)->m_extLine2Origin; }
WzGePoint3d WzDbArcDimension::arcCenter() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcCenter; }
bool WzDbArcDimension::isPartial() const { return kindRead<WzDbArcDimensionImpl>(this)->m_isPartial; }
double WzDbArcDimension::arcStartParam() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcStartParam; }
double WzDbArcDimension::arcEndParam() const { return kindRead<WzDbArcDimensionImpl>(this)->m_arcEndParam; }
bool WzDbArcDimension::hasLeader() const { return kindRead<WzDbArcDimensionImpl>(this)->m_hasLeader; }

WZ_FILED_DWG(WzDbArcDimension, WzDbDimension, ArcFiledClass)

WZ_FILED_DXF(WzDbArcDimension, WzDbDimension, ArcFiledClass)

// --- jogged radial -----------------------------------------------------------------------

WzGePoint3d WzDbRadialDimensionLarge::center() const { return kindRead<WzDbRadialDimensionLargeImpl>(this)->m_center; }

WZ_FILED_DWG(WzDbRadialDimensionLarge, WzDbDimension, LargeRadialFiledClass)

WZ_FILED_DXF(WzDbRadialDimensionLarge, WzDbDimension, LargeRadialFiledClass)
