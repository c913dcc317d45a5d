/*
 * Holds the settings a table takes its look from: three standard cell styles for data, title and
 * header rows, further named ones, and a separate cell style for the table as a whole. Row type
 * accessors turn a bit into a standard name and look that name up, while the by-name getters
 * search the list directly. Loading by id, the defaults and the audit rely instead on the fixed
 * positions 0 data, 1 title and 2 header that the constructor lays down. Setters go through a
 * write-open check, and those taking row types resolve all rows before changing one.
 */
#include "database/scene/WzDbTableStyle.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbStyleNames.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbTableStyle, WzDbObject, AcDbTableStyle)
WZ_DB_DEFINE_CREATOR(AcDbTableStyle, &WzDbTableStyle::pseudoConstructor)

namespace
{
const WzDbTableStyleImpl& tsRead(const WzDbTableStyle* p)
{
    // The implementation is reached through the read-open check itself, so getters built on this
    // helper need no check of their own.
    return *static_cast<WzDbTableStyleImpl*>(p->requireReadOpen());
}

WzDbTableStyleImpl& tsWrite(const WzDbTableStyle* p)
{
    // Write access is demanded before the reference is handed out. The pointer is const only so
    // that the row helpers can share one signature.
    p->requireWriteOpen();
    return *static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

// A standard cell style of a new table style.
WzCellStyle tsStandardCellStyle(const char16_t* name, std::uint32_t id, std::uint32_t styleClass)
{
    WzCellStyle s;
    s.m_name = WzString(name);
    s.m_styleId = id;
    s.m_styleClass = styleClass;
    s.m_kind = 5;
    s.m_hasData = 1;
    s.m_dataType = 4;
    for (WzGridFormat& g : s.m_gridFormats) g.m_present = true;
    return s;
}

WzCmColor tsColorOfMethod(std::uint8_t method)
{
    // Only the method is set, which is enough for colours such as ByBlock or None that carry no
    // value of their own.
    WzCmColor c;
    c.setColorMethod(method);
    return c;
}

// The fixed height of the text style when it is not 0, else the cell
// style's own height.
double tsResolvedTextHeight(const WzCellStyle& s)
{
    if (!s.m_textStyleId.isNull())
    {
        const WzDbObjectPtr pObject = s.m_textStyleId.open(WzDb::kForRead);
        // A null id, an empty pointer or an object of another class all end at the cell style's
        // own height, as the cast then gives null.
        if (const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get()))
        {
            const double fixed = pStyle->textHeight();
            // The tolerance treats tiny values as 0. A text style fixed at 0.2 wins over a cell
            // height of 0.18, while one at 0.0 leaves 0.18 in force.
            if (fixed > 1e-10 || fixed < -1e-10) return fixed;
        }
    }
    return s.m_textHeight;
}

// The callers' arrays of three positions are sized to this list; a further row type needs them
// enlarged as well.
constexpr std::uint32_t kTsRowTypes[] = {WzDbTableStyle::kDataRow, WzDbTableStyle::kTitleRow, WzDbTableStyle::kHeaderRow};

// The positions the row types select, checked before anything changes: a
// selected row type whose cell style is missing is 28.
int tsSelectedPositions(const WzDbTableStyleImpl& s, std::uint32_t rowTypes, int (&positions)[3])
{
    int count = 0;
    for (const std::uint32_t bit : kTsRowTypes)
    {
        // A mask of 0 selects nothing, so the count is 0 and the setters change no cell style.
        if (!(rowTypes & bit)) continue;
        const int at = s.indexOfRowType(bit);
        if (at < 0) throw WzError_InvalidIndex();
        positions[count++] = at;
    }
    return count;
}

// Runs change on every cell style the row types select.
template <class TChange>
void tsChangeRows(const WzDbTableStyle* pStyle, std::uint32_t rowTypes, TChange change)
{
    // Two passes: positions are collected first and changes made after, so a missing row type
    // throws with the other rows still untouched.
    WzDbTableStyleImpl& s = tsWrite(pStyle);
    int positions[3];
    const int count = tsSelectedPositions(s, rowTypes, positions);
    for (int i = 0; i < count; ++i) change(s.m_cellStyles[std::uint32_t(positions[i])]);
}

// Runs change on every grid format the grid kinds select in every cell
// style the row types select.
template <class TChange>
void tsChangeGrids(const WzDbTableStyle* pStyle, std::uint32_t gridKinds, std::uint32_t rowTypes, TChange change)
{
    // Bit i of the mask stands for grid format i, so gridKinds 5 changes formats 0 and 2. The rows
    // are resolved even when gridKinds is 0, so a missing row still throws then.
    tsChangeRows(pStyle, rowTypes, [&](WzCellStyle& cell) {
        for (int i = 0; i < WzCellStyle::kGridCount; ++i)
            if (gridKinds & (1u << i)) change(cell.m_gridFormats[i]);
    });
}

void tsCheckRows(std::uint32_t rowTypes)
{
    // Three row bits make 7 the largest mask. The argument is unsigned, so a negative number
    // passed in arrives as a large one and is refused too.
    if (rowTypes > 7) throw WzError(eInvalidInput);
}

void tsCheckRowsAndGrids(std::uint32_t rowTypes, std::uint32_t gridKinds)
{
    // Six grid bits make 63 the largest grid mask.
    if (rowTypes > 7 || gridKinds > 63) throw WzError(eInvalidInput);
}
} // namespace

