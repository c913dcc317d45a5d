// The multileader's annotation context record: defaults, content records,
// copies, the plane and the change of overall scale.

#include <cmath>
#include <vector>

#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/errors/WzError.h"

// Builds, copies and searches the record that holds a multileader's geometry, starting lines and
// contents in the by-block colour made here. A record owns at most one content, a block (type 1)
// or a text (type 2); setContentType, setContentFrom and clearContent change the type number, the
// pointer and the two flags together. assign clones the content, so two records never share one.
// m_plane is derived from the stored origin and axes and needs rebuildPlane after they change.
WzCmColor mleaderByBlockColor() { return WzCmColor::constructFromMethod(WzCmEntityColor::kByBlock); }

WzMLeaderLine::WzMLeaderLine() : m_lineColor(mleaderByBlockColor()) {}

void CMLContent::copyBase(const CMLContent& other)
{
    m_type = other.m_type;
    m_location = other.m_location;
    m_normal = other.m_normal;
    m_rotation = other.m_rotation;
}

MLContent_Text::MLContent_Text() : CMLContent(2), m_color(mleaderByBlockColor()) {}

void MLContent_Text::copyFrom(const CMLContent& other)
{
    const auto* p = dynamic_cast<const MLContent_Text*>(&other);
    // A content of the other class, or the object itself, changes nothing and raises no error;
    // setContentFrom therefore creates the matching class before it copies.
    if (!p || p == this) return;
    copyBase(*p);
    m_contents = p->m_contents;
    m_textStyleId = p->m_textStyleId;
    m_direction = p->m_direction;
    m_width = p->m_width;
    m_height = p->m_height;
    m_lineSpacingFactor = p->m_lineSpacingFactor;
    m_lineSpacingStyle = p->m_lineSpacingStyle;
    m_color = p->m_color;
    m_attachment = p->m_attachment;
    m_flowDirection = p->m_flowDirection;
    m_backgroundColor = p->m_backgroundColor;
    m_backgroundScaleFactor = p->m_backgroundScaleFactor;
    m_backgroundTransparency = p->m_backgroundTransparency;
    m_backgroundEnabled = p->m_backgroundEnabled;
    m_backgroundMaskFill = p->m_backgroundMaskFill;
    m_columnType = p->m_columnType;
    m_autoHeight = p->m_autoHeight;
    m_columnWidth = p->m_columnWidth;
    m_columnGutter = p->m_columnGutter;
    m_columnFlowReversed = p->m_columnFlowReversed;
    m_columnSizes = p->m_columnSizes;
    m_wordBreak = p->m_wordBreak;
    m_textFlag = p->m_textFlag;
}

MLContent_Block::MLContent_Block() : CMLContent(1), m_color(mleaderByBlockColor()) {}

void MLContent_Block::copyFrom(const CMLContent& other)
{
    const auto* p = dynamic_cast<const MLContent_Block*>(&other);
    if (!p || p == this) return;
    copyBase(*p);
    m_blockRecordId = p->m_blockRecordId;
    m_scale = p->m_scale;
    m_color = p->m_color;
    m_transform = p->m_transform;
}

WzDbMLeaderAnnotContextImpl::WzDbMLeaderAnnotContextImpl() { rebuildPlane(); }

CMLContent* WzDbMLeaderAnnotContextImpl::contentOfType(std::uint16_t kind) const
{
    // The record's type, the pointer and the content's own type must agree, so that the result can
    // be cast to the class kind stands for. Asking a block record for kind 2 gives null, as does
    // an empty record.
    if (m_contentType != kind || !m_pContent || m_pContent->m_type != kind) return nullptr;
    return m_pContent.get();
}

void WzDbMLeaderAnnotContextImpl::clearContent()
{
    m_pContent.reset();
    m_contentType = 0;
    m_hasTextContent = false;
    m_hasBlockContent = false;
}

CMLContent* WzDbMLeaderAnnotContextImpl::setContentType(std::uint16_t kind)
{
    // The same kind keeps the content with its values and does not touch the flags. readDxfBlock
    // lowers the flags first, which is why the reading of group 296 raises m_hasBlockContent
    // itself.
    if (kind == m_contentType) return m_pContent.get();
    clearContent();
    if (kind == 1)
    {
        m_pContent = std::make_unique<MLContent_Block>();
        m_hasBlockContent = true;
    }
    else if (kind == 2)
    {
        m_pContent = std::make_unique<MLContent_Text>();
        m_hasTextContent = true;
    }
    else
    {
        return nullptr;
    }
    m_contentType = kind;
    return m_pContent.get();
}

CMLContent* WzDbMLeaderAnnotContextImpl::setContentFrom(const CMLContent& source)
{
    // The source may be this record's own content: copied before it goes.
    std::unique_ptr<CMLContent> pNew;
    if (source.m_type == 1)
        pNew = std::make_unique<MLContent_Block>();
    else if (source.m_type == 2)
        pNew = std::make_unique<MLContent_Text>();
    if (pNew) pNew->copyFrom(source);
    clearContent();
    if (!pNew) return nullptr;
    m_contentType = pNew->m_type;
    (m_contentType == 1 ? m_hasBlockContent : m_hasTextContent) = true;
    m_pContent = std::move(pNew);
    return m_pContent.get();
}

