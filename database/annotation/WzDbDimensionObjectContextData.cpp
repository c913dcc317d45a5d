/*
 * Holds what a dimension looks like at one annotation scale: block, text placement, arrow flips,
 * fit variables and up to three points. The base class does the copying, filing and transforming;
 * the kinds add a point layout and takePoints, which picks their points from a dimension. That
 * layout drives transformBy and the DWG and DXF code alike, so these need no code per kind. Data
 * is filled by copyContentsFrom, from a dimension or from other data of this sort, or by the two
 * read methods, which let the parent class read its fields first.
 */
#include "database/annotation/WzDbDimensionObjectContextData.h"

#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbDimensionObjectContextData, WzDbAnnotScaleObjectContextData, AcDbDimensionObjectContextData)

namespace
{
using DimDataImpl = WzDbDimensionObjectContextDataImpl;

// The cast holds because the creators below build all the kinds with the same record class,
// WzDbDimensionObjectContextDataImpl.
DimDataImpl* dimDataRead(const WzDbDimensionObjectContextData* p)
{
    return static_cast<DimDataImpl*>(WzDbObject::requireReadOpen(p));
}

// Takes a const pointer but hands out a record that can be changed, so the write-open check has to
// come first.
DimDataImpl* dimDataWrite(const WzDbDimensionObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<DimDataImpl*>(WzDbObjectImpl::getImpl(p));
}

const WzString kDimDataMarker(u"AcDbDimensionObjectContextData");

// The five fit variables: their DXF codes and override bits, in the order
// the copy takes them.
struct FitVariable
{
    int code;
    std::uint8_t bit;
};
// copyContentsFrom looks up each row and picks the target field by its bit in a switch. A new row
// needs a case of its own there, or its value lands in m_dimtmove.
constexpr FitVariable kFitVariables[] = {
    {172, DimDataImpl::kDimtofl}, {175, DimDataImpl::kDimsoxd}, {289, DimDataImpl::kDimatfit},
    {174, DimDataImpl::kDimtix},  {279, DimDataImpl::kDimtmove},
};

// The value the dimension's own override group gives a variable, if any.
bool overrideValueOf(const WzDbObject* pDimension, int code, std::int16_t& value)
{
    const WzResBufPtr pAcad = pDimension->xData(WzString(u"ACAD"));
    if (!pAcad) return false;
    WzResBufPtr pItem;
    try
    {
        pItem = findOverrideGroup(pAcad.get());
    }
    catch (const WzError&)
    {
        // A damaged group overrides nothing; the audit reports it.
        return false;
    }
    // Pairs (1070 code, value) up to the closing "}".
    for (pItem = pItem ? pItem->next() : nullptr; pItem && pItem->typeCode() == 1070; pItem = pItem->next())
    {
        // The list runs code, value, code, value. With the items 172, 1, 175, 0, a search for 175
        // passes over 172 and its value 1 and returns 0. A code with nothing after it ends the
        // search.
        const WzResBufPtr pValue = pItem->next();
        if (!pValue) return false;
        if (pItem->int16Value() == code)
        {
            if (pValue->typeCode() != 1070) return false;
            value = pValue->int16Value();
            return true;
        }
        // Moves to the value, so that the loop step reaches the next code. Otherwise a value that
        // happens to equal a code would be taken for one.
        pItem = pValue;
    }
    return false;
}

// Copies the record field by field, so a field added to it must be added here too. The in-memory
// block is shared by both records afterwards, not cloned.
void copyDimFields(DimDataImpl& to, const DimDataImpl& from)
{
    to.m_pDimensionBlock = from.m_pDimensionBlock;
    to.m_dimensionBlockId = from.m_dimensionBlockId;
    to.m_flag293 = from.m_flag293;
    to.m_useDefaultTextLocation = from.m_useDefaultTextLocation;
    to.m_dimsoxd = from.m_dimsoxd;
    to.m_dimtofl = from.m_dimtofl;
    to.m_dimtix = from.m_dimtix;
    to.m_flipInverted = from.m_flipInverted;
    to.m_arrowSecondFlipped = from.m_arrowSecondFlipped;
    to.m_arrowFirstFlipped = from.m_arrowFirstFlipped;
    to.m_textLocation = from.m_textLocation;
    to.m_textRotation = from.m_textRotation;
    to.m_dimatfit = from.m_dimatfit;
    to.m_dimtmove = from.m_dimtmove;
    to.m_overrideFlags = from.m_overrideFlags;
    for (int i = 0; i < 3; ++i) to.m_points[i] = from.m_points[i];
}

constexpr WzDbDimensionDataPoints kNoPoints = {0, 0, {}, true};

// What the rows file: the record and where its kind keeps its points.
struct DimDataFiling
{
    static constexpr bool kChecksItsNumbers = true;
    // impl has to stay ahead of secondArrow, whose initializer reads it. That value is worked out
    // when the struct is built, so it does not follow later changes to the record.
    DimDataImpl& impl;
    const WzDbDimensionDataPoints& layout;
    // The second arrow as filed: flipped against the inverted flip.
    bool secondArrow = impl.m_arrowSecondFlipped != impl.m_flipInverted;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The dimension's block: a hard pointer in DWG, its name in DXF.
struct DimDataBlock
{
    static void readDwg(WzDbDwgFiler* pFiler, DimDataFiling& r)
    {
        r.impl.m_dimensionBlockId = pFiler->readHardPointerId();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimDataFiling& r)
    {
        pFiler->writeHardPointerId(r.impl.m_dimensionBlockId);
    }
    // False leaves the group to the next row; true says its value has been read.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimDataFiling& r)
    {
        if (code != 2) return false;
        const WzString name = pFiler->readStringValue();
        WzDbDatabase* pDb = pFiler->database();
        r.impl.m_dimensionBlockId = pDb ? findSymbolRecord(pDb->blockTableId(), name) : WzDbObjectId();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimDataFiling& r)
    {
        const WzDbObjectId& id = r.impl.m_dimensionBlockId;
        // A null or erased block, or one that does not open as a symbol table record, writes no
        // group 2 at all.
        if (id.isNull() || id.isErased()) return;
        WzDbObjectPtr pBlock;
        if (id.openObject(pBlock, WzDb::kForRead, false) == eOk)
            if (const auto pRecord = tryCast<WzDbSymbolTableRecord>(pBlock.get()))
                pFiler->writeString(2, pRecord->getName());
    }
};

// The second arrow a read gives, against the flip read so far.
struct DimDataSecondArrowRead
{
    template <class F> static void after(F*, DimDataFiling& r)
    {
        // The inverse of the filed form: with flipped and inverted both true, the two are equal
        // and false is filed; on reading, false differs from the inverted true and gives flipped
        // true again. It uses the m_flipInverted known at that moment, so that flag has to be read
        // first.
        r.impl.m_arrowSecondFlipped = r.secondArrow != r.impl.m_flipInverted;
    }
};

// The points of the kind: in DWG one after the other; in DXF in sections of
// their own, each after its marker (read by readSections, after the groups
// of the data's own section).
struct DimDataPoints
{
    // No count is filed: reader and writer both take it from the layout, so changing a layout
    // changes the DWG form.
    static void readDwg(WzDbDwgFiler* pFiler, DimDataFiling& r)
    {
        for (int i = 0; i < r.layout.count; ++i) r.impl.m_points[i] = pFiler->readPoint3d();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimDataFiling& r)
    {
        for (int i = 0; i < r.layout.count; ++i) pFiler->writePoint3d(r.impl.m_points[i]);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DimDataFiling& r)
    {
        // For the large radial kind this writes point 0 as 11 in the first section, then points 1
        // and 2 as 12 and 13 in the second; first gives the offset into m_points.
        for (int s = 0; s < r.layout.sectionCount; ++s)
        {
            const WzDbDimensionDataPoints::Section& section = r.layout.sections[s];
            pFiler->writeSubclassMarker(WzString(section.marker));
            for (int i = 0; i < section.count; ++i)
                pFiler->writePoint3d(section.codes[i], r.impl.m_points[section.first + i]);
        }
    }
    static void readSections(WzDbDxfFiler* pFiler, DimDataFiling& r)
    {
        for (int s = 0; s < r.layout.sectionCount; ++s)
        {
            const WzDbDimensionDataPoints::Section& section = r.layout.sections[s];
            // A section that is not there is passed over and its points keep their values. The
            // sections are tried in layout order, the order writeDxf writes them.
            if (!pFiler->atSubclassData(WzString(section.marker))) continue;
            while (!pFiler->isAtEndOfData())
            {
                const int code = pFiler->nextGroupCode();
                // Only the first count codes are compared, so the zeros that fill up the codes
                // array never match a group.
                for (int i = 0; i < section.count; ++i)
                    if (code == section.codes[i]) r.impl.m_points[section.first + i] = pFiler->readPoint3d();
            }
        }
    }
};

// The rows of WzDbDimensionObjectContextData.fields.def as one visit.
#define WZ_ROWS DimDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbDimensionObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbDimensionObjectContextData::WzDbDimensionObjectContextData(WzDbDimensionObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

const WzDbDimensionDataPoints& WzDbDimensionObjectContextData::pointLayout() const { return kNoPoints; }
void WzDbDimensionObjectContextData::takePoints(const WzDbDimension*) {}
// Precondition for point and setPoint: index is 0, 1 or 2, even where the kind uses fewer points.
WzGePoint3d WzDbDimensionObjectContextData::point(int index) const { return dimDataRead(this)->m_points[index]; }
void WzDbDimensionObjectContextData::setPoint(int index, const WzGePoint3d& p) { dimDataWrite(this)->m_points[index] = p; }

WzDbObjectId WzDbDimensionObjectContextData::dimensionBlockId() const { return dimDataRead(this)->m_dimensionBlockId; }

void WzDbDimensionObjectContextData::setDimensionBlockId(const WzDbObjectId& id)
{
    DimDataImpl* p = dimDataWrite(this);
    p->m_dimensionBlockId = id;
    // A stored block replaces the one in memory. A null id leaves that one in place, so clearing
    // the id alone does not drop it.
    if (!id.isNull()) p->m_pDimensionBlock = nullptr;
}

bool WzDbDimensionObjectContextData::hasOverride(std::uint8_t mask) const
{
    return (dimDataRead(this)->m_overrideFlags & mask) != 0;
}

void WzDbDimensionObjectContextData::setOverride(std::uint8_t mask, bool on)
{
    DimDataImpl* p = dimDataWrite(this);
    // Changes the flags only, not the variable's value. The operators work on int, hence the casts
    // back: flags 5 with mask 4 switched off give 1.
    p->m_overrideFlags = on ? std::uint8_t(p->m_overrideFlags | mask) : std::uint8_t(p->m_overrideFlags & ~mask);
}

std::int16_t WzDbDimensionObjectContextData::dimatfit() const { return dimDataRead(this)->m_dimatfit; }
bool WzDbDimensionObjectContextData::dimsoxd() const { return dimDataRead(this)->m_dimsoxd; }
bool WzDbDimensionObjectContextData::dimtix() const { return dimDataRead(this)->m_dimtix; }
std::int16_t WzDbDimensionObjectContextData::dimtmove() const { return dimDataRead(this)->m_dimtmove; }
bool WzDbDimensionObjectContextData::dimtofl() const { return dimDataRead(this)->m_dimtofl; }
// This setter and the next three store the value without marking an override; the caller does that
// with setOverride.
void WzDbDimensionObjectContextData::setDimatfit(std::int16_t v) { dimDataWrite(this)->m_dimatfit = v; }
void WzDbDimensionObjectContextData::setDimsoxd(bool v) { dimDataWrite(this)->m_dimsoxd = v; }
void WzDbDimensionObjectContextData::setDimtix(bool v) { dimDataWrite(this)->m_dimtix = v; }
void WzDbDimensionObjectContextData::setDimtmove(std::int16_t v) { dimDataWrite(this)->m_dimtmove = v; }

void WzDbDimensionObjectContextData::setDimtofl(bool v)
{
    DimDataImpl* p = dimDataWrite(this);
    p->m_dimtofl = v;
    // Unlike the setters above, this one moves the override bit along with the value. False
    // therefore clears the bit; to record an override that switches the variable off, call
    // setOverride after it.
    p->m_overrideFlags = v ? std::uint8_t(p->m_overrideFlags | DimDataImpl::kDimtofl)
                           : std::uint8_t(p->m_overrideFlags & ~DimDataImpl::kDimtofl);
}

bool WzDbDimensionObjectContextData::useDefaultTextLocation() const
{
    return dimDataRead(this)->m_useDefaultTextLocation;
}
WzGePoint2d WzDbDimensionObjectContextData::textLocation() const { return dimDataRead(this)->m_textLocation; }
double WzDbDimensionObjectContextData::textRotation() const { return dimDataRead(this)->m_textRotation; }
bool WzDbDimensionObjectContextData::arrowFirstFlipped() const { return dimDataRead(this)->m_arrowFirstFlipped; }
bool WzDbDimensionObjectContextData::arrowSecondFlipped() const { return dimDataRead(this)->m_arrowSecondFlipped; }
void WzDbDimensionObjectContextData::setUseDefaultTextLocation(bool on)
{
    dimDataWrite(this)->m_useDefaultTextLocation = on;
}
void WzDbDimensionObjectContextData::setTextLocation(const WzGePoint2d& p) { dimDataWrite(this)->m_textLocation = p; }
void WzDbDimensionObjectContextData::setTextRotation(double a) { dimDataWrite(this)->m_textRotation = a; }
void WzDbDimensionObjectContextData::setArrowFirstFlipped(bool on) { dimDataWrite(this)->m_arrowFirstFlipped = on; }
void WzDbDimensionObjectContextData::setArrowSecondFlipped(bool on) { dimDataWrite(this)->m_arrowSecondFlipped = on; }

WzDbObjectPtr WzDbDimensionObjectContextData::dimensionBlock() const { return dimDataRead(this)->m_pDimensionBlock; }
void WzDbDimensionObjectContextData::setDimensionBlock(WzDbObject* pBlock)
{
    // The id is left alone here, while setDimensionBlockId with a non-null id clears this pointer.
    // To have both, set the id first.
    dimDataWrite(this)->m_pDimensionBlock = WzDbObjectPtr(pBlock);
}

void WzDbDimensionObjectContextData::transformBy(const WzGeMatrix3d& xform)
{
    DimDataImpl* p = dimDataWrite(this);
    const WzDbDimensionDataPoints& layout = pointLayout();
    // The text point is two-dimensional: it is transformed at z 0 and the resulting z is dropped,
    // so a move by (5, 0, 3) takes (1, 2) to (6, 2). Diametric data skips this and its text stays.
    if (layout.textMoves)
    {
        WzGePoint3d text(p->m_textLocation.x, p->m_textLocation.y, 0.0);
        text.transformBy(xform);
        p->m_textLocation = WzGePoint2d(text.x, text.y);
    }
    for (int i = 0; i < layout.count; ++i) p->m_points[i].transformBy(xform);
}

void WzDbDimensionObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    // From a dimension only this class's own fields are taken; the parent's copy is not called, so
    // what the parent holds stays as it was.
    if (const auto* pDimension = dynamic_cast<const WzDbDimension*>(pSource))
    {
        DimDataImpl* p = dimDataWrite(this);
        auto* s = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension));
        WzDbObject::requireReadOpen(pDimension);
        // The block is now shared with this data.
        // The block is now shared with this data.
        s->m_singleUseBlock = false;
        // The id alone names the block now; a block left in memory from before would no longer
        // belong to it.
        p->m_pDimensionBlock = nullptr;
        p->m_dimensionBlockId = s->m_dimBlockId;
        p->m_useDefaultTextLocation = !s->m_userDefinedTextPosition;
        p->m_arrowFirstFlipped = s->m_flipArrow1;
        p->m_arrowSecondFlipped = s->m_flipArrow2;
        p->m_textLocation = s->m_textPosition;
        p->m_textRotation = s->m_textRotation;
        // Cleared first, so nothing from an earlier copy survives for variables the dimension does
        // not override. Overrides 175 = 1 and 279 = 2 then give m_dimsoxd true, m_dimtmove 2 and
        // just those two bits; the rest stay false or 0.
        p->m_dimsoxd = p->m_dimtofl = p->m_dimtix = false;
        p->m_dimatfit = p->m_dimtmove = 0;
        p->m_overrideFlags = 0;
        for (const FitVariable& v : kFitVariables)
        {
            std::int16_t value = 0;
            if (!overrideValueOf(pDimension, v.code, value)) continue;
            // The bit is set even for a value of 0, which keeps an override that switches a
            // variable off apart from no override.
            p->m_overrideFlags = std::uint8_t(p->m_overrideFlags | v.bit);
            switch (v.bit)
            {
            case DimDataImpl::kDimtofl: p->m_dimtofl = value != 0; break;
            case DimDataImpl::kDimsoxd: p->m_dimsoxd = value != 0; break;
            case DimDataImpl::kDimatfit: p->m_dimatfit = value; break;
            case DimDataImpl::kDimtix: p->m_dimtix = value != 0; break;
            default: p->m_dimtmove = value; break;
            }
        }
        p->m_flipInverted = false;
        // Virtual: each kind takes its own points, and a dimension of another kind leaves them
        // unchanged. The kinds go through setPoint, so this data must be open for write.
        takePoints(pDimension);
        return;
    }
    const auto* pData = dynamic_cast<const WzDbDimensionObjectContextData*>(pSource);
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    copyDimFields(*static_cast<DimDataImpl*>(m_pImpl), *dimDataRead(pData));
}

