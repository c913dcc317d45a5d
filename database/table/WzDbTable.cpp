// The table entity: its data, the size and style queries, its coordinate
// system and its extents.

#include "database/table/WzDbTable.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTableImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbTable, WzDbBlockReference, AcDbTable)
WZ_DB_DEFINE_CREATOR(AcDbTable, &WzDbTable::pseudoConstructor)

WzDbTable::WzDbTable(WzDbTableImpl* pImpl) noexcept : WzDbBlockReference(pImpl) {}
WzSmartPtr<WzDbTable> WzDbTable::createObject() { return wzCreateObjectWithImpl<WzDbTable, WzDbTableImpl>(); }
// Goes through createObject, so a table made by the class registration gets the same WzDbTableImpl
// behind it.
WzRxObjectPtr WzDbTable::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Starts the inline records as one row and one column of size 0 with a single default cell. The
// sizes then sum to 0, so subGetGeomExtents measures such a table by its block.
WzDbTableImpl::WzDbTableImpl()
{
    columnWidths.append(0.0);
    rowHeights.append(0.0);
    legacyCells.append(WzArray<WzTableLegacyCell>());
    legacyCells[0].append(WzTableLegacyCell());
}

// Rebuilds the grid with default cells; whatever the old cells held is lost. A row count of 0 or
// less leaves the grid empty.
void WzDbTableImpl::resizeLegacyCells(std::int32_t rows, std::int32_t columns)
{
    legacyCells.clear();
    for (std::int32_t r = 0; r < rows; ++r)
    {
        WzArray<WzTableLegacyCell> row;
        for (std::int32_t c = 0; c < columns; ++c) row.append(WzTableLegacyCell());
        legacyCells.append(row);
    }
}

// Builds the map from table coordinates to world. The flow is a parameter because finding it may
// need the table style, which WzDbTable::flowDirection looks up.
WzGeMatrix3d WzDbTableImpl::tableTransform(std::int32_t flow) const
{
    const WzGeVector3d z = WzGeVector3d::kZAxis;
    WzGeVector3d d = horizontalDirection;
    // The direction is held in world coordinates, while the rotation below is made in the plane of
    // the normal, so it is first brought into that plane.
    d.transformBy(WzGeMatrix3d::worldToPlane(m_normal));
    WzGeStatus status;
    d.normalize(WzGeSettings::defaultTolerance, status);
    // A direction without usable length falls back to no rotation instead of giving an undefined
    // angle.
    if (status != kGeOk) d = WzGeVector3d::kXAxis;
    WzGeVector3d p = flow == 1 ? z.crossProduct(d) : d.crossProduct(z);
    p.normalize(WzGeSettings::defaultTolerance, status);
    const WzGeVector3d r = d.crossProduct(p);
    // r is +z for flow 1 and -z for flow 0: either way the turn about z
    // that takes X to d.
    const double angle = flow == 1 ? WzGeVector3d::kXAxis.angleTo(d, r) : d.angleTo(WzGeVector3d::kXAxis, r);
    // Applied from right to left: turn in the plane, tilt the plane to the normal, then move to
    // the position. With normal +z and direction +y, both flows give a turn of 90 degrees.
    return WzGeMatrix3d::translation(m_position - WzGePoint3d::kOrigin) * WzGeMatrix3d::planeToWorld(m_normal) *
           WzGeMatrix3d::rotation(angle, z);
}

