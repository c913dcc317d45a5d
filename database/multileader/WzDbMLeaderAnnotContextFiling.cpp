// The annotation context record in DWG records and DXF groups: the same
// layout serves the multileader's own record and the per-scale data objects.

#include <string>

#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/scene/WzDbMLeaderStyleColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzString kContextOpen(u"CONTEXT_DATA{");
const WzString kRootOpen(u"LEADER{");
const WzString kLineOpen(u"LEADER_LINE{");
const WzString kClose(u"}");
constexpr std::int32_t kByBlockValue = std::int32_t(0xC1000000u);
// Larger background scale factors of a file read as none.
constexpr double kMaxBackgroundScale = 3.4028234663852886e38;

// --- DWG ---------------------------------------------------------------------------------

void readMLeaderLineDwg(WzDbDwgFiler* pFiler, WzMLeaderLine& line, bool later)
{
    // Elements grow while reading: a count past the record ends in the
    // filer's error, never in a reservation.
    const std::int32_t vertices = pFiler->readInt32();
    for (std::int32_t i = 0; i < vertices; ++i) line.m_vertices.append(pFiler->readPoint3d());
    const std::int32_t breaks = pFiler->readInt32();
    for (std::int32_t i = 0; i < breaks; ++i)
    {
        WzMLeaderLineBreak b;
        b.m_segmentIndex = std::uint32_t(pFiler->readInt32());
        const std::int32_t pairs = pFiler->readInt32();
        for (std::int32_t k = 0; k < pairs; ++k)
        {
            b.m_startPoints.append(pFiler->readPoint3d());
            b.m_endPoints.append(pFiler->readPoint3d());
        }
        line.m_breaks.append(b);
    }
    line.m_index = pFiler->readInt32();
    if (!later) return;
    line.m_leaderType = mleaderReadUInt16(pFiler);
    line.m_lineColor.readDwg(pFiler);
    line.m_lineTypeId = pFiler->readHardPointerId();
    line.m_lineWeight = pFiler->readInt32();
    line.m_arrowheadSize = pFiler->readDouble();
    line.m_arrowheadId = pFiler->readHardPointerId();
    line.m_overrideFlags = std::uint32_t(pFiler->readInt32());
}

void writeMLeaderLineDwg(WzDbDwgFiler* pFiler, const WzMLeaderLine& line, bool later)
{
    pFiler->writeInt32(std::int32_t(line.m_vertices.length()));
    for (const WzGePoint3d& v : line.m_vertices) pFiler->writePoint3d(v);
    pFiler->writeInt32(std::int32_t(line.m_breaks.length()));
    for (const WzMLeaderLineBreak& b : line.m_breaks)
    {
        pFiler->writeInt32(std::int32_t(b.m_segmentIndex));
        pFiler->writeInt32(std::int32_t(b.m_startPoints.length()));
        for (std::uint32_t k = 0; k < b.m_startPoints.length(); ++k)
        {
            pFiler->writePoint3d(b.m_startPoints[k]);
            pFiler->writePoint3d(k < b.m_endPoints.length() ? b.m_endPoints[k] : b.m_startPoints[k]);
        }
    }
    pFiler->writeInt32(line.m_index);
    if (!later) return;
    mleaderWriteUInt16(pFiler, line.m_leaderType);
    line.m_lineColor.writeDwg(pFiler);
    pFiler->writeHardPointerId(line.m_lineTypeId);
    pFiler->writeInt32(line.m_lineWeight);
    pFiler->writeDouble(line.m_arrowheadSize);
    pFiler->writeHardPointerId(line.m_arrowheadId);
    pFiler->writeInt32(std::int32_t(line.m_overrideFlags));
}

