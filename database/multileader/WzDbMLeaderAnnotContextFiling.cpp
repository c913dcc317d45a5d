// The annotation context record in DWG records and DXF groups: the same
// layout serves the multileader's own record and the per-scale data objects.

#include <algorithm>
#include <string>
#include <type_traits>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/scene/WzDbMLeaderStyleColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzString kRootOpen(u"LEADER{");
const WzString kLineOpen(u"LEADER_LINE{");
const WzString kClose(u"}");
constexpr std::int32_t kByBlockValue = std::int32_t(0xC1000000u);
// Larger background scale factors of a file read as none.
constexpr double kMaxBackgroundScale = 3.4028234663852886e38;

// What the rows of one table file: a part of the context record, and the
// record the reads report against. None of these parts ever refused a
// number, so the rows take them as they come.
template <class T> struct CtxPartFiling
{
    static constexpr bool kChecksItsNumbers = true;
    // The texts that open a root's and a line's DXF block and close each.
    static constexpr const char16_t* kRootBlock = u"LEADER{";
    static constexpr const char16_t* kLineBlock = u"LEADER_LINE{";
    static constexpr const char16_t* kBlockEnd = u"}";
    T& m;
    const WzDbObjectImpl* pObject;
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};

// The context record itself; inner: the block without its 300 and 301.
struct CtxRecordFiling
{
    static constexpr bool kChecksItsNumbers = true;
    WzDbMLeaderAnnotContextImpl& m;
    bool inner = false;
    // The texts that open and close the record's DXF block.
    static constexpr const char16_t* kContextBlock = u"CONTEXT_DATA{";
    static constexpr const char16_t* kBlockEnd = u"}";
    const WzDbObjectImpl* filedObject() const noexcept { return &m; }
};

using CtxRootFiling = CtxPartFiling<WzMLeaderRoot>;
using CtxLineFiling = CtxPartFiling<WzMLeaderLine>;
using CtxTextFiling = CtxPartFiling<MLContent_Text>;
// The block content's DXF read counts its transform values as they come.
struct CtxBlockFiling
{
    static constexpr bool kChecksItsNumbers = true;
    MLContent_Block& m;
    const WzDbObjectImpl* pObject;
    int matrixValue = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};



// --- The leader line -----------------------------------------------------------------------


// The vertices: a count and the points in DWG, one 10 each in DXF. Elements
// grow while reading: a count past the record ends in the filer's error,
// never in a reservation.
struct MllVertices
{
    static void readDwg(WzDbDwgFiler* pFiler, CtxLineFiling& r)
    {
        const std::int32_t vertices = pFiler->readInt32();
        for (std::int32_t i = 0; i < vertices; ++i) r.m.m_vertices.append(pFiler->readPoint3d());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxLineFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_vertices.length()));
        for (const WzGePoint3d& v : r.m.m_vertices) pFiler->writePoint3d(v);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxLineFiling& r)
    {
        if (code != 10) return false;
        r.m.m_vertices.append(pFiler->readPoint3d());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxLineFiling& r)
    {
        for (const WzGePoint3d& v : r.m.m_vertices) pFiler->writePoint3d(10, v);
    }
};