void WzDbDimensionObjectContextData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbAnnotScaleObjectContextData::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, DimDataFiling{*dimDataRead(this), pointLayout()}, DimDataFieldRows{});
}

WzResult WzDbDimensionObjectContextData::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbAnnotScaleObjectContextData::readDwgFields(pFiler);
    if (result != eOk) return result;
    DimDataFiling record{*static_cast<DimDataImpl*>(m_pImpl), pointLayout()};
    return wzfields::readDwgRows(pFiler, record, DimDataFieldRows{});
}

void WzDbDimensionObjectContextData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbAnnotScaleObjectContextData::writeDxfFields(pFiler);
    const DimDataFiling record{*dimDataRead(this), pointLayout()};
    pFiler->writeSubclassMarker(kDimDataMarker);
    wzfields::writeDxfTable(pFiler, record, DimDataFieldRows{});
}

WzResult WzDbDimensionObjectContextData::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbAnnotScaleObjectContextData::readDxfFields(pFiler);
    if (result != eOk) return result;
    DimDataFiling record{*static_cast<DimDataImpl*>(m_pImpl), pointLayout()};
    // Without the marker the fields of this section keep their values, but the point sections
    // after it are still tried.
    if (pFiler->atSubclassData(kDimDataMarker)) wzfields::readDxfGroupsToEnd(pFiler, record, DimDataFieldRows{});
    DimDataPoints::readSections(pFiler, record);
    return eOk;
}

