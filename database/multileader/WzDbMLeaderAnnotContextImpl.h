#pragma once
// The records that hold a multileader's geometry for one annotation scale:
// the annotation context record with its leader roots, leader lines and
// content (a multiline text or a block insertion). The multileader keeps one
// such record of its own; an annotative one keeps one more per scale inside
// its per-scale context data objects, whose record derives from this one.

#include <cstdint>
#include <memory>

#include "database/annotation/WzDbObjectContextData.h"
#include "database/multileader/WzMLeaderLineBreak.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbMLeader;
class WzDbMLeaderImpl;

struct WzMLeaderLine
{
    WzMLeaderLine();

    // The line's points; its last point follows from its root.
    WzArray<WzGePoint3d> m_vertices;
    WzArray<WzMLeaderLineBreak> m_breaks;
    std::int32_t m_index = 0;
    std::int32_t m_rootIndex = 0;
    std::uint16_t m_leaderType = 1;
    WzCmColor m_lineColor;  // by block
    WzDbObjectId m_lineTypeId;
    std::int32_t m_lineWeight = -2;
    double m_arrowheadSize = 0.0;
    WzDbObjectId m_arrowheadId;
    std::uint32_t m_overrideFlags = 0;
};

// One landing with its leader lines.
struct WzMLeaderRoot
{
    bool m_leaderStateFlag = false;
    bool m_landingFlag = false;
    WzGePoint3d m_connectionPoint;
    WzGeVector3d m_doglegDirection;
    WzArray<WzGePoint3d> m_breakStartPoints;
    WzArray<WzGePoint3d> m_breakEndPoints;
    std::int32_t m_index = 0;
    double m_landingDistance = 0.0;  // scaled by the record's contextScale
    WzArray<WzMLeaderLine> m_leaderLines;
    std::uint16_t m_attachmentDirection = 0;  // 0 horizontal, 1 vertical
};

// Base of the content records; type 1 block, 2 text.
class CMLContent
{
public:
    explicit CMLContent(std::uint16_t type) : m_type(type) {}
    virtual ~CMLContent() = default;
    CMLContent(const CMLContent&) = delete;
    CMLContent& operator=(const CMLContent&) = delete;

    void copyBase(const CMLContent& other);
    // Every field of a record of the same class (nothing for another class).
    virtual void copyFrom(const CMLContent& other) = 0;

    std::uint16_t m_type;
    WzGePoint3d m_location;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_rotation = 0.0;
};

class MLContent_Text : public CMLContent
{
public:
    MLContent_Text();
    void copyFrom(const CMLContent& other) override;

    WzString m_contents;
    WzDbObjectId m_textStyleId;
    WzGeVector3d m_direction{1.0, 0.0, 0.0};
    double m_width = 0.0;
    double m_height = 0.0;
    double m_lineSpacingFactor = 1.0;
    std::uint16_t m_lineSpacingStyle = 1;
    WzCmColor m_color;  // by block
    std::uint16_t m_attachment = 1;
    std::uint16_t m_flowDirection = 5;
    WzCmColor m_backgroundColor;  // by layer
    double m_backgroundScaleFactor = 0.0;
    std::uint32_t m_backgroundTransparency = 0x01000000;
    bool m_backgroundEnabled = false;
    bool m_backgroundMaskFill = false;
    std::uint16_t m_columnType = 0;
    bool m_autoHeight = false;
    double m_columnWidth = 0.0;
    double m_columnGutter = 0.0;
    bool m_columnFlowReversed = false;
    WzArray<double> m_columnSizes;
    bool m_wordBreak = false;
    bool m_textFlag = false;  // DWG only
};

class MLContent_Block : public CMLContent
{
public:
    MLContent_Block();
    void copyFrom(const CMLContent& other) override;

    WzDbObjectId m_blockRecordId;
    WzGeScale3d m_scale{1.0, 1.0, 1.0};
    WzCmColor m_color;  // by block
    WzGeMatrix3d m_transform;
};

class WzDbMLeaderAnnotContextImpl : public WzDbAnnotScaleObjectContextDataImpl
{
public:
    WzDbMLeaderAnnotContextImpl();
    WzDbMLeaderAnnotContextImpl(const WzDbMLeaderAnnotContextImpl&) = delete;
    WzDbMLeaderAnnotContextImpl& operator=(const WzDbMLeaderAnnotContextImpl&) = delete;