void readRootDwg(WzDbDwgFiler* pFiler, WzMLeaderRoot& root, bool later)
{
    root.m_leaderStateFlag = pFiler->readBool();
    root.m_landingFlag = pFiler->readBool();
    root.m_connectionPoint = pFiler->readPoint3d();
    root.m_doglegDirection = pFiler->readVector3d();
    const std::int32_t pairs = pFiler->readInt32();
    for (std::int32_t i = 0; i < pairs; ++i)
    {
        root.m_breakStartPoints.append(pFiler->readPoint3d());
        root.m_breakEndPoints.append(pFiler->readPoint3d());
    }
    root.m_index = pFiler->readInt32();
    root.m_landingDistance = pFiler->readDouble();
    const std::int32_t lines = pFiler->readInt32();
    for (std::int32_t i = 0; i < lines; ++i)
    {
        WzMLeaderLine line;
        readMLeaderLineDwg(pFiler, line, later);
        line.m_rootIndex = root.m_index;
        root.m_leaderLines.append(line);
    }
    if (later) root.m_attachmentDirection = mleaderReadUInt16(pFiler);
}

void writeRootDwg(WzDbDwgFiler* pFiler, const WzMLeaderRoot& root, bool later)
{
    pFiler->writeBool(root.m_leaderStateFlag);
    pFiler->writeBool(root.m_landingFlag);
    pFiler->writePoint3d(root.m_connectionPoint);
    pFiler->writeVector3d(root.m_doglegDirection);
    pFiler->writeInt32(std::int32_t(root.m_breakStartPoints.length()));
    for (std::uint32_t i = 0; i < root.m_breakStartPoints.length(); ++i)
    {
        pFiler->writePoint3d(root.m_breakStartPoints[i]);
        pFiler->writePoint3d(i < root.m_breakEndPoints.length() ? root.m_breakEndPoints[i]
                                                                : root.m_breakStartPoints[i]);
    }
    pFiler->writeInt32(root.m_index);
    pFiler->writeDouble(root.m_landingDistance);
    pFiler->writeInt32(std::int32_t(root.m_leaderLines.length()));
    for (const WzMLeaderLine& line : root.m_leaderLines) writeMLeaderLineDwg(pFiler, line, later);
    if (later) mleaderWriteUInt16(pFiler, root.m_attachmentDirection);
}

void readTextDwg(WzDbDwgFiler* pFiler, MLContent_Text& t)
{
    t.m_contents = pFiler->readString();
    t.m_normal = pFiler->readVector3d();
    t.m_textStyleId = pFiler->readHardPointerId();
    t.m_location = pFiler->readPoint3d();
    t.m_direction = pFiler->readVector3d();
    t.m_rotation = pFiler->readDouble();
    t.m_width = pFiler->readDouble();
    t.m_height = pFiler->readDouble();
    t.m_lineSpacingFactor = pFiler->readDouble();
    t.m_lineSpacingStyle = mleaderReadUInt16(pFiler);
    t.m_color.readDwg(pFiler);
    t.m_attachment = mleaderReadUInt16(pFiler);
    t.m_flowDirection = mleaderReadUInt16(pFiler);
    t.m_backgroundColor.readDwg(pFiler);
    t.m_backgroundScaleFactor = pFiler->readDouble();
    t.m_backgroundTransparency = std::uint32_t(pFiler->readInt32());
    t.m_backgroundEnabled = pFiler->readBool();
    t.m_backgroundMaskFill = pFiler->readBool();
    t.m_columnType = mleaderReadUInt16(pFiler);
    t.m_autoHeight = pFiler->readBool();
    t.m_columnWidth = pFiler->readDouble();
    t.m_columnGutter = pFiler->readDouble();
    t.m_columnFlowReversed = pFiler->readBool();
    const std::int32_t sizes = pFiler->readInt32();
    t.m_columnSizes.setLogicalLength(0);
    for (std::int32_t i = 0; i < sizes; ++i) t.m_columnSizes.append(pFiler->readDouble());
    t.m_wordBreak = pFiler->readBool();
    t.m_textFlag = pFiler->readBool();
}

