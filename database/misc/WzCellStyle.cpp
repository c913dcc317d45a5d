#include "database/misc/WzCellStyle.h"

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
WzCmColor cellColorOfMethod(std::uint8_t method)
{
    WzCmColor c;
    c.setColorMethod(method);
    return c;
}

// An index colour outside 0..257 becomes by layer.
void cellNormaliseIndex(WzCmColor& color)
{
    if (color.isByACI() && (color.color() & 0xFFFFu) > 257) color.setColorIndex(256);
}

// A count read from a file: negative, or more entries of at least minBits
// each than the data left holds, is damage (83). Filers that are no bit
// stream carry data the system wrote itself.
void cellCheckCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits)
{
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
}

bool cellTextIs(WzDbDxfFiler* pFiler, const char16_t* text)
{
    return pFiler->readStringValue() == WzString(text);
}

// The begin group of an inner block: false (block skipped, the group left
// for the caller) when the next group is no 1, or a 1 with another text.
bool cellEnterBlock(WzDbDxfFiler* pFiler, const char16_t* beginText)
{
    if (pFiler->isAtEndOfData()) return false;
    if (pFiler->nextGroupCode() != 1)
    {
        pFiler->pushBackGroup();
        return false;
    }
    return cellTextIs(pFiler, beginText);
}

void cellReadDxfColor(WzDbDxfFiler* pFiler, WzCmColor& color)
{
    pFiler->pushBackGroup();
    color.readDxf(pFiler, 0);
}

void cellReadMarginBlock(WzDbDxfFiler* pFiler, double (&margins)[WzCellStyle::kMarginCount])
{
    if (!cellEnterBlock(pFiler, u"CELLMARGIN_BEGIN")) return;
    int next = 0;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 309)
        {
            pFiler->readStringValue();
            return;
        }
        if (code == 40 && next < WzCellStyle::kMarginCount) margins[next++] = pFiler->readDouble();
    }
}

void cellReadGridBlock(WzDbDxfFiler* pFiler, WzGridFormat& g)
{
    if (!cellEnterBlock(pFiler, u"GRIDFORMAT_BEGIN")) return;
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 309: pFiler->readStringValue(); return;
        case 40: g.m_doubleLineSpacing = pFiler->readDouble(); break;
        case 62: cellReadDxfColor(pFiler, g.m_color); break;
        case 90: g.m_overrideFlags = pFiler->readUInt32(); break;
        case 91: g.m_lineStyle = pFiler->readUInt32(); break;
        case 92: g.m_lineWeight = pFiler->readInt32(); break;
        case 93: g.m_invisible = pFiler->readInt32() != 0 ? 1 : 0; break;
        case 340: g.m_linetypeId = pFiler->readObjectId(); break;
        default: break;
        }
    }
}

void cellWriteGridBlock(WzDbDxfFiler* pFiler, const WzGridFormat& g)
{
    pFiler->writeString(302, WzString(u"GRIDFORMAT"));
    pFiler->writeString(1, WzString(u"GRIDFORMAT_BEGIN"));
    pFiler->writeUInt32(90, g.m_overrideFlags);
    pFiler->writeUInt32(91, g.m_lineStyle);
    g.m_color.writeDxf(pFiler, 0);
    pFiler->writeInt32(92, g.m_lineWeight);
    pFiler->writeObjectId(340, g.m_linetypeId);
    pFiler->writeInt32(93, g.m_invisible != 0 ? 1 : 0);
    pFiler->writeDouble(40, g.m_doubleLineSpacing);
    pFiler->writeString(309, WzString(u"GRIDFORMAT_END"));
}
} // namespace

WzGridFormat::WzGridFormat() : m_color(cellColorOfMethod(WzCmEntityColor::kByBlock)) {}

WzContentFormat::WzContentFormat() : m_contentColor(cellColorOfMethod(WzCmEntityColor::kByBlock)) {}

