// The records of the older table layouts: override values, the cell's value,
// and the inline cell record in DWG and DXF.

#include "database/table/WzTableLegacyCell.h"

#include <cmath>
#include <cstring>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

// --- override values -------------------------------------------------------------------------

WzTableOverrideValue WzTableOverrideValue::ofBool(bool v)
{
    // Each of these makers starts from a default value and sets the kind plus the members that go
    // with it. The other members keep their defaults, and operator== below looks only at the
    // members of the kind.
    WzTableOverrideValue r;
    r.kind = kBool;
    r.b = v;
    return r;
}
WzTableOverrideValue WzTableOverrideValue::ofInt16(std::int16_t v)
{
    WzTableOverrideValue r;
    r.kind = kInt16;
    r.i16 = v;
    return r;
}
WzTableOverrideValue WzTableOverrideValue::ofDouble(double v)
{
    WzTableOverrideValue r;
    r.kind = kDouble;
    r.d = v;
    return r;
}
WzTableOverrideValue WzTableOverrideValue::ofColor(const WzCmColor& v)
{
    WzTableOverrideValue r;
    r.kind = kColor;
    r.color = v;
    return r;
}
WzTableOverrideValue WzTableOverrideValue::ofId(const WzDbObjectId& v)
{
    WzTableOverrideValue r;
    r.kind = kId;
    r.id = v;
    return r;
}
WzTableOverrideValue WzTableOverrideValue::ofFormat(std::int32_t dataType, std::int32_t unitType, const WzString& format)
{
    WzTableOverrideValue r;
    r.kind = kFormat;
    r.dataType = dataType;
    r.unitType = unitType;
    r.format = format;
    return r;
}

// Values of different kinds are never equal: a kBool true and a kInt16 1 differ. Within one kind
// only that kind's members count, so leftovers in the others cannot make two overrides differ.
// Doubles are compared exactly, without a tolerance.
bool operator==(const WzTableOverrideValue& a, const WzTableOverrideValue& b)
{
    if (a.kind != b.kind) return false;
    switch (a.kind)
    {
    case WzTableOverrideValue::kBool: return a.b == b.b;
    case WzTableOverrideValue::kInt16: return a.i16 == b.i16;
    case WzTableOverrideValue::kDouble: return a.d == b.d;
    case WzTableOverrideValue::kColor: return a.color == b.color;
    case WzTableOverrideValue::kId: return a.id == b.id;
    case WzTableOverrideValue::kFormat:
        return a.dataType == b.dataType && a.unitType == b.unitType && a.format == b.format;
    // A kind without a case above has no member to compare, so two values of it are equal.
    default: return true;
    }
}

// Keeps one entry per key as long as the list is changed through here: an entry with the key has
// its value replaced in place, and only an unknown key is appended. The removal and the search
// below stop at the first match and so rely on this.
void wzSetTableOverride(WzArray<WzTableOverride>& list, std::int32_t key, const WzTableOverrideValue& value)
{
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (list[i].key == key)
        {
            list[i].value = value;
            return;
        }
    WzTableOverride o;
    o.key = key;
    o.value = value;
    list.append(o);
}

void wzRemoveTableOverride(WzArray<WzTableOverride>& list, std::int32_t key)
{
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (list[i].key == key)
        {
            // The loop must end here, since the later entries move down and the index no longer
            // fits them. A key that is not in the list changes nothing.
            list.removeAt(i);
            return;
        }
}

// Returns a pointer to the entry inside the list rather than a copy, so it should not be kept
// across a change to the list. An unknown key gives null.
const WzTableOverride* wzFindTableOverride(const WzArray<WzTableOverride>& list, std::int32_t key)
{
    for (const WzTableOverride& o : list)
        if (o.key == key) return &o;
    return nullptr;
}

// Turns the lowest set bit into a key counted from 1: flags 0x18 have bit 3 lowest and give 4.
// Zero means that none of the low 26 bits is set; higher bits are ignored.
std::int32_t lowestOverrideBitKey(std::int32_t flags) noexcept
{
    for (int i = 0; i < 26; ++i)
        if (flags & (1 << i)) return i + 1;
    return 0;
}

// The same search over 18 border bits, with keys counted from 40: flags 0x4 have bit 2 lowest and
// give 42. Zero again means no bit was found, which no key here can be mistaken for.
std::int32_t lowestBorderBitKey(std::int32_t flags) noexcept
{
    for (int i = 0; i < 18; ++i)
        if (flags & (1 << i)) return 40 + i;
    return 0;
}

// Maps a single grid line bit to its position, 1 to 0 and 32 to 5. The argument must be one bit: a
// combination such as 3, like any other value without a case, falls to 0, the same result as for
// bit 1.
std::int32_t gridLineIndex(std::int32_t gridLine) noexcept
{
    switch (gridLine)
    {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    case 32: return 5;
    default: return 0;
    }
}