    // The content when it is of that kind, else null.
    CMLContent* contentOfType(std::uint16_t kind) const;
    MLContent_Text* textContent() const { return static_cast<MLContent_Text*>(contentOfType(2)); }
    MLContent_Block* blockContent() const { return static_cast<MLContent_Block*>(contentOfType(1)); }
    // A fresh content of the kind (1 block, 2 text; any other kind none),
    // unless the record already holds that kind.
    CMLContent* setContentType(std::uint16_t kind);
    // A copy of the source's content (none for a source of another type).
    CMLContent* setContentFrom(const CMLContent& source);
    void clearContent();
    // Every field of the other record but its annotation scale; the content
    // is copied, the arrays are shared until either side writes.
    void assign(const WzDbMLeaderAnnotContextImpl& other);
    // The overall scale becomes newScale (0 or not finite: nothing changes);
    // sizes and landing distances grow by newScale / contextScale, and the
    // last root's landing (and the text on it) moves with them. pEntity: the
    // multileader the record is for (or null), which measures a centred or
    // right text and lays a block content out again to follow its root.
    void setScale(double newScale, const WzDbMLeader* pEntity = nullptr);
    // The first root whose index is index, or null.
    WzMLeaderRoot* findRoot(std::int32_t index);
    // The first line, through the roots in order, whose index is index, or
    // null.
    WzMLeaderLine* findLeaderLine(std::int32_t index);
    // The plane through planeOrigin spanned by the axes (normalised; a
    // degenerate axis is replaced by the other's perpendicular).
    void rebuildPlane();

    // One record in DWG form; the version decides the later fields. A record
    // read past its end throws the filer's error (fields read so far stay).
    WzResult readDwgData(WzDbDwgFiler* pFiler);
    // WzError 25 for a record flagged text whose content is no text.
    void writeDwgData(WzDbDwgFiler* pFiler) const;
    // One context block; inner: without the wrapping 300 "CONTEXT_DATA{" and
    // 301 "}" (the per-scale data objects). 5 for a block that starts with a
    // group other than 300 or 40.
    WzResult readDxfBlock(WzDbDxfFiler* pFiler, bool inner);
    void writeDxfBlock(WzDbDxfFiler* pFiler, bool inner) const;

    WzArray<WzMLeaderRoot> m_leaderRoots;
    double m_contextScale = 1.0;
    WzGePoint3d m_contentBasePoint;
    double m_textHeight = 0.0;
    double m_arrowheadSize = 0.0;
    double m_landingGap = 0.0;
    std::uint16_t m_textLeftAttachment = 0;
    std::uint16_t m_textRightAttachment = 0;
    std::uint16_t m_textAlignment = 0;
    std::uint16_t m_blockConnectionType = 0;
    bool m_hasTextContent = false;
    bool m_hasBlockContent = false;
    WzGePlane m_plane;
    WzGePoint3d m_planeOrigin;
    WzGeVector3d m_planeXAxis;
    WzGeVector3d m_planeYAxis;
    bool m_planeNormalReversed = false;
    std::uint16_t m_contentType = 0;
    std::uint16_t m_textTopAttachment = 9;
    std::uint16_t m_textBottomAttachment = 9;
    std::unique_ptr<CMLContent> m_pContent;
};

// The colour of new multileader records.
WzCmColor mleaderByBlockColor();

// Operations on the arrays of roots and lines (each copies a shared buffer
// before it writes). rootAt: WzError 28 for a position at or past the end;
// firstRoot: null for an empty array; insertLeaderLines: copies of the range
// [first, last) before position, WzError 5 for a position past the end or a
// reversed range (a range of the same array is copied whole first).
WzMLeaderRoot& rootAt(WzArray<WzMLeaderRoot>& roots, std::uint32_t position);
WzMLeaderRoot* firstRoot(WzArray<WzMLeaderRoot>& roots);
WzMLeaderRoot& appendRoot(WzArray<WzMLeaderRoot>& roots);
WzMLeaderLine& appendLeaderLine(WzArray<WzMLeaderLine>& lines);
void insertLeaderLines(WzArray<WzMLeaderLine>& lines, std::uint32_t position, const WzMLeaderLine* first,
                       const WzMLeaderLine* last);
void appendLeaderLines(WzArray<WzMLeaderLine>& lines, const WzArray<WzMLeaderLine>& other);

// A DXF group that has no place where it stands (an arrowhead before its
// entry, a break point before its break): passed over and reported to the
// host as a warning naming it.
void reportMisplacedMLeaderGroup(WzDbDxfFiler* pFiler, int code);

// The unsigned 16-bit fields go through the filer's BS.
std::uint16_t mleaderReadUInt16(WzDbDwgFiler* pFiler);
void mleaderWriteUInt16(WzDbDwgFiler* pFiler, std::uint16_t value);