// --- record ----------------------------------------------------------------------------------

WzDbTableStyleImpl::WzDbTableStyleImpl() : m_tableCellStyle(tsStandardCellStyle(u"Table", 4, 2))
{
    // The order of the appends matters: ids 3, 1 and 2 land at positions 0, 1 and 2, and
    // fileCellStyleById, setDatabaseDefaults and the audit index those positions directly.
    WzCellStyle data = tsStandardCellStyle(u"_DATA", 3, 2);
    data.m_alignment = 2;
    WzCellStyle title = tsStandardCellStyle(u"_TITLE", 1, 1);
    title.m_textHeight = 0.25;
    title.m_formatFlags = WzCellStyle::kTitleFlag;
    m_cellStyles.append(data);
    m_cellStyles.append(title);
    m_cellStyles.append(tsStandardCellStyle(u"_HEADER", 2, 1));
}

int WzDbTableStyleImpl::indexOfCellStyle(const WzString& name) const
{
    // Names are not forced to be unique here; with duplicates the first entry wins. The table cell
    // style is outside this list and is not found.
    for (std::uint32_t i = 0; i < m_cellStyles.length(); ++i)
        if (m_cellStyles[i].m_name == name) return int(i);
    return -1;
}

int WzDbTableStyleImpl::indexOfCellStyleId(std::uint32_t id) const
{
    for (std::uint32_t i = 0; i < m_cellStyles.length(); ++i)
        if (m_cellStyles[i].m_styleId == id) return int(i);
    return -1;
}

int WzDbTableStyleImpl::indexOfRowType(std::uint32_t rowType) const
{
    // Takes exactly one row type: a combination of bits matches no case and gives -1. The search
    // goes by name, so it still works if the entries have moved.
    switch (rowType)
    {
    case WzDbTableStyle::kDataRow: return indexOfCellStyle(WzString(u"_DATA"));
    case WzDbTableStyle::kTitleRow: return indexOfCellStyle(WzString(u"_TITLE"));
    case WzDbTableStyle::kHeaderRow: return indexOfCellStyle(WzString(u"_HEADER"));
    default: return -1;
    }
}

const WzCellStyle* WzDbTableStyleImpl::findCellStyle(const WzString& name) const
{
    // The table cell style is kept apart from the list, so it is matched first; a list entry named
    // "Table" would be hidden by it. The result points into this object and is not a copy.
    if (name.isEmpty() || name == WzString(u"Table")) return &m_tableCellStyle;
    const int at = indexOfCellStyle(name);
    return at < 0 ? nullptr : &m_cellStyles[std::uint32_t(at)];
}

void WzDbTableStyleImpl::fileCellStyleById(const WzCellStyle& style)
{
    // Ids 1 to 3 overwrite the entries the constructor made, so a load does not double them: id 3
    // replaces position 0. Other ids are appended, and the same id given twice is then held twice.
    // The list must already have its three standard entries.
    switch (style.m_styleId)
    {
    case 1: m_cellStyles[1] = style; break;
    case 2: m_cellStyles[2] = style; break;
    case 3: m_cellStyles[0] = style; break;
    default: m_cellStyles.append(style); break;
    }
}