// --- cell value --------------------------------------------------------------------------------

void WzTableLegacyValue::setString(const WzString& s)
{
    *this = WzTableLegacyValue();
    // Type 4 marks a string. The whole value was reset first, so a number, id, byte run or format
    // from earlier contents does not stay behind and get filed with the new text.
    dataType = 4;
    text = s;
}

// A string value shows its own text. Any other type shows its formatted text, and the raw text
// only if there is none: a double with the formatted text 3.50 displays 3.50 even when the raw
// text is set. A string value whose text is empty also falls back to the formatted text.
WzString WzTableLegacyValue::displayText() const
{
    if (dataType == 4 && !text.isEmpty()) return text;
    return formattedText.isEmpty() ? text : formattedText;
}

// Compares every kind of content, not only the one dataType selects, so two integers that differ
// just in a leftover text count as different. A NaN in doubleValue makes a value unequal even to
// itself.
bool operator==(const WzTableLegacyValue& a, const WzTableLegacyValue& b)
{
    return a.valueFlags == b.valueFlags && a.dataType == b.dataType && a.unitType == b.unitType &&
           a.longValue == b.longValue && a.doubleValue == b.doubleValue && a.text == b.text &&
           a.format == b.format && a.formattedText == b.formattedText && a.bytes == b.bytes && a.id == b.id;
}

namespace
{
constexpr std::int32_t kCellValueString = 4;

// A byte count of the record checked against what is left to read.
std::uint32_t cellCheckedByteCount(WzDbDwgFiler* pFiler, std::int32_t n)
{
    // The product is formed in 64 bits because a count of 536870912 times 8 would wrap to 0 in 32
    // bits and pass. Checking before the caller sizes its array keeps a damaged count from asking
    // for far more memory than the record could fill.
    if (n < 0 || std::uint64_t(n) * 8 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(n);
}

// The value as the cell records of version code 26 and later file it.
void readCellValueDwg(WzDbDwgFiler* pFiler, WzTableLegacyValue& v)
{
    v = WzTableLegacyValue();
    v.valueFlags = pFiler->readInt32();
    v.dataType = pFiler->readInt32();
    // With bit 0x1 set the record has no content between the type and the unit type. The writer
    // makes the same test, and both must agree or everything after this point would be read from
    // the wrong position.
    if (!(v.valueFlags & 0x1))
    {
        switch (v.dataType)
        {
        case 0:
        case 1: v.longValue = pFiler->readInt32(); break;
        case 2: v.doubleValue = pFiler->readDouble(); break;
        case 4:
        case 512:
        {
            // The count is in bytes and the text is UTF-16 with the low byte first. Six bytes 41
            // 00 42 00 00 00 give the two characters AB, the zero unit ending the text. An odd
            // last byte has no partner and is left out by the loop's i + 1 < n, though it has been
            // consumed.
            const std::uint32_t n = cellCheckedByteCount(pFiler, pFiler->readInt32());
            WzArray<std::uint8_t> bytes;
            bytes.setLogicalLength(n);
            if (n) pFiler->readBytes(bytes.asArrayPtr(), n);
            std::u16string s;
            for (std::uint32_t i = 0; i + 1 < n; i += 2)
            {
                const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
                if (c == 0) break;
                s.push_back(c);
            }
            // Type 512 is read in the same way as a string and becomes type 4 here, so a value
            // read as 512 is later written as a string.
            v.dataType = kCellValueString;
            v.text = WzString(s.data(), int(s.size()));
            break;
        }
        case 8:
        case 16:
        case 32:
        {
            const std::uint32_t n = cellCheckedByteCount(pFiler, pFiler->readInt32());
            v.bytes.setLogicalLength(n);
            if (n) pFiler->readBytes(v.bytes.asArrayPtr(), n);
            break;
        }
        case 64: v.id = pFiler->readSoftPointerId(); break;
        default: break;
        }
    }
    // These three are filed whatever the flags and type say, so they are read even when the
    // content was left out.
    v.unitType = pFiler->readInt32();
    v.format = pFiler->readString();
    v.formattedText = pFiler->readString();
}

// Must file the same fields in the same order as readCellValueDwg reads them, since the DWG record
// carries no tags by which a reader could find its place again.
void writeCellValueDwg(WzDbDwgFiler* pFiler, const WzTableLegacyValue& v)
{
    pFiler->writeInt32(v.valueFlags);
    pFiler->writeInt32(v.dataType);
    if (!(v.valueFlags & 0x1))
    {
        switch (v.dataType)
        {
        case 0:
        case 1: pFiler->writeInt32(v.longValue); break;
        case 2: pFiler->writeDouble(v.doubleValue); break;
        case 4:
        {
            const int length = v.text.getLength();
            // The count covers the closing zero unit as well: two characters give 2 * (2 + 1) = 6
            // bytes, four for the text and two for the terminator written after the loop.
            pFiler->writeInt32(std::int32_t(2 * (length + 1)));
            for (int i = 0; i < length; ++i)
            {
                // Each unit is split by hand, low byte first, so that the filed order does not
                // depend on the byte order of the machine.
                const char16_t c = v.text.charAt(i);
                pFiler->writeUInt8(std::uint8_t(c & 0xFF));
                pFiler->writeUInt8(std::uint8_t(c >> 8));
            }
            pFiler->writeUInt8(0);
            pFiler->writeUInt8(0);
            break;
        }
        case 8:
        case 16:
        case 32:
        case 512:
            pFiler->writeInt32(std::int32_t(v.bytes.length()));
            if (v.bytes.length()) pFiler->writeBytes(v.bytes.asArrayPtr(), v.bytes.length());
            break;
        case 64: pFiler->writeSoftPointerId(v.id); break;
        default: break;
        }
    }
    pFiler->writeInt32(v.unitType);
    pFiler->writeString(v.format);
    pFiler->writeString(v.formattedText);
}

// The value's DXF groups after 301, up to its end marker (304).
void readCellValueDxf(WzDbDxfFiler* pFiler, WzTableLegacyValue& v)
{
    // The reset matters because groups that are absent leave their members at the defaults rather
    // than at what an earlier read put there.
    v = WzTableLegacyValue();
    WzString text;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1:
            // Pieces from groups 1 and 2 are joined in the order they come. Group 1 also sets the
            // type to string, whatever an earlier 90 said, while group 2 leaves the type alone.
            text += pFiler->readStringValue();
            v.text = text;
            v.dataType = kCellValueString;
            break;
        case 2:
            text += pFiler->readStringValue();
            v.text = text;
            break;
        case 90: v.dataType = pFiler->readInt32(); break;
        case 91: v.longValue = pFiler->readInt32(); break;
        case 93: v.valueFlags = pFiler->readInt32(); break;
        case 94: v.unitType = pFiler->readInt32(); break;
        case 140: v.doubleValue = pFiler->readDouble(); break;
        case 300: v.format = pFiler->readStringValue(); break;
        case 302: v.formattedText = pFiler->readStringValue(); break;
        // The marker's text is read to consume it but not compared; the group code alone ends the
        // value.
        case 304: pFiler->readStringValue(); return;
        case 330: v.id = pFiler->readObjectId(); break;
        // A cell's first group ends a value that lost its end marker.
        case 171: pFiler->pushBackGroup(); return;
        default: break;
        }
    }
}