const WzRxClass* WzDbDimensionObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}

// --- the kinds --------------------------------------------------------------------------------

#define WZ_DIMENSION_DATA_DEFINE(ClassName, Parent, Row)                                                       \
    WZ_DB_DEFINE_MEMBERS(ClassName, Parent, Row)                                                                \
    WZ_DB_DEFINE_CREATOR(Row, &ClassName::pseudoConstructor)                                                   \
    ClassName::ClassName(WzDbDimensionObjectContextDataImpl* pImpl) noexcept : Parent(pImpl) {}                \
    WzSmartPtr<ClassName> ClassName::createObject()                                                            \
    {                                                                                                          \
        return wzCreateObjectWithImpl<ClassName, WzDbDimensionObjectContextDataImpl>();                        \
    }                                                                                                          \
    WzRxObjectPtr ClassName::pseudoConstructor() { return WzRxObjectPtr(createObject()); }                     \
    WzSmartPtr<ClassName> ClassName::createInstance()                                                          \
    {                                                                                                          \
        WzRxClass* pClass = desc();                                                                            \
        if (!pClass) throw WzError(eNotInitializedYet);                                                        \
        return checkedCast<ClassName>(pClass->createObject().get());                                           \
    }                                                                                                          \
    const WzRxClass* ClassName::filedStateClass() const                                                        \
    {                                                                                                          \
        return filedThrough(Parent::filedStateClass(), Parent::desc(), desc());                                \
    }

