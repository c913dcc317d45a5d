// The multileader's property getters and its leader queries and edits on
// the record in force.

#include <cmath>

#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Answers property queries and carries out vertex, dogleg and break edits on a multileader. Public
// methods first pass the open check in mlqRead or mlqWrite, then fetch the record in force through
// mlqRecord, and find roots and lines by their stored indexes instead of array positions. The
// entity's own fields serve as settings and as fallbacks where the record has no matching content.
// A line's last vertex is not stored: mlqLastVertex derives it from the root, and setLastVertex
// reverses that calculation by moving the content and roots. The edit flags link setVertex with
// grip stretching.
const WzDbMLeaderImpl* mlqRead(const WzDbMLeader* p)
{
    return static_cast<const WzDbMLeaderImpl*>(WzDbObject::requireReadOpen(p));
}

// The open check must come before the implementation is fetched, so that an edit cannot start on
// an object not open for writing.
WzDbMLeaderImpl* mlqWrite(WzDbMLeader* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p));
}

// Does no open check itself; callers go through mlqRead or mlqWrite first. The reference is to the
// live record, so setters edit through it directly.
WzDbMLeaderAnnotContextImpl& mlqRecord(const WzDbMLeader* p)
{
    return *const_cast<WzDbMLeaderImpl*>(static_cast<const WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)))
                ->currentContextData(p);
}

// The root a line belongs to (by its root index), else the first root that
// holds it.
WzMLeaderRoot* mlqRootOf(WzDbMLeaderAnnotContextImpl& r, const WzMLeaderLine* pLine)
{
    // The stored index wins over actual membership. The fallback compares addresses, so pLine must
    // point into this record's arrays; a copy of a line would not be found.
    if (WzMLeaderRoot* pRoot = r.findRoot(pLine->m_rootIndex)) return pRoot;
    for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        for (const WzMLeaderLine& line : r.m_leaderRoots[i].m_leaderLines)
            if (&line == pLine) return &r.m_leaderRoots[i];
    return nullptr;
}

// The closest point of the record's plane.
WzGePoint3d mlqOntoPlane(const WzDbMLeaderAnnotContextImpl& r, const WzGePoint3d& point)
{
    const WzGeVector3d n = r.m_plane.normal();
    // Written as a negation so that a NaN length is caught as well as zero; the point then comes
    // back unchanged. Otherwise, a plane through the origin with normal (0,0,2) takes (1,2,5) to
    // (1,2,0).
    if (!(n.length() > 0.0)) return point;
    const WzGeVector3d u = n.normal();
    return point - u * (point - r.m_plane.pointOnPlane()).dotProduct(u);
}

// Decides whether the line stops at the connection point, with the landing as a separate piece.
// Normally this needs an enabled dogleg, a landing longer than 1e-8, an attachment direction other
// than 1 and a leader type other than 2. A line without vertices also counts when the entity
// expects text or a block that its record does not hold.
bool mlqHasDogleg(const WzDbMLeaderImpl* p, const WzDbMLeaderAnnotContextImpl& r, const WzMLeaderRoot& root,
                  const WzMLeaderLine& line)
{
    if (!p->m_enableDogleg) return false;
    if (root.m_attachmentDirection != 1 && root.m_landingDistance > 1e-8 && p->m_leaderType != 2) return true;
    if (!line.m_vertices.isEmpty()) return false;
    return (p->m_contentType == 2 && !r.m_hasTextContent) || (p->m_contentType == 1 && !r.m_hasBlockContent);
}

// Without a separate dogleg the line runs on to the landing's far end: connection (4,0), direction
// (1,0) and distance 2 give (6,0). With a dogleg, or with attachment direction 1, it is the
// connection point (4,0).
WzGePoint3d mlqLastVertex(const WzDbMLeaderImpl* p, const WzDbMLeaderAnnotContextImpl& r, const WzMLeaderRoot& root,
                          const WzMLeaderLine& line)
{
    if (mlqHasDogleg(p, r, root, line) || p->m_textAttachmentDirection == 1) return root.m_connectionPoint;
    return root.m_connectionPoint + root.m_doglegDirection * root.m_landingDistance;
}
} // namespace

WzDbObjectId WzDbMLeader::styleId() const { return mlqRead(this)->m_styleId; }
std::uint16_t WzDbMLeader::leaderType() const { return mlqRead(this)->m_leaderType; }
WzCmColor WzDbMLeader::leaderLineColor() const { return mlqRead(this)->m_leaderLineColor; }
WzCmColor WzDbMLeader::textColor() const { return mlqRead(this)->m_textColor; }
WzDbObjectId WzDbMLeader::blockContentId() const { return mlqRead(this)->m_blockContentId; }
std::uint16_t WzDbMLeader::textAttachmentDirection() const { return mlqRead(this)->m_textAttachmentDirection; }