// Unlike the DWG writer this files the content without looking at flag 0x1, which a reader by
// group code can tolerate. Byte contents (types 8, 16 and 32) have no group here, so just their
// type and formats are filed.
void writeCellValueDxf(WzDbDxfFiler* pFiler, const WzTableLegacyValue& v)
{
    pFiler->writeInt32(93, v.valueFlags);
    pFiler->writeInt32(90, v.dataType);
    // Group 91 is the integer, 140 the double, 1 the text and 330 the id, matching the cases of
    // readCellValueDxf.
    switch (v.dataType)
    {
    case 0:
    case 1: pFiler->writeInt32(91, v.longValue); break;
    case 2: pFiler->writeDouble(140, v.doubleValue); break;
    case 4: pFiler->writeString(1, v.text); break;
    case 64: pFiler->writeObjectId(330, v.id); break;
    default: break;
    }
    pFiler->writeInt32(94, v.unitType);
    pFiler->writeString(300, v.format);
    pFiler->writeString(302, v.formattedText);
    pFiler->writeString(304, WzString(u"ACVALUE_END"));
}

// Cell records of version code 26 and later carry typed values.
bool cellHasTypedValue(int version) { return since(version, WzDwgVersion::R2007); }

// Visibility is filed inverted: 1 for a hidden border.
std::int16_t cellVisibilityCode(bool visible) { return visible ? 0 : 1; }

// The bits of the edges the cell does not own, cleared from the working copy
// of the override word.
std::int32_t cellOwnedEdgeOverrides(const WzTableLegacyCell& c)
{
    std::int32_t word = c.overrideFlags;
    // An edge is owned when its bit is set in edgeFlags and clear in virtualEdgeFlags. With
    // edgeFlags 0xF and virtualEdgeFlags 0x1 the mask is 0x1, and 0x4440 goes: bits 6, 10 and 14,
    // the colour, 16-bit value and visibility of the first edge. The masks of the other edges are
    // the same three bits moved up by one each. The cell's own word stays as it was.
    const std::int32_t mask = (c.virtualEdgeFlags | ~c.edgeFlags) & 0xF;
    if (mask & 0x1) word &= ~0x4440;
    if (mask & 0x2) word &= ~0x8880;
    if (mask & 0x4) word &= ~0x11100;
    if (mask & 0x8) word &= ~0x22200;
    return word;
}

