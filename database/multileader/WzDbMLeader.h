#pragma once
// The multileader: leader lines running from points in the drawing to a
// landing beside a content (a multiline text or a block). Its geometry is an
// annotation context record of its own; an annotative multileader keeps one
// more per annotation scale in its per-scale context data.

#include "database/entities/WzDbEntity.h"

class WzDbMLeaderImpl;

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
