#pragma once
// The marker entity that opens a block definition. It has no geometry; in
// files it is where the block's name, flags, base point, description and
// external-reference path travel, and reading a DXF BLOCK record through it
// finds or makes the block table record the following entities belong to.

#include "database/entities/WzDbEntity.h"

class WzDbBlockBeginImpl;
class WzDbFiler;

class WzDbBlockBegin : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockBegin)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbBlockBegin> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A block name read from DWG while the reading controller keeps block
    // names aside; empty otherwise.
    WzString pendingName() const;

    // The object's own whole read: DXF entities are not put in model space.
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    // DWG: the file filer carries the block name (names starting with '*'
    // rename an owner whose name starts with '*').
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // The owner block's name, flags, base point, path and description. The
    // readers find the block by name, make it when missing (reported), and
    // fill it; the R12 reader makes the block when the begin has no owner.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // 88 "Object was erased" when the block name is taken (the begin is erased).
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;
    // Always 35 "Invalid extents".
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

protected:
    explicit WzDbBlockBegin(WzDbBlockBeginImpl* pImpl) noexcept;

private:
    // The name of a block read without one: the owner block's (not a
    // space's), else one made up from the handle; reported as fixed.
    WzString nameForEmpty(WzDbDatabase* pDb, const WzDbFiler* pFiler) const;
};

using WzDbBlockBeginPtr = WzSmartPtr<WzDbBlockBegin>;

// The extents answer of entities without extents of their own: read access,
// then 35 "Invalid extents".
WzResult noGeomExtents(const WzDbEntity* pEntity);
