#pragma once
// Stand-ins for the DXF records whose name covers several entity classes:
// VERTEX, POLYLINE, INSERT and DIMENSION. The loader makes one for such a
// record; it reads just enough to choose the class, makes the real entity,
// hands it its id and lets it read the whole record from the same place.

#include <cstdint>

#include "database/entities/WzDbEntity.h"

class WzDbDxfBaseImpl;

class WzDbDxfBase : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfBase)

    // Reads the record: chooses and makes the real entity, binds the
    // dispatcher's id to it and lets it read from where the record began.
    // 69 "Bad Dxf sequence" when no class fits (the id stays here).
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    // The groups before the first subclass marker: owner (330) and
    // paper-space flag (67); without an owner the space block the flag names.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;

    // The real entity for the verdict in flags(); false when none fits.
    virtual bool createEntity(WzSmartPtr<WzDbEntity>& pEntity) = 0;

    // The verdict read so far (meaning per dispatcher).
    std::int16_t flags() const;
    void setFlags(std::int16_t flags);
    // The entity made by readDxf, or null.
    WzDbEntity* createdEntity() const;

protected:
    explicit WzDbDxfBase(WzDbDxfBaseImpl* pImpl) noexcept;
    // The common groups; a failure there is not passed on.
    void readCommonFields(WzDbDxfFiler* pFiler);
    // R12: reads up to the first group 70, which sets flags.
    WzResult readFlagsR12(WzDbDxfFiler* pFiler);
};

// VERTEX: 2D, 3D polyline, polygon mesh and polyface mesh vertices and face
// records.
class WzDbDxfVertex : public WzDbDxfBase
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfVertex)
    explicit WzDbDxfVertex(WzDbDxfBaseImpl* pImpl) noexcept : WzDbDxfBase(pImpl) {}

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    bool createEntity(WzSmartPtr<WzDbEntity>& pEntity) override;
};

// POLYLINE: 2D and 3D polylines, polygon and polyface meshes. Reading one
// also tells the loader which class the following VERTEX records take.
class WzDbDxfPolyline : public WzDbDxfBase
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfPolyline)
    explicit WzDbDxfPolyline(WzDbDxfBaseImpl* pImpl) noexcept : WzDbDxfBase(pImpl) {}

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    bool createEntity(WzSmartPtr<WzDbEntity>& pEntity) override;

private:
    void setVertexMapping(WzDbDxfFiler* pFiler) const;
};

// INSERT: block reference or multiple insert.
class WzDbDxfInsert : public WzDbDxfBase
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfInsert)
    explicit WzDbDxfInsert(WzDbDxfBaseImpl* pImpl) noexcept : WzDbDxfBase(pImpl) {}

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    bool createEntity(WzSmartPtr<WzDbEntity>& pEntity) override;
};

// DIMENSION: the seven dimension kinds by the type in group 70.
class WzDbDxfDimension : public WzDbDxfBase
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfDimension)
    explicit WzDbDxfDimension(WzDbDxfBaseImpl* pImpl) noexcept : WzDbDxfBase(pImpl) {}

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // Types above 6 fit no class.
    bool createEntity(WzSmartPtr<WzDbEntity>& pEntity) override;
};

// Lets the class table make the four dispatchers. The DXF reader calls it when
// the program starts; nothing else names these classes, so a static
// registration here would be dropped from a static link.
void wzDbRegisterDxfDispatchers() noexcept;
