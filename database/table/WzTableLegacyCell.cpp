// The records of the older table layouts: override values, the cell's value,
// and the inline cell record in DWG and DXF.

#include "database/table/WzTableLegacyCell.h"

#include <cmath>
#include <cstring>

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
    default: return true;
    }
}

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
            list.removeAt(i);
            return;
        }
}

const WzTableOverride* wzFindTableOverride(const WzArray<WzTableOverride>& list, std::int32_t key)
{
    for (const WzTableOverride& o : list)
        if (o.key == key) return &o;
    return nullptr;
}

std::int32_t lowestOverrideBitKey(std::int32_t flags) noexcept
{
    for (int i = 0; i < 26; ++i)
        if (flags & (1 << i)) return i + 1;
    return 0;
}

std::int32_t lowestBorderBitKey(std::int32_t flags) noexcept
{
    for (int i = 0; i < 18; ++i)
        if (flags & (1 << i)) return 40 + i;
    return 0;
}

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
    dataType = 4;
    text = s;
}

WzString WzTableLegacyValue::displayText() const
{
    if (dataType == 4 && !text.isEmpty()) return text;
    return formattedText.isEmpty() ? text : formattedText;
}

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
    if (n < 0 || std::uint64_t(n) * 8 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(n);
}

// The value as the cell records of version code 26 and later file it.
void readCellValueDwg(WzDbDwgFiler* pFiler, WzTableLegacyValue& v)
{
    v = WzTableLegacyValue();
    v.valueFlags = pFiler->readInt32();
    v.dataType = pFiler->readInt32();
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
    v.unitType = pFiler->readInt32();
    v.format = pFiler->readString();
    v.formattedText = pFiler->readString();
}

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
            pFiler->writeInt32(std::int32_t(2 * (length + 1)));
            for (int i = 0; i < length; ++i)
            {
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
    v = WzTableLegacyValue();
    WzString text;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1:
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
        case 304: pFiler->readStringValue(); return;
        case 330: v.id = pFiler->readObjectId(); break;
        // A cell's first group ends a value that lost its end marker.
        case 171: pFiler->pushBackGroup(); return;
        default: break;
        }
    }
}

void writeCellValueDxf(WzDbDxfFiler* pFiler, const WzTableLegacyValue& v)
{
    pFiler->writeInt32(93, v.valueFlags);
    pFiler->writeInt32(90, v.dataType);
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
    const std::int32_t mask = (c.virtualEdgeFlags | ~c.edgeFlags) & 0xF;
    if (mask & 0x1) word &= ~0x4440;
    if (mask & 0x2) word &= ~0x8880;
    if (mask & 0x4) word &= ~0x11100;
    if (mask & 0x8) word &= ~0x22200;
    return word;
}
} // namespace

// --- DWG cell ------------------------------------------------------------------------------------