void writeTextDwg(WzDbDwgFiler* pFiler, const MLContent_Text& t)
{
    pFiler->writeString(t.m_contents);
    pFiler->writeVector3d(t.m_normal);
    pFiler->writeHardPointerId(t.m_textStyleId);
    pFiler->writePoint3d(t.m_location);
    pFiler->writeVector3d(t.m_direction);
    pFiler->writeDouble(t.m_rotation);
    pFiler->writeDouble(t.m_width);
    pFiler->writeDouble(t.m_height);
    pFiler->writeDouble(t.m_lineSpacingFactor);
    mleaderWriteUInt16(pFiler, t.m_lineSpacingStyle);
    t.m_color.writeDwg(pFiler);
    mleaderWriteUInt16(pFiler, t.m_attachment);
    mleaderWriteUInt16(pFiler, t.m_flowDirection);
    t.m_backgroundColor.writeDwg(pFiler);
    pFiler->writeDouble(t.m_backgroundScaleFactor);
    pFiler->writeInt32(std::int32_t(t.m_backgroundTransparency));
    pFiler->writeBool(t.m_backgroundEnabled);
    pFiler->writeBool(t.m_backgroundMaskFill);
    mleaderWriteUInt16(pFiler, t.m_columnType);
    pFiler->writeBool(t.m_autoHeight);
    pFiler->writeDouble(t.m_columnWidth);
    pFiler->writeDouble(t.m_columnGutter);
    pFiler->writeBool(t.m_columnFlowReversed);
    pFiler->writeInt32(std::int32_t(t.m_columnSizes.length()));
    for (double s : t.m_columnSizes) pFiler->writeDouble(s);
    pFiler->writeBool(t.m_wordBreak);
    pFiler->writeBool(t.m_textFlag);
}

void readBlockDwg(WzDbDwgFiler* pFiler, MLContent_Block& b)
{
    b.m_blockRecordId = pFiler->readSoftPointerId();
    b.m_normal = pFiler->readVector3d();
    b.m_location = pFiler->readPoint3d();
    b.m_scale.sx = pFiler->readDouble();
    b.m_scale.sy = pFiler->readDouble();
    b.m_scale.sz = pFiler->readDouble();
    b.m_rotation = pFiler->readDouble();
    b.m_color.readDwg(pFiler);
    for (auto& row : b.m_transform.entry)
        for (double& value : row) value = pFiler->readDouble();
}

void writeBlockDwg(WzDbDwgFiler* pFiler, const MLContent_Block& b)
{
    pFiler->writeSoftPointerId(b.m_blockRecordId);
    pFiler->writeVector3d(b.m_normal);
    pFiler->writePoint3d(b.m_location);
    pFiler->writeDouble(b.m_scale.sx);
    pFiler->writeDouble(b.m_scale.sy);
    pFiler->writeDouble(b.m_scale.sz);
    pFiler->writeDouble(b.m_rotation);
    b.m_color.writeDwg(pFiler);
    for (const auto& row : b.m_transform.entry)
        for (double value : row) pFiler->writeDouble(value);
}

// --- DXF ---------------------------------------------------------------------------------

void readTextGroupsDxf(WzDbDxfFiler* pFiler, MLContent_Text& t)
{
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 296: pFiler->pushBackGroup(); return;
        case 304: pFiler->readString(t.m_contents); break;
        case 11: t.m_normal = pFiler->readVector3d(); break;
        case 340: t.m_textStyleId = pFiler->readObjectId(); break;
        case 12: t.m_location = pFiler->readPoint3d(); break;
        case 13: t.m_direction = pFiler->readVector3d(); break;
        case 42: t.m_rotation = pFiler->readDouble(); break;
        case 43: t.m_width = pFiler->readDouble(); break;
        case 44: t.m_height = pFiler->readDouble(); break;
        case 45: t.m_lineSpacingFactor = pFiler->readDouble(); break;
        case 170: t.m_lineSpacingStyle = pFiler->readUInt16(); break;
        case 90: setColorFromDxfValue(t.m_color, pFiler->readUInt32()); break;
        case 171: t.m_attachment = pFiler->readUInt16(); break;
        case 172: t.m_flowDirection = pFiler->readUInt16(); break;
        case 91: setColorFromDxfValue(t.m_backgroundColor, pFiler->readUInt32()); break;
        case 141:
        {
            const double factor = pFiler->readDouble();
            t.m_backgroundScaleFactor = factor > kMaxBackgroundScale ? 0.0 : factor;
            break;
        }
        case 92: t.m_backgroundTransparency = pFiler->readUInt32(); break;
        case 291: t.m_backgroundEnabled = pFiler->readBool(); break;
        case 292: t.m_backgroundMaskFill = pFiler->readBool(); break;
        case 173: t.m_columnType = pFiler->readUInt16(); break;
        case 293: t.m_autoHeight = pFiler->readBool(); break;
        case 142: t.m_columnWidth = pFiler->readDouble(); break;
        case 143: t.m_columnGutter = pFiler->readDouble(); break;
        case 294: t.m_columnFlowReversed = pFiler->readBool(); break;
        case 144: t.m_columnSizes.append(pFiler->readDouble()); break;
        case 295: t.m_wordBreak = pFiler->readBool(); break;
        default: break;
        }
    }
}