// Each use defines a kind's constructor, its creators and filedStateClass. The second argument
// must be the true parent, since it also gets the constructor call and the filedStateClass step:
// the large radial kind builds on the radial one. pointLayout and takePoints are not part of the
// macro and follow below.
WZ_DIMENSION_DATA_DEFINE(WzDbAlignedDimensionObjectContextData, WzDbDimensionObjectContextData,
                         AcDbAlignedDimensionObjectContextData)
WZ_DIMENSION_DATA_DEFINE(WzDbAngularDimensionObjectContextData, WzDbDimensionObjectContextData,
                         AcDbAngularDimensionObjectContextData)
WZ_DIMENSION_DATA_DEFINE(WzDbDiametricDimensionObjectContextData, WzDbDimensionObjectContextData,
                         AcDbDiametricDimensionObjectContextData)
WZ_DIMENSION_DATA_DEFINE(WzDbOrdinateDimensionObjectContextData, WzDbDimensionObjectContextData,
                         AcDbOrdinateDimensionObjectContextData)
WZ_DIMENSION_DATA_DEFINE(WzDbRadialDimensionObjectContextData, WzDbDimensionObjectContextData,
                         AcDbRadialDimensionObjectContextData)
WZ_DIMENSION_DATA_DEFINE(WzDbRadialDimensionLargeObjectContextData, WzDbRadialDimensionObjectContextData,
                         AcDbRadialDimensionLargeObjectContextData)