WzCellStyle::WzCellStyle() : m_backgroundColor(cellColorOfMethod(WzCmEntityColor::kNone))
{
    for (int i = 0; i < kGridCount; ++i) m_gridFormats[i].m_gridKind = 1u << i;
}

int gridKindIndex(std::uint32_t kind)
{
    for (int i = 0; i < WzCellStyle::kGridCount; ++i)
        if (kind == 1u << i) return i;
    return -1;
}

WzGridFormat* WzCellStyle::findGridFormat(std::uint32_t kind)
{
    for (WzGridFormat& g : m_gridFormats)
        if (g.m_gridKind == kind) return &g;
    return nullptr;
}

const WzGridFormat* WzCellStyle::findGridFormat(std::uint32_t kind) const
{
    return const_cast<WzCellStyle*>(this)->findGridFormat(kind);
}

// --- DWG ---------------------------------------------------------------------------------

void WzContentFormat::readDwgContentFormat(WzDbDwgFiler* pFiler)
{
    m_overrideFlags = std::uint32_t(pFiler->readInt32());
    m_propertyFlags = std::uint32_t(pFiler->readInt32());
    m_dataType = std::uint32_t(pFiler->readInt32());
    m_unitType = std::uint32_t(pFiler->readInt32());
    m_formatString = pFiler->readString();
    m_rotation = pFiler->readDouble();
    m_blockScale = pFiler->readDouble();
    m_alignment = std::uint32_t(pFiler->readInt32());
    m_contentColor.readDwgFull(pFiler);
    cellNormaliseIndex(m_contentColor);
    m_textStyleId = pFiler->readHardPointerId();
    m_textHeight = pFiler->readDouble();
}

void WzContentFormat::writeDwgContentFormat(WzDbDwgFiler* pFiler) const
{
    pFiler->writeInt32(std::int32_t(m_overrideFlags));
    pFiler->writeInt32(std::int32_t(m_propertyFlags));
    pFiler->writeInt32(std::int32_t(m_dataType));
    pFiler->writeInt32(std::int32_t(m_unitType));
    pFiler->writeString(m_formatString);
    pFiler->writeDouble(m_rotation);
    pFiler->writeDouble(m_blockScale);
    pFiler->writeInt32(std::int32_t(m_alignment));
    m_contentColor.writeDwgFull(pFiler);
    pFiler->writeHardPointerId(m_textStyleId);
    pFiler->writeDouble(m_textHeight);
}

void WzCellStyle::readDwg(WzDbDwgFiler* pFiler)
{
    m_kind = std::uint32_t(pFiler->readInt32());
    m_hasData = pFiler->readInt16();
    if (m_hasData == 0) return;
    m_formatOverrideFlags = std::uint32_t(pFiler->readInt32());
    m_formatFlags = std::uint32_t(pFiler->readInt32());
    m_backgroundColor.readDwgFull(pFiler);
    cellNormaliseIndex(m_backgroundColor);
    if (m_backgroundColor.colorMethod() != WzCmEntityColor::kNone) m_backgroundFilled = true;
    m_contentLayout = std::uint32_t(pFiler->readInt32());
    readDwgContentFormat(pFiler);
    m_marginOverride = pFiler->readInt16();
    if (m_marginOverride == 1)
        for (double& margin : m_margins) margin = pFiler->readDouble();
    const std::int32_t count = pFiler->readInt32();
    // Each entry holds at least its kind (two bits).
    cellCheckCount(pFiler, count, 2);
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzGridFormat read;
        read.m_gridKind = std::uint32_t(pFiler->readInt32());
        if (read.m_gridKind == 0) continue;
        read.m_overrideFlags = std::uint32_t(pFiler->readInt32());
        read.m_lineStyle = std::uint32_t(pFiler->readInt32());
        read.m_color.readDwgFull(pFiler);
        cellNormaliseIndex(read.m_color);
        read.m_lineWeight = pFiler->readInt32();
        read.m_linetypeId = pFiler->readHardPointerId();
        read.m_invisible = pFiler->readInt32();
        read.m_doubleLineSpacing = pFiler->readDouble();
        if (WzGridFormat* pEntry = findGridFormat(read.m_gridKind))
        {
            *pEntry = read;
            pEntry->m_present = true;
        }
    }
}