// --- object ----------------------------------------------------------------------------------

WzDbTableStyle::WzDbTableStyle(WzDbTableStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbTableStyle> WzDbTableStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbTableStyle, WzDbTableStyleImpl>();
}

WzRxObjectPtr WzDbTableStyle::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbTableStyle::name() const
{
    requireReadOpen();
    // The style holds no name of its own; it is found through the owner, and the two codes passed
    // are the errors for an owner that is not set or not fit.
    return wzStyleNameInOwner(this, eOwnerNotSet, eInvalidOwnerObject);
}

void WzDbTableStyle::setName(const WzString& name)
{
    wzRenameStyleInOwner(this, name);
}

WzString WzDbTableStyle::description() const
{
    return tsRead(this).m_description;
}

void WzDbTableStyle::setDescription(const WzString& description)
{
    WzDbTableStyleImpl& s = tsWrite(this);
    // Up to 255 characters are accepted; a longer text throws and leaves the old description in
    // place.
    if (description.getLength() > 255) throw WzError(eInvalidInput);
    s.m_description = description;
}

std::uint32_t WzDbTableStyle::flags() const
{
    // The field is a signed 16-bit number. Going through the unsigned type stops sign extension: a
    // stored -1 reads as 65535 and not as 4294967295.
    return std::uint16_t(tsRead(this).m_flags);
}

void WzDbTableStyle::setFlags(std::uint32_t flags)
{
    WzDbTableStyleImpl& s = tsWrite(this);
    // Four flag bits are allowed, so 15 is the largest value.
    if (flags > 15) throw WzError(eInvalidInput);
    s.m_flags = std::int16_t(flags);
}

std::int32_t WzDbTableStyle::flowDirection() const
{
    // The table cell style's flag is what counts for reading, not the separate m_flowDirection
    // field.
    return (tsRead(this).m_tableCellStyle.m_formatFlags & WzCellStyle::kFlowUpward) ? 1 : 0;
}

void WzDbTableStyle::setFlowDirection(std::int32_t direction)
{
    WzDbTableStyleImpl& s = tsWrite(this);
    if (direction != 0 && direction != 1) throw WzError(eInvalidInput);
    // The direction is held twice, as a number and as a flag of the table cell style. Both are
    // written here, since the getter looks only at the flag.
    s.m_flowDirection = direction;
    if (direction == 1)
        s.m_tableCellStyle.m_formatFlags |= WzCellStyle::kFlowUpward;
    else
        s.m_tableCellStyle.m_formatFlags &= ~WzCellStyle::kFlowUpward;
}

double WzDbTableStyle::horizontalMargin() const
{
    // Margins 1 and 3 are the horizontal pair, 0 and 2 the vertical one. Only the first of a pair
    // is read, as the setters give both the same value.
    return tsRead(this).m_tableCellStyle.m_margins[1];
}

double WzDbTableStyle::verticalMargin() const
{
    return tsRead(this).m_tableCellStyle.m_margins[0];
}

namespace
{
// One margin pair (0 and 2, or 1 and 3) of the table cell style and of the
// three standard cell styles found by name.
void tsSetMarginPair(WzDbTableStyleImpl& s, int first, double margin)
{
    // With first = 1 this writes margins 1 and 3, with first = 0 margins 0 and 2.
    s.m_tableCellStyle.m_margins[first] = s.m_tableCellStyle.m_margins[first + 2] = margin;
    for (const char16_t* name : {u"_TITLE", u"_HEADER", u"_DATA"})
    {
        const int at = s.indexOfCellStyle(WzString(name));
        // A missing standard style is passed over here, where the row type setters would throw.
        // Cell styles with other names keep their own margins.
        if (at < 0) continue;
        WzCellStyle& cell = s.m_cellStyles[std::uint32_t(at)];
        cell.m_margins[first] = cell.m_margins[first + 2] = margin;
    }
}
} // namespace

void WzDbTableStyle::setHorizontalMargin(double margin)
{
    WzDbTableStyleImpl& s = tsWrite(this);
    // The style's own field is written along with the cell margins; the getter reads the table
    // cell style.
    s.m_horizontalMargin = margin;
    tsSetMarginPair(s, 1, margin);
}

