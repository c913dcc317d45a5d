/*
 * Keeps the pattern, boundary loops and evaluated strokes of a hatch for one annotation scale, and
 * files all but the strokes to DWG and DXF. Accessors reach the implementation record through
 * hatchDataRead or hatchDataWrite, so the access step comes before a field is touched. Filing runs
 * through field tables; HatchDataPatternLines and HatchDataLoops handle the parts of variable
 * length, and HatchDataFiling carries the state of a DXF read from group to group. The view
 * variant files its own section after the scale data and looks its context up again after loading.
 */
#include "database/annotation/WzDbHatchContextData.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/hatch/WzDbHatch.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbHatchScaleContextData, WzDbAnnotScaleObjectContextData, AcDbHatchScaleContextData)
WZ_DB_DEFINE_CREATOR(AcDbHatchScaleContextData, &WzDbHatchScaleContextData::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbHatchViewContextData, WzDbHatchScaleContextData, AcDbHatchViewContextData)
WZ_DB_DEFINE_CREATOR(AcDbHatchViewContextData, &WzDbHatchViewContextData::pseudoConstructor)

namespace
{
// The record comes back non-const even for a const object; callers use it for reading only, since
// no write-open step has run.
WzDbHatchScaleContextDataImpl* hatchDataRead(const WzDbHatchScaleContextData* p)
{
    return static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The write-open step has to come before the record is fetched. Setters that take their record
// from here get that step without calling it themselves.
WzDbHatchScaleContextDataImpl* hatchDataWrite(const WzDbHatchScaleContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// Tested by both the DXF writer and the reader, which must agree: a polyline loop without this bit
// has no geometry groups after its 290, even when that 290 is false.
constexpr std::int32_t kHatchLoopPolylineWritten = 512;

// Copies field by field, so a field added to the record must be added here too. m_dashCharge is
// not copied; the target keeps the charge it had.
void copyHatchFields(WzDbHatchScaleContextDataImpl& to, const WzDbHatchScaleContextDataImpl& from)
{
    to.m_patternLines = from.m_patternLines;
    to.m_patternScale = from.m_patternScale;
    to.m_patternDirection = from.m_patternDirection;
    to.m_loops = from.m_loops;
    to.m_strokeStarts = from.m_strokeStarts;
    to.m_strokeEnds = from.m_strokeEnds;
    to.m_strokesValid = from.m_strokesValid;
}

void writeLoopDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop)
{
    pFiler->writeInt32(90, loop.m_loopType);
    const bool empty = !loop.carriesGeometry();
    // The group states the absence of geometry, hence the inverted flag. A loop of type 514 (2 +
    // 512) with geometry gives 90 = 514, 290 = false, then the polyline.
    pFiler->writeBool(290, empty);
    if (empty) return;
    if (!loop.isPolyline())
    {
        wzWriteHatchEdgesDxf(pFiler, loop);
        return;
    }
    if (loop.m_loopType & kHatchLoopPolylineWritten) wzWriteHatchPolylineDxf(pFiler, loop);
}

// The geometry of the last loop read (its flags set): edges from 93 on, or
// the polyline of a loop flagged 2 and 512.
void readLoopGeometryDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop)
{
    if (loop.isPolyline())
    {
        if (loop.m_loopType & kHatchLoopPolylineWritten) wzReadHatchPolylineDxf(pFiler, loop);
        return;
    }
    // Reached only after a 290 of false, so the loop is marked before its edges are read and stays
    // marked even if no edge follows.
    loop.m_hasGeometry = true;
    wzReadHatchEdgesDxf(pFiler, loop, false);
}

// What the scale data's rows file: the record, and whether a DXF read met the
// loop count yet.
struct HatchDataFiling
{
    static constexpr bool kChecksItsNumbers = true;
    WzDbHatchScaleContextDataImpl& impl;
    // Must last for the whole DXF read of one object: it alone tells the 90 that counts the loops
    // from the 90s that start one.
    bool bCountSeen = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The pattern lines, filed as the hatch files its own (DXF from 78 on).
struct HatchDataPatternLines
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchDataFiling& r)
    {
        wzReadHatchPatternLinesDwg(pFiler, r.impl.m_patternLines);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchDataFiling& r)
    {
        wzWriteHatchPatternLinesDwg(pFiler, r.impl.m_patternLines);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchDataFiling& r)
    {
        // Nothing is read before false is returned, so a group with another code still has its
        // value waiting for whoever takes it.
        if (code != 78) return false;
        wzReadHatchPatternLinesDxf(pFiler, r.impl.m_patternLines);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchDataFiling& r)
    {
        wzWriteHatchPatternLinesDxf(pFiler, r.impl.m_patternLines);
    }
};