void readBlockGroupsDxf(WzDbDxfFiler* pFiler, MLContent_Block& b)
{
    int counted = 0;
    int matrixValue = 0;
    while (counted < 22 && !pFiler->atEndOfSubclass())
    {
        switch (pFiler->nextGroupCode())
        {
        case 341: b.m_blockRecordId = pFiler->readObjectId(); break;
        case 14: b.m_normal = pFiler->readVector3d(); break;
        case 15: b.m_location = pFiler->readPoint3d(); break;
        case 16: b.m_scale = pFiler->readScale3d(); break;
        case 46: b.m_rotation = pFiler->readDouble(); break;
        case 93: setColorFromDxfValue(b.m_color, pFiler->readUInt32()); break;
        case 47:
        {
            const double value = pFiler->readDouble();
            if (matrixValue < 16) b.m_transform.entry[matrixValue / 4][matrixValue % 4] = value;
            ++matrixValue;
            break;
        }
        default: continue;
        }
        ++counted;
    }
}

void writeTextGroupsDxf(WzDbDxfFiler* pFiler, const MLContent_Text& t)
{
    pFiler->writeString(304, t.m_contents);
    pFiler->writeVector3d(11, t.m_normal);
    pFiler->writeObjectId(340, t.m_textStyleId);
    pFiler->writePoint3d(12, t.m_location);
    pFiler->writeVector3d(13, t.m_direction);
    pFiler->writeDouble(42, t.m_rotation);
    pFiler->writeDouble(43, t.m_width);
    pFiler->writeDouble(44, t.m_height);
    pFiler->writeDouble(45, t.m_lineSpacingFactor);
    pFiler->writeInt16(170, std::int16_t(t.m_lineSpacingStyle));
    pFiler->writeInt32(90, std::int32_t(t.m_color.color()));
    pFiler->writeInt16(171, std::int16_t(t.m_attachment));
    pFiler->writeInt16(172, std::int16_t(t.m_flowDirection));
    pFiler->writeInt32(91, std::int32_t(t.m_backgroundColor.color()));
    pFiler->writeDouble(141, t.m_backgroundScaleFactor);
    pFiler->writeInt32(92, std::int32_t(t.m_backgroundTransparency));
    pFiler->writeBool(291, t.m_backgroundEnabled);
    pFiler->writeBool(292, t.m_backgroundMaskFill);
    pFiler->writeInt16(173, std::int16_t(t.m_columnType));
    pFiler->writeBool(293, t.m_autoHeight);
    pFiler->writeDouble(142, t.m_columnWidth);
    pFiler->writeDouble(143, t.m_columnGutter);
    pFiler->writeBool(294, t.m_columnFlowReversed);
    for (double s : t.m_columnSizes) pFiler->writeDouble(144, s);
    pFiler->writeBool(295, t.m_wordBreak);
}

void writeBlockGroupsDxf(WzDbDxfFiler* pFiler, const MLContent_Block& b)
{
    pFiler->writeObjectId(341, b.m_blockRecordId);
    pFiler->writeVector3d(14, b.m_normal);
    pFiler->writePoint3d(15, b.m_location);
    pFiler->writeScale3d(16, b.m_scale);
    pFiler->writeDouble(46, b.m_rotation);
    pFiler->writeInt32(93, std::int32_t(b.m_color.color()));
    for (const auto& row : b.m_transform.entry)
        for (double value : row) pFiler->writeDouble(47, value);
}

