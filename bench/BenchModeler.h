// The engine with the modeler started, once for the whole program, whichever
// benchmark asks first (each may run alone or after another).

#pragma once

#include "BenchEngine.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"

inline WzBenchEngine& wzBenchModeler()
{
    WzBenchEngine& engine = wzBenchEngine();
    if (!WzModelerGeometryCreatorABImpl::desc())
        static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)))->initApp();
    return engine;
}