// The loops: a 32-bit count, then each loop as the hatch files it. In DXF the
// first 90 is the count (no room is taken from it); each later one starts a
// loop, whose 290 tells whether geometry follows.
struct HatchDataLoops
{
    static void readDwg(WzDbDwgFiler* pFiler, HatchDataFiling& r)
    {
        std::vector<WzDbHatchLoop>& loops = r.impl.m_loops;
        loops.clear();
        // Grown while reading: a read past the record throws.
        const std::uint32_t count = std::uint32_t(pFiler->readInt32());
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // The loop joins the list before it is read, so a read that throws leaves it there,
            // partly filled, as the last entry.
            loops.emplace_back();
            wzReadHatchLoopDwg(pFiler, loops.back());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HatchDataFiling& r)
    {
        // Loops without geometry count as well, because each loop in the list is written after
        // this number and the reader expects exactly that many.
        pFiler->writeInt32(std::int32_t(r.impl.m_loops.size()));
        for (const WzDbHatchLoop& loop : r.impl.m_loops) wzWriteHatchLoopDwg(pFiler, loop);
    }
    // Depends on group order. For 90 = 2, 90 = 1, 290 = true, 90 = 514, 290 = false: the first 90
    // only sets bCountSeen, the second adds a loop of type 1, which stays without geometry, and
    // the third adds type 514, whose 290 then leads to the polyline.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, HatchDataFiling& r)
    {
        std::vector<WzDbHatchLoop>& loops = r.impl.m_loops;
        if (code == 90)
        {
            if (!r.bCountSeen)
            {
                // The value is dropped but still has to be read to consume the group. The number
                // of loops comes from the later 90s, not from here.
                pFiler->readInt32();
                r.bCountSeen = true;
                return true;
            }
            loops.emplace_back();
            loops.back().m_loopType = pFiler->readInt32();
            return true;
        }
        if (code != 290) return false;
        const bool empty = pFiler->readBool();
        // A 290 that arrives before any loop was started is consumed without effect; back() on an
        // empty vector would be undefined.
        if (!empty && !loops.empty()) readLoopGeometryDxf(pFiler, loops.back());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const HatchDataFiling& r)
    {
        pFiler->writeInt32(90, std::int32_t(r.impl.m_loops.size()));
        for (const WzDbHatchLoop& loop : r.impl.m_loops) writeLoopDxf(pFiler, loop);
    }
};

// The rows of WzDbHatchContextData.fields.def as one visit.
#define WZ_ROWS HatchDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbHatchContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzDbHatchViewContextData.fields.def as one visit.
#define WZ_ROWS HatchViewFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbHatchViewContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- scale data -------------------------------------------------------------------------------------

WzDbHatchScaleContextData::WzDbHatchScaleContextData(WzDbHatchScaleContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

// Pairs the object with the record type that the static casts in hatchDataRead and hatchDataWrite
// rely on.
WzSmartPtr<WzDbHatchScaleContextData> WzDbHatchScaleContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbHatchScaleContextData, WzDbHatchScaleContextDataImpl>();
}

WzRxObjectPtr WzDbHatchScaleContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbHatchScaleContextData> WzDbHatchScaleContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    // The temporary smart pointer holds the new object until the whole return expression is
    // evaluated, so the cast works on a live object.
    return checkedCast<WzDbHatchScaleContextData>(pClass->createObject().get());
}

// Returns a reference into the record, not a copy: a later setPatternLines shows through it, and
// it must not outlive the object.
const std::vector<WzHatchPatternLine>& WzDbHatchScaleContextData::patternLines() const
{
    return hatchDataRead(this)->m_patternLines;
}

void WzDbHatchScaleContextData::setPatternLines(const std::vector<WzHatchPatternLine>& lines)
{
    // m_strokesValid is left alone. A caller whose new lines make the cached strokes stale has to
    // call setStrokesOutdated(true).
    hatchDataWrite(this)->m_patternLines = lines;
}