// The breaks: each its segment index and point pairs (DXF: 90, then 11 and 12
// per pair; a point before any break is passed over and reported).
struct MllBreaks
{
    static void readDwg(WzDbDwgFiler* pFiler, CtxLineFiling& r)
    {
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
            r.m.m_breaks.append(b);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxLineFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_breaks.length()));
        for (const WzMLeaderLineBreak& b : r.m.m_breaks)
        {
            pFiler->writeInt32(std::int32_t(b.m_segmentIndex));
            pFiler->writeInt32(std::int32_t(b.m_startPoints.length()));
            for (std::uint32_t k = 0; k < b.m_startPoints.length(); ++k)
            {
                pFiler->writePoint3d(b.m_startPoints[k]);
                pFiler->writePoint3d(k < b.m_endPoints.length() ? b.m_endPoints[k] : b.m_startPoints[k]);
            }
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxLineFiling& r)
    {
        if (code == 90)
        {
            WzMLeaderLineBreak b;
            b.m_segmentIndex = pFiler->readUInt32();
            r.m.m_breaks.append(b);
            return true;
        }
        if (code != 11 && code != 12) return false;
        if (r.m.m_breaks.isEmpty())
        {
            reportMisplacedMLeaderGroup(pFiler, code);
            return true;
        }
        WzMLeaderLineBreak& b = r.m.m_breaks[r.m.m_breaks.length() - 1];
        (code == 11 ? b.m_startPoints : b.m_endPoints).append(pFiler->readPoint3d());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxLineFiling& r)
    {
        for (const WzMLeaderLineBreak& b : r.m.m_breaks)
        {
            pFiler->writeInt32(90, std::int32_t(b.m_segmentIndex));
            for (std::uint32_t k = 0; k < b.m_startPoints.length(); ++k)
            {
                pFiler->writePoint3d(11, b.m_startPoints[k]);
                pFiler->writePoint3d(12, k < b.m_endPoints.length() ? b.m_endPoints[k] : b.m_startPoints[k]);
            }
        }
    }
};

// The rows of WzDbMLeaderLine.fields.def as one visit.
#define WZ_ROWS CtxLineRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeaderLine.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// --- The leader root -----------------------------------------------------------------------


// The landing's break point pairs: a count in DWG; 12 and 13 per pair in DXF,
// a 13 without its 12 passed over and reported.
struct MrBreakPoints
{
    static void readDwg(WzDbDwgFiler* pFiler, CtxRootFiling& r)
    {
        const std::int32_t pairs = pFiler->readInt32();
        for (std::int32_t i = 0; i < pairs; ++i)
        {
            r.m.m_breakStartPoints.append(pFiler->readPoint3d());
            r.m.m_breakEndPoints.append(pFiler->readPoint3d());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxRootFiling& r)
    {
        const WzMLeaderRoot& root = r.m;
        pFiler->writeInt32(std::int32_t(root.m_breakStartPoints.length()));
        for (std::uint32_t i = 0; i < root.m_breakStartPoints.length(); ++i)
        {
            pFiler->writePoint3d(root.m_breakStartPoints[i]);
            pFiler->writePoint3d(i < root.m_breakEndPoints.length() ? root.m_breakEndPoints[i]
                                                                    : root.m_breakStartPoints[i]);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxRootFiling& r)
    {
        WzMLeaderRoot& root = r.m;
        if (code == 12)
            root.m_breakStartPoints.append(pFiler->readPoint3d());
        else if (code != 13)
            return false;
        // An end belongs to the start before it.
        else if (root.m_breakEndPoints.length() < root.m_breakStartPoints.length())
            root.m_breakEndPoints.append(pFiler->readPoint3d());
        else
            reportMisplacedMLeaderGroup(pFiler, code);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxRootFiling& r)
    {
        const WzMLeaderRoot& root = r.m;
        for (std::uint32_t i = 0; i < root.m_breakStartPoints.length(); ++i)
        {
            pFiler->writePoint3d(12, root.m_breakStartPoints[i]);
            pFiler->writePoint3d(13, i < root.m_breakEndPoints.length() ? root.m_breakEndPoints[i]
                                                                       : root.m_breakStartPoints[i]);
        }
    }
};

// The root's lines: a count and each line's table in DWG (each line takes
// the root's index), one "LEADER_LINE{" block each in DXF.
struct MrLines
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, CtxRootFiling& r)
    {
        const std::int32_t lines = pFiler->readInt32();
        for (std::int32_t i = 0; i < lines; ++i)
        {
            WzMLeaderLine line;
            CtxLineFiling filing{line, r.pObject};
            const WzResult result = wzfields::readDwgRows(pFiler, filing, CtxLineRows{});
            if (result != eOk) return result;
            line.m_rootIndex = r.m.m_index;
            r.m.m_leaderLines.append(line);
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxRootFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_leaderLines.length()));
        for (const WzMLeaderLine& line : r.m.m_leaderLines)
            wzfields::writeDwgTable(pFiler, CtxLineFiling{const_cast<WzMLeaderLine&>(line), r.pObject}, CtxLineRows{});
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxRootFiling& r)
    {
        for (const WzMLeaderLine& line : r.m.m_leaderLines)
            wzfields::writeDxfTable(pFiler, CtxLineFiling{const_cast<WzMLeaderLine&>(line), r.pObject}, CtxLineRows{});
    }
};