namespace
{
WzDbTableImpl* tableRead(const WzDbTable* p) { return readable<WzDbTableImpl>(p); }

// The table's style opened for read; null when it does not open as one.
WzSmartPtr<WzDbTableStyle> openTableStyleOf(const WzDbTableImpl* p)
{
    // The callers take a null result as "no style" and use their own default.
    if (p->tableStyleId.isNull()) return WzSmartPtr<WzDbTableStyle>();
    WzDbObjectPtr pObject;
    if (p->tableStyleId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzSmartPtr<WzDbTableStyle>();
    return WzSmartPtr<WzDbTableStyle>(dynamic_cast<WzDbTableStyle*>(pObject.get()));
}

double tableSumOf(const WzArray<double>& values)
{
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum;
}
} // namespace

WzDbObjectId WzDbTable::tableStyle() const { return tableRead(this)->tableStyleId; }
WzGeVector3d WzDbTable::horizontalDirection() const { return tableRead(this)->horizontalDirection; }

// Stores the direction with length 1, which subTransformBy relies on to read the scale from its
// length. A zero or non-finite vector is refused before the table is opened for write, so the old
// direction stays.
WzResult WzDbTable::setHorizontalDirection(const WzGeVector3d& direction)
{
    WzGeVector3d unit = direction;
    WzGeStatus status;
    unit.normalize(WzGeSettings::defaultTolerance, status);
    if (status != kGeOk || !isFinite(unit)) return eInvalidInput;
    writable<WzDbTableImpl>(this)->horizontalDirection = unit;
    return eOk;
}

std::int32_t WzDbTable::numRows() const { return tableRead(this)->gridRows(); }
std::int32_t WzDbTable::numColumns() const { return tableRead(this)->gridColumns(); }

// The content answers when it holds cells; otherwise the inline records do. The two can differ
// until subClose rebuilds the records.
double WzDbTable::width() const
{
    const WzDbTableImpl* p = tableRead(this);
    if (!p->hasCellContent()) return tableSumOf(p->columnWidths);
    double sum = 0.0;
    for (std::int32_t c = 0; c < p->content->numColumns(); ++c) sum += p->content->columnWidth(c);
    return sum;
}

double WzDbTable::height() const
{
    const WzDbTableImpl* p = tableRead(this);
    if (!p->hasCellContent()) return tableSumOf(p->rowHeights);
    double sum = 0.0;
    for (std::int32_t r = 0; r < p->content->numRows(); ++r) sum += p->content->rowHeight(r);
    return sum;
}

double WzDbTable::columnWidth(std::uint32_t column) const
{
    const WzDbTableImpl* p = tableRead(this);
    if (p->hasCellContent())
    {
        // The index is unsigned, so one test covers both ends: -1 passed by a caller arrives as
        // 4294967295 and is refused.
        if (column >= std::uint32_t(p->content->numColumns())) throw WzError(eInvalidIndex);
        return p->content->columnWidth(std::int32_t(column));
    }
    if (column >= p->columnWidths.length()) throw WzError(eInvalidIndex);
    return p->columnWidths[column];
}

double WzDbTable::rowHeight(std::uint32_t row) const
{
    const WzDbTableImpl* p = tableRead(this);
    if (p->hasCellContent())
    {
        if (row >= std::uint32_t(p->content->numRows())) throw WzError(eInvalidIndex);
        return p->content->rowHeight(std::int32_t(row));
    }
    if (row >= p->rowHeights.length()) throw WzError(eInvalidIndex);
    return p->rowHeights[row];
}

// Sources in falling order: the content's own flag, the table's override, the style, then 0. The
// result is 1 or 0 from the content, while override and style values are passed on as stored.
std::int32_t WzDbTable::flowDirection() const
{
    const WzDbTableImpl* p = tableRead(this);
    // The content's own flow where it holds one, else the older records'.
    if (p->hasCellContent() && p->content->hasOwnTableFlag()) return p->content->tableFlag() ? 1 : 0;
    if (const WzTableOverride* o = wzFindTableOverride(p->tableOverrides, 3)) return o->value.i16;
    if (const auto pStyle = openTableStyleOf(p)) return pStyle->flowDirection();
    return 0;
}

bool WzDbTable::isTitleSuppressed() const
{
    const WzDbTableImpl* p = tableRead(this);
    // The presence of the override decides, not its value: one that holds false shows the title
    // even if the style suppresses it.
    if (const WzTableOverride* o = wzFindTableOverride(p->tableOverrides, 1)) return o->value.b;
    const auto pStyle = openTableStyleOf(p);
    // Without a style that opens, the title is not suppressed.
    return pStyle && pStyle->isTitleSuppressed();
}

bool WzDbTable::isHeaderSuppressed() const
{
    const WzDbTableImpl* p = tableRead(this);
    // Key 2 is the header's counterpart of key 1 and wins over the style in the same way.
    if (const WzTableOverride* o = wzFindTableOverride(p->tableOverrides, 2)) return o->value.b;
    const auto pStyle = openTableStyleOf(p);
    return pStyle && pStyle->isHeaderSuppressed();
}

// Sources in falling order: content, override 4, style, then 0.06 if no style opens.
// subTransformBy scales override 4, so the margin grows with the table.
double WzDbTable::horzCellMargin() const
{
    const WzDbTableImpl* p = tableRead(this);
    // Left margin of the content's table format where it holds one.
    if (p->hasCellContent() && p->content->hasOwnMargin(-1, -1, 2)) return p->content->margin(-1, -1, 2);
    if (const WzTableOverride* o = wzFindTableOverride(p->tableOverrides, 4)) return o->value.d;
    const auto pStyle = openTableStyleOf(p);
    return pStyle ? pStyle->horizontalMargin() : 0.06;
}

double WzDbTable::vertCellMargin() const
{
    const WzDbTableImpl* p = tableRead(this);
    // Top margin of the content's table format where it holds one.
    if (p->hasCellContent() && p->content->hasOwnMargin(-1, -1, 1)) return p->content->margin(-1, -1, 1);
    // Key 5 is the vertical counterpart of key 4.
    if (const WzTableOverride* o = wzFindTableOverride(p->tableOverrides, 5)) return o->value.d;
    const auto pStyle = openTableStyleOf(p);
    return pStyle ? pStyle->verticalMargin() : 0.06;
}

WzGeMatrix3d WzDbTable::tableTransform() const { return tableRead(this)->tableTransform(flowDirection()); }

WzResult WzDbTable::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbTableImpl* p = tableRead(this);
    // Summed from the inline records, not taken from width(), which would answer from the content.
    // The tests below are written as !(w > 0.0) so that a NaN also goes to the block.
    const double w = tableSumOf(p->columnWidths);
    const double h = tableSumOf(p->rowHeights);
    // A table whose sizes are not held inline (the newer layouts keep them in
    // the content) is measured by its block.
    if (p->numRows <= 0 || p->numColumns <= 0 || !(w > 0.0) || !(h > 0.0) || !std::isfinite(w) ||
        !std::isfinite(h))
        return WzDbBlockReference::subGetGeomExtents(extents);
    // A broken table is drawn as several pieces, so one rectangle over all rows would not fit it;
    // each fragment adds its own extents.
    if ((p->breakOptions & 0x1) != 0)
    {
        p->addFragmentExtents(this, extents);
        return eOk;
    }
    const std::int32_t flow = flowDirection();
    const WzGeVector3d n = p->m_normal;
    WzGeVector3d d = p->horizontalDirection;
    // The direction in which rows follow each other. With normal +z and direction +x, flow 0 gives
    // -y and flow 1 gives +y, so a table of height 4 at the origin reaches y = -4 or y = 4.
    WzGeVector3d v = flow == 1 ? n.crossProduct(d) : d.crossProduct(n);
    WzGeStatus status;
    d.normalize(WzGeSettings::defaultTolerance, status);
    v.normalize(WzGeSettings::defaultTolerance, status);
    const WzGePoint3d& origin = p->m_position;
    // All four corners are added, because for a turned table two opposite ones do not bound the
    // others.
    extents.addPoint(origin);
    extents.addPoint(origin + d * w);
    extents.addPoint(origin + d * w + v * h);
    extents.addPoint(origin + v * h);
    return eOk;
}

