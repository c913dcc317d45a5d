// The engine started as the component starts it, once for the whole
// program, for the benchmarks that need the database module and its host
// services.

#pragma once

#include "database/registry/WzDwgModule.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

struct WzBenchEngine
{
    WzBenchEngine()
    {
        WzHostAppHooks hooks = hostAppHooks();
        wzDbSetHostAppHooks(hooks);
        wzRenderSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&system);
        services.setMeterQuiet(true);
    }
    WzStaticRxObject<RxSystemServicesImpl> system;
    WzStaticRxObject<HvHostAppServices> services;
};

inline WzBenchEngine& wzBenchEngine()
{
    static WzBenchEngine s_engine;
    return s_engine;
}