// The rows of WzDbMLeaderRoot.fields.def as one visit.
#define WZ_ROWS CtxRootRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeaderRoot.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// --- The contents ------------------------------------------------------------------------


// Larger background scale factors of a DXF file read as none.
struct MtBackgroundScale
{
    static void after(WzDbDwgFiler*, CtxTextFiling&) {}
    static void after(WzDbDxfFiler*, CtxTextFiling& r)
    {
        if (r.m.m_backgroundScaleFactor > kMaxBackgroundScale) r.m.m_backgroundScaleFactor = 0.0;
    }
};

// The column sizes: a count in DWG (the sizes start anew), one 144 each in
// DXF (appended to those the content holds).
struct MtColumnSizes
{
    static void readDwg(WzDbDwgFiler* pFiler, CtxTextFiling& r)
    {
        const std::int32_t sizes = pFiler->readInt32();
        r.m.m_columnSizes.setLogicalLength(0);
        for (std::int32_t i = 0; i < sizes; ++i) r.m.m_columnSizes.append(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxTextFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_columnSizes.length()));
        for (double s : r.m.m_columnSizes) pFiler->writeDouble(s);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxTextFiling& r)
    {
        if (code != 144) return false;
        r.m.m_columnSizes.append(pFiler->readDouble());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxTextFiling& r)
    {
        for (double s : r.m.m_columnSizes) pFiler->writeDouble(144, s);
    }
};

// The rows of WzDbMLeaderTextContent.fields.def as one visit.
#define WZ_ROWS CtxTextRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeaderTextContent.fields.def"
#include "database/filing/WzDbFieldRows.inc"


// The transform's 16 values row by row (DXF: one 47 each, a 47 beyond the
// sixteenth passed over).
struct MbTransform
{
    static void readDwg(WzDbDwgFiler* pFiler, CtxBlockFiling& r)
    {
        for (auto& row : r.m.m_transform.entry)
            for (double& value : row) value = pFiler->readDouble();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxBlockFiling& r)
    {
        for (const auto& row : r.m.m_transform.entry)
            for (double value : row) pFiler->writeDouble(value);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxBlockFiling& r)
    {
        if (code != 47) return false;
        const double value = pFiler->readDouble();
        if (r.matrixValue < 16) r.m.m_transform.entry[r.matrixValue / 4][r.matrixValue % 4] = value;
        ++r.matrixValue;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxBlockFiling& r)
    {
        for (const auto& row : r.m.m_transform.entry)
            for (double value : row) pFiler->writeDouble(47, value);
    }
};

// The rows of WzDbMLeaderBlockContent.fields.def as one visit.
#define WZ_ROWS CtxBlockRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeaderBlockContent.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The text groups after 290 up to the 296 that follows them (left unread)
// or the end of the subclass; groups no row takes are passed over.
void readTextGroupsDxf(WzDbDxfFiler* pFiler, MLContent_Text& t, const WzDbObjectImpl* pObject)
{
    CtxTextFiling filing{t, pObject};
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 296)
        {
            pFiler->pushBackGroup();
            return;
        }
        wzfields::readDxfGroupRows(pFiler, code, filing, CtxTextRows{});
    }
}

// Up to 22 block groups after 296; groups no row takes are passed over and
// not counted.
void readBlockGroupsDxf(WzDbDxfFiler* pFiler, MLContent_Block& b, const WzDbObjectImpl* pObject)
{
    CtxBlockFiling filing{b, pObject};
    int counted = 0;
    while (counted < 22 && !pFiler->atEndOfSubclass())
        if (wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filing, CtxBlockRows{})) ++counted;
}