// Looks a text style up without throwing: no database, an empty name, a table that does not open
// or an unknown name is answered with an id instead, null in all the cases handled here. One bad
// style name therefore does not stop the read of a cell.
WzDbObjectId cellTextStyleNamed(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb || name.isEmpty()) return WzDbObjectId();
    WzDbObjectPtr pObject;
    if (pDb->textStyleTableId().openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    return pTable ? pTable->getAt(name) : WzDbObjectId();
}

// The reverse of cellTextStyleNamed: the name of the record behind an id. A null id, one that does
// not open and an object that is not a symbol table record give an empty string.
WzString cellRecordName(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzString();
    const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
    return pRecord ? pRecord->getName() : WzString();
}

WzCmColor readCellDxfColor(WzDbDxfFiler* pFiler, int offset)
{
    // The group code has already been taken by the caller, but the colour reads its groups itself
    // and needs that code again. The offset counts from group 62, so offset 7 stands for group 69.
    pFiler->pushBackGroup();
    WzCmColor color;
    color.readDxf(pFiler, offset);
    return color;
}

// --- the cell's field table (WzTableLegacyCell.fields.def) ---------------------------------------

// What the cell's table files: the cell (const for the writers), and for a
// DXF read the drawing its text style names are looked up in and the pieces
// of text met so far.
template <class Cell> struct LegacyCellFiling
{
    // The cell puts defaults in place of numbers that are not finite (its
    // per-field steps) and never refuses them.
    static constexpr bool kChecksItsNumbers = true;
    // The constructor keeps a reference, so the cell must outlive the filing object. The database
    // may be null; the DWG methods and the DXF writer leave it so, as only the reading of a style
    // name uses it.
    explicit LegacyCellFiling(Cell& c, WzDbDatabase* pDatabase = nullptr) : cell(c), pDb(pDatabase) {}
    Cell& cell;
    WzDbDatabase* pDb;
    WzString text;
    // Tells a text that was present but empty from one that never came; the text alone could not
    // show the difference.
    bool sawText = false;
    // A cell is not an object: nothing to report against.
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

// A bit set in the override word without an entry in the list yields a default value, so a writer
// still files something for that bit and the fields after it stay in step. The writers pick the
// member by key and not by kind: key 130 must hold an Int16 and key 135 a Double.
WzTableOverrideValue cellOverrideOf(const WzTableLegacyCell& c, std::int32_t key)
{
    const WzTableOverride* o = c.override_(key);
    return o ? o->value : WzTableOverrideValue();
}

// A step run after a field was read: an infinite or NaN rotation becomes 0, which leaves the
// content unturned, and finite angles are kept as they are.
struct CellRotationOrZero
{
    template <class F, class R> static void after(F*, R& r)
    {
        if (!std::isfinite(r.cell.rotation)) r.cell.rotation = 0.0;
    }
};

// The 16-bit word of the older DXF is a set of bits, not a number: read as
// a signed group its bit 15 would spread into the bits above it.
struct CellWord16
{
    // A group value of -32768 arrives as 0xFFFF8000 and becomes 0x8000 again. Without the mask
    // bits 16 and 17, which stand for the visibility of the last two edges, would appear to be
    // set.
    template <class F, class R> static void after(F*, R& r) { r.cell.overrideFlags &= 0xFFFF; }
};

// A scale that is not finite falls back to 1, since 0 would shrink the block to nothing. Finite
// scales are kept, 0 among them.
struct CellScaleOrOne
{
    template <class F, class R> static void after(F*, R& r)
    {
        if (!std::isfinite(r.cell.blockScale)) r.cell.blockScale = 1.0;
    }
};

// The text of a text cell without a field, in the layouts before typed
// values.
struct CellText
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r) { r.cell.value.setString(pFiler->readString()); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r) { pFiler->writeString(r.cell.valueText()); }
    // The pieces (1 and 3) are joined in order; the value takes them once
    // the cell's groups end.
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        // Answering false without reading anything leaves the group for another row of the cell's
        // table to claim.
        if (code != 1 && code != 3) return false;
        // The first piece is taken as it was read, without a copy.
        if (r.text.isEmpty())
            r.text = pFiler->readStringValue();
        else
            r.text += pFiler->readStringValue();
        r.sawText = true;
        return true;
    }
    template <class R> static WzResult endDxf(WzDbDxfFiler* pFiler, R& r)
    {
        // From version code 26 on the text belongs to the typed value behind group 301, and
        // setString would wipe that value, so loose text groups are ignored there. In older
        // layouts a cell without any text group keeps the value it had.
        if (r.sawText && !cellHasTypedValue(pFiler->fileVersion())) r.cell.value.setString(r.text);
        return eOk;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        const WzTableLegacyCell& c = r.cell;
        // Only a text cell (type 1) whose content is not a field files its text here, and only in
        // the layouts before typed values; later ones carry it in CellTypedValue.
        if (c.cellType != 1 || !c.contentId.isNull() || cellHasTypedValue(pFiler->fileVersion())) return;
        // Long texts go in pieces of 250 characters, the last under 1.
        const WzString text = c.valueText();
        // The pointer refers to the characters of the local text, which therefore has to live
        // until the last piece is written.
        const char16_t* s = text.chars();
        const int size = text.getLength();
        int at = 0;
        if (size > 249)
            while (size - at > 250)
            {
                // A text of 600 characters gives 250 and 250 under group 3 and the last 100 under
                // group 1. One of exactly 500 gives a single group 3, as the loop stops while 250
                // are left, so the closing group 1 is never empty after a split.
                int n = 250;
                // A pair of surrogates stays in one piece.
                if (s[at + n - 1] >= 0xD800 && s[at + n - 1] < 0xDC00) --n;
                pFiler->writeString(3, WzString(s + at, n));
                at += n;
            }
        pFiler->writeString(1, WzString(s + at, size - at));
    }
};

