#pragma once
// A render material of the legacy render data: read from one reference of
// the block "RM_SDB" and its "AVE_MATERIAL" record, and written back to it.
// Transient and counted; never stored in the database. Granite, marble and
// wood materials are their own classes (WzAveGraniteMaterial, ...), holding
// the values of their procedural parameter block.

#include <vector>

#include "database/scene/ave/WzAveMaterialImpl.h"
#include "runtime/objects/WzRxClass.h"

class WzAveMaterialFiler;
class WzDbDatabase;
class WzDbHandle;

class WzAveMaterial : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzAveMaterial)

    // A new material through the registered class (255 while unregistered).
    static WzSmartPtr<WzAveMaterial> createObject();

    // 0 plain, 1 granite, 2 marble, 3 wood.
    virtual std::int32_t materialKind() const;

    const WzAveMaterialImpl& record() const noexcept { return m_impl; }
    WzAveMaterialImpl& record() noexcept { return m_impl; }

    // Writes the material's record to its reference, made first (with the
    // block "RM_SDB" when missing) when it has none: 0 written, 5 the source
    // is no block reference, 38 an empty name or one another reference
    // holds (compared without regard to case), 122 no database. With a
    // database the source must belong to it; pHandle gives a new reference
    // its handle.
    WzResult writeAveMaterial(WzDbDatabase* pDb, const WzDbHandle* pHandle);

    // A granite, marble or wood material takes its procedural values from the
    // record's parameter block (WzError 46 when the block is too short) and
    // makes that block from them, named and sized for its kind; a plain
    // material does neither.
    void readParameters();
    void writeParameters();

protected:
    WzAveMaterial() = default;
    // The name of the kind's parameter block; null for a plain material.
    virtual const char16_t* parameterBlockName() const;
    virtual void readParameterFields(WzAveMaterialFiler& filer);
    virtual void writeParameterFields(WzAveMaterialFiler& filer) const;

private:
    WzAveMaterialImpl m_impl;
};
using WzAveMaterialPtr = WzSmartPtr<WzAveMaterial>;

// The material of a reference, or null when it holds no "AVE_MATERIAL"
// record. A record cut short or with wrong items keeps what was read.
WzAveMaterialPtr readAveMaterial(const WzDbObjectId& referenceId);
// The material name of a reference ("" when it has none).
WzString readAveMaterialName(const WzDbObjectId& referenceId);
// The direct references of the block "RM_SDB".
void collectAveMaterialReferences(WzDbDatabase* pDb, WzDbObjectIdArray& ids);
// The reference whose material has the name (without regard to case), or null.
WzDbObjectId findAveMaterialReference(WzDbDatabase* pDb, const WzString& name);
// Replaces the array's contents by the materials of the database.
void collectAveMaterials(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& materials);