// --- The context record --------------------------------------------------------------------


// The opening and closing groups of the block inside a multileader entity.

// The leader roots: a count and each root's table in DWG, one "LEADER{"
// block each in DXF (read by the block's states).
struct McRoots
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, CtxRecordFiling& r)
    {
        const std::int32_t roots = pFiler->readInt32();
        for (std::int32_t i = 0; i < roots; ++i)
        {
            WzMLeaderRoot root;
            CtxRootFiling filing{root, &r.m};
            const WzResult result = wzfields::readDwgRows(pFiler, filing, CtxRootRows{});
            if (result != eOk) return result;
            r.m.m_leaderRoots.append(root);
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxRecordFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.m.m_leaderRoots.length()));
        for (const WzMLeaderRoot& root : r.m.m_leaderRoots)
            wzfields::writeDwgTable(pFiler, CtxRootFiling{const_cast<WzMLeaderRoot&>(root), &r.m}, CtxRootRows{});
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxRecordFiling& r)
    {
        for (const WzMLeaderRoot& root : r.m.m_leaderRoots)
            wzfields::writeDxfTable(pFiler, CtxRootFiling{const_cast<WzMLeaderRoot&>(root), &r.m}, CtxRootRows{});
    }
};

// The content: in DWG the text flag and the text, or else the block flag
// and the block; in DXF 290 and the text groups, then 296 and the block
// groups. A record flagged block without its block writes a default one, so
// that what follows stays in place (the DXF reader takes the groups after
// 296 as block groups).
struct McContent
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, CtxRecordFiling& r)
    {
        WzDbMLeaderAnnotContextImpl& m = r.m;
        const bool text = pFiler->readBool();
        const bool block = !text && pFiler->readBool();
        m.clearContent();
        if (text)
        {
            CtxTextFiling filing{*static_cast<MLContent_Text*>(m.setContentType(2)), &m};
            return wzfields::readDwgRows(pFiler, filing, CtxTextRows{});
        }
        if (block)
        {
            CtxBlockFiling filing{*static_cast<MLContent_Block*>(m.setContentType(1)), &m};
            return wzfields::readDwgRows(pFiler, filing, CtxBlockRows{});
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CtxRecordFiling& r)
    {
        const WzDbMLeaderAnnotContextImpl& m = r.m;
        pFiler->writeBool(m.m_hasTextContent);
        if (m.m_hasTextContent)
        {
            MLContent_Text* pText = m.textContent();
            if (!pText) throw WzError(eIllegalEntityType);
            wzfields::writeDwgTable(pFiler, CtxTextFiling{*pText, &m}, CtxTextRows{});
            return;
        }
        pFiler->writeBool(m.m_hasBlockContent);
        if (!m.m_hasBlockContent) return;
        MLContent_Block fallback;
        MLContent_Block* pBlock = m.blockContent();
        wzfields::writeDwgTable(pFiler, CtxBlockFiling{pBlock ? *pBlock : fallback, &m}, CtxBlockRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CtxRecordFiling& r)
    {
        WzDbMLeaderAnnotContextImpl& m = r.m;
        if (code == 290)
        {
            m.m_hasTextContent = pFiler->readBool();
            if (m.m_hasTextContent)
            {
                // A block content read before goes, and with it its flag.
                if (!m.textContent())
                {
                    m.clearContent();
                    m.setContentType(2);
                }
                readTextGroupsDxf(pFiler, *m.textContent(), &m);
            }
            return true;
        }
        if (code != 296) return false;
        if (pFiler->readBool())
        {
            m.setContentType(1);
            m.m_hasBlockContent = true;
            readBlockGroupsDxf(pFiler, *m.blockContent(), &m);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CtxRecordFiling& r)
    {
        const WzDbMLeaderAnnotContextImpl& m = r.m;
        pFiler->writeBool(290, m.m_hasTextContent);
        MLContent_Text* pText = m.m_hasTextContent ? m.textContent() : nullptr;
        if (pText) wzfields::writeDxfTable(pFiler, CtxTextFiling{*pText, &m}, CtxTextRows{});
        pFiler->writeBool(296, m.m_hasBlockContent);
        if (!m.m_hasBlockContent) return;
        MLContent_Block fallback;
        MLContent_Block* pBlock = m.blockContent();
        wzfields::writeDxfTable(pFiler, CtxBlockFiling{pBlock ? *pBlock : fallback, &m}, CtxBlockRows{});
    }
};

// The plane follows its axes as soon as they are read from DWG; a DXF read
// rebuilds it at the end of the block.
struct McPlane
{
    static void after(WzDbDwgFiler*, CtxRecordFiling& r) { r.m.rebuildPlane(); }
    static void after(WzDbDxfFiler*, CtxRecordFiling&) {}
};

// The rows of WzDbMLeaderAnnotContext.fields.def as one visit.
#define WZ_ROWS CtxRecordRows
#define WZ_ROWS_TABLE "database/multileader/WzDbMLeaderAnnotContext.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzMLeaderRoot& lastRoot(WzArray<WzMLeaderRoot>& roots) { return roots[roots.length() - 1]; }

WzMLeaderLine& lastLine(WzArray<WzMLeaderRoot>& roots)
{
    WzArray<WzMLeaderLine>& lines = lastRoot(roots).m_leaderLines;
    return lines[lines.length() - 1];
}

} // namespace

std::uint16_t mleaderReadUInt16(WzDbDwgFiler* pFiler) { return std::uint16_t(pFiler->readInt16()); }

void mleaderWriteUInt16(WzDbDwgFiler* pFiler, std::uint16_t value) { pFiler->writeInt16(std::int16_t(value)); }

WzResult WzDbMLeaderAnnotContextImpl::readDwgData(WzDbDwgFiler* pFiler)
{
    m_leaderRoots.setLogicalLength(0);
    m_hasTextContent = false;
    m_hasBlockContent = false;
    CtxRecordFiling record{*this};
    return wzfields::readDwgRows(pFiler, record, CtxRecordRows{});
}

void WzDbMLeaderAnnotContextImpl::writeDwgData(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, CtxRecordFiling{const_cast<WzDbMLeaderAnnotContextImpl&>(*this)}, CtxRecordRows{});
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
        // Each state offers the group to the rows of the part it is in;
        // groups none takes are passed over.
        switch (state)
        {
        case 1:
        {
            CtxRecordFiling record{*this};
            wzfields::readDxfGroupRows(pFiler, code, record, CtxRecordRows{});
            break;
        }
        case 2:
        {
            CtxRootFiling record{lastRoot(m_leaderRoots), this};
            wzfields::readDxfGroupRows(pFiler, code, record, CtxRootRows{});
            break;
        }
        case 3:
        {
            CtxLineFiling record{lastLine(m_leaderRoots), this};
            wzfields::readDxfGroupRows(pFiler, code, record, CtxLineRows{});
            break;
        }
        // After a root's lines only its attachment direction; after the
        // roots only the record's top and bottom attachments (the rows'
        // U16 groups).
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
        // So is a line break's point without its partner: the writers file
        // one end per start and would make up the missing one.
        for (std::uint32_t j = 0; j < root.m_leaderLines.length(); ++j)
            for (std::uint32_t k = 0; k < root.m_leaderLines[j].m_breaks.length(); ++k)
            {
                WzMLeaderLineBreak& b = root.m_leaderLines[j].m_breaks[k];
                const std::uint32_t pairs = std::min(b.m_startPoints.length(), b.m_endPoints.length());
                b.m_startPoints.setLogicalLength(pairs);
                b.m_endPoints.setLogicalLength(pairs);
            }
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
    wzfields::writeDxfTable(pFiler, CtxRecordFiling{const_cast<WzDbMLeaderAnnotContextImpl&>(*this), inner},
                            CtxRecordRows{});
}