// The attribute values of a block cell.
struct CellAttributeValues
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r)
    {
        // One leading bit tells whether there is a list at all; without it neither a count nor
        // values follow.
        if (!pFiler->readBool()) return;
        const std::int16_t count = pFiler->readInt16();
        // Each value takes at least a reference, a 16-bit index and a text.
        if (count > 0 && std::uint64_t(count) * 6 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
        // A count of zero or below runs no iteration and adds nothing to the list.
        for (std::int16_t i = 0; i < count; ++i)
        {
            WzTableAttributeValue a;
            a.attributeDefinitionId = pFiler->readSoftPointerId();
            a.index = pFiler->readInt16();
            a.text = pFiler->readString();
            r.cell.attributeValues.append(a);
        }
    }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r)
    {
        const bool any = r.cell.attributeValues.length() > 0;
        pFiler->writeBool(any);
        if (!any) return;
        pFiler->writeInt16(std::int16_t(r.cell.attributeValues.length()));
        for (const WzTableAttributeValue& a : r.cell.attributeValues)
        {
            pFiler->writeSoftPointerId(a.attributeDefinitionId);
            pFiler->writeInt16(a.index);
            pFiler->writeString(a.text);
        }
    }
    // 179 counts the pairs of 331 and 300 that follow; a pair cut short ends
    // the list.
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        if (code != 179) return false;
        // The count is an upper limit and not a promise: the loop also stops at the end of the
        // subclass or at the first group that is not a 331.
        const std::int16_t count = pFiler->readInt16();
        for (std::int16_t i = 0; i < count && !pFiler->atEndOfSubclass(); ++i)
        {
            WzTableAttributeValue a;
            if (pFiler->nextGroupCode() == 331)
                a.attributeDefinitionId = pFiler->readObjectId();
            else
            {
                // The group belongs to whatever follows the list, so it is given back for the
                // cell's main loop to read.
                pFiler->pushBackGroup();
                break;
            }
            if (pFiler->atEndOfSubclass()) break;
            // A reference without its 300 is still kept, with an empty text, and the group found
            // instead is given back for the next turn of the loop.
            if (pFiler->nextGroupCode() == 300)
                a.text = pFiler->readStringValue();
            else
                pFiler->pushBackGroup();
            // The DXF pairs carry no index as the DWG record does, so the position in the list
            // serves, counted from 0.
            a.index = i;
            r.cell.attributeValues.append(a);
        }
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        const WzTableLegacyCell& c = r.cell;
        // Attribute values are filed for block cells (type 2) only, and an empty list writes no
        // count either.
        if (c.cellType != 2 || c.attributeValues.length() == 0) return;
        pFiler->writeInt16(179, std::int16_t(c.attributeValues.length()));
        for (const WzTableAttributeValue& a : c.attributeValues)
        {
            pFiler->writeObjectId(331, a.attributeDefinitionId);
            pFiler->writeString(300, a.text);
        }
    }
};