void writeMLeaderLineDxf(WzDbDxfFiler* pFiler, const WzMLeaderLine& line, bool later)
{
    pFiler->writeString(304, kLineOpen);
    for (const WzGePoint3d& v : line.m_vertices) pFiler->writePoint3d(10, v);
    for (const WzMLeaderLineBreak& b : line.m_breaks)
    {
        pFiler->writeInt32(90, std::int32_t(b.m_segmentIndex));
        for (std::uint32_t k = 0; k < b.m_startPoints.length(); ++k)
        {
            pFiler->writePoint3d(11, b.m_startPoints[k]);
            pFiler->writePoint3d(12, k < b.m_endPoints.length() ? b.m_endPoints[k] : b.m_startPoints[k]);
        }
    }
    pFiler->writeInt32(91, line.m_index);
    if (later)
    {
        // What is left out equals a line the reader makes.
        pFiler->writeInt16IfNotDefault(170, std::int16_t(line.m_leaderType), 1);
        pFiler->writeInt32IfNotDefault(92, std::int32_t(line.m_lineColor.color()), kByBlockValue);
        pFiler->writeObjectIdIfNotNull(340, line.m_lineTypeId);
        pFiler->writeInt16IfNotDefault(171, std::int16_t(line.m_lineWeight), -2);
        pFiler->writeDoubleIfNotDefault(40, line.m_arrowheadSize, 0.0);
        pFiler->writeObjectIdIfNotNull(341, line.m_arrowheadId);
        pFiler->writeInt32IfNotDefault(93, std::int32_t(line.m_overrideFlags), 0);
    }
    pFiler->writeString(305, kClose);
}

void writeRootDxf(WzDbDxfFiler* pFiler, const WzMLeaderRoot& root, bool later)
{
    pFiler->writeString(302, kRootOpen);
    pFiler->writeBool(290, root.m_leaderStateFlag);
    pFiler->writeBool(291, root.m_landingFlag);
    pFiler->writePoint3d(10, root.m_connectionPoint);
    pFiler->writeVector3d(11, root.m_doglegDirection);
    for (std::uint32_t i = 0; i < root.m_breakStartPoints.length(); ++i)
    {
        pFiler->writePoint3d(12, root.m_breakStartPoints[i]);
        pFiler->writePoint3d(13, i < root.m_breakEndPoints.length() ? root.m_breakEndPoints[i]
                                                                   : root.m_breakStartPoints[i]);
    }
    pFiler->writeInt32(90, root.m_index);
    pFiler->writeDouble(40, root.m_landingDistance);
    for (const WzMLeaderLine& line : root.m_leaderLines) writeMLeaderLineDxf(pFiler, line, later);
    if (later) pFiler->writeInt16(271, std::int16_t(root.m_attachmentDirection));
    pFiler->writeString(303, kClose);
}

WzMLeaderRoot& lastRoot(WzArray<WzMLeaderRoot>& roots) { return roots[roots.length() - 1]; }

WzMLeaderLine& lastLine(WzArray<WzMLeaderRoot>& roots)
{
    WzArray<WzMLeaderLine>& lines = lastRoot(roots).m_leaderLines;
    return lines[lines.length() - 1];
}

// The break a break point belongs to; null for a point before any break,
// which the reader passes over.
WzMLeaderLineBreak* lastBreak(WzMLeaderLine& line)
{
    if (line.m_breaks.isEmpty()) return nullptr;
    return &line.m_breaks[line.m_breaks.length() - 1];
}
} // namespace

std::uint16_t mleaderReadUInt16(WzDbDwgFiler* pFiler) { return std::uint16_t(pFiler->readInt16()); }

void mleaderWriteUInt16(WzDbDwgFiler* pFiler, std::uint16_t value) { pFiler->writeInt16(std::int16_t(value)); }

