#pragma once
// Runtime start-up and shut-down.
//
// rxInitialize starts the runtime with the host's system services: it
// registers the kernel classes, creates the dynamic linker with the system
// registry and fills the registry with "ClassDictionary", "ServiceDictionary"
// (holding "ProtocolReactorManager") and the command stack
// ("WZRX_REGISTERED_COMMANDS"). Each further call only counts; the matching
// rxUninitialize calls undo the count, and the last one tears everything down
// in order. While a module is still referenced the last call throws a WzError
// with "Can't unload locked modules\n" and the module listing, and the runtime
// stays up.

#include <cstddef>

class WzString;
class WzRxClass;
class WzRxSystemServices;
class WzRxObject;
template <class T> class WzSmartPtr;

// True when this call started the runtime, false when it was running already.
bool rxInitialize(WzRxSystemServices* pServices);
// WzError 255 when the runtime is not running.
void rxUninitialize();

// "WzDbFontServices" while the runtime runs, empty otherwise: the registry key
// of the font services.
const WzString& rxFontServicesKey() noexcept;

// The classes registered by the start-up, by name: their descriptor (null
// while not registered), their count and their names.
WzRxClass* rxKernelClassDesc(const char16_t* className) noexcept;
std::size_t rxKernelClassCount() noexcept;
const char16_t* rxKernelClassName(std::size_t index) noexcept;

// A higher library's claim on a start-up row registered by name: the
// descriptor slot its own code reads (its class's desc()) and the creation
// function the row registers with (null for none). The runtime registers the
// row as before, only into that slot and with that function, so it never
// depends on the library.
struct WzRxKernelClassBinding
{
    const char16_t* name;
    WzRxClass** pSlot;
    WzSmartPtr<WzRxObject> (*pfnCreate)();
};
// Binds rows by name; meant for static initialisation. False, with nothing
// bound, when a name is not a by-name start-up row, a slot is null or the
// runtime is running.
bool rxBindKernelClasses(const WzRxKernelClassBinding* pRows, std::size_t count) noexcept;
