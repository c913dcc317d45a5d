#pragma once
// The arguments of the modeling operations a 3D solid, region, body or
// surface keeps for which this system's modeler has no implementation: each
// operation reads those it takes and answers 3 "Not implemented yet" once
// they pass its checks.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"
#include "database/objectmodel/WzDbSubentityPath.h"

class WzDbEntity;

struct WzDbModelingArgs
{
    const WzDbEntity* pEntity = nullptr;  // must have a body where one is taken
    const WzRxObject* pObject = nullptr;
    double distance = 0.0;                // also the value a face operation scales by
    double angle = 0.0;
    std::int32_t kind = 0;
    bool flag = false;
    WzDbSubentityId subentity;            // the face of the entity's operations that take one
    WzArray<WzRxObjectPtr>* pOutput = nullptr;  // given back empty
    std::int32_t* pValue = nullptr;             // answered 0
};