void WzDbTableStyle::setVerticalMargin(double margin)
{
    WzDbTableStyleImpl& s = tsWrite(this);
    s.m_verticalMargin = margin;
    tsSetMarginPair(s, 0, margin);
}

bool WzDbTableStyle::isTitleSuppressed() const
{
    return tsRead(this).m_titleSuppressed;
}

void WzDbTableStyle::setTitleSuppressed(bool suppressed)
{
    tsWrite(this).m_titleSuppressed = suppressed;
}

bool WzDbTableStyle::isHeaderSuppressed() const
{
    return tsRead(this).m_headerSuppressed;
}

void WzDbTableStyle::setHeaderSuppressed(bool suppressed)
{
    tsWrite(this).m_headerSuppressed = suppressed;
}

// --- by row type -----------------------------------------------------------------------------

namespace
{
// The cell style a row type selects; null when none.
const WzCellStyle* tsRow(const WzDbTableStyle* p, std::uint32_t rowType)
{
    const WzDbTableStyleImpl& s = tsRead(p);
    const int at = s.indexOfRowType(rowType);
    // Null covers both an absent cell style and a row type that is not a single known one. Each
    // getter decides whether that means a default value or an error.
    return at < 0 ? nullptr : &s.m_cellStyles[std::uint32_t(at)];
}

const WzGridFormat* tsRowGrid(const WzDbTableStyle* p, std::uint32_t gridKind, std::uint32_t rowType)
{
    const WzCellStyle* pCell = tsRow(p, rowType);
    const int at = gridKindIndex(gridKind);
    // Both lookups have to succeed, and the index is tested before it is used, so a negative one
    // never reaches the array.
    return pCell && at >= 0 ? &pCell->m_gridFormats[at] : nullptr;
}
} // namespace

WzDbObjectId WzDbTableStyle::textStyle(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    return p ? p->m_textStyleId : WzDbObjectId();
}

void WzDbTableStyle::setTextStyle(const WzDbObjectId& id, std::uint32_t rowTypes)
{
    // The arguments are tested before the write-open check, the other way round from
    // setDescription, so a bad id is refused however the object is open.
    if (rowTypes > 7 || id.isNull() || !id.isValid()) throw WzError(eInvalidInput);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) { cell.m_textStyleId = id; });
}

double WzDbTableStyle::textHeight(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    // This can differ from what setTextHeight stored: with 0.18 set and a text style fixed at 0.2,
    // the result is 0.2.
    return p ? tsResolvedTextHeight(*p) : 0.0;
}

void WzDbTableStyle::setTextHeight(double height, std::uint32_t rowTypes)
{
    // Not above 0 refuses NaN as well.
    if (rowTypes > 7 || !(height > 0.0)) throw WzError(eInvalidInput);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) { cell.m_textHeight = height; });
}

std::uint32_t WzDbTableStyle::alignment(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    return p ? p->m_alignment : 1;
}

void WzDbTableStyle::setAlignment(std::uint32_t alignment, std::uint32_t rowTypes)
{
    if (std::int32_t(rowTypes) > 7 || std::int32_t(alignment) > 9) throw WzError(eInvalidInput);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) { cell.m_alignment = alignment; });
}

WzCmColor WzDbTableStyle::color(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    return p ? p->m_contentColor : WzCmColor();
}

void WzDbTableStyle::setColor(const WzCmColor& color, std::uint32_t rowTypes)
{
    tsCheckRows(rowTypes);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) { cell.m_contentColor = color; });
}

WzCmColor WzDbTableStyle::backgroundColor(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    return p ? p->m_backgroundColor : WzCmColor();
}

void WzDbTableStyle::setBackgroundColor(const WzCmColor& color, std::uint32_t rowTypes)
{
    tsCheckRows(rowTypes);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) {
        cell.m_backgroundColor = color;
        // The fill flag follows the colour: a colour of method None switches the fill off and a
        // colour of any other method switches it on.
        cell.m_backgroundFilled = color.colorMethod() != WzCmEntityColor::kNone;
    });
}

bool WzDbTableStyle::isBackgroundNone(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    // A row type that finds no cell style answers false, the same as a filled one.
    return p ? !p->m_backgroundFilled : false;
}