#undef WZ_DIMENSION_DATA_DEFINE

namespace
{
// The values are the number of points, the number of sections, per section the marker, first slot,
// point count and group codes, and last whether transformBy moves the text.
constexpr WzDbDimensionDataPoints kAlignedPoints = {
    1, 1, {{u"AcDbAlignedDimensionObjectContextData", 0, 1, {11, 0, 0}}, {}}, true};
constexpr WzDbDimensionDataPoints kAngularPoints = {
    1, 1, {{u"AcDbAngularDimensionObjectContextData", 0, 1, {11, 0, 0}}, {}}, true};
// The false keeps the text location out of transformBy, in contrast to the other kinds.
constexpr WzDbDimensionDataPoints kDiametricPoints = {
    2, 1, {{u"AcDbDiametricDimensionObjectContextData", 0, 2, {11, 12, 0}}, {}}, false};
constexpr WzDbDimensionDataPoints kOrdinatePoints = {
    2, 1, {{u"AcDbOrdinateDimensionObjectContextData", 0, 2, {11, 12, 0}}, {}}, true};
constexpr WzDbDimensionDataPoints kRadialPoints = {
    1, 1, {{u"AcDbRadialDimensionObjectContextData", 0, 1, {11, 0, 0}}, {}}, true};
// The first section carries the parent's marker, so point 0 is filed as the radial kind files it.
// Slots 1 and 2 follow in a section of their own: 1 + 2 points make the count of 3.
constexpr WzDbDimensionDataPoints kRadialLargePoints = {
    3,
    2,
    {{u"AcDbRadialDimensionObjectContextData", 0, 1, {11, 0, 0}},
     {u"AcDbRadialDimensionLargeObjectContextData", 1, 2, {12, 13, 0}}},
    true};

template <class R>
const R* dimensionRecordOf(const WzDbDimension* pDimension)
{
    // Null when the dimension's record is of another kind, which the callers use to leave their
    // points alone.
    return dynamic_cast<const R*>(WzDbObjectImpl::getImpl(pDimension));
}

const WzDbDimensionImpl& commonOf(const WzDbDimension* pDimension)
{
    return *static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension));
}
} // namespace

