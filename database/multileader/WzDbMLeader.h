#pragma once
// The multileader: leader lines running from points in the drawing to a
// landing beside a content (a multiline text or a block). Its geometry is an
// annotation context record of its own; an annotative multileader keeps one
// more per annotation scale in its per-scale context data.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/multileader/WzMLeaderLineBreak.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"

class WzDbMLeaderImpl;
class WzDbMText;

class WzDbMLeader : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbMLeader)

    static WzSmartPtr<WzDbMLeader> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The multileader's own flag (61 unless open).
    bool isAnnotative() const;
    // Write-open step; nothing for the flag it has. Turning on gives a
    // multileader without scale data data for the current annotation scale
    // (122 "No Database" outside a database) and counts it; turning off keeps
    // the geometry of the record in force, drops every scale and uncounts.
    void setAnnotative(bool annotative);
    // An annotative multileader (by its own flag) lowers (erasing) or raises
    // (un-erasing) its database's count of annotative objects.
    WzResult subErase(bool erasing) override;

    // Properties (61 unless open). scale: 0 for an annotative multileader;
    // enableDogleg: false for vertical text attachment whatever is stored;
    // contentType and blockConnectionType: of the record in force.
    WzDbObjectId styleId() const;
    std::uint16_t leaderType() const;
    WzCmColor leaderLineColor() const;
    WzCmColor textColor() const;
    WzDbObjectId blockContentId() const;
    std::uint16_t textAttachmentDirection() const;
    double scale() const;
    bool enableDogleg() const;
    std::uint16_t contentType() const;
    std::uint16_t blockConnectionType() const;
    // 225 "Invalid context of execution" without a block content.
    WzGePoint3d blockPosition() const;
    // (0,0,0) for a text multileader whose record has no text yet; 225 for
    // any other record without text.
    WzGePoint3d textLocation() const;
    // The block content as the record in force holds it (its scale back at
    // scale 1) when that record's content is a block; else the entity's own
    // values.
    WzCmColor blockContentColor() const;
    WzGeScale3d blockContentScale() const;
    double blockContentRotation() const;
    // A new multiline text outside any database from the text of the record
    // in force, with the multileader's "TEXT" field; null without text.
    WzSmartPtr<WzDbMText> mtext() const;

    // Leader queries and edits on the record in force, by root index and
    // leader line index (28 "Invalid index" when none has it). A line's last
    // vertex follows from its root: the connection point, or past the
    // landing when the line has no dogleg.
    void getLeaderIndexes(WzArray<std::int32_t>& indexes) const;
    void getLeaderLineIndexes(std::int32_t rootIndex, WzArray<std::int32_t>& indexes) const;
    WzResult numVertices(std::int32_t lineIndex, int& count) const;
    // Vertex 0 up to the stored count (the last vertex); 72 outside.
    WzGePoint3d getVertex(std::int32_t lineIndex, int vertexIndex) const;
    WzResult getLastVertex(std::int32_t lineIndex, WzGePoint3d& point) const;
    // The point goes into the plane; the last vertex moves the content.
    WzResult setVertex(std::int32_t lineIndex, int vertexIndex, const WzGePoint3d& point);
    WzResult setLastVertex(std::int32_t lineIndex, const WzGePoint3d& point);
    WzGeVector3d getDoglegDirection(std::int32_t rootIndex) const;
    void setDoglegLength(std::int32_t rootIndex, double length);
    // 5 "Invalid input" for an unknown root; 0 for vertical attachment.
    double doglegLength(std::int32_t rootIndex) const;
    double doglegLength() const;
    // 5 when a break's segment is not a stored segment or its start and end
    // counts differ: every break is checked before anything changes.
    WzResult setLeaderLineBreaks(std::int32_t lineIndex, const WzArray<WzMLeaderLineBreak>& breaks);
    WzResult setLandingBreaks(std::int32_t rootIndex, const WzArray<WzGePoint3d>& starts,
                              const WzArray<WzGePoint3d>& ends);
    // Uniformly scaled orthogonal matrices only (137; a copy: 135). Every
    // record follows; a mirrored text keeps reading forward unless MIRRTEXT
    // is on.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // Where a leader coming along direction joins the content of the record
    // in force (the origin without roots and without content).
    WzResult connectionPoint(const WzGeVector3d& direction, WzGePoint3d& point) const;
    // Moves the multileader in its plane: type 0 everything, 1 all but the
    // arrowhead points, 2 the content and landings only. autoSwitch turns
    // landings that end up on the wrong side.
    WzResult moveMLeader(const WzGeVector3d& offset, int moveType, bool autoSwitch);
    // A grip stretch marks the geometry as stretched while it runs.
    WzResult subMoveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset) override;

    // The database's current multileader style (when it has none), the
    // style's values and the database's multileader scale.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A new or changed multileader lays out every record and asks for its
    // breaks (never while a file is read); the style's reactors follow new,
    // erased and unerased multileaders.
    void subClose() override;
    // A change of the style reaches the values the multileader does not
    // override.
    void onModify(const WzDbObject* pObject) override;
    // The leader linetype and, for text content, the text style.
    void audit(WzAuditInfo* pAuditInfo) override;

    // Parts by selection marker (type 5 only, 189 otherwise; 5 for a marker
    // naming no part): arrowhead n + 1, leader line n + 5001, landing k +
    // 10001, text 15001, its frame 15002, block 15004, attribute 15005 + i.
    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // A leader line, a landing, the block with its attributes or the text,
    // as a new entity; null for a part that makes none.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // Deleting a leader line removes it, and its root when no line is left.
    WzResult subSubentityOperation1(const WzDbSubentityPathArray& paths) override;
    // 153 while no explode collector is registered.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // A clone keeps its copied geometry through its first close.
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;

    // After the entity's data: the "AcDbMLeader" fields with the own
    // annotation context record. A 2010 or later record of another format
    // version than 2 asks to be kept as a proxy (1).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // The subclass "AcDbMLeader": the context block, then the entity groups
    // in any order. 5 for a 2010 or later block without its leading 270, 1
    // for a 270 other than 2. The result-buffer filer of an annotative
    // multileader shows and takes the record of the current scale.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

    // The content (marker 15001 text, 15004 block), the text's frame or rules
    // (15002), then root by root (10001 + root index) each leader line (5001 +
    // line index) with its arrowhead (1 + line index), and the landing. The
    // extents pass reports the box of the content, leader lines and
    // arrowheads. An annotative multileader draws per viewport.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The content's box with the leader lines and their arrowheads; 0 also
    // for an empty box.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

protected:
    explicit WzDbMLeader(WzDbMLeaderImpl* pImpl) noexcept;
};

using WzDbMLeaderPtr = WzSmartPtr<WzDbMLeader>;