void WzDbTableStyle::setBackgroundNone(bool none, std::uint32_t rowTypes)
{
    tsCheckRows(rowTypes);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) {
        // Flag and colour change together so that they agree. Switching the background on puts
        // colour index 7 in place of whatever was there, so a wanted colour has to be set after
        // this call.
        cell.m_backgroundFilled = !none;
        if (none)
            cell.m_backgroundColor.setColorMethod(WzCmEntityColor::kNone);
        else
            cell.m_backgroundColor.setColorIndex(7);
    });
}

std::int32_t WzDbTableStyle::gridLineWeight(std::uint32_t gridKind, std::uint32_t rowType) const
{
    const WzGridFormat* p = tsRowGrid(this, gridKind, rowType);
    // The getters by row do not throw for an unknown row or grid; -3 is the answer here when
    // nothing was found.
    return p ? p->m_lineWeight : -3;
}

void WzDbTableStyle::setGridLineWeight(std::int32_t weight, std::uint32_t gridKinds, std::uint32_t rowTypes)
{
    tsCheckRowsAndGrids(rowTypes, gridKinds);
    tsChangeGrids(this, gridKinds, rowTypes, [&](WzGridFormat& g) { g.m_lineWeight = weight; });
}

WzCmColor WzDbTableStyle::gridColor(std::uint32_t gridKind, std::uint32_t rowType) const
{
    const WzGridFormat* p = tsRowGrid(this, gridKind, rowType);
    return p ? p->m_color : WzCmColor();
}

void WzDbTableStyle::setGridColor(const WzCmColor& color, std::uint32_t gridKinds, std::uint32_t rowTypes)
{
    tsCheckRowsAndGrids(rowTypes, gridKinds);
    tsChangeGrids(this, gridKinds, rowTypes, [&](WzGridFormat& g) { g.m_color = color; });
}

std::int32_t WzDbTableStyle::gridVisibility(std::uint32_t gridKind, std::uint32_t rowType) const
{
    const WzGridFormat* p = tsRowGrid(this, gridKind, rowType);
    // The stored number is passed through unchanged, here and in the setter. It lives in a field
    // named m_invisible, and 0 is what the defaults write.
    return p ? p->m_invisible : 0;
}

void WzDbTableStyle::setGridVisibility(std::int32_t visibility, std::uint32_t gridKinds, std::uint32_t rowTypes)
{
    tsCheckRowsAndGrids(rowTypes, gridKinds);
    tsChangeGrids(this, gridKinds, rowTypes, [&](WzGridFormat& g) { g.m_invisible = visibility; });
}

void WzDbTableStyle::dataType(std::uint32_t& dataType, std::uint32_t& unitType, std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    // Unlike the colour and height getters this one throws for an unknown row type, and the two
    // output arguments are then left as they were.
    if (!p) throw WzError(eInvalidInput);
    dataType = p->m_dataType;
    unitType = p->m_unitType;
}

void WzDbTableStyle::setDataType(std::uint32_t dataType, std::uint32_t unitType, std::uint32_t rowTypes)
{
    tsCheckRows(rowTypes);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) {
        cell.m_dataType = dataType;
        cell.m_unitType = unitType;
    });
}

WzString WzDbTableStyle::format(std::uint32_t rowType) const
{
    const WzCellStyle* p = tsRow(this, rowType);
    // An empty string may be a stored format, so a missing row is reported as an error instead of
    // being returned as one.
    if (!p) throw WzError(eInvalidInput);
    return p->m_formatString;
}

void WzDbTableStyle::setFormat(const WzString& format, std::uint32_t rowTypes)
{
    tsCheckRows(rowTypes);
    tsChangeRows(this, rowTypes, [&](WzCellStyle& cell) { cell.m_formatString = format; });
}

WzDbObjectId WzDbTableStyle::addToDatabase(WzDbDatabase* pDb, const WzString& name)
{
    if (name.isEmpty()) throw WzError(eInvalidInput);
    // A style that already has an id is not added again: the id comes back as it is, the given
    // name is ignored, and pDb may even be null. An empty name has been refused before this.
    if (!objectId().isNull()) return objectId();
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pDb->tableStyleDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    return pDict->setAt(name, this);
}

