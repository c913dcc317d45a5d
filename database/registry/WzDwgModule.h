#pragma once
// The database module "HV_Db.dll": starting it registers every database class
// (the 76 with a fixed DWG object type into its class map), publishes the
// database services in the system registry and attaches the protocol
// extensions; stopping it takes all of that back, so that a later start works
// again.

#include <cstdint>

#include "runtime/objects/WzRxClassBases.h"
#include "runtime/objects/WzRxModule.h"

struct WzHostAppHooks;

// The built-in class map: descriptors of the classes with a fixed DWG object
// type, indexed by that type (1 to 82; 0, 9, 54, 55, 58, 59 and 75 stay empty).
// The entries live inside the module and are filled in place.
class WzDbDwgClassMap
{
public:
    static constexpr unsigned kSize = 83;
    // DWG object types of proxy entities and proxy objects.
    static constexpr int kProxyEntityType = 498;
    static constexpr int kProxyObjectType = 499;

    class Entry : public WzDxfClassImpl
    {
    public:
        explicit Entry(WzRxModule* pModule);
        Entry(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn, const WzString& name,
              const WzString& dxfName, const WzString& appName, std::uint32_t proxyFlags,
              std::uint32_t customFlags, std::uint16_t maintVersion, std::uint16_t dwgVersion);
        // The map owns the entries: counting does nothing.
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
    };

    explicit WzDbDwgClassMap(WzRxModule* pModule);
    ~WzDbDwgClassMap();
    WzDbDwgClassMap(const WzDbDwgClassMap&) = delete;
    WzDbDwgClassMap& operator=(const WzDbDwgClassMap&) = delete;

    // The class of a DWG object type: null for an empty entry, WzError 5
    // "Invalid input" past the map.
    WzRxClass* classForNumber(unsigned number) const;
    // The type of a built-in class; 498 for the proxy entity class, 499 for
    // the proxy object class, 0 for any other class.
    int numberForClass(const WzRxClass* pClass) const noexcept;
    // Whether the descriptor is one of the map's entries.
    bool isBuiltInClass(const WzRxClass* pClass) const noexcept;

    // Fills an entry with a class and enters it into the class dictionary;
    // WzError 313 when it is filled already.
    WzRxClass* fill(unsigned number, WzRxClass* pParent, WzPseudoConstructor pfn, const WzString& name,
                    const WzString& dxfName, const WzString& appName, std::uint32_t proxyFlags,
                    std::uint32_t customFlags, int maintVersion, int dwgVersion);
    // Takes a filled entry out of the class dictionary and empties it.
    void empty(WzRxClass* pClass);

private:
    Entry* entry(unsigned number) const noexcept;

    WzRxModule* m_pModule;
    alignas(Entry) unsigned char m_storage[kSize][sizeof(Entry)];
    bool m_filled[kSize] = {};
};

// The class map of the database module while the module object exists.
WzDbDwgClassMap* wzDbDwgClassMap() noexcept;

class WzDwgModule : public WzRxModule
{
public:
    void initApp() override { initModule(); }
    void uninitApp() override { uninitModule(); }

    // Start: WzError 313 (before any service object is made) when the module
    // is started already.
    virtual void initModule();
    // Stop: passes over whatever is gone already.
    virtual void uninitModule();

    WzDbDwgClassMap& classMap() noexcept { return m_classMap; }

    // The running database module (no reference added), or null.
    static WzDwgModule* current() noexcept;

    // The protocol extensions of the database classes: attached at start,
    // detached at stop; exposed so that a part that builds an extension later
    // can attach it again.
    void attachProtocolExtensions();
    void detachProtocolExtensions() noexcept;

protected:
    WzDwgModule();
    ~WzDwgModule() override;

private:
    struct Attachment;
    Attachment* m_pAttached = nullptr;
    WzDbDwgClassMap m_classMap;
    WzSmartPtr<WzRxModule> m_pRootModule;
    // Set while the root module was loaded through the host hooks: how it goes.
    void (*m_pfnUnloadRoot)() = nullptr;
    // The graphics interface module, loaded while this one runs.
    WzRxModule* m_pGiModule = nullptr;
};

// Entry function of the database module: a new module object (count 0) that
// carries the given name.
WzRxModule* createDwgModule(const WzString& moduleName);
// The running database module (set first by its start, cleared last by its
// stop), or null.
WzDwgModule* currentDatabaseModule() noexcept;
// Gives the host services' hooks the database module's entry function, so
// that engine start-up creates the module as "HV_Db.dll".
void wzDbSetHostAppHooks(WzHostAppHooks& hooks) noexcept;
// The readers of drawing files lie in a library above the database: it
// registers here how it fills the host hooks of reading and recovering, and
// wzDbSetHostAppHooks hands the hooks on to it (none are filled without it).
using WzDbReadFileHooksSetter = void (*)(WzHostAppHooks&) noexcept;
void wzDbRegisterReadFileHooks(WzDbReadFileHooksSetter setter) noexcept;
// How the file readers end a partial read (WzDbDatabase::closeInput), which
// they register with the hooks.
class WzDbDatabase;
using WzDbInputCloser = void (*)(WzDbDatabase*);
void wzDbRegisterInputCloser(WzDbInputCloser closer) noexcept;
