#pragma once
// Host application services: what a drawing database asks of its host (find
// files, open, read and recover drawings, report progress and warnings, name
// fallback fonts, the temporary folder, the host-level system variables, and
// shared service objects). One object lives for the whole process.
//
// The operations that need the database, the file loaders, fonts, hatch or the
// modeler call the late-bound hooks of WzHostAppHooks, which those subsystems
// fill in at start-up; a missing hook gives the quiet answer the services give
// for a missing service.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzStreamBuf;
class WzDbStub;
class WzRxModule;
class WzRxSystemServices;
class WzRxThreadPoolService;
class WzDbHostAppServices;

struct WzHostAppHooks
{
    // A new database made for these services (database module).
    WzRxObjectPtr (*createDatabase)(WzDbHostAppServices* pServices, bool bDefaults, int measurement) = nullptr;
    // Reads a drawing from a stream (file input).
    WzRxObjectPtr (*readFileFromStream)(WzDbHostAppServices* pServices, WzStreamBuf* pStream, int flags,
                                        bool bAllowCPConversion, const WzString& password) = nullptr;
    // Recovers a damaged drawing; a null report is replaced by a temporary one.
    WzRxObjectPtr (*recoverFile)(WzDbHostAppServices* pServices, WzStreamBuf* pStream, WzRxObject* pAuditInfo,
                                 const WzString& password) = nullptr;
    // The file name of an object that is a database; empty for anything else.
    WzString (*databaseFileName)(WzRxObject* pObject, bool* pIsDatabase) = nullptr;
    WzRxClass* (*databaseClass)() = nullptr;
    WzResult (*runPendingReaderOperation)(WzRxObject* pDatabase) = nullptr;
    WzRxObjectPtr (*createPlotSettingsValidator)() = nullptr;
    WzRxObjectPtr (*createPasswordCache)() = nullptr;
    // Hands the services to a new hatch pattern manager.
    void (*attachHatchPatternManager)(WzRxObject* pManager, WzDbHostAppServices* pServices) = nullptr;
    // Asks a modeler geometry creator for a B-rep builder of a kind.
    WzResult (*createBrepBuilder)(WzRxObject* pCreator, WzRxObjectPtr& rBuilder, int kind) = nullptr;
    // Description of the object of an id ("Class(handle)") or its handle text.
    WzString (*describeObjectId)(WzDbStub* pId) = nullptr;
    // Font services: loading a text style's fonts, and the typeface of a
    // TrueType font that can draw a character the given font lacks.
    bool (*loadStyleFonts)(WzRxObject* pTextStyle, WzRxObject* pStyleRecord, WzDbHostAppServices* pServices) = nullptr;
    WzString (*fontForCharacter)(WzRxObject* pFont, char32_t character, WzRxObject* pDatabase) = nullptr;
    // Entry function of the drawing-database module, made at start-up under
    // the name "HV_Db.dll".
    WzRxModule* (*databaseModuleEntry)(const WzString& moduleName) = nullptr;
    // Loading and unloading of the database root module ("HV_DbRoot.dll"),
    // which the database module loads first and unloads last.
    void (*loadRootModule)() = nullptr;
    void (*unloadRootModule)() = nullptr;
    // The preview device of a database (render module); null when its
    // active view shows nothing that can be pictured.
    WzGsDevicePtr (*newPreviewDevice)(WzRxObject* pDatabase) = nullptr;
};

void setHostAppHooks(const WzHostAppHooks& hooks);
const WzHostAppHooks& hostAppHooks();

// Base of the host services (font map, thread pool and bitmap device live with
// the database's drawing context; in this system they answer empty).
class WzDbBaseHostAppServices : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseHostAppServices)

    virtual void warning(const void* pContext, const WzString& text);
    void warning(const void* pContext, WzResult code);
    void warning(WzResult code) { warning(nullptr, code); }
    void warning(const WzString& text) { warning(nullptr, text); }

    // Flag of newBitmapDevice asking for a preview of what the database shows.
    static constexpr std::uint32_t kPreviewBitmapDevice = 0x8;
    // With the preview flag, a device holding a picture of the centred square
    // of what the database's active view shows (WzError_NotThatKindOfClass
    // for an object that is no database); otherwise, or when there is
    // nothing to picture, a bitmap device of the graphics module
    // "WinOpenGL.hvv": null when that module is missing (as it is in this
    // system) or anything on the way fails. The first argument is not used.
    virtual WzGsDevicePtr newBitmapDevice(WzRxObject* pUnused = nullptr, WzRxObject* pDatabase = nullptr,
                                          std::uint32_t flags = 0);
    // The thread-pool service: the module "ThreadPool" loaded without a
    // report; null when there is none (as in this system). A module of
    // another kind throws WzError_NotThatKindOfClass.
    virtual WzSmartPtr<WzRxThreadPoolService> threadPool();
};

class WzTypefaceDescriptor;