// --- by cell style name ------------------------------------------------------------------------

namespace
{
const WzGridFormat* tsNamedGrid(const WzDbTableStyle* p, std::uint32_t gridKind, const WzString& name)
{
    // Goes through findCellStyle, so an empty name or "Table" reaches the grid formats of the
    // table cell style.
    const WzCellStyle* pCell = tsRead(p).findCellStyle(name);
    const int at = gridKindIndex(gridKind);
    return pCell && at >= 0 ? &pCell->m_gridFormats[at] : nullptr;
}
} // namespace

std::uint32_t WzDbTableStyle::cellStyleId(const WzString& name) const
{
    const WzDbTableStyleImpl& s = tsRead(this);
    const int at = s.indexOfCellStyle(name);
    // Only the list is searched, and 0 means not found; the ids given by the constructor start at
    // 1.
    return at < 0 ? 0 : s.m_cellStyles[std::uint32_t(at)].m_styleId;
}

WzString WzDbTableStyle::cellStyleName(std::uint32_t id) const
{
    const WzDbTableStyleImpl& s = tsRead(this);
    const int at = s.indexOfCellStyleId(id);
    // The first entry with the id counts; an unknown id gives an empty name.
    return at < 0 ? WzString() : s.m_cellStyles[std::uint32_t(at)].m_name;
}

WzDbObjectId WzDbTableStyle::cellTextStyle(const WzString& name) const
{
    const WzDbTableStyleImpl& s = tsRead(this);
    const int at = s.indexOfCellStyle(name);
    return at < 0 ? WzDbObjectId() : s.m_cellStyles[std::uint32_t(at)].m_textStyleId;
}

double WzDbTableStyle::cellTextHeight(const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    // The height is resolved as in textHeight, so a fixed height in the text style wins here as
    // well.
    return p ? tsResolvedTextHeight(*p) : 0.0;
}

std::uint32_t WzDbTableStyle::cellAlignment(const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    return p ? p->m_alignment : 1;
}

WzCmColor WzDbTableStyle::cellContentColor(const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    // An unknown name gives a colour of method None, where the getter by row type returns a
    // default-constructed colour.
    return p ? p->m_contentColor : tsColorOfMethod(WzCmEntityColor::kNone);
}

WzCmColor WzDbTableStyle::cellBackgroundColor(const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    return p ? p->m_backgroundColor : tsColorOfMethod(WzCmEntityColor::kNone);
}

double WzDbTableStyle::cellRotation(const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    return p ? p->m_rotation : 0.0;
}

double WzDbTableStyle::cellMargin(std::uint32_t marginKind, const WzString& name) const
{
    const WzCellStyle* p = tsRead(this).findCellStyle(name);
    // Margin kinds are mapped to an index by the same function as grid kinds; a negative index
    // gives a margin of 0.0.
    const int at = gridKindIndex(marginKind);
    return p && at >= 0 ? p->m_margins[at] : 0.0;
}

std::int32_t WzDbTableStyle::cellGridLineWeight(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_lineWeight : -3;
}

WzCmColor WzDbTableStyle::cellGridColor(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_color : WzCmColor();
}

std::int32_t WzDbTableStyle::cellGridVisibility(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_invisible : 0;
}

double WzDbTableStyle::cellGridDoubleLineSpacing(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_doubleLineSpacing : 0.0;
}

std::uint32_t WzDbTableStyle::cellGridLineStyle(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_lineStyle : 1;
}

WzDbObjectId WzDbTableStyle::cellGridLinetype(std::uint32_t gridKind, const WzString& name) const
{
    const WzGridFormat* p = tsNamedGrid(this, gridKind, name);
    return p ? p->m_linetypeId : WzDbObjectId();
}

// --- defaults and audit ------------------------------------------------------------------------