WzResult WzDbMLeaderAnnotContextImpl::readDwgData(WzDbDwgFiler* pFiler)
{
    const bool later = since(pFiler->fileVersion(), WzDwgVersion::R2010);
    m_leaderRoots.setLogicalLength(0);
    m_hasTextContent = false;
    m_hasBlockContent = false;
    const std::int32_t roots = pFiler->readInt32();
    for (std::int32_t i = 0; i < roots; ++i)
    {
        WzMLeaderRoot root;
        readRootDwg(pFiler, root, later);
        m_leaderRoots.append(root);
    }
    m_contextScale = pFiler->readDouble();
    m_contentBasePoint = pFiler->readPoint3d();
    m_textHeight = pFiler->readDouble();
    m_arrowheadSize = pFiler->readDouble();
    m_landingGap = pFiler->readDouble();
    m_textLeftAttachment = mleaderReadUInt16(pFiler);
    m_textRightAttachment = mleaderReadUInt16(pFiler);
    m_textAlignment = mleaderReadUInt16(pFiler);
    m_blockConnectionType = mleaderReadUInt16(pFiler);
    const bool text = pFiler->readBool();
    const bool block = !text && pFiler->readBool();
    clearContent();
    if (text)
        readTextDwg(pFiler, *static_cast<MLContent_Text*>(setContentType(2)));
    else if (block)
        readBlockDwg(pFiler, *static_cast<MLContent_Block*>(setContentType(1)));
    m_planeOrigin = pFiler->readPoint3d();
    m_planeXAxis = pFiler->readVector3d();
    m_planeYAxis = pFiler->readVector3d();
    rebuildPlane();
    m_planeNormalReversed = pFiler->readBool();
    if (later)
    {
        m_textTopAttachment = mleaderReadUInt16(pFiler);
        m_textBottomAttachment = mleaderReadUInt16(pFiler);
    }
    return eOk;
}

void WzDbMLeaderAnnotContextImpl::writeDwgData(WzDbDwgFiler* pFiler) const
{
    const bool later = since(pFiler->fileVersion(), WzDwgVersion::R2010);
    pFiler->writeInt32(std::int32_t(m_leaderRoots.length()));
    for (const WzMLeaderRoot& root : m_leaderRoots) writeRootDwg(pFiler, root, later);
    pFiler->writeDouble(m_contextScale);
    pFiler->writePoint3d(m_contentBasePoint);
    pFiler->writeDouble(m_textHeight);
    pFiler->writeDouble(m_arrowheadSize);
    pFiler->writeDouble(m_landingGap);
    mleaderWriteUInt16(pFiler, m_textLeftAttachment);
    mleaderWriteUInt16(pFiler, m_textRightAttachment);
    mleaderWriteUInt16(pFiler, m_textAlignment);
    mleaderWriteUInt16(pFiler, m_blockConnectionType);
    pFiler->writeBool(m_hasTextContent);
    if (m_hasTextContent)
    {
        const MLContent_Text* pText = textContent();
        if (!pText) throw WzError(eIllegalEntityType);
        writeTextDwg(pFiler, *pText);
    }
    else
    {
        pFiler->writeBool(m_hasBlockContent);
        // A record flagged block without its block writes a default one, so
        // that what follows stays in place.
        if (m_hasBlockContent)
        {
            const MLContent_Block fallback;
            const MLContent_Block* pBlock = blockContent();
            writeBlockDwg(pFiler, pBlock ? *pBlock : fallback);
        }
    }
    pFiler->writePoint3d(m_planeOrigin);
    pFiler->writeVector3d(m_planeXAxis);
    pFiler->writeVector3d(m_planeYAxis);
    pFiler->writeBool(m_planeNormalReversed);
    if (later)
    {
        mleaderWriteUInt16(pFiler, m_textTopAttachment);
        mleaderWriteUInt16(pFiler, m_textBottomAttachment);
    }
}

