#pragma once
// How the database reaches the modeler without linking it: the services
// "WzModelerGeometryCreator" and "WzModelerTools" of the service dictionary,
// the module "ModelerGeometry" loaded on first need, and the table of worker
// threads announced before the modeler was there.

#include <cstdint>

#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzStreamBuf.h"

class WzModelerGeometryCreator;

namespace wz::modelerapi
{
inline constexpr const char16_t* kModelerModuleName = u"ModelerGeometry";
// The product the header of every model this system writes names.
inline constexpr const char* kAcisProductId = "Wz ACIS Builder";
inline constexpr const char16_t* kCreatorServiceName = u"WzModelerGeometryCreator";
inline constexpr const char16_t* kToolsServiceName = u"WzModelerTools";
} // namespace wz::modelerapi

// What the service dictionary holds under each name, without loading anything.
WzRxObjectPtr modelerCreatorService();
WzRxObjectPtr modelerToolsService();

// The service, loading "ModelerGeometry" on demand; null when the module
// cannot be found (the next request tries the load again).
WzRxObjectPtr modelerCreator();
WzRxObjectPtr modelerTools();

// The creator of modeler bodies the service names, loading the module on
// first need; null without the module. A service that makes no creator is
// WzError_NotThatKindOfClass.
WzSmartPtr<WzModelerGeometryCreator> modelerGeometryCreator();

// Loads the module silently; the state remembers that a load was tried even
// when no module came back. Throws WzError 435 when worker threads run and no
// main-thread executor takes the load.
WzRxModulePtr loadModelerModuleOnce();

// Whether a load was tried and not undone, and the module it found.
bool modelerModuleLoaded() noexcept;
WzRxModule* loadedModelerModule() noexcept;

// The thread operations the threads counter passes on. Without a creator the
// announcement is kept until the module loads.
bool modelerThreadsStarted(std::uint32_t nThreads, const std::uint32_t* pThreadIds);
void modelerThreadsEnded(std::uint32_t nThreads, const std::uint32_t* pThreadIds);
bool modelerToolsQueryA();
bool modelerToolsQueryB();

// SAT text of the model in the stream (read from its start; the stream is
// rewound), written by the modeler at the model's own version; null when the
// modeler cannot be loaded or cannot read or write the model.
WzStreamBufPtr satCopyOfModel(WzStreamBuf* pModel);

// Hands every kept announcement to modelerThreadsStarted, in order.
void flushPendingModelerThreads();
// Announcements kept, and threads of them not initialised yet.
std::uint32_t pendingModelerThreadBatches();
std::int32_t uninitialisedModelerThreads() noexcept;
// Empties the table (the database module's end).
void clearPendingModelerThreads();