void WzDbMLeaderAnnotContextImpl::assign(const WzDbMLeaderAnnotContextImpl& other)
{
    // Assigning a record to itself would lose its content: clearContent below would delete it
    // before setContentFrom could read it.
    if (&other == this) return;
    m_version = other.m_version;
    m_isDefault = other.m_isDefault;
    m_leaderRoots = other.m_leaderRoots;
    m_contextScale = other.m_contextScale;
    m_contentBasePoint = other.m_contentBasePoint;
    m_textHeight = other.m_textHeight;
    m_arrowheadSize = other.m_arrowheadSize;
    m_landingGap = other.m_landingGap;
    m_textLeftAttachment = other.m_textLeftAttachment;
    m_textRightAttachment = other.m_textRightAttachment;
    m_textAlignment = other.m_textAlignment;
    m_blockConnectionType = other.m_blockConnectionType;
    m_plane = other.m_plane;
    m_planeOrigin = other.m_planeOrigin;
    m_planeXAxis = other.m_planeXAxis;
    m_planeYAxis = other.m_planeYAxis;
    m_planeNormalReversed = other.m_planeNormalReversed;
    m_textTopAttachment = other.m_textTopAttachment;
    m_textBottomAttachment = other.m_textBottomAttachment;
    clearContent();
    // The type and the flags are not copied but follow from the cloned content, so a block flag
    // without a block does not carry over.
    if (other.m_pContent) setContentFrom(*other.m_pContent);
}

void WzDbMLeaderAnnotContextImpl::rebuildPlane()
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    WzGeVector3d x = m_planeXAxis;
    WzGeVector3d y = m_planeYAxis;
    WzGeStatus xStatus = kGeOk;
    WzGeStatus yStatus = kGeOk;
    x.normalize(tol, xStatus);
    y.normalize(tol, yStatus);
    // An axis too short to normalize counts as missing and is replaced by a perpendicular of the
    // other: with x (0,0,0) and y (0,2,0), y becomes (0,1,0) and x its perpVector. The stored axes
    // stay as they are; only m_plane is built from the mended ones.
    const bool xFlat = xStatus != kGeOk;
    const bool yFlat = yStatus != kGeOk;
    if (xFlat && yFlat)
    {
        x = WzGeVector3d::kXAxis;
        y = WzGeVector3d::kYAxis;
    }
    else if (xFlat)
    {
        x = y.perpVector();
    }
    else if (yFlat)
    {
        y = x.perpVector();
    }
    m_plane = WzGePlane(m_planeOrigin, x, y);
}

// Matches m_index, not the position: a root with index 5 stored first is found by 5 here and by 0
// in rootAt. Of equal indexes the first wins. The pointer leads into the array, so adding or
// removing roots can invalidate it.
WzMLeaderRoot* WzDbMLeaderAnnotContextImpl::findRoot(std::int32_t index)
{
    for (std::uint32_t i = 0; i < m_leaderRoots.length(); ++i)
        if (m_leaderRoots[i].m_index == index) return &m_leaderRoots[i];
    return nullptr;
}

// Looks through the lines of all roots in order, so a line whose index repeats one in an earlier
// root cannot be reached here.
WzMLeaderLine* WzDbMLeaderAnnotContextImpl::findLeaderLine(std::int32_t index)
{
    for (std::uint32_t i = 0; i < m_leaderRoots.length(); ++i)
    {
        WzArray<WzMLeaderLine>& lines = m_leaderRoots[i].m_leaderLines;
        for (std::uint32_t k = 0; k < lines.length(); ++k)
            if (lines[k].m_index == index) return &lines[k];
    }
    return nullptr;
}

WzMLeaderRoot& rootAt(WzArray<WzMLeaderRoot>& roots, std::uint32_t position)
{
    if (position >= roots.length()) throw WzError(eInvalidIndex);
    return roots[position];
}

WzMLeaderRoot* firstRoot(WzArray<WzMLeaderRoot>& roots) { return roots.isEmpty() ? nullptr : &roots[0]; }

WzMLeaderRoot& appendRoot(WzArray<WzMLeaderRoot>& roots)
{
    roots.append(WzMLeaderRoot());
    return roots[roots.length() - 1];
}

WzMLeaderLine& appendLeaderLine(WzArray<WzMLeaderLine>& lines)
{
    lines.append(WzMLeaderLine());
    return lines[lines.length() - 1];
}

void insertLeaderLines(WzArray<WzMLeaderLine>& lines, std::uint32_t position, const WzMLeaderLine* first,
                       const WzMLeaderLine* last)
{
    if (position > lines.length() || last < first) throw WzError(eInvalidInput);
    if (first == last) return;
    // Copies first: the range may lie in the buffer the insertion moves.
    const std::vector<WzMLeaderLine> copies(first, last);
    // Each copy goes one place further on, which keeps their order: X and Y inserted at 1 into A,
    // B give A, X, B and then A, X, Y, B. A position equal to the length appends.
    for (std::size_t i = 0; i < copies.size(); ++i) lines.insertAt(position + std::uint32_t(i), copies[i]);
}

void appendLeaderLines(WzArray<WzMLeaderLine>& lines, const WzArray<WzMLeaderLine>& other)
{
    // other may be lines itself; the copies make such a call double the lines once instead of
    // reading an array that grows under the loop.
    const std::vector<WzMLeaderLine> copies(other.begin(), other.end());
    for (const WzMLeaderLine& line : copies) lines.append(line);
}