// The cell-level overrides: in DWG a block behind a bit that holds the
// override word, the virtual edges and the values; in DXF one group per
// value, the word coming among the cell's rows.
struct CellOverrides
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r)
    {
        WzTableLegacyCell& c = r.cell;
        // A clear bit means no overrides and no virtual edges: the two words keep the values they
        // have in the cell.
        if (!pFiler->readBool()) return;
        c.overrideFlags = pFiler->readInt32();
        c.virtualEdgeFlags = pFiler->readUInt8();
        // The six cell values follow in the order of their bits, bit n going to key 130 + n.
        // Nothing in the record names a value, so the order here and in writeDwg must stay the
        // same.
        if (c.overrideFlags & 0x1) c.setOverride(130, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
        if (c.overrideFlags & 0x2) c.setOverride(131, WzTableOverrideValue::ofBool(pFiler->readBool()));
        WzCmColor color;
        if (c.overrideFlags & 0x4)
        {
            color.readDwgFull(pFiler);
            c.setOverride(132, WzTableOverrideValue::ofColor(color));
        }
        if (c.overrideFlags & 0x8)
        {
            color.readDwgFull(pFiler);
            c.setOverride(133, WzTableOverrideValue::ofColor(color));
        }
        if (c.overrideFlags & 0x10) c.setOverride(134, WzTableOverrideValue::ofId(pFiler->readHardPointerId()));
        if (c.overrideFlags & 0x20)
        {
            const double h = pFiler->readDouble();
            // A height that is not finite is stored as 0, which keeps the override present while
            // no NaN reaches the layout.
            c.setOverride(135, WzTableOverrideValue::ofDouble(std::isfinite(h) ? h : 0.0));
        }
        // With both words zero the cell owns no edge and no edge values follow. The ownership test
        // needs edgeFlags, so that field has to be read before this block.
        if (c.virtualEdgeFlags == 0 && c.edgeFlags == 0) return;
        const std::int32_t word = cellOwnedEdgeOverrides(c);
        for (int e = 0; e < 4; ++e)
        {
            // Each edge has three bits four apart. For the third edge e is 2 and shift is 8: 0x100
            // is the colour (key 138), 0x1000 the 16-bit value (key 142) and 0x10000 the
            // visibility (key 146). The three values of an edge are filed together before those of
            // the next one.
            const int shift = 6 + e;
            if (!(word & ((0x111) << shift))) continue;
            if (word & (0x1 << shift))
            {
                color.readDwgFull(pFiler);
                c.setOverride(136 + e, WzTableOverrideValue::ofColor(color));
            }
            if (word & (0x10 << shift)) c.setOverride(140 + e, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
            // The file holds 1 for hidden, so the comparison with 0 turns it into true for a
            // visible edge, the reverse of cellVisibilityCode.
            if (word & (0x100 << shift)) c.setOverride(144 + e, WzTableOverrideValue::ofBool(pFiler->readInt16() == 0));
        }
    }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r)
    {
        const WzTableLegacyCell& c = r.cell;
        // Virtual edges alone are reason enough to file the block, as they have no other place
        // within it.
        const bool withOverrides = c.overrideFlags != 0 || c.virtualEdgeFlags != 0;
        pFiler->writeBool(withOverrides);
        if (!withOverrides) return;
        // Layouts before typed values get just the 18 bits that belong to keys 130 to 147; later
        // ones keep the whole word.
        pFiler->writeInt32(cellHasTypedValue(pFiler->fileVersion()) ? c.overrideFlags : (c.overrideFlags & 0x3FFFF));
        pFiler->writeUInt8(c.virtualEdgeFlags);
        if (c.overrideFlags & 0x1) pFiler->writeInt16(cellOverrideOf(c, 130).i16);
        if (c.overrideFlags & 0x2) pFiler->writeBool(cellOverrideOf(c, 131).b);
        if (c.overrideFlags & 0x4) cellOverrideOf(c, 132).color.writeDwgFull(pFiler);
        if (c.overrideFlags & 0x8) cellOverrideOf(c, 133).color.writeDwgFull(pFiler);
        if (c.overrideFlags & 0x10) pFiler->writeHardPointerId(cellOverrideOf(c, 134).id);
        if (c.overrideFlags & 0x20) pFiler->writeDouble(cellOverrideOf(c, 135).d);
        if (c.virtualEdgeFlags == 0 && c.edgeFlags == 0) return;
        // The edge values follow the owned edges, while the word filed above still holds the bits
        // of edges that are not owned. The reader works out the same reduced word from the flags
        // it has read, which is how it knows which values to expect.
        const std::int32_t word = cellOwnedEdgeOverrides(c);
        for (int e = 0; e < 4; ++e)
        {
            const int shift = 6 + e;
            if (!(word & ((0x111) << shift))) continue;
            if (word & (0x1 << shift)) cellOverrideOf(c, 136 + e).color.writeDwgFull(pFiler);
            if (word & (0x10 << shift)) pFiler->writeInt16(cellOverrideOf(c, 140 + e).i16);
            if (word & (0x100 << shift)) pFiler->writeInt16(cellVisibilityCode(cellOverrideOf(c, 144 + e).b));
        }
    }
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        WzTableLegacyCell& c = r.cell;
        switch (code)
        {
        // DXF names the text style instead of giving an id. A name that cannot be found still sets
        // the override, with a null id.
        case 7: c.setOverride(134, WzTableOverrideValue::ofId(cellTextStyleNamed(r.pDb, pFiler->readStringValue()))); break;
        case 63: c.setOverride(132, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 1))); break;
        case 64: c.setOverride(133, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 2))); break;
        case 65: c.setOverride(137, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 3))); break;
        case 66: c.setOverride(138, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 4))); break;
        case 68: c.setOverride(139, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 6))); break;
        // The group numbers do not follow the order of the edges: 69, 65, 66 and 68 are the
        // colours of edges 0 to 3, keys 136 to 139. Groups 279, 275, 276, 278 and 289, 285, 286,
        // 288 go to their keys in the same pattern.
        case 69: c.setOverride(136, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 7))); break;
        case 140:
        {
            const double h = pFiler->readDouble();
            c.setOverride(135, WzTableOverrideValue::ofDouble(std::isfinite(h) ? h : 0.0));
            break;
        }
        case 170: c.setOverride(130, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 275: c.setOverride(141, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 276: c.setOverride(142, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 278: c.setOverride(143, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 279: c.setOverride(140, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 283: c.setOverride(131, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        // Visibility is inverted here as in DWG, 0 giving true, whereas the plain flag of group
        // 283 above is not.
        case 285: c.setOverride(145, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 286: c.setOverride(146, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 288: c.setOverride(147, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 289: c.setOverride(144, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        default: return false;
        }
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        const WzTableLegacyCell& c = r.cell;
        const auto valueOf = [&c](std::int32_t key) { return cellOverrideOf(c, key); };
        // Bit n of the word belongs to key 130 + n, so 0x800, bit 11, files key 141 under group
        // 275. The first six tests use the cell's own word; those for the edges use the reduced
        // one, so an edge the cell does not own writes no group.
        if (c.overrideFlags & 0x1) pFiler->writeInt16(170, valueOf(130).i16);
        if (c.overrideFlags & 0x2) pFiler->writeInt8(283, valueOf(131).b ? 1 : 0);
        if (c.overrideFlags & 0x4) valueOf(132).color.writeDxf(pFiler, 1);
        if (c.overrideFlags & 0x8) valueOf(133).color.writeDxf(pFiler, 2);
        if (c.overrideFlags & 0x10) pFiler->writeString(7, cellRecordName(valueOf(134).id));
        if (c.overrideFlags & 0x20) pFiler->writeDouble(140, valueOf(135).d);
        const std::int32_t word = cellOwnedEdgeOverrides(c);
        if (word & 0x40) valueOf(136).color.writeDxf(pFiler, 7);
        if (word & 0x80) valueOf(137).color.writeDxf(pFiler, 3);
        if (word & 0x100) valueOf(138).color.writeDxf(pFiler, 4);
        if (word & 0x200) valueOf(139).color.writeDxf(pFiler, 6);
        if (word & 0x400) pFiler->writeInt16(279, valueOf(140).i16);
        if (word & 0x800) pFiler->writeInt16(275, valueOf(141).i16);
        if (word & 0x1000) pFiler->writeInt16(276, valueOf(142).i16);
        if (word & 0x2000) pFiler->writeInt16(278, valueOf(143).i16);
        if (word & 0x4000) pFiler->writeInt8(289, std::int8_t(cellVisibilityCode(valueOf(144).b)));
        if (word & 0x8000) pFiler->writeInt8(285, std::int8_t(cellVisibilityCode(valueOf(145).b)));
        if (word & 0x10000) pFiler->writeInt8(286, std::int8_t(cellVisibilityCode(valueOf(146).b)));
        if (word & 0x20000) pFiler->writeInt8(288, std::int8_t(cellVisibilityCode(valueOf(147).b)));
    }
};

// The typed value of the layouts from 2007 on; in DXF behind 301.
struct CellTypedValue
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r) { readCellValueDwg(pFiler, r.cell.value); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r) { writeCellValueDwg(pFiler, r.cell.value); }
    // The text of 301 is not checked.
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        if (code != 301) return false;
        pFiler->readStringValue();
        // Reads on through the marker 304, so groups such as 1, 91 and 140 inside the value never
        // reach the rows that use the same codes for the cell itself.
        readCellValueDxf(pFiler, r.cell.value);
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        if (!cellHasTypedValue(pFiler->fileVersion())) return;
        pFiler->writeString(301, WzString(u"CELL_VALUE"));
        writeCellValueDxf(pFiler, r.cell.value);
    }
};

// The rows of WzTableLegacyCell.fields.def as one visit.
#define WZ_ROWS LegacyCellFieldRows
// The include builds LegacyCellFieldRows from the row table, and all four filing methods of the
// cell below visit it. A field changed in that table thus changes for reading and writing in both
// formats at once. It has to come after the Cell structs that give the rows their special steps.
#define WZ_ROWS_TABLE "database/table/WzTableLegacyCell.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Makes the lookup that is private to this file available outside it, with the same null id for a
// name that is not found.
WzDbObjectId wzTableTextStyleNamed(WzDbDatabase* pDb, const WzString& name) { return cellTextStyleNamed(pDb, name); }

// Stricter than wzTableTextStyleNamed: a text style table or record that cannot be opened throws
// here instead of giving a null id. A missing database and an unknown name still give null.
WzDbObjectId textStyleIdByName(const WzString& name, WzDbDatabase* pDb)
{
    if (!pDb) return WzDbObjectId();
    const WzDbObjectPtr pTableObject = pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    const WzDbObjectId id = pTable->getAt(name);
    if (id.isNull()) return WzDbObjectId();
    const WzDbObjectPtr pRecordObject = id.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbTextStyleTableRecord> pRecord = checkedCast<WzDbTextStyleTableRecord>(pRecordObject.get());
    // A record that stands for a shape file is no style to write text with, so it is answered as
    // if the name were unknown.
    return pRecord->isShapeFile() ? WzDbObjectId() : id;
}
WzString wzTableRecordName(const WzDbObjectId& id) { return cellRecordName(id); }

// --- the cell's DWG record and DXF groups ---------------------------------------------------------

void WzTableLegacyCell::readDwg(WzDbDwgFiler* pFiler)
{
    // No database is passed, since a DWG record refers to its text style by id and needs no search
    // by name.
    LegacyCellFiling<WzTableLegacyCell> filing(*this);
    wzfields::readDwgRows(pFiler, filing, LegacyCellFieldRows{});
}

void WzTableLegacyCell::writeDwg(WzDbDwgFiler* pFiler) const
{
    const LegacyCellFiling<const WzTableLegacyCell> filing(*this);
    wzfields::writeDwgTable(pFiler, filing, LegacyCellFieldRows{});
}

void WzTableLegacyCell::readDxf(WzDbDxfFiler* pFiler, std::int16_t type, WzDbDatabase* pDb)
{
    // The type comes as an argument because the caller has already consumed the group 171 that
    // starts the cell and holds it.
    cellType = type;
    LegacyCellFiling<WzTableLegacyCell> filing(*this, pDb);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // The next cell's first group ends this one.
        if (code == 171)
        {
            pFiler->pushBackGroup();
            break;
        }
        // The group is offered to the rows of the field table, where readers such as
        // CellText::readDxf take the codes they know.
        wzfields::readDxfGroupRows(pFiler, code, filing, LegacyCellFieldRows{});
    }
    // Once the groups are over the rows are visited a last time for their closing steps. CellText
    // needs this to hand its joined pieces to the value; without it the text of an older cell
    // would be lost.
    wzfields::DxfEnd end(pFiler);
    LegacyCellFieldRows{}(end, filing);
}

// The database argument stays unnamed because the style name is found by opening the id itself.
void WzTableLegacyCell::writeDxf(WzDbDxfFiler* pFiler, WzDbDatabase*) const
{
    const LegacyCellFiling<const WzTableLegacyCell> filing(*this);
    wzfields::writeDxfTable(pFiler, filing, LegacyCellFieldRows{});
}

// Takes the entry out of the list only. The override word keeps its bit until rebuildOverrideFlags
// runs, and a write before that would file a default value for the key.
void WzTableLegacyCell::removeOverride(std::int32_t key) { wzRemoveTableOverride(overrides, key); }

// Derives the low 18 bits of the word from the list and keeps the bits above them. Entries with
// keys 130 and 141 set bits 0 and 11 and give 0x801. Bits 16 and 17, which a 16-bit word cannot
// carry, come back in this way when keys 146 and 147 are in the list.
void WzTableLegacyCell::rebuildOverrideFlags()
{
    std::int32_t word = overrideFlags & ~0x3FFFF;
    // Keys outside 130 to 147 have no bit in this part of the word, and the range test also keeps
    // the shift count between 0 and 17.
    for (const WzTableOverride& o : overrides)
        if (o.key >= 130 && o.key <= 147) word |= std::int32_t(1) << (o.key - 130);
    overrideFlags = word;
}