void WzCellStyle::writeDwg(WzDbDwgFiler* pFiler) const
{
    pFiler->writeInt32(std::int32_t(m_kind));
    pFiler->writeInt16(std::int16_t(m_hasData));
    if (m_hasData == 0) return;
    pFiler->writeInt32(std::int32_t(m_formatOverrideFlags));
    pFiler->writeInt32(std::int32_t(m_formatFlags));
    m_backgroundColor.writeDwgFull(pFiler);
    pFiler->writeInt32(std::int32_t(m_contentLayout));
    writeDwgContentFormat(pFiler);
    pFiler->writeInt16(std::int16_t(m_marginOverride));
    if (m_marginOverride == 1)
        for (const double margin : m_margins) pFiler->writeDouble(margin);
    std::int32_t present = 0;
    for (const WzGridFormat& g : m_gridFormats) present += g.m_present ? 1 : 0;
    pFiler->writeInt32(present);
    for (const WzGridFormat& g : m_gridFormats)
    {
        if (!g.m_present) continue;
        pFiler->writeInt32(std::int32_t(g.m_gridKind));
        pFiler->writeInt32(std::int32_t(g.m_overrideFlags));
        pFiler->writeInt32(std::int32_t(g.m_lineStyle));
        g.m_color.writeDwgFull(pFiler);
        pFiler->writeInt32(g.m_lineWeight);
        pFiler->writeHardPointerId(g.m_linetypeId);
        pFiler->writeInt32(g.m_invisible != 0 ? 1 : 0);
        pFiler->writeDouble(g.m_doubleLineSpacing);
    }
}

// --- DXF ---------------------------------------------------------------------------------

void WzContentFormat::readDxfContentFormat(WzDbDxfFiler* pFiler)
{
    if (!cellEnterBlock(pFiler, u"CONTENTFORMAT_BEGIN")) return;
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 309: pFiler->readStringValue(); return;
        case 40: m_rotation = pFiler->readDouble(); break;
        case 62: cellReadDxfColor(pFiler, m_contentColor); break;
        case 90: m_overrideFlags = pFiler->readUInt32(); break;
        case 91: m_propertyFlags = pFiler->readUInt32(); break;
        case 92: m_dataType = pFiler->readUInt32(); break;
        case 93: m_unitType = pFiler->readUInt32(); break;
        case 94: m_alignment = pFiler->readUInt32(); break;
        case 140: m_blockScale = pFiler->readDouble(); break;
        case 144: m_textHeight = pFiler->readDouble(); break;
        case 300: m_formatString = pFiler->readStringValue(); break;
        case 340: m_textStyleId = pFiler->readObjectId(); break;
        default: break;
        }
    }
}

void WzContentFormat::writeDxfContentFormat(WzDbDxfFiler* pFiler) const
{
    pFiler->writeString(300, WzString(u"CONTENTFORMAT"));
    pFiler->writeString(1, WzString(u"CONTENTFORMAT_BEGIN"));
    pFiler->writeUInt32(90, m_overrideFlags);
    pFiler->writeUInt32(91, m_propertyFlags);
    pFiler->writeUInt32(92, m_dataType);
    pFiler->writeUInt32(93, m_unitType);
    pFiler->writeString(300, m_formatString);
    pFiler->writeDouble(40, m_rotation);
    pFiler->writeDouble(140, m_blockScale);
    pFiler->writeUInt32(94, m_alignment);
    m_contentColor.writeDxf(pFiler, 0);
    pFiler->writeObjectId(340, m_textStyleId);
    pFiler->writeDouble(144, m_textHeight);
    pFiler->writeString(309, WzString(u"CONTENTFORMAT_END"));
}