WzResult WzDbMLeaderAnnotContextImpl::readDxfBlock(WzDbDxfFiler* pFiler, bool inner)
{
    m_hasTextContent = false;
    m_hasBlockContent = false;
    m_leaderRoots.setLogicalLength(0);
    if (!inner)
    {
        if (pFiler->atEndOfSubclass()) return eOk;
        const int code = pFiler->nextGroupCode();
        if (code == 40)
            pFiler->pushBackGroup();
        else if (code == 300)
            pFiler->readStringValue();
        else
            return eInvalidInput;
    }
    // 1 top level, 2 in a root, 3 in a line, 4 after a line, 5 after a root.
    int state = 1;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 302 || code == 303 || code == 304 || code == 305 || code == 301)
        {
            // Only the block keywords are strings at these levels (the text's
            // 304 is read with the text's groups).
            const WzString text = pFiler->readStringValue();
            if (code == 302 && text == kRootOpen)
            {
                state = 2;
                m_leaderRoots.append(WzMLeaderRoot());
            }
            else if (code == 304 && state != 1 && text == kLineOpen)
            {
                state = 3;
                WzMLeaderRoot& root = lastRoot(m_leaderRoots);
                WzMLeaderLine line;
                line.m_rootIndex = root.m_index;
                root.m_leaderLines.append(line);
            }
            else if (code == 305 && state == 3 && text == kClose)
            {
                state = 4;
            }
            else if (code == 303 && (state == 2 || state == 4) && text == kClose)
            {
                state = 5;
            }
            else if (code == 301 && (state == 1 || state == 5) && text == kClose)
            {
                break;
            }
            continue;
        }
        switch (state)
        {
        case 1:
            switch (code)
            {
            case 10: m_contentBasePoint = pFiler->readPoint3d(); break;
            case 40: m_contextScale = pFiler->readDouble(); break;
            case 41: m_textHeight = pFiler->readDouble(); break;
            case 110: m_planeOrigin = pFiler->readPoint3d(); break;
            case 111: m_planeXAxis = pFiler->readVector3d(); break;
            case 112: m_planeYAxis = pFiler->readVector3d(); break;
            case 140: m_arrowheadSize = pFiler->readDouble(); break;
            case 145: m_landingGap = pFiler->readDouble(); break;
            case 174: m_textLeftAttachment = pFiler->readUInt16(); break;
            case 175: m_textRightAttachment = pFiler->readUInt16(); break;
            case 176: m_textAlignment = pFiler->readUInt16(); break;
            case 177: m_blockConnectionType = pFiler->readUInt16(); break;
            case 272: m_textBottomAttachment = pFiler->readUInt16(); break;
            case 273: m_textTopAttachment = pFiler->readUInt16(); break;
            case 297: m_planeNormalReversed = pFiler->readBool(); break;
            case 290:
                m_hasTextContent = pFiler->readBool();
                if (m_hasTextContent)
                {
                    // A block content read before goes, and with it its flag.
                    if (!textContent())
                    {
                        clearContent();
                        setContentType(2);
                    }
                    readTextGroupsDxf(pFiler, *textContent());
                }
                break;
            case 296:
                if (pFiler->readBool())
                {
                    setContentType(1);
                    m_hasBlockContent = true;
                    readBlockGroupsDxf(pFiler, *blockContent());
                }
                break;
            default: break;
            }
            break;
        case 2:
        {
            WzMLeaderRoot& root = lastRoot(m_leaderRoots);
            switch (code)
            {
            case 10: root.m_connectionPoint = pFiler->readPoint3d(); break;
            case 11: root.m_doglegDirection = pFiler->readVector3d(); break;
            case 40: root.m_landingDistance = pFiler->readDouble(); break;
            case 90: root.m_index = std::int32_t(pFiler->readUInt32()); break;
            case 290: root.m_leaderStateFlag = pFiler->readBool(); break;
            case 291: root.m_landingFlag = pFiler->readBool(); break;
            case 271: root.m_attachmentDirection = pFiler->readUInt16(); break;
            case 12: root.m_breakStartPoints.append(pFiler->readPoint3d()); break;
            case 13:
                // An end belongs to the start before it.
                if (root.m_breakEndPoints.length() < root.m_breakStartPoints.length())
                    root.m_breakEndPoints.append(pFiler->readPoint3d());
                else
                    reportMisplacedMLeaderGroup(pFiler, code);
                break;
            default: break;
            }
            break;
        }
        case 3:
        {
            WzMLeaderLine& line = lastLine(m_leaderRoots);
            switch (code)
            {
            case 10: line.m_vertices.append(pFiler->readPoint3d()); break;
            case 90:
            {
                WzMLeaderLineBreak b;
                b.m_segmentIndex = pFiler->readUInt32();
                line.m_breaks.append(b);
                break;
            }
            case 11:
            case 12:
                if (WzMLeaderLineBreak* pBreak = lastBreak(line))
                    (code == 11 ? pBreak->m_startPoints : pBreak->m_endPoints).append(pFiler->readPoint3d());
                else
                    reportMisplacedMLeaderGroup(pFiler, code);
                break;
            case 40: line.m_arrowheadSize = pFiler->readDouble(); break;
            case 91: line.m_index = pFiler->readInt32(); break;
            case 92: setColorFromDxfValue(line.m_lineColor, pFiler->readUInt32()); break;
            case 93: line.m_overrideFlags = pFiler->readUInt32(); break;
            case 170: line.m_leaderType = pFiler->readUInt16(); break;
            case 171: line.m_lineWeight = pFiler->readInt16(); break;
            case 340: line.m_lineTypeId = pFiler->readObjectId(); break;
            case 341: line.m_arrowheadId = pFiler->readObjectId(); break;
            default: break;
            }
            break;
        }
        case 4:
            if (code == 271) lastRoot(m_leaderRoots).m_attachmentDirection = pFiler->readUInt16();
            break;
        default:
            if (code == 272)
                m_textBottomAttachment = pFiler->readUInt16();
            else if (code == 273)
                m_textTopAttachment = pFiler->readUInt16();
            break;
        }
    }
    // A landing break start without its end is no break.
    for (std::uint32_t i = 0; i < m_leaderRoots.length(); ++i)
    {
        WzMLeaderRoot& root = m_leaderRoots[i];
        if (root.m_breakStartPoints.length() != root.m_breakEndPoints.length())
            root.m_breakStartPoints.setLogicalLength(root.m_breakEndPoints.length());
    }
    rebuildPlane();
    return eOk;
}