class WzDbHostAppProgressMeter
{
public:
    virtual ~WzDbHostAppProgressMeter() = default;
    virtual void start(const WzString& text = WzString()) = 0;
    virtual void stop() = 0;
    virtual void meterProgress() = 0;
    virtual void setLimit(int max) = 0;
};

// A progress meter that shows nothing.
class DefProgressMeter : public WzDbHostAppProgressMeter
{
public:
    void start(const WzString& = WzString()) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
};

class WzDbHostAppServices : public WzDbBaseHostAppServices
{
    WZ_RX_DECLARE_MEMBERS(WzDbHostAppServices)

    WzDbHostAppServices();
    ~WzDbHostAppServices() override;

    // The default file search (see WzFileSearch.h); empty when not found.
    virtual WzString findFile(const WzString& fileName, WzRxObject* pDatabase = nullptr, int hint = 0);
    virtual WzDbHostAppProgressMeter* newProgressMeter() = 0;
    virtual void releaseProgressMeter(WzDbHostAppProgressMeter*) {}

    // Answered from the library information (WzDbLibraryInfo).
    virtual WzString product();
    virtual WzString program() { return product(); }
    virtual WzString companyName();
    virtual WzString releaseVersion();
    virtual int releaseMajorVersion();
    virtual int releaseMinorVersion();
    virtual WzString versionString();

    using WzDbBaseHostAppServices::warning;
    virtual WzString formatMessage(std::uint32_t code);
    // A warning of a named group ("FNTSUBST" font substitutions); handed to
    // warning() unless a host sorts warnings by group.
    virtual void reportWarning(const WzString& group, const WzString& text)
    {
        (void)group;
        warning(nullptr, text);
    }

    virtual bool loadStyleFonts(WzRxObject* pTextStyle, WzRxObject* pStyleRecord);
    virtual WzString fontForCharacter(WzRxObject* pFont, char32_t character, WzRxObject* pDatabase);
    virtual void fontServicesNotify(int, int, int) {}
    virtual WzString alternateFontName() const { return getFONTALT(); }
    virtual WzString fontMapFileName() const { return WzString(); }
    // Empty for font kind 3, else the font map's answer (empty without a map).
    virtual WzString mappedFontName(const WzString& fontName, int fontKind);
    virtual WzString substituteFont(const WzString& fontName, int fontKind);
    virtual WzString unsupportedName() { return WzString(u"*unsupported*"); }
    // The font services' folders (those of "ACAD", empty entries skipped);
    // false when none, or when no font services are registered.
    virtual bool fontSearchPaths(std::vector<WzString>& paths);
    virtual WzString tempPath();
    // The font file of a TrueType face, asked of the font services registered
    // under "WzDbFontServices"; false when none are registered. A registry
    // entry of another class throws WzError_NotThatKindOfClass.
    virtual bool findTrueTypeFile(const WzTypefaceDescriptor& descriptor, WzString& fileName);

    // Task kinds of threadCount.
    enum ThreadTask
    {
        kTaskRegeneration = 1,
        kTaskLoading = 2,
    };
    // Bit 0x1: multithreaded loading; bit 0x2: multithreaded regeneration.
    std::uint16_t multithreadingFlags() const { return m_multithreadingFlags; }
    void setMultithreadingFlags(std::uint16_t flags) { m_multithreadingFlags = flags; }
    // Threads to use for a task kind: the thread-pool service's count when
    // the task's multithreading flag is set, else 1; 1 without a service
    // (there is none in this system).
    virtual std::uint32_t threadCount(int taskKind);

    // Whether DWG loaders check the CRC of every section and record (yes).
    virtual bool wantsFullCrcCheck() { return true; }
    // Whether dimension blocks are rebuilt (the module "RecomputeDimBlock"
    // is loaded); yes.
    virtual bool recomputeDimBlocksRequired() { return true; }

    virtual WzResult createBrepBuilder(WzRxObjectPtr& rBuilder, int kind);
    virtual WzRxClass* databaseClass();
    virtual WzRxObjectPtr createDatabase(bool bDefaults = true, int measurement = 0);
    // Opens `path` for reading through the system services and reads it.
    virtual WzRxObjectPtr readFile(const WzString& path, int flags = 0, bool bAllowCPConversion = false,
                                   std::uint32_t shareMode = 0x40, const WzString& password = WzString());
    virtual WzRxObjectPtr readFileFromStream(WzStreamBuf* pStream, int flags = 0, bool bAllowCPConversion = false,
                                             const WzString& password = WzString());
    virtual WzRxObjectPtr recoverFile(WzStreamBuf* pStream, WzRxObject* pAuditInfo = nullptr,
                                      const WzString& password = WzString());
    // The code's text, then "\n" and the object's description for a non-null id.
    virtual void warning(const void* pContext, WzResult code, WzDbStub* pId);
    void warning(WzResult code, WzDbStub* pId) { warning(nullptr, code, pId); }