namespace
{
// A stored size times the scale; a text height that would come out as 0 is
// left as it is.
void scaleTableOverride(WzArray<WzTableOverride>& list, std::int32_t key, double factor, bool keepZero)
{
    // Changes at most one entry, the first that has this key and holds a double; entries of
    // another kind are passed over. A missing key is no error.
    for (std::uint32_t i = 0; i < list.length(); ++i)
    {
        if (list[i].key != key || list[i].value.kind != WzTableOverrideValue::kDouble) continue;
        const double scaled = list[i].value.d * factor;
        // Tested on the scaled value before it is stored: a height of 0.2 scaled by 1e-10 would be
        // 2e-11, so 0.2 stays.
        if (keepZero && !(std::fabs(scaled) > 1e-10)) return;
        list[i].value.d = scaled;
        return;
    }
}
} // namespace

WzResult WzDbTable::subTransformBy(const WzGeMatrix3d& xform)
{
    // Row and column sizes share one factor below, which only a uniform scale without skew can
    // give.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    // The stored direction has length 1, so after the transformation its length is the scale:
    // (1,0,0) under a scale of 2 becomes (2,0,0) and a is 2.
    WzGeVector3d x = tableRead(this)->horizontalDirection;
    x.transformBy(xform);
    const double a = x.length();
    // Refused before the base class runs, so that the division by a further down is defined and a
    // rejected matrix changes nothing.
    if (!std::isfinite(a) || !(a > 1e-10)) return eInvalidInput;
    // The base class moves the reference first; if it refuses, the table's own sizes are still
    // untouched.
    const WzResult result = WzDbBlockReference::subTransformBy(xform);
    if (result != eOk) return result;
    WzDbTableImpl* p = writable<WzDbTableImpl>(this);
    // Dividing by the length keeps the direction at length 1 for the next transformation.
    p->horizontalDirection = x / a;
    // A move, turn or mirror leaves a at 1 within the tolerance, and the sizes stay as they are.
    if (!(std::fabs(1.0 - a) > 1e-10)) return eOk;
    for (std::uint32_t i = 0; i < p->columnWidths.length(); ++i) p->columnWidths[i] *= a;
    for (std::uint32_t i = 0; i < p->rowHeights.length(); ++i) p->rowHeights[i] *= a;
    // The content's sizes too, which the size queries answer and the close
    // step rebuilds the inline records from.
    if (p->hasCellContent())
    {
        for (std::int32_t r = 0; r < p->content->numRows(); ++r)
            p->content->setRowHeight(r, p->content->rowHeight(r) * a);
        for (std::int32_t c = 0; c < p->content->numColumns(); ++c)
            p->content->setColumnWidth(c, p->content->columnWidth(c) * a);
    }
    // Keys 4 and 5 are the cell margins, where 0 is a usable value and may be stored. The next
    // line's keys pass true, so a result near 0 is dropped.
    for (std::int32_t key : {4, 5}) scaleTableOverride(p->tableOverrides, key, a, false);
    for (std::int32_t key : {21, 22, 23}) scaleTableOverride(p->tableOverrides, key, a, true);
    for (std::uint32_t r = 0; r < p->legacyCells.length(); ++r)
        for (std::uint32_t c = 0; c < p->legacyCells[r].length(); ++c)
        {
            WzTableLegacyCell& cell = p->legacyCells[r][c];
            // Cells of type 2 carry their own block scale; the others have their override 135
            // scaled instead.
            if (cell.cellType == 2)
                cell.blockScale *= a;
            else
                scaleTableOverride(cell.overrides, 135, a, true);
        }
    if (p->breakOptions & 0x1)
    {
        p->breakSpacing *= a;
        for (std::uint32_t i = 0; i < p->breakHeights.length(); ++i)
        {
            p->breakHeights[i].height *= a;
            p->breakHeights[i].offset.transformBy(xform);
        }
    }
    return eOk;
}