void WzCellStyle::readDxfTableFormat(WzDbDxfFiler* pFiler)
{
    std::uint32_t currentKind = 0;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 309: pFiler->readStringValue(); return;
        case 62:
            cellReadDxfColor(pFiler, m_backgroundColor);
            if (m_backgroundColor.colorMethod() != WzCmEntityColor::kNone) m_backgroundFilled = true;
            break;
        case 90: m_kind = pFiler->readUInt32(); break;
        case 91: m_formatOverrideFlags = pFiler->readUInt32(); break;
        case 92: m_formatFlags = pFiler->readUInt32(); break;
        case 93: m_contentLayout = pFiler->readUInt32(); break;
        case 95: currentKind = pFiler->readUInt32(); break;
        case 170: m_hasData = pFiler->readInt16(); break;
        case 171: m_marginOverride = pFiler->readInt16(); break;
        case 300:
            if (cellTextIs(pFiler, u"CONTENTFORMAT")) readDxfContentFormat(pFiler);
            break;
        case 301:
            if (cellTextIs(pFiler, u"MARGIN")) cellReadMarginBlock(pFiler, m_margins);
            break;
        case 302:
            if (cellTextIs(pFiler, u"GRIDFORMAT"))
            {
                WzGridFormat dropped;
                WzGridFormat* pEntry = findGridFormat(currentKind);
                if (pEntry) pEntry->m_present = true;
                cellReadGridBlock(pFiler, pEntry ? *pEntry : dropped);
            }
            break;
        default: break;  // 1 and 94 among them: not needed
        }
    }
}

void WzCellStyle::writeDxfTableFormat(WzDbDxfFiler* pFiler) const
{
    pFiler->writeString(1, WzString(u"TABLEFORMAT_BEGIN"));
    pFiler->writeUInt32(90, m_kind);
    pFiler->writeInt16(170, std::int16_t(m_hasData));
    if (m_hasData != 0)
    {
        pFiler->writeUInt32(91, m_formatOverrideFlags);
        pFiler->writeUInt32(92, m_formatFlags);
        m_backgroundColor.writeDxf(pFiler, 0);
        pFiler->writeUInt32(93, m_contentLayout);
        writeDxfContentFormat(pFiler);
        pFiler->writeInt16(171, std::int16_t(m_marginOverride));
        if (m_marginOverride != 0)
        {
            pFiler->writeString(301, WzString(u"MARGIN"));
            pFiler->writeString(1, WzString(u"CELLMARGIN_BEGIN"));
            for (const double margin : m_margins) pFiler->writeDouble(40, margin);
            pFiler->writeString(309, WzString(u"CELLMARGIN_END"));
        }
        std::int32_t present = 0;
        for (const WzGridFormat& g : m_gridFormats) present += g.m_present ? 1 : 0;
        pFiler->writeInt32(94, present);
        for (const WzGridFormat& g : m_gridFormats)
        {
            if (!g.m_present) continue;
            pFiler->writeUInt32(95, g.m_gridKind);
            cellWriteGridBlock(pFiler, g);
        }
    }
    pFiler->writeString(309, WzString(u"TABLEFORMAT_END"));
}

void WzCellStyle::readDxfCellStyle(WzDbDxfFiler* pFiler)
{
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 309: pFiler->readStringValue(); return;
        case 90: m_styleId = pFiler->readUInt32(); break;
        case 91: m_styleClass = pFiler->readUInt32(); break;
        case 300: m_name = pFiler->readStringValue(); break;
        default: break;
        }
    }
}

void WzCellStyle::writeDxfCellStyle(WzDbDxfFiler* pFiler) const
{
    pFiler->writeString(1, WzString(u"CELLSTYLE_BEGIN"));
    pFiler->writeUInt32(90, m_styleId);
    pFiler->writeUInt32(91, m_styleClass);
    pFiler->writeString(300, m_name);
    pFiler->writeString(309, WzString(u"CELLSTYLE_END"));
}