    virtual WzRxObject* plotSettingsValidator();
    virtual WzRxObjectPtr layoutManager();
    virtual WzRxObjectPtr passwordCache();
    virtual WzRxObject* hatchPatternManager();
    // No dialog here: answers false, so encrypted drawings are refused.
    virtual bool getPassword(const WzString& drawingName, WzString& password);
    virtual WzResult runPendingReaderOperation(WzRxObject* pDatabase);
    virtual void thumbnailSize(int& width, int& height);
    // The drawing's file name + ".history", opened for reading and writing
    // when both are granted; null otherwise.
    virtual WzSmartPtr<WzStreamBuf> openHistoryStream(WzRxObject* pDatabase);

#define WZ_HOST_SYSVAR(name, type, def, kind, read, check, access) WZ_HOST_SYSVAR_ACCESS_##access(name, type)
#define WZ_HOST_SYSVAR_ACCESS_Virtual(name, type)               \
    virtual type get##name() const { return m_##name; }         \
    virtual void set##name(const type& value) { m_##name = value; }
#define WZ_HOST_SYSVAR_ACCESS_Plain(name, type)         \
    type get##name() const { return m_##name; }         \
    void set##name(const type& value) { m_##name = value; }
#include "runtime/host/WzHostAppSysVars.def"
#undef WZ_HOST_SYSVAR
#undef WZ_HOST_SYSVAR_ACCESS_Virtual
#undef WZ_HOST_SYSVAR_ACCESS_Plain

    // The user name the drawing's fields and LOGINNAME show: the host's
    // setting, empty unless given (never the account the process runs under).
    void setUserName(const WzString& name) { m_userName = name; }
    const WzString& userName() const { return m_userName; }

    // Folders searched first for files a drawing names (native paths).
    void setSupportFolders(const std::vector<std::string>& folders) { m_supportFolders = folders; }
    const std::vector<std::string>& supportFolders() const { return m_supportFolders; }
    // Folders searched first for fonts (native paths; the settings' "FontPaths").
    void setFontFolders(const std::vector<std::string>& folders) { m_fontFolders = folders; }
    const std::vector<std::string>& fontFolders() const { return m_fontFolders; }

    // What one drawing loads of the external drawings it references (their
    // own references included): whether it loads any, how many at most and
    // how many bytes of their files at most.
    struct XrefLoadLimits
    {
        bool m_loading = true;
        std::uint32_t m_maxDrawings = 64;
        std::uint64_t m_maxBytes = std::uint64_t(256) << 20;
    };
    void setXrefLoadLimits(const XrefLoadLimits& limits) { m_xrefLoadLimits = limits; }
    const XrefLoadLimits& xrefLoadLimits() const { return m_xrefLoadLimits; }

private:
#define WZ_HOST_SYSVAR(name, type, def, kind, read, check, access) type m_##name = type(def);
#include "runtime/host/WzHostAppSysVars.def"
#undef WZ_HOST_SYSVAR
    std::uint16_t m_multithreadingFlags = 0;
    WzString m_userName;

    std::mutex m_layoutManagerLock;
    std::mutex m_validatorLock;
    std::mutex m_passwordCacheLock;
    WzRxObjectPtr m_pLayoutManager;
    WzRxObjectPtr m_pPlotSettingsValidator;
    WzRxObjectPtr m_pPasswordCache;
    std::vector<std::string> m_supportFolders;
    std::vector<std::string> m_fontFolders;
    XrefLoadLimits m_xrefLoadLimits;
};

class WzDbHostAppServices2 : public WzDbHostAppServices
{
};

// The program's services; the progress meter is part of the same object and
// prints through the console text hook.
class HvHostAppServices : public WzDbHostAppServices2, public WzDbHostAppProgressMeter
{
public:
    HvHostAppServices();
    ~HvHostAppServices() override;

    WzDbHostAppProgressMeter* newProgressMeter() override { return this; }

    void start(const WzString& text = WzString()) override;
    void stop() override;
    void meterProgress() override;
    void setLimit(int max) override;

    int meterCount() const { return m_count; }
    void setMeterQuiet(bool quiet) { m_quiet = quiet; }
    WzRxObject* hatchPatternManager() override;

private:
    WzString m_prefix;
    int m_limit = 0;
    int m_count = 0;
    int m_lastPrinted = 0;
    bool m_quiet = false;
    WzRxObjectPtr m_pHatchPatternManager;
};

// Start-up of the engine: the runtime with the host's services object, then
// the drawing-database module "HV_Db.dll" (when its entry hook is set), kept
// with one reference until shut-down.
void engineInitialize(WzRxSystemServices* pServices);
// Releases the database module and stops the runtime.
void engineUninitialize();

// Version code of a drawing-file version string ("AC1015" 23 ...); 32766 for
// any other text.
int dwgVersionFromString(const char* versionText);
