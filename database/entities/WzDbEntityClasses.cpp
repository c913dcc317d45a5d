/*
 * Defines the class members of the entity, vertex, frame and OLE frame classes through one macro,
 * and their constructors, which pass the implementation record up to WzDbObject.
 */
#include "database/entities/WzDbEntityClasses.h"

#include "database/blockref/WzDbFrame.h"
#include "database/blockref/WzDbOleFrame.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbVertex.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

// --- base classes ----------------------------------------------------------

// Descriptors and registration values come from the class table.
WZ_DB_DEFINE_MEMBERS(WzDbEntity, WzDbObject, AcDbEntity)
WZ_DB_DEFINE_MEMBERS(WzDbVertex, WzDbEntity, AcDbVertex)
WZ_DB_DEFINE_MEMBERS(WzDbFrame, WzDbEntity, AcDbFrame)
WZ_DB_DEFINE_MEMBERS(WzDbOleFrame, WzDbFrame, AcDbOleFrame)

WzDbEntity::WzDbEntity(WzDbEntityImpl* pImpl) noexcept : WzDbObject(pImpl) {}
// The parameter type matters: entity code casts the stored record back to WzDbEntityImpl with an
// unchecked static_cast, so no other kind of record may come in here.
WzDbVertex::WzDbVertex(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbFrame::WzDbFrame(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbOleFrame::WzDbOleFrame(WzDbEntityImpl* pImpl) noexcept : WzDbFrame(pImpl) {}