namespace
{
// Adds (true) or removes the table from its style's persistent reactors.
void registerTableWithStyle(const WzDbObjectId& styleId, const WzDbObjectId& tableId, bool add)
{
    // Does nothing, without an error, when an id is null, the style does not open for write or the
    // object is no table style. Callers can therefore pass ids they have not checked.
    if (styleId.isNull() || tableId.isNull()) return;
    WzDbObjectPtr pObject;
    if (styleId.openObject(pObject, WzDb::kForWrite, false) != eOk) return;
    if (!dynamic_cast<WzDbTableStyle*>(pObject.get())) return;
    if (add)
        pObject->addPersistentReactor(tableId);
    else
        pObject->removePersistentReactor(tableId);
}
} // namespace

WzResult WzDbTable::setTableStyle(const WzDbObjectId& styleId)
{
    if (!styleId.isValid()) throw WzError(eInvalidInput);
    WzDbTableImpl* p = tableRead(this);
    // The content's style id is preferred, since audit and this method treat it as the one in
    // force when there is content.
    const WzDbObjectId oldId = p->content ? p->content->tableStyleId() : p->tableStyleId;
    // A table outside any database has no reactor to move. Both styles are
    // viewed as table styles first, so that a refused one leaves the old
    // style still informing the table.
    if (!objectId().isNull())
    {
        // Null for an id that is null or does not open, which is accepted. An object that opens
        // but is no table style is refused by the cast.
        const auto styleOrNull = [](const WzDbObjectId& id) {
            WzDbObjectPtr pObject;
            if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return pObject;
            (void)checkedCast<WzDbTableStyle>(pObject.get());
            return pObject;
        };
        // The opened style lives only until the end of the statement, so it is no longer held for
        // read when registerTableWithStyle opens it for write.
        const bool hadOld = styleOrNull(oldId) != nullptr;
        const bool hasNew = styleOrNull(styleId) != nullptr;
        // Removed before added: setting the style the table already has leaves it registered.
        if (hadOld) registerTableWithStyle(oldId, objectId(), false);
        if (hasNew) registerTableWithStyle(styleId, objectId(), true);
    }
    // Comes before the first write through p, which was obtained for read only.
    requireWriteOpen(true, true);
    p->tableStyleId = styleId;
    // Both places get the id, so that the inline field and the content agree.
    if (p->content) p->content->setTableStyleId(styleId);
    return eOk;
}

