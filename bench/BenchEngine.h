// The engine started as the component starts it, once for the whole
// program, for the benchmarks that need the database module and its host
// services.

#pragma once

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

#include <string>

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

// A shared test drawing (its path below the drawings folder) as the engine's
// host services read it; null when it is no drawing.
inline WzDbDatabasePtr wzBenchReadDrawing(const std::string& name)
{
    const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + name;
    const std::u16string wide(path.begin(), path.end());
    return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(wzBenchEngine().services.readFile(WzString(wide.c_str())).get()));
}