WzGeVector3d WzDbHatchScaleContextData::patternDirection() const { return hatchDataRead(this)->m_patternDirection; }
// Stored as given, with no scaling to unit length and no test for a zero vector.
void WzDbHatchScaleContextData::setPatternDirection(const WzGeVector3d& d) { hatchDataWrite(this)->m_patternDirection = d; }
std::uint32_t WzDbHatchScaleContextData::numLoops() const { return std::uint32_t(hatchDataRead(this)->m_loops.size()); }
std::uint32_t WzDbHatchScaleContextData::numStrokes() const { return hatchDataRead(this)->m_strokeStarts.length(); }

void WzDbHatchScaleContextData::strokeAt(std::uint32_t index, WzGePoint2d& start, WzGePoint2d& end) const
{
    const WzDbHatchScaleContextDataImpl* p = hatchDataRead(this);
    // setStrokes does not compare the two lengths, so both are tested. With 5 starts and 4 ends
    // numStrokes gives 5, yet index 4 throws; start and end are then unchanged.
    if (index >= p->m_strokeStarts.length() || index >= p->m_strokeEnds.length()) throw WzError(eInvalidIndex);
    start = p->m_strokeStarts[index];
    end = p->m_strokeEnds[index];
}

void WzDbHatchScaleContextData::getStrokes(WzArray<WzGePoint2d>& starts, WzArray<WzGePoint2d>& ends) const
{
    const WzDbHatchScaleContextDataImpl* p = hatchDataRead(this);
    starts = p->m_strokeStarts;
    ends = p->m_strokeEnds;
}

void WzDbHatchScaleContextData::setStrokes(const WzArray<WzGePoint2d>& starts, const WzArray<WzGePoint2d>& ends)
{
    WzDbHatchScaleContextDataImpl* p = hatchDataWrite(this);
    p->m_strokeStarts = starts;
    p->m_strokeEnds = ends;
    p->m_strokesValid = true;
}

bool WzDbHatchScaleContextData::strokesValid() const { return hatchDataRead(this)->m_strokesValid; }
// Only the flag changes. Outdated strokes stay in the arrays and are still returned by strokeAt
// and getStrokes.
void WzDbHatchScaleContextData::setStrokesOutdated(bool outdated) { hatchDataWrite(this)->m_strokesValid = !outdated; }

// Works in place on strokes, lines and loops together, so the validity flag is kept as it was. The
// pattern scale and direction are not changed.
void WzDbHatchScaleContextData::transformBy(const WzGeMatrix2d& xform)
{
    WzDbHatchScaleContextDataImpl* p = hatchDataWrite(this);
    // Starts and ends are walked separately, each to its own length, so arrays of unequal length
    // are handled.
    for (std::uint32_t i = 0; i < p->m_strokeStarts.length(); ++i)
        p->m_strokeStarts[i] = xform.multiplyPoint(p->m_strokeStarts[i]);
    for (std::uint32_t i = 0; i < p->m_strokeEnds.length(); ++i)
        p->m_strokeEnds[i] = xform.multiplyPoint(p->m_strokeEnds[i]);
    for (WzHatchPatternLine& line : p->m_patternLines) wzTransformHatchPatternLine(line, xform);
    for (WzDbHatchLoop& loop : p->m_loops) loop.transformBy(xform, true);
}

// A null source fails both casts and changes nothing. From a hatch only the lines and perhaps the
// scale are taken; loops, direction and strokes stay.
void WzDbHatchScaleContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pHatch = dynamic_cast<const WzDbHatch*>(pSource))
    {
        const auto* s = static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pHatch));
        WzDbHatchScaleContextDataImpl* p = hatchDataWrite(this);
        p->m_patternLines = s->m_patternLines;
        double scale = 0.0;
        // A scale of 0.02 (1:50) gives a pattern scale of 50. If the scale can't be obtained, is
        // not finite or is too close to zero to divide by, the earlier pattern scale stays,
        // although the lines were already replaced.
        if (getScale(scale) == eOk && std::isfinite(scale) && std::fabs(scale) > 1e-10) p->m_patternScale = 1.0 / scale;
        return;
    }
    // View data passes this cast too, as a derived class; its scale part is copied and its view
    // fields are ignored.
    const auto* pData = dynamic_cast<const WzDbHatchScaleContextData*>(pSource);
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    copyHatchFields(*static_cast<WzDbHatchScaleContextDataImpl*>(m_pImpl), *hatchDataRead(pData));
}