// An annotative multileader reports 0 instead of its stored scale.
double WzDbMLeader::scale() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    return p->m_isAnnotative ? 0.0 : p->m_scale;
}

bool WzDbMLeader::enableDogleg() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    return p->m_textAttachmentDirection == 0 && p->m_enableDogleg;
}

// The record's type is the answer, except when it says 0 while the entity is set to text and the
// record has no text; the entity's type 2 is then reported.
std::uint16_t WzDbMLeader::contentType() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    if (r.m_contentType == 0 && p->m_contentType == 2 && !r.m_hasTextContent) return 2;
    return r.m_contentType;
}

std::uint16_t WzDbMLeader::blockConnectionType() const
{
    // Called only for its open check; the value comes from the record.
    mlqRead(this);
    return mlqRecord(this).m_blockConnectionType;
}

WzGePoint3d WzDbMLeader::blockPosition() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const MLContent_Block* pBlock = mlqRecord(this).blockContent();
    // The flag is read from the default context even when another record is in force, so both that
    // flag and the block in the current record are required.
    if (!p->m_defaultContext.m_hasBlockContent || !pBlock) throw WzError(eInvalidContextOfExecution);
    return pBlock->m_location;
}

WzGePoint3d WzDbMLeader::textLocation() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    if (const MLContent_Text* pText = r.textContent()) return pText->m_location;
    // A text multileader whose record has no text yet gets a default point; for other content the
    // call is an error and throws.
    if (p->m_contentType == 2 && !r.m_hasTextContent) return WzGePoint3d();
    throw WzError(eInvalidContextOfExecution);
}

namespace
{
// The block content of the record in force when its content is a block
// (null otherwise: the entity's values answer).
const MLContent_Block* mlqBlockOfRecord(const WzDbMLeader* p, const WzDbMLeaderAnnotContextImpl*& pRecord)
{
    // Set before the type test, so the caller receives the record even when null is returned.
    pRecord = &mlqRecord(p);
    if (pRecord->m_contentType != 1) return nullptr;
    return pRecord->blockContent();
}
} // namespace

WzCmColor WzDbMLeader::blockContentColor() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl* r = nullptr;
    const MLContent_Block* pBlock = mlqBlockOfRecord(this, r);
    return pBlock ? pBlock->m_color : p->m_blockContentColor;
}

// The record keeps the block scale multiplied by the context scale, so it is divided out: a stored
// 6 at context scale 2 is reported as 3. The entity's fallback value is returned as it stands.
WzGeScale3d WzDbMLeader::blockContentScale() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl* r = nullptr;
    const MLContent_Block* pBlock = mlqBlockOfRecord(this, r);
    if (!pBlock) return p->m_blockContentScale;
    // A record without a usable scale holds its block at scale 1.
    const double c = r->m_contextScale;
    const double f = std::isfinite(c) && c != 0.0 ? 1.0 / c : 1.0;
    return WzGeScale3d(pBlock->m_scale.sx * f, pBlock->m_scale.sy * f, pBlock->m_scale.sz * f);
}

double WzDbMLeader::blockContentRotation() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl* r = nullptr;
    const MLContent_Block* pBlock = mlqBlockOfRecord(this, r);
    return pBlock ? pBlock->m_rotation : p->m_blockContentRotation;
}

WzSmartPtr<WzDbMText> WzDbMLeader::mtext() const
{
    mlqRead(this);
    return makeMLeaderMText(this, mlqRecord(this), true, true);
}

// Returns the m_index values that findRoot accepts, which need not be 0, 1, 2 in order. Earlier
// entries in the array are discarded.
void WzDbMLeader::getLeaderIndexes(WzArray<std::int32_t>& indexes) const
{
    mlqRead(this);
    indexes.setLogicalLength(0);
    for (const WzMLeaderRoot& root : mlqRecord(this).m_leaderRoots) indexes.append(root.m_index);
}

void WzDbMLeader::getLeaderLineIndexes(std::int32_t rootIndex, WzArray<std::int32_t>& indexes) const
{
    mlqRead(this);
    // Cleared before the lookup, so the caller's array is empty even when an unknown root makes
    // the call throw.
    indexes.setLogicalLength(0);
    const WzMLeaderRoot* pRoot = mlqRecord(this).findRoot(rootIndex);
    if (!pRoot) throw WzError(eInvalidIndex);
    for (const WzMLeaderLine& line : pRoot->m_leaderLines) indexes.append(line.m_index);
}

