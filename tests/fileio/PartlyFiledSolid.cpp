#include "PartlyFiledSolid.h"

#include "database/meshes/WzDbMeshesImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzRxClass.h"

WZ_RX_DEFINE_MEMBERS_CONS(PartlyFiledSolid, WzDbSolid, &PartlyFiledSolid::pseudoConstructor)

PartlyFiledSolid::PartlyFiledSolid() : WzDbSolid(new WzDbSolidImpl()) {}

WzRxObjectPtr PartlyFiledSolid::pseudoConstructor()
{
    return WzRxObjectPtr(new PartlyFiledSolid(), kWzAttach);
}

PartlyFiledSolids::PartlyFiledSolids(WzDbDatabase* pDb)
{
    PartlyFiledSolid::rxInit();
    WzDbObjectPtr pObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    auto* pModel = static_cast<WzDbBlockTableRecord*>(pObject.get());
    for (int i = 0; i < 2; ++i)
    {
        WzSmartPtr<PartlyFiledSolid> pSolid(new PartlyFiledSolid(), kWzAttach);
        pSolid->applyDatabaseDefaults(pDb);
        const double d = 10.0 * (i + 1);
        pSolid->setPointAt(0, WzGePoint3d(d, 0.0, 0.0));
        pSolid->setPointAt(1, WzGePoint3d(d + 3.0, 0.5, 0.0));
        pSolid->setPointAt(2, WzGePoint3d(d, 4.0 + i, 0.0));
        pSolid->setPointAt(3, WzGePoint3d(d + 2.0, 5.0, 0.0));
        pSolid->m_heldOnly = 7 + i;
        pModel->appendEntity(pSolid.get());
    }
}

// The solids stay in their drawing, which goes after the engine stops, as
// the objects of every class do.
PartlyFiledSolids::~PartlyFiledSolids() { PartlyFiledSolid::rxUninit(); }