namespace
{
// The hatch's context data's filing (WzDbFiledClass.h): a DXF read starts
// from no loops and no pattern lines, and takes its groups up to the view
// section's marker, when there is one.
struct HatchDataFiledClass
{
    using Impl = WzDbHatchScaleContextDataImpl;
    using Rows = HatchDataFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbHatchObjectContextData";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    // Each call starts a new filing state with bCountSeen false, so one state must serve a
    // complete read.
    static HatchDataFiling filed(Impl* p) { return HatchDataFiling{*p}; }
    // The DXF rows only append to these lists. Without the clearing, reading into an object that
    // already holds 2 loops would add the new ones behind them.
    static void startDxf(Impl& r)
    {
        r.m_loops.clear();
        r.m_patternLines.clear();
    }
};
} // namespace

// Supplies the four DWG and DXF field methods the class declares, from the rows and constants of
// HatchDataFiledClass.
WZ_FILED_OBJECT(WzDbHatchScaleContextData, WzDbAnnotScaleObjectContextData, HatchDataFiledClass)

const WzRxClass* WzDbHatchScaleContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}

// --- view data ----------------------------------------------------------------------------------------

void WzDbHatchViewContextDataImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The base restores first, because the lookup below may replace the context it left. The early
    // returns leave that context as it is.
    WzDbHatchScaleContextDataImpl::restoreAfterLoad(pObject, format, version);
    if (m_scaleId.isNull()) return;
    WzDbObjectPtr pScaleObject;
    if (m_scaleId.openObject(pScaleObject, WzDb::kForRead, false) != eOk) return;
    // Data naming an object that is no scale keeps no context.
    const WzDbScalePtr pScale = tryCast<WzDbScale>(pScaleObject.get());
    if (!pScale) return;
    WzDbDatabase* pDb = m_scaleId.database();
    if (WzDbObjectContextCollection* pViews = pDb ? annotationScaleViewCollection(pDb) : nullptr)
    {
        m_pContext = pViews->getContext(pScale->scaleName());
        // The lookup goes by name, so the identity is checked afterwards: a context with the same
        // name but another id is dropped.
        if (m_pContext && m_pContext->contextId() != m_scaleId) m_pContext = nullptr;
    }
}

WzDbHatchViewContextData::WzDbHatchViewContextData(WzDbHatchViewContextDataImpl* pImpl) noexcept
    : WzDbHatchScaleContextData(pImpl)
{
}

WzSmartPtr<WzDbHatchViewContextData> WzDbHatchViewContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbHatchViewContextData, WzDbHatchViewContextDataImpl>();
}

WzRxObjectPtr WzDbHatchViewContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbHatchViewContextData> WzDbHatchViewContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbHatchViewContextData>(pClass->createObject().get());
}

// Narrower than the base method, which also accepts a hatch or plain scale data; here those are
// turned away before the base is called, so no half copy results.
void WzDbHatchViewContextData::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pData = dynamic_cast<const WzDbHatchViewContextData*>(pSource);
    if (!pData) return;
    WzDbHatchScaleContextData::copyContentsFrom(pSource);
    const auto* s = static_cast<const WzDbHatchViewContextDataImpl*>(WzDbObject::requireReadOpen(pData));
    auto* p = static_cast<WzDbHatchViewContextDataImpl*>(m_pImpl);
    p->m_viewObjectId = s->m_viewObjectId;
    p->m_viewDirection = s->m_viewDirection;
    p->m_viewAngle = s->m_viewAngle;
    p->m_viewFlag = s->m_viewFlag;
}

namespace
{
// The hatch view's context data's filing (WzDbFiledClass.h).
struct HatchViewFiledClass
{
    using Impl = WzDbHatchViewContextDataImpl;
    using Rows = HatchViewFieldRows;
    // Groups 10 and 290 occur in both sections. Before this marker they are the pattern direction
    // and a loop's no-geometry flag, after it the view direction and the view flag.
    static constexpr const char16_t* kMarker = u"AcDbHatchViewContextData";
    static constexpr bool kLeavesFailedRead = true;
    // No startDxf is needed: the view fields are single values that a read replaces, not lists
    // that grow.
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbHatchViewContextData, WzDbHatchScaleContextData, HatchViewFiledClass)

const WzRxClass* WzDbHatchViewContextData::filedStateClass() const
{
    return filedThrough(WzDbHatchScaleContextData::filedStateClass(), WzDbHatchScaleContextData::desc(), desc());
}
