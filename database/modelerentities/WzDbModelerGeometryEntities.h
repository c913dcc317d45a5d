#pragma once
// The entities whose geometry is a modeler body: the region, the 3D solid and
// the body. Their records hold the model as read (SAT or SAB bytes, from the
// record or from the drawing's data storage), the cached wires and
// silhouettes, the materials and the change GUID (WzDbModelerRecord.h); a
// solid adds its history link. The in-memory records carry all of it, so
// that undo, an aborted transaction, paging and a clone bring the entity
// back whole.

#include "database/entities/WzDbEntity.h"

class WzDbModelerGeometryImpl;

#define WZ_DB_MODELER_GEOMETRY_ENTITY(Class)                      \
    class Class : public WzDbEntity                               \
    {                                                             \
        WZ_RX_DECLARE_MEMBERS(Class)                              \
        WZ_DB_FILES_OWN_STATE(WzDbEntity)                         \
        WzResult readDwgFields(WzDbDwgFiler* pFiler) override;    \
        void writeDwgFields(WzDbDwgFiler* pFiler) const override; \
        WzResult readDxfFields(WzDbDxfFiler* pFiler) override;    \
        void writeDxfFields(WzDbDxfFiler* pFiler) const override; \
        /* Kind 0 union, 1 intersection, 2 subtraction: this      \
           entity keeps the result, the other loses its model;     \
           5 for another kind, or the entity itself. Both open    \
           for write. */                                          \
        WzResult booleanOper(int kind, Class* pOther);            \
                                                                  \
    protected:                                                    \
        explicit Class(WzDbModelerGeometryImpl* pImpl) noexcept;  \
    };                                                            \
    using Class##Ptr = WzSmartPtr<Class>;

WZ_DB_MODELER_GEOMETRY_ENTITY(WzDbRegion)
WZ_DB_MODELER_GEOMETRY_ENTITY(WzDb3dSolid)

class WzDbBody : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbBody)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)
    // An object owning a record of its own.
    WzDbBody();
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbBody(WzDbModelerGeometryImpl* pImpl) noexcept;
};
using WzDbBodyPtr = WzSmartPtr<WzDbBody>;

#undef WZ_DB_MODELER_GEOMETRY_ENTITY

class WzStreamBuf;

// Appends the model a region, 3D solid or body holds, as it was read (its own
// form and version), to the stream; 5 for another entity or a null stream,
// 207 for one without a model. The entity's model is left rewound.
WzResult wzWriteModelerEntityModel(const WzDbEntity* pEntity, WzStreamBuf* pStream);

// The modeler part of a record after the entity's (the model, the cached
// wires and silhouettes, the materials, the change GUID), for the entities
// that file their own part behind it (the surfaces).
WzResult wzReadModelerPartDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r);
void wzWriteModelerPartDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r);
WzResult wzReadModelerPartDxf(WzDbDxfFiler* pFiler, WzDbModelerGeometryImpl& r);
void wzWriteModelerPartDxf(WzDbDxfFiler* pFiler, const WzDbModelerGeometryImpl& r);