const WzDbDimensionDataPoints& WzDbAlignedDimensionObjectContextData::pointLayout() const { return kAlignedPoints; }
const WzDbDimensionDataPoints& WzDbAngularDimensionObjectContextData::pointLayout() const { return kAngularPoints; }
const WzDbDimensionDataPoints& WzDbDiametricDimensionObjectContextData::pointLayout() const
{
    return kDiametricPoints;
}
const WzDbDimensionDataPoints& WzDbOrdinateDimensionObjectContextData::pointLayout() const { return kOrdinatePoints; }
const WzDbDimensionDataPoints& WzDbRadialDimensionObjectContextData::pointLayout() const { return kRadialPoints; }
const WzDbDimensionDataPoints& WzDbRadialDimensionLargeObjectContextData::pointLayout() const
{
    return kRadialLargePoints;
}

void WzDbAlignedDimensionObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    // Aligned and rotated dimensions share this kind of data; for both the point comes from the
    // common record, so their own records are not needed.
    if (dynamic_cast<const WzDbAlignedDimension*>(pDimension) || dynamic_cast<const WzDbRotatedDimension*>(pDimension))
        setPoint(0, commonOf(pDimension).m_definitionPoint);
}

void WzDbAngularDimensionObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    // The first match decides. Two-line and arc dimensions give their arc point, three-point ones
    // the definition point from the common record.
    if (const auto* pTwoLine = dimensionRecordOf<WzDb2LineAngularDimensionImpl>(pDimension))
        setPoint(0, pTwoLine->m_arcPoint);
    else if (dynamic_cast<const WzDb3PointAngularDimension*>(pDimension))
        setPoint(0, commonOf(pDimension).m_definitionPoint);
    else if (const auto* pArc = dimensionRecordOf<WzDbArcDimensionImpl>(pDimension))
        setPoint(0, pArc->m_arcPoint);
}

void WzDbDiametricDimensionObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    if (const auto* r = dimensionRecordOf<WzDbDiametricDimensionImpl>(pDimension))
    {
        // Slot 0 is filed as 11 and slot 1 as 12; swapping the calls would swap the points in
        // files.
        setPoint(0, r->m_definitionPoint);
        setPoint(1, r->m_chordPoint);
    }
}

void WzDbOrdinateDimensionObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    if (const auto* r = dimensionRecordOf<WzDbOrdinateDimensionImpl>(pDimension))
    {
        setPoint(0, r->m_definitionPoint);
        setPoint(1, r->m_leaderEndPoint);
    }
}

void WzDbRadialDimensionObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    if (const auto* r = dimensionRecordOf<WzDbRadialDimensionImpl>(pDimension)) setPoint(0, r->m_chordPoint);
}

void WzDbRadialDimensionLargeObjectContextData::takePoints(const WzDbDimension* pDimension)
{
    if (const auto* r = dimensionRecordOf<WzDbRadialDimensionLargeImpl>(pDimension))
    {
        // All three slots are set here, without a call to the parent's version; their order must
        // match the codes 11, 12 and 13 in kRadialLargePoints.
        setPoint(0, r->m_chordPoint);
        setPoint(1, r->m_centerOverride);
        setPoint(2, r->m_jogPoint);
    }
}