void WzDbTable::subClose()
{
    WzDbTableImpl* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = database();
    // Work on close is done only for a real edit of a table in a database. While a file is read or
    // an undo runs, the table is closed as it stands.
    const bool active = isWriteEnabled() && pDb && !pDb->isReadingFile() && !isUndoing() && !objectId().isNull();
    if (active)
    {
        try
        {
            if (isErased())
            {
                // Only when the erasure happened in this opening; a table erased earlier has
                // already left its style's reactors.
                if (eraseStatusChanged()) registerTableWithStyle(p->tableStyleId, objectId(), false);
            }
            else
            {
                const bool isNew = isNewlyCreated();
                // Done before the later steps, so that the cell styles, the block and the reactor
                // see the style the new table ends up with.
                if (isNew && p->tableStyleId.isNull()) p->tableStyleId = pDb->currentTableStyleId();
                // The block is made from the inline records. Cell edits go to
                // the content, so the records are rebuilt from it first; other
                // edits (a transformation) change the records themselves. A
                // new table keeps the block it came with (a copy draws its
                // source's block).
                if (isNew && (p->stateFlags & 0x2) != 0) p->applyNewTableCellStyles(this);
                if (p->legacyCellsBehindContent)
                {
                    // Cleared before the update, so a throw in it does not make the next close try
                    // again.
                    p->legacyCellsBehindContent = false;
                    p->updateLegacyCellsFromContent(false);
                }
                // Follows the update of the records, because the block is drawn from them.
                if (isGraphicsChanged()) recomputeTableBlock(false);
                // At this point the table is not erased, so a changed erase status means it was
                // brought back and must be registered again.
                if (isNew || eraseStatusChanged()) registerTableWithStyle(p->tableStyleId, objectId(), true);
            }
        }
        catch (const WzError& error)
        {
            // An error is passed on as a warning and the remaining steps of the block are skipped,
            // but the close itself still runs to its end.
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code());
        }
    }
    // Clears bits 0x2 and 0x4, which hold for one opening only: 0x7 becomes 0x1. This runs for
    // inactive closes too, after the steps above have tested 0x2.
    p->stateFlags &= std::uint8_t(~0x6);
    WzDbBlockReference::subClose();
}

void WzDbTable::audit(WzAuditInfo* pAuditInfo)
{
    WzDbTableImpl* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = database();
    // Tested before the base class is called, since a repair needs the database for its current
    // table style.
    if (!pDb) throw WzError(eNoDatabase);
    WzDbBlockReference::audit(pAuditInfo);
    if (!pAuditInfo) return;
    // Checks the id in force: the content's if there is content, else the inline one.
    const WzDbObjectId styleId = p->content ? p->content->tableStyleId() : p->tableStyleId;
    bool valid = false;
    try
    {
        WzDbObjectPtr pObject;
        valid = !styleId.isNull() && styleId.openObject(pObject, WzDb::kForRead, false) == eOk &&
                dynamic_cast<WzDbTableStyle*>(pObject.get()) != nullptr;
    }
    catch (const WzError&)
    {
        // An exception while opening counts as an unusable style, so it is reported instead of
        // ending the audit.
        valid = false;
    }
    if (valid) return;
    const WzString handle = WzString(u"(") + p->tableStyleId.handleRef().toHexString() + WzString(u")");
    pAuditInfo->reportError(this, formatMessageArgs(eTableStyle, handle.chars()), WzString(messageText(eInvalid)),
                            WzString(messageText(eSetToDefault)));
    // Counted before the test for repair, so an audit that only checks still reports the error.
    pAuditInfo->errorsFound(1);
    if (!pAuditInfo->fixErrors()) return;
    requireWriteOpen(true, true);
    // The current table style replaces the unusable one in the inline field and, if present, in
    // the content, so that the next audit finds them equal.
    p->tableStyleId = pDb->currentTableStyleId();
    if (p->content) p->content->setTableStyleId(p->tableStyleId);
    pAuditInfo->errorsFixed(1);
}

void WzDbTable::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    WzDbBlockReference::appendToOwner(pair, pOwner, mapping);
    const WzDbObjectPtr pSourceObject = pair.m_key.openOrThrow(WzDb::kForRead, false);
    const WzSmartPtr<WzDbTable> pSource = checkedCast<WzDbTable>(pSourceObject.get());
    WzDbIdPair block;
    // The lookup needs the source's block as its key; the pair then tells whether that block was
    // cloned in the same operation.
    block.m_key = pSource->blockTableRecord();
    WzDbTableImpl* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    // Bit 0x4 marks a copy whose block was cloned along with it. Otherwise it is cleared, so no
    // earlier setting stays, and subClose drops it in any case.
    if (!block.m_key.isNull() && mapping.lookup(block) && block.m_bCloned)
        p->stateFlags |= 0x4;
    else
        p->stateFlags &= std::uint8_t(~0x4);
}