WzResult WzDbMLeader::numVertices(std::int32_t lineIndex, int& count) const
{
    mlqRead(this);
    const WzMLeaderLine* pLine = mlqRecord(this).findLeaderLine(lineIndex);
    if (!pLine) return eInvalidIndex;
    // The extra one is the derived last vertex: a line with two stored vertices reports 3. On
    // failure count is left alone.
    count = int(pLine->m_vertices.length()) + 1;
    return eOk;
}

WzGePoint3d WzDbMLeader::getVertex(std::int32_t lineIndex, int vertexIndex) const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    const WzMLeaderLine* pLine = r.findLeaderLine(lineIndex);
    if (!pLine) throw WzError(eInvalidIndex);
    const int stored = int(pLine->m_vertices.length());
    // An index equal to the stored count is valid and means the derived vertex. With two stored, 0
    // and 1 are read from the line, 2 is calculated and 3 throws.
    if (vertexIndex < 0 || vertexIndex > stored) throw WzError(eInvalidVertexIndex);
    if (vertexIndex < stored) return pLine->m_vertices[std::uint32_t(vertexIndex)];
    const WzMLeaderRoot* pRoot = mlqRootOf(r, pLine);
    if (!pRoot) throw WzError(eInvalidIndex);
    return mlqLastVertex(p, r, *pRoot, *pLine);
}

// Gives the same point as getVertex at the final index, but reports an unknown line or root by a
// result code and leaves point untouched.
WzResult WzDbMLeader::getLastVertex(std::int32_t lineIndex, WzGePoint3d& point) const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    const WzMLeaderLine* pLine = r.findLeaderLine(lineIndex);
    const WzMLeaderRoot* pRoot = pLine ? mlqRootOf(r, pLine) : nullptr;
    if (!pRoot) return eInvalidIndex;
    point = mlqLastVertex(p, r, *pRoot, *pLine);
    return eOk;
}

WzResult WzDbMLeader::setVertex(std::int32_t lineIndex, int vertexIndex, const WzGePoint3d& point)
{
    WzDbMLeaderImpl* p = mlqWrite(this);
    WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    WzMLeaderLine* pLine = r.findLeaderLine(lineIndex);
    if (!pLine) return eInvalidIndex;
    const int stored = int(pLine->m_vertices.length());
    if (vertexIndex < 0 || vertexIndex > stored) return eInvalidVertexIndex;
    // During a grip stretch bit 0x1 is set and bit 0x2 is not added. This has to happen here,
    // before the hand-over to setLastVertex, which does not touch the flags.
    if (!(p->m_editFlags & 0x1u)) p->m_editFlags |= 0x2u;
    if (vertexIndex == stored) return setLastVertex(lineIndex, point);
    // Projected first, so that an edit cannot take a vertex out of the leader's plane.
    pLine->m_vertices[std::uint32_t(vertexIndex)] = mlqOntoPlane(r, point);
    return eOk;
}

// Since the last vertex is derived, it is changed by moving what it depends on: base point,
// content and all roots move by the same amount, while stored line vertices stay. The last
// vertices of other lines therefore move too.
WzResult WzDbMLeader::setLastVertex(std::int32_t lineIndex, const WzGePoint3d& point)
{
    WzDbMLeaderImpl* p = mlqWrite(this);
    WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    WzMLeaderLine* pLine = r.findLeaderLine(lineIndex);
    WzMLeaderRoot* pRoot = pLine ? mlqRootOf(r, pLine) : nullptr;
    if (!pRoot) return eInvalidIndex;
    WzGePoint3d target = mlqOntoPlane(r, point);
    // Undoes the addition in mlqLastVertex. With connection (4,0), direction (1,0), distance 2 and
    // no dogleg, asking for (9,0) gives target (7,0) and a move of (3,0); reading the vertex back
    // then yields (9,0).
    if (!mlqHasDogleg(p, r, *pRoot, *pLine) && p->m_textAttachmentDirection != 1)
        target -= pRoot->m_doglegDirection * pRoot->m_landingDistance;
    const WzGeVector3d move = target - pRoot->m_connectionPoint;
    r.m_contentBasePoint += move;
    if (MLContent_Text* pText = r.textContent()) pText->m_location += move;
    if (MLContent_Block* pBlock = r.blockContent())
    {
        pBlock->m_location += move;
        // The block's transform holds its position as well, so it must move together with
        // m_location.
        pBlock->m_transform = WzGeMatrix3d::translation(move) * pBlock->m_transform;
    }
    for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i) r.m_leaderRoots[i].m_connectionPoint += move;
    return eOk;
}