void WzTableLegacyCell::readDwg(WzDbDwgFiler* pFiler)
{
    const int version = pFiler->fileVersion();
    cellType = pFiler->readInt16();
    edgeFlags = pFiler->readUInt8();
    isMerged = pFiler->readBool();
    isAutoFit = pFiler->readBool();
    mergedWidth = pFiler->readInt32();
    mergedHeight = pFiler->readInt32();
    rotation = pFiler->readDouble();
    if (!std::isfinite(rotation)) rotation = 0.0;
    if (cellType == 1)
    {
        contentId = pFiler->readHardPointerId();
        if (contentId.isNull() && !cellHasTypedValue(version)) value.setString(pFiler->readString());
    }
    else if (cellType == 2)
    {
        contentId = pFiler->readHardPointerId();
        blockScale = pFiler->readDouble();
        if (!std::isfinite(blockScale)) blockScale = 1.0;
        if (pFiler->readBool())
        {
            const std::int16_t count = pFiler->readInt16();
            // Each value takes at least a reference, a 16-bit index and a text.
            if (count > 0 && std::uint64_t(count) * 6 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
            for (std::int16_t i = 0; i < count; ++i)
            {
                WzTableAttributeValue a;
                a.attributeDefinitionId = pFiler->readSoftPointerId();
                a.index = pFiler->readInt16();
                a.text = pFiler->readString();
                attributeValues.append(a);
            }
        }
    }
    if (pFiler->readBool())
    {
        overrideFlags = pFiler->readInt32();
        virtualEdgeFlags = pFiler->readUInt8();
        if (overrideFlags & 0x1) setOverride(130, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
        if (overrideFlags & 0x2) setOverride(131, WzTableOverrideValue::ofBool(pFiler->readBool()));
        WzCmColor color;
        if (overrideFlags & 0x4)
        {
            color.readDwgFull(pFiler);
            setOverride(132, WzTableOverrideValue::ofColor(color));
        }
        if (overrideFlags & 0x8)
        {
            color.readDwgFull(pFiler);
            setOverride(133, WzTableOverrideValue::ofColor(color));
        }
        if (overrideFlags & 0x10) setOverride(134, WzTableOverrideValue::ofId(pFiler->readHardPointerId()));
        if (overrideFlags & 0x20)
        {
            const double h = pFiler->readDouble();
            setOverride(135, WzTableOverrideValue::ofDouble(std::isfinite(h) ? h : 0.0));
        }
        if (virtualEdgeFlags != 0 || edgeFlags != 0)
        {
            const std::int32_t word = cellOwnedEdgeOverrides(*this);
            for (int e = 0; e < 4; ++e)
            {
                const int shift = 6 + e;
                if (!(word & ((0x111) << shift))) continue;
                if (word & (0x1 << shift))
                {
                    color.readDwgFull(pFiler);
                    setOverride(136 + e, WzTableOverrideValue::ofColor(color));
                }
                if (word & (0x10 << shift)) setOverride(140 + e, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
                if (word & (0x100 << shift))
                    setOverride(144 + e, WzTableOverrideValue::ofBool(pFiler->readInt16() == 0));
            }
        }
    }
    if (cellHasTypedValue(version))
    {
        extendedFlags = pFiler->readInt32();
        readCellValueDwg(pFiler, value);
    }
}

void WzTableLegacyCell::writeDwg(WzDbDwgFiler* pFiler) const
{
    const int version = pFiler->fileVersion();
    pFiler->writeInt16(std::int16_t(cellType));
    pFiler->writeUInt8(std::uint8_t(edgeFlags));
    pFiler->writeBool(isMerged);
    pFiler->writeBool(isAutoFit);
    pFiler->writeInt32(mergedWidth);
    pFiler->writeInt32(mergedHeight);
    pFiler->writeDouble(rotation);
    if (cellType == 1)
    {
        pFiler->writeHardPointerId(contentId);
        if (contentId.isNull() && !cellHasTypedValue(version)) pFiler->writeString(valueText());
    }
    else if (cellType == 2)
    {
        pFiler->writeHardPointerId(contentId);
        pFiler->writeDouble(blockScale);
        const bool any = attributeValues.length() > 0;
        pFiler->writeBool(any);
        if (any)
        {
            pFiler->writeInt16(std::int16_t(attributeValues.length()));
            for (const WzTableAttributeValue& a : attributeValues)
            {
                pFiler->writeSoftPointerId(a.attributeDefinitionId);
                pFiler->writeInt16(a.index);
                pFiler->writeString(a.text);
            }
        }
    }
    const bool withOverrides = overrideFlags != 0 || virtualEdgeFlags != 0;
    pFiler->writeBool(withOverrides);
    if (withOverrides)
    {
        pFiler->writeInt32(cellHasTypedValue(version) ? overrideFlags : (overrideFlags & 0x3FFFF));
        pFiler->writeUInt8(virtualEdgeFlags);
        const auto valueOf = [this](std::int32_t key) {
            const WzTableOverride* o = override_(key);
            return o ? o->value : WzTableOverrideValue();
        };
        if (overrideFlags & 0x1) pFiler->writeInt16(valueOf(130).i16);
        if (overrideFlags & 0x2) pFiler->writeBool(valueOf(131).b);
        if (overrideFlags & 0x4) valueOf(132).color.writeDwgFull(pFiler);
        if (overrideFlags & 0x8) valueOf(133).color.writeDwgFull(pFiler);
        if (overrideFlags & 0x10) pFiler->writeHardPointerId(valueOf(134).id);
        if (overrideFlags & 0x20) pFiler->writeDouble(valueOf(135).d);
        if (virtualEdgeFlags != 0 || edgeFlags != 0)
        {
            const std::int32_t word = cellOwnedEdgeOverrides(*this);
            for (int e = 0; e < 4; ++e)
            {
                const int shift = 6 + e;
                if (!(word & ((0x111) << shift))) continue;
                if (word & (0x1 << shift)) valueOf(136 + e).color.writeDwgFull(pFiler);
                if (word & (0x10 << shift)) pFiler->writeInt16(valueOf(140 + e).i16);
                if (word & (0x100 << shift)) pFiler->writeInt16(cellVisibilityCode(valueOf(144 + e).b));
            }
        }
    }
    if (cellHasTypedValue(version))
    {
        pFiler->writeInt32(extendedFlags);
        writeCellValueDwg(pFiler, value);
    }
}

// --- DXF cell ------------------------------------------------------------------------------------

namespace
{
WzDbObjectId cellTextStyleNamed(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb || name.isEmpty()) return WzDbObjectId();
    WzDbObjectPtr pObject;
    if (pDb->textStyleTableId().openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    return pTable ? pTable->getAt(name) : WzDbObjectId();
}

WzString cellRecordName(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzString();
    const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
    return pRecord ? pRecord->getName() : WzString();
}

WzCmColor readCellDxfColor(WzDbDxfFiler* pFiler, int offset)
{
    pFiler->pushBackGroup();
    WzCmColor color;
    color.readDxf(pFiler, offset);
    return color;
}
} // namespace

WzDbObjectId wzTableTextStyleNamed(WzDbDatabase* pDb, const WzString& name) { return cellTextStyleNamed(pDb, name); }

WzDbObjectId textStyleIdByName(const WzString& name, WzDbDatabase* pDb)
{
    if (!pDb) return WzDbObjectId();
    const WzDbObjectPtr pTableObject = pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    const WzDbObjectId id = pTable->getAt(name);
    if (id.isNull()) return WzDbObjectId();
    const WzDbObjectPtr pRecordObject = id.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbTextStyleTableRecord> pRecord = checkedCast<WzDbTextStyleTableRecord>(pRecordObject.get());
    return pRecord->isShapeFile() ? WzDbObjectId() : id;
}
WzString wzTableRecordName(const WzDbObjectId& id) { return cellRecordName(id); }

void WzTableLegacyCell::readDxf(WzDbDxfFiler* pFiler, std::int16_t type, WzDbDatabase* pDb)
{
    cellType = type;
    WzString text;
    bool sawText = false;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 171: pFiler->pushBackGroup(); goto cellEnd;
        case 1:
        case 3:
            text += pFiler->readStringValue();
            sawText = true;
            break;
        case 7: setOverride(134, WzTableOverrideValue::ofId(cellTextStyleNamed(pDb, pFiler->readStringValue()))); break;
        case 63: setOverride(132, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 1))); break;
        case 64: setOverride(133, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 2))); break;
        case 65: setOverride(137, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 3))); break;
        case 66: setOverride(138, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 4))); break;
        case 68: setOverride(139, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 6))); break;
        case 69: setOverride(136, WzTableOverrideValue::ofColor(readCellDxfColor(pFiler, 7))); break;
        case 91: overrideFlags = pFiler->readInt32(); break;
        case 92: extendedFlags = pFiler->readInt32(); break;
        case 140:
        {
            const double h = pFiler->readDouble();
            setOverride(135, WzTableOverrideValue::ofDouble(std::isfinite(h) ? h : 0.0));
            break;
        }
        case 144:
            blockScale = pFiler->readDouble();
            if (!std::isfinite(blockScale)) blockScale = 1.0;
            break;
        case 145:
            rotation = pFiler->readDouble();
            if (!std::isfinite(rotation)) rotation = 0.0;
            break;
        case 170: setOverride(130, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 172: edgeFlags = pFiler->readInt16(); break;
        case 173: isMerged = pFiler->readInt16() != 0; break;
        case 174: isAutoFit = pFiler->readInt16() != 0; break;
        case 175: mergedWidth = pFiler->readInt16(); break;
        case 176: mergedHeight = pFiler->readInt16(); break;
        case 177: overrideFlags = pFiler->readInt16(); break;
        case 178: virtualEdgeFlags = std::uint8_t(pFiler->readInt16()); break;
        case 179:
        {
            const std::int16_t count = pFiler->readInt16();
            for (std::int16_t i = 0; i < count && !pFiler->atEndOfSubclass(); ++i)
            {
                WzTableAttributeValue a;
                if (pFiler->nextGroupCode() == 331)
                    a.attributeDefinitionId = pFiler->readObjectId();
                else
                {
                    pFiler->pushBackGroup();
                    break;
                }
                if (pFiler->atEndOfSubclass()) break;
                if (pFiler->nextGroupCode() == 300)
                    a.text = pFiler->readStringValue();
                else
                    pFiler->pushBackGroup();
                a.index = i;
                attributeValues.append(a);
            }
            break;
        }
        case 275: setOverride(141, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 276: setOverride(142, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 278: setOverride(143, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 279: setOverride(140, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 283: setOverride(131, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 285: setOverride(145, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 286: setOverride(146, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 288: setOverride(147, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 289: setOverride(144, WzTableOverrideValue::ofBool(pFiler->readInt8() == 0)); break;
        case 301:
            pFiler->readStringValue();
            readCellValueDxf(pFiler, value);
            break;
        case 340:
        case 344: contentId = pFiler->readObjectId(); break;
        default: break;
        }
    }
cellEnd:
    if (sawText && !cellHasTypedValue(pFiler->fileVersion())) value.setString(text);
}

void WzTableLegacyCell::writeDxf(WzDbDxfFiler* pFiler, WzDbDatabase*) const
{
    const int version = pFiler->fileVersion();
    pFiler->writeInt16(171, std::int16_t(cellType));
    pFiler->writeInt16(172, std::int16_t(edgeFlags));
    pFiler->writeInt16(173, isMerged ? 1 : 0);
    pFiler->writeInt16(174, isAutoFit ? 1 : 0);
    pFiler->writeInt16(175, std::int16_t(mergedWidth));
    pFiler->writeInt16(176, std::int16_t(mergedHeight));
    if (!cellHasTypedValue(version))
        pFiler->writeInt16(177, std::int16_t(overrideFlags));
    else
        pFiler->writeInt32(91, overrideFlags);
    pFiler->writeInt16(178, virtualEdgeFlags);
    pFiler->writeDouble(145, rotation);
    if (cellType == 1)
    {
        if (!contentId.isNull()) pFiler->writeObjectId(344, contentId);
        if (!cellHasTypedValue(version) && contentId.isNull())
        {
            // Long texts go in pieces of 250 characters, the last under 1.
            const WzString text = valueText();
            const char16_t* s = text.chars();
            const int size = text.getLength();
            int at = 0;
            if (size > 249)
                while (size - at > 250)
                {
                    int n = 250;
                    // A pair of surrogates stays in one piece.
                    if (s[at + n - 1] >= 0xD800 && s[at + n - 1] < 0xDC00) --n;
                    pFiler->writeString(3, WzString(s + at, n));
                    at += n;
                }
            pFiler->writeString(1, WzString(s + at, size - at));
        }
    }
    else if (cellType == 2)
    {
        if (!contentId.isNull()) pFiler->writeObjectId(340, contentId);
        pFiler->writeDouble(144, blockScale);
    }
    const auto valueOf = [this](std::int32_t key) {
        const WzTableOverride* o = override_(key);
        return o ? o->value : WzTableOverrideValue();
    };
    if (overrideFlags & 0x1) pFiler->writeInt16(170, valueOf(130).i16);
    if (overrideFlags & 0x2) pFiler->writeInt8(283, valueOf(131).b ? 1 : 0);
    if (overrideFlags & 0x4) valueOf(132).color.writeDxf(pFiler, 1);
    if (overrideFlags & 0x8) valueOf(133).color.writeDxf(pFiler, 2);
    if (overrideFlags & 0x10) pFiler->writeString(7, cellRecordName(valueOf(134).id));
    if (overrideFlags & 0x20) pFiler->writeDouble(140, valueOf(135).d);
    const std::int32_t word = cellOwnedEdgeOverrides(*this);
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
    if (cellType == 2 && attributeValues.length() > 0)
    {
        pFiler->writeInt16(179, std::int16_t(attributeValues.length()));
        for (const WzTableAttributeValue& a : attributeValues)
        {
            pFiler->writeObjectId(331, a.attributeDefinitionId);
            pFiler->writeString(300, a.text);
        }
    }
    if (cellHasTypedValue(version))
    {
        pFiler->writeInt32(92, extendedFlags);
        pFiler->writeString(301, WzString(u"CELL_VALUE"));
        writeCellValueDxf(pFiler, value);
    }
}

void WzTableLegacyCell::removeOverride(std::int32_t key) { wzRemoveTableOverride(overrides, key); }

void WzTableLegacyCell::rebuildOverrideFlags()
{
    std::int32_t word = overrideFlags & ~0x3FFFF;
    for (const WzTableOverride& o : overrides)
        if (o.key >= 130 && o.key <= 147) word |= std::int32_t(1) << (o.key - 130);
    overrideFlags = word;
}