void reportMisplacedMLeaderGroup(WzDbDxfFiler* pFiler, int code)
{
    pFiler->passOverGroup();
    WzDbDatabase* pDb = pFiler->database();
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return;
    const std::string text = "Multileader: group " + std::to_string(code) + " without the group it belongs to is ignored";
    const std::u16string wide(text.begin(), text.end());
    pServices->warning(WzString(wide.data(), int(wide.size())));
}

void WzDbMLeaderAnnotContextImpl::writeDxfBlock(WzDbDxfFiler* pFiler, bool inner) const
{
    const bool later = since(pFiler->fileVersion(), WzDwgVersion::R2010);
    if (!inner) pFiler->writeString(300, kContextOpen);
    pFiler->writeDouble(40, m_contextScale);
    pFiler->writePoint3d(10, m_contentBasePoint);
    pFiler->writeDouble(41, m_textHeight);
    pFiler->writeDouble(140, m_arrowheadSize);
    pFiler->writeDouble(145, m_landingGap);
    pFiler->writeInt16(174, std::int16_t(m_textLeftAttachment));
    pFiler->writeInt16(175, std::int16_t(m_textRightAttachment));
    pFiler->writeInt16(176, std::int16_t(m_textAlignment));
    pFiler->writeInt16(177, std::int16_t(m_blockConnectionType));
    pFiler->writeBool(290, m_hasTextContent);
    const MLContent_Text* pText = m_hasTextContent ? textContent() : nullptr;
    if (pText) writeTextGroupsDxf(pFiler, *pText);
    pFiler->writeBool(296, m_hasBlockContent);
    // As in DWG: a record flagged block without its block writes a default
    // one, since the reader takes the groups after 296 as block groups.
    if (m_hasBlockContent)
    {
        const MLContent_Block fallback;
        const MLContent_Block* pBlock = blockContent();
        writeBlockGroupsDxf(pFiler, pBlock ? *pBlock : fallback);
    }
    pFiler->writePoint3d(110, m_planeOrigin);
    pFiler->writeVector3d(111, m_planeXAxis);
    pFiler->writeVector3d(112, m_planeYAxis);
    pFiler->writeBool(297, m_planeNormalReversed);
    for (const WzMLeaderRoot& root : m_leaderRoots) writeRootDxf(pFiler, root, later);
    if (later)
    {
        pFiler->writeInt16(272, std::int16_t(m_textBottomAttachment));
        pFiler->writeInt16(273, std::int16_t(m_textTopAttachment));
    }
    if (!inner) pFiler->writeString(301, kClose);
}