void WzDbTableStyle::setDatabaseDefaults(WzDbDatabase* pDb)
{
    // A null argument means the database the style already lives in; a style outside a database
    // must be given one.
    if (!pDb) pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    WzDbTableStyleImpl& s = tsWrite(this);
    // Positions 0 to 2 are indexed directly below, so a shorter list is refused before anything is
    // changed.
    if (s.m_cellStyles.length() < 3) throw WzError_InvalidIndex();
    const bool metric = pDb->getMEASUREMENT() != 0;
    // The sizes follow the drawing's units: metric drawings get margin 1.5, text 4.5 and title
    // 6.0, the others 0.06, 0.18 and 0.25.
    const double margin = metric ? 1.5 : 0.06;
    const double height = metric ? 4.5 : 0.18;
    const double titleHeight = metric ? 6.0 : 0.25;
    // Both ids come from pDb and are copied into the cell styles, so pDb should be the database
    // the style belongs to or is about to join.
    const WzDbObjectId textStyleId = pDb->firstTextStyleId();
    const WzDbObjectId byBlockId = pDb->byBlockLinetypeId();
    s.m_horizontalMargin = s.m_verticalMargin = margin;
    s.m_flowDirection = 0;
    s.m_flags = 0;
    s.m_titleSuppressed = s.m_headerSuppressed = false;
    // Only the three standard cell styles are reset; appended ones keep their settings.
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        WzCellStyle& cell = s.m_cellStyles[i];
        cell.m_textStyleId = textStyleId;
        cell.m_alignment = 5;
        cell.m_textHeight = height;
        cell.m_contentColor = tsColorOfMethod(WzCmEntityColor::kByBlock);
        cell.m_backgroundColor = tsColorOfMethod(WzCmEntityColor::kNone);
        cell.m_backgroundFilled = false;
        for (int g = 0; g < WzCellStyle::kGridCount; ++g)
        {
            WzGridFormat& grid = cell.m_gridFormats[g];
            grid.m_lineWeight = -2;
            grid.m_invisible = 0;
            grid.m_color = tsColorOfMethod(WzCmEntityColor::kByBlock);
            // The kind is a bit that matches the position, so format 3 gets 8. tsChangeGrids tests
            // its mask by the same rule.
            grid.m_gridKind = 1u << g;
            grid.m_linetypeId = byBlockId;
        }
        cell.m_marginOverride = 1;
        for (double& m : cell.m_margins) m = margin;
    }
    // The title height and the data alignment are exceptions to the common values, so they must
    // come after the loop, which would otherwise overwrite them.
    s.m_cellStyles[1].m_textHeight = titleHeight;
    s.m_cellStyles[0].m_alignment = 2;
}

void WzDbTableStyleImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    // Without an audit record only the base class's audit runs, and the text styles are not looked
    // at.
    if (!pAuditInfo) return;
    WzDbDatabase* pDb = pObject->database();
    if (!pDb) throw WzError(eNoDatabase);
    const bool fix = pAuditInfo->fixErrors();
    int problems = 0;
    // Only the three standard positions are examined. The second condition keeps a shorter list
    // from being read past its end.
    for (std::uint32_t i = 0; i < 3 && i < m_cellStyles.length(); ++i)
    {
        const WzDbObjectId id = m_cellStyles[i].m_textStyleId;
        bool sound = false;
        try
        {
            // A null id is not opened and gives an empty pointer, so a cell style without a text
            // style counts as a problem too.
            const WzDbObjectPtr pStyle = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
            sound = dynamic_cast<const WzDbTextStyleTableRecord*>(pStyle.get()) != nullptr;
        }
        catch (const WzError&)
        {
            // An id that cannot be opened is a finding like the others and must not end the audit,
            // so the error is caught here.
            sound = false;
        }
        if (sound) continue;
        ++problems;
        // The report is made whether or not errors are being fixed, and before the repair, while
        // id is still the faulty one.
        pAuditInfo->reportError(pObject, formatMessageArgs(eTextStyle, WzDbObjectId::handleText(id).chars()),
                                formatMessage(eInvalid), formatMessage(eSetToDefault));
        if (fix)
        {
            // Write access is asked for only when something is repaired, so an audit that merely
            // reports does not need it.
            pObject->requireWriteOpen();
            m_cellStyles[i].m_textStyleId = pDb->firstTextStyleId();
        }
    }
    if (!problems) return;
    pAuditInfo->errorsFound(problems);
    // With fixing on, each problem found was repaired in the loop, so the counts are equal: two
    // bad text styles give 2 found and 2 fixed.
    if (fix) pAuditInfo->errorsFixed(problems);
}

const WzRxClass* WzDbTableStyle::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