WzGeVector3d WzDbMLeader::getDoglegDirection(std::int32_t rootIndex) const
{
    mlqRead(this);
    const WzMLeaderRoot* pRoot = mlqRecord(this).findRoot(rootIndex);
    if (!pRoot) throw WzError(eInvalidIndex);
    return pRoot->m_doglegDirection;
}

// Takes an unscaled length and stores it scaled: 4 at context scale 2 becomes 8, which
// doglegLength turns back into 4. An unknown root is ignored without an error, and the override
// flag is then not set.
void WzDbMLeader::setDoglegLength(std::int32_t rootIndex, double length)
{
    WzDbMLeaderImpl* p = mlqWrite(this);
    WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    WzMLeaderRoot* pRoot = r.findRoot(rootIndex);
    if (!pRoot) return;
    pRoot->m_landingDistance = length * r.m_contextScale;
    p->m_overrideFlags |= 0x80u;
}

double WzDbMLeader::doglegLength(std::int32_t rootIndex) const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    const WzMLeaderRoot* pRoot = const_cast<WzDbMLeaderAnnotContextImpl&>(r).findRoot(rootIndex);
    if (!pRoot) throw WzError(eInvalidInput);
    // The root is checked first, so an unknown index throws even where the answer would be 0.
    if (p->m_textAttachmentDirection != 0) return 0.0;
    return pRoot->m_landingDistance / r.m_contextScale;
}

// The first root speaks for the whole multileader. With no roots the entity's own length is used,
// divided by the entity's scale instead of the context scale.
double WzDbMLeader::doglegLength() const
{
    const WzDbMLeaderImpl* p = mlqRead(this);
    const WzDbMLeaderAnnotContextImpl& r = mlqRecord(this);
    if (!r.m_leaderRoots.isEmpty()) return doglegLength(r.m_leaderRoots[0].m_index);
    return p->m_doglegLength / p->m_scale;
}

// The breaks are checked in full before the assignment, so a bad entry leaves the old ones in
// place. The new array replaces the old one, and an empty array clears it.
WzResult WzDbMLeader::setLeaderLineBreaks(std::int32_t lineIndex, const WzArray<WzMLeaderLineBreak>& breaks)
{
    mlqWrite(this);
    WzMLeaderLine* pLine = mlqRecord(this).findLeaderLine(lineIndex);
    if (!pLine) return eInvalidIndex;
    for (const WzMLeaderLineBreak& b : breaks)
    {
        const std::int32_t segment = std::int32_t(b.m_segmentIndex);
        // Because the derived end adds one vertex, the number of segments equals the number of
        // stored vertices: two stored vertices allow segments 0 and 1.
        if (segment < 0 || std::uint32_t(segment) >= pLine->m_vertices.length()) return eInvalidInput;
        if (b.m_startPoints.length() != b.m_endPoints.length()) return eInvalidInput;
    }
    pLine->m_breaks = breaks;
    return eOk;
}

WzResult WzDbMLeader::setLandingBreaks(std::int32_t rootIndex, const WzArray<WzGePoint3d>& starts,
                                       const WzArray<WzGePoint3d>& ends)
{
    mlqWrite(this);
    WzMLeaderRoot* pRoot = mlqRecord(this).findRoot(rootIndex);
    if (!pRoot) return eInvalidIndex;
    // Start and end points are paired by position, so unequal lengths are refused before either
    // array is replaced.
    if (starts.length() != ends.length()) return eInvalidInput;
    pRoot->m_breakStartPoints = starts;
    pRoot->m_breakEndPoints = ends;
    return eOk;
}

WzResult WzDbMLeader::subMoveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset)
{
    WzDbMLeaderImpl* p = mlqWrite(this);
    // Marks the stretch while the base class handles the grips, so that setVertex calls made
    // during it do not add bit 0x2.
    p->m_editFlags |= 0x1u;
    struct ClearStretch
    {
        WzDbMLeaderImpl* p;
        // Clearing in a destructor ends the stretch on a normal return and also when the base call
        // throws; a bit left behind would keep later setVertex calls from setting 0x2.
        ~ClearStretch() { p->m_editFlags &= ~0x1u; }
    } clear{p};
    return WzDbEntity::subMoveGripPointsByIndex(indices, offset);
}
