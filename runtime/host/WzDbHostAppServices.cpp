/*
 * Gives the default answers to what a drawing database asks of its host: files, fonts, devices,
 * version texts, databases, warnings and shared service objects. Requests leave by late-bound
 * routes: function pointers in g_hooks, objects and classes found in the runtime's registries, and
 * modules loaded by the dynamic linker. Creating, reading or recovering a database throws
 * eNotInitializedYet when its hook is missing, while optional services fall back to an answer such
 * as null, empty or false. Hooks must be set before engineInitialize, which takes the database
 * module's entry from them. The validator, layout manager and password cache are made on first
 * use, each under its own mutex, and then kept.
 */
#include "runtime/host/WzDbHostAppServices.h"

#include "platform/WzFileSystem.h"
#include "platform/WzProfileSettings.h"
#include "runtime/host/WzDbLibraryInfo.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/host/WzGsModule.h"
#include "runtime/host/WzPwdCache.h"
#include "runtime/host/WzRxThreadPoolService.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

WZ_RX_DEFINE_MEMBERS(WzDbBaseHostAppServices, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbHostAppServices, WzDbBaseHostAppServices)

namespace {

// Read and written without a lock, so the subsystems must fill it in before other threads call the
// services.
WzHostAppHooks g_hooks;

WzString fromUtf8(const std::string& text)
{
    const std::u16string wide = wz::platform::utf8ToUtf16(text);
    return WzString(wide.c_str(), static_cast<int>(wide.size()));
}

// An object of a class registered under `name`; 255 when there is none.
WzRxObjectPtr createRegistered(const char16_t* name)
{
    WzRxObjectPtr object = createObjectOfClass(WzString(name));
    if (!object)
        throw WzError(eNotInitializedYet);
    return object;
}

} // namespace

// Replaces the whole set. To add one hook, copy hostAppHooks(), change the copy and pass that
// back; a fresh structure would clear the others.
void setHostAppHooks(const WzHostAppHooks& hooks) { g_hooks = hooks; }
const WzHostAppHooks& hostAppHooks() { return g_hooks; }

// Warnings are dropped: they never fail and never reach the user.
void WzDbBaseHostAppServices::warning(const void*, const WzString&) {}

void WzDbBaseHostAppServices::warning(const void* pContext, WzResult code)
{
    // Ends in the virtual text overload, so a host that overrides that one also receives the
    // warnings given by code.
    warning(pContext, ::formatMessage(static_cast<std::uint32_t>(code)));
}

WzRxThreadPoolServicePtr WzDbBaseHostAppServices::threadPool()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker)
        return WzRxThreadPoolServicePtr();
    const WzRxModulePtr pModule = pLinker->loadModule(WzString(u"ThreadPool"), true);
    if (!pModule)
        return WzRxThreadPoolServicePtr();
    auto* pPool = dynamic_cast<WzRxThreadPoolService*>(pModule.get());
    if (!pPool)
        throw WzError_NotThatKindOfClass(pModule->dynamicClass(), rxKernelClassDesc(u"WzRxThreadPoolService"));
    // The returned pointer holds its own reference, which keeps the module alive after pModule
    // goes out of scope.
    return WzRxThreadPoolServicePtr(pPool);
}

WzGsDevicePtr WzDbBaseHostAppServices::newBitmapDevice(WzRxObject*, WzRxObject* pDatabase, std::uint32_t flags)
{
    // The preview hook runs outside the try block, so its errors reach the caller. When the hook
    // is missing or answers null, the graphics module is tried next.
    if (flags & kPreviewBitmapDevice)
    {
        // The render module refuses an object that is no database.
        const WzHostAppHooks& hooks = hostAppHooks();
        if (hooks.newPreviewDevice)
            if (WzGsDevicePtr pDevice = hooks.newPreviewDevice(pDatabase)) return pDevice;
    }
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker)
        return nullptr;
    try
    {
        const WzRxModulePtr pModule = pLinker->loadModule(WzString(u"WinOpenGL.hvv"), true);
        if (!pModule)
            return nullptr;
        // checkedCast throws for a module of another class, and the catch below turns that into
        // null too. Exceptions that are not a WzError still pass through.
        return checkedCast<WzGsModule>(pModule.get())->createBitmapDevice();
    }
    catch (const WzError&)
    {
        // No preview device is no failure of the caller's.
        return nullptr;
    }
}

// The profile settings are read once, here. Without a settings path both folder lists stay empty
// until setSupportFolders or setFontFolders fills them.
WzDbHostAppServices::WzDbHostAppServices()
{
    const std::string profile = wz::platform::profileSettingsPath();
    if (!profile.empty())
    {
        wz::platform::WzProfileSettings settings = wz::platform::readProfileSettings(profile);
        m_supportFolders = std::move(settings.supportFolders);
        m_fontFolders = std::move(settings.fontFolders);
    }
}

WzDbHostAppServices::~WzDbHostAppServices() = default;

WzString WzDbHostAppServices::findFile(const WzString& fileName, WzRxObject* pDatabase, int hint)
{
    WzFileSearchContext context;
    WzString drawingName;
    if (pDatabase && g_hooks.databaseFileName)
    {
        bool isDatabase = false;
        drawingName = g_hooks.databaseFileName(pDatabase, &isDatabase);
        context.hasDatabase = isDatabase;
    }
    // The context points to the local string, so it must not be used after this call. Without a
    // database or its hook the name is simply empty.
    context.pDrawingFileName = &drawingName;
    context.supportFolders = m_supportFolders;
    context.fontFolders = m_fontFolders;
    return findFileDefault(fileName, hint, context);
}

WzString WzDbHostAppServices::product() { return WzDbLibraryInfo::instance().product(); }
WzString WzDbHostAppServices::companyName() { return WzDbLibraryInfo::instance().companyName(); }
WzString WzDbHostAppServices::releaseVersion() { return WzDbLibraryInfo::instance().versionString(); }
int WzDbHostAppServices::releaseMajorVersion() { return WzDbLibraryInfo::instance().majorVersion(); }
int WzDbHostAppServices::releaseMinorVersion() { return WzDbLibraryInfo::instance().minorVersion(); }
WzString WzDbHostAppServices::versionString() { return WzDbLibraryInfo::instance().versionString(); }

WzString WzDbHostAppServices::formatMessage(std::uint32_t code)
{
    // The system services go first, so a host can supply its own texts; the message table answers
    // while there are none.
    if (WzRxSystemServices* pServices = rxSystemServices())
        return pServices->formatMessage(code);
    // The leading :: is needed: a plain formatMessage would find this member and call itself
    // without end.
    return ::formatMessage(code);
}

WzString WzDbHostAppServices::mappedFontName(const WzString&, int)
{
    // Without a font map file there is no mapping.
    return WzString();
}

// An empty answer means no substitute. The gdt exception applies to kind 1 alone and ignores case:
// GDT.SHX gives an empty string, while txt.shx gives alternateFontName().
WzString WzDbHostAppServices::substituteFont(const WzString& fontName, int fontKind)
{
    if (fontKind == 3 || fontKind == 4)
        return WzString();
    if (fontKind == 1 && (fontName.compareNoCase(WzString(u"gdt")) == 0 ||
                          fontName.compareNoCase(WzString(u"gdt.shx")) == 0))
        return WzString();
    return alternateFontName();
}

namespace {
// The font services registered under "WzDbFontServices" in the system
// registry, else in the service dictionary (where the drawing module puts
// them), or null; an entry of another class throws WzError_NotThatKindOfClass.
WzFontServicesPtr registeredFontServices()
{
    // Without a system registry the search ends here; the service dictionary is consulted only
    // when the registry exists but lacks the entry.
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry)
        return nullptr;
    WzRxObjectPtr pEntry = pRegistry->getAt(rxFontServicesKey());
    if (!pEntry)
        if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
            pEntry = pServices->getAt(rxFontServicesKey());
    return checkedCast<WzFontServices>(pEntry.get());
}
} // namespace

bool WzDbHostAppServices::fontSearchPaths(std::vector<WzString>& paths)
{
    const WzFontServicesPtr pFonts = registeredFontServices();
    return pFonts ? pFonts->fontSearchPaths(paths) : false;
}

WzString WzDbHostAppServices::tempPath()
{
    std::string folder = wz::platform::temporaryFolder();
    // This test must come first: back() is undefined on an empty string, and a lone slash would
    // name the root folder.
    if (folder.empty())
        return WzString();
    // Callers can append a file name directly: /tmp becomes /tmp/, while /tmp/ is kept as it is.
    if (folder.back() != '/')
        folder += '/';
    return fromUtf8(folder);
}

bool WzDbHostAppServices::findTrueTypeFile(const WzTypefaceDescriptor& descriptor, WzString& fileName)
{
    const WzFontServicesPtr pFonts = registeredFontServices();
    return pFonts ? pFonts->fontFileForDescriptor(descriptor, fileName, this) : false;
}

std::uint32_t WzDbHostAppServices::threadCount(int taskKind)
{
    // A task kind is not its own flag: kTaskRegeneration is 1 but uses bit 0x2, and kTaskLoading
    // is 2 but uses bit 0x1, so the kind cannot serve as the mask.
    std::uint16_t bit = 0;
    if (taskKind == kTaskRegeneration)
        bit = 0x2;
    else if (taskKind == kTaskLoading)
        bit = 0x1;
    // An unknown kind leaves the bit at 0 and gets one thread whatever the flags are. With flags
    // 0x1, loading goes on to the pool, while regeneration gives 0x1 & 0x2 = 0 and returns 1
    // without loading the pool module.
    if (bit == 0 || (m_multithreadingFlags & bit) == 0)
        return 1;
    const WzRxThreadPoolServicePtr pPool = threadPool();
    // Callers divide work by the count: a pool that answers none gets one.
    return pPool ? std::max<std::uint32_t>(pPool->threadCount(), 1u) : 1u;
}

WzResult WzDbHostAppServices::createBrepBuilder(WzRxObjectPtr& rBuilder, int kind)
{
    // The modeler puts the descriptor of its creator into the service
    // dictionary under this name; the class of that name is the abstract
    // interface, which makes no objects.
    WzRxObjectPtr creator;
    if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
    {
        const WzRxObjectPtr pEntry = pServices->getAt(WzString(u"WzModelerGeometryCreator"));
        // The entry is a class descriptor, not a finished creator. An entry of another type makes
        // the cast null, which ends in eNoInterface below rather than in an exception, with
        // rBuilder untouched.
        if (const auto* pClass = dynamic_cast<const WzRxClass*>(pEntry.get())) creator = pClass->createObject();
    }
    if (!creator || !g_hooks.createBrepBuilder)
        return eNoInterface;
    return g_hooks.createBrepBuilder(creator, rBuilder, kind);
}

WzRxClass* WzDbHostAppServices::databaseClass()
{
    return g_hooks.databaseClass ? g_hooks.databaseClass() : nullptr;
}

WzRxObjectPtr WzDbHostAppServices::createDatabase(bool bDefaults, int measurement)
{
    if (!g_hooks.createDatabase)
        throw WzError(eNotInitializedYet);
    return g_hooks.createDatabase(this, bDefaults, measurement);
}

WzRxObjectPtr WzDbHostAppServices::readFile(const WzString& path, int flags, bool bAllowCPConversion,
                                            std::uint32_t shareMode, const WzString& password)
{
    WzRxSystemServices* pServices = rxSystemServices();
    if (!pServices)
        throw WzError(eNotInitializedYet);
    WzSmartPtr<WzStreamBuf> stream = pServices->createFile(path, kWzFileRead, shareMode, kWzOpenExisting);
    if (!stream)
        throw WzError_FileException(eCantOpenFile, path);
    // Goes through the virtual function, so an override of readFileFromStream serves files opened
    // by path as well. This function's reference to the stream ends on return; a reader that needs
    // the stream longer must hold its own.
    return readFileFromStream(stream.get(), flags, bAllowCPConversion, password);
}

WzRxObjectPtr WzDbHostAppServices::readFileFromStream(WzStreamBuf* pStream, int flags, bool bAllowCPConversion,
                                                      const WzString& password)
{
    if (!g_hooks.readFileFromStream)
        throw WzError(eNotInitializedYet);
    return g_hooks.readFileFromStream(this, pStream, flags, bAllowCPConversion, password);
}

WzRxObjectPtr WzDbHostAppServices::recoverFile(WzStreamBuf* pStream, WzRxObject* pAuditInfo, const WzString& password)
{
    if (!g_hooks.recoverFile)
        throw WzError(eNotInitializedYet);
    return g_hooks.recoverFile(this, pStream, pAuditInfo, password);
}

void WzDbHostAppServices::warning(const void* pContext, WzResult code, WzDbStub* pId)
{
    // This is the virtual member, so texts supplied by the system services are used here, whereas
    // the base class's warning by code reads the message table directly.
    WzString text = formatMessage(static_cast<std::uint32_t>(code));
    if (pId)
    {
        text += u"\n";
        // The id itself is passed on only through this hook; without it the text ends after the
        // line break.
        if (g_hooks.describeObjectId)
            text += g_hooks.describeObjectId(pId);
    }
    warning(pContext, text);
}

WzRxObject* WzDbHostAppServices::plotSettingsValidator()
{
    // The lock covers both the test and the creation, so threads asking at the same time get one
    // object. It is held while the hook runs and is not recursive, so the hook must not ask for
    // the validator again.
    std::lock_guard<std::mutex> guard(m_validatorLock);
    if (!m_pPlotSettingsValidator && g_hooks.createPlotSettingsValidator)
        m_pPlotSettingsValidator = g_hooks.createPlotSettingsValidator();
    // The services object keeps the reference; a caller that may outlive it must take its own. The
    // answer is null while no hook is set, and the next call tries again.
    return m_pPlotSettingsValidator.get();
}

WzRxObjectPtr WzDbHostAppServices::layoutManager()
{
    std::lock_guard<std::mutex> guard(m_layoutManagerLock);
    // When createRegistered throws, the member stays null, so a later call succeeds once the class
    // has been registered.
    if (!m_pLayoutManager)
        m_pLayoutManager = createRegistered(u"WzDbLayoutManager");
    return m_pLayoutManager;
}

WzRxObjectPtr WzDbHostAppServices::passwordCache()
{
    std::lock_guard<std::mutex> guard(m_passwordCacheLock);
    // The cache made first is kept, so a hook set afterwards has no effect on this object.
    if (!m_pPasswordCache)
        m_pPasswordCache = g_hooks.createPasswordCache ? g_hooks.createPasswordCache()
                                                       : WzRxObjectPtr(wzCreatePasswordCache().get());
    return m_pPasswordCache;
}

WzRxObject* WzDbHostAppServices::hatchPatternManager() { return nullptr; }

bool WzDbHostAppServices::getPassword(const WzString&, WzString&) { return false; }

WzResult WzDbHostAppServices::runPendingReaderOperation(WzRxObject* pDatabase)
{
    if (!pDatabase)
        return eInvalidInput;
    if (g_hooks.runPendingReaderOperation)
        g_hooks.runPendingReaderOperation(pDatabase);
    return eOk;
}

void WzDbHostAppServices::thumbnailSize(int& width, int& height)
{
    static constexpr int kSizes[9] = {64, 128, 256, 512, 1024, 1440, 1600, 1920, 2560};
    // The unsigned cast sends a negative setting to the last size, as happens to values just above
    // 8: -1 becomes 65535 and gives 2560, as 9 does, while 2 gives 256.
    const auto index = static_cast<std::uint16_t>(getTHUMBSIZE());
    width = height = kSizes[index > 8 ? 8 : index];
}

bool WzDbHostAppServices::loadStyleFonts(WzRxObject* pTextStyle, WzRxObject* pStyleRecord)
{
    return g_hooks.loadStyleFonts ? g_hooks.loadStyleFonts(pTextStyle, pStyleRecord, this) : false;
}

WzString WzDbHostAppServices::fontForCharacter(WzRxObject* pFont, char32_t character, WzRxObject* pDatabase)
{
    return g_hooks.fontForCharacter ? g_hooks.fontForCharacter(pFont, character, pDatabase) : WzString();
}

WzSmartPtr<WzStreamBuf> WzDbHostAppServices::openHistoryStream(WzRxObject* pDatabase)
{
    WzRxSystemServices* pServices = rxSystemServices();
    if (!pDatabase || !pServices || !g_hooks.databaseFileName)
        return nullptr;
    bool isDatabase = false;
    WzString name = g_hooks.databaseFileName(pDatabase, &isDatabase);
    // An unnamed drawing must stop here, or the path would be just .history. The suffix follows
    // the full name, so plan.dwg leads to plan.dwg.history.
    if (!isDatabase || name.isEmpty())
        return nullptr;
    name += u".history";
    if (!pServices->accessFile(name, kWzFileRead | kWzFileWrite))
        return nullptr;
    return pServices->createFile(name, kWzFileRead | kWzFileWrite, kWzShareDenyWrite, kWzOpenExisting);
}

namespace {
WzSmartPtr<WzRxModule> g_pDatabaseModule;
}

void engineInitialize(WzRxSystemServices* pServices)
{
    // The runtime comes first because the module is registered in it. A repeated call runs
    // rxInitialize again but keeps the module already made.
    rxInitialize(pServices);
    if (g_hooks.databaseModuleEntry && !g_pDatabaseModule)
        g_pDatabaseModule = getOrCreateModule(WzString(u"HV_Db.dll"), g_hooks.databaseModuleEntry);
}

void engineUninitialize()
{
    // Reverse order of start-up: the module is let go while the runtime it was made in is still
    // up.
    g_pDatabaseModule = nullptr;
    rxUninitialize();
}

HvHostAppServices::HvHostAppServices() = default;
HvHostAppServices::~HvHostAppServices() = default;

WzRxObject* HvHostAppServices::hatchPatternManager()
{
    if (!m_pHatchPatternManager)
    {
        WzRxObjectPtr manager = createRegistered(u"WzHatchPatternManager");
        if (g_hooks.attachHatchPatternManager)
            g_hooks.attachHatchPatternManager(manager, this);
        // Stored only after the hook has returned, so when the hook throws, the half-prepared
        // manager is dropped and the next call makes a new one.
        m_pHatchPatternManager = manager;
    }
    return m_pHatchPatternManager.get();
}

// Prints the heading and leaves the counters alone. setLimit() clears them, so call it for each
// new operation, or counting continues from the previous one.
void HvHostAppServices::start(const WzString& text)
{
    if (!m_quiet)
        printConsoleText(u"%ls------- Started %ls\n", m_prefix.chars(), text.chars());
}

void HvHostAppServices::stop()
{
    if (!m_quiet)
        printConsoleText(u"%ls------- Stopped\n", m_prefix.chars());
}

void HvHostAppServices::setLimit(int max)
{
    m_limit = max;
    m_count = 0;
    m_lastPrinted = 0;
    if (!m_quiet)
        printConsoleText(u"%lsMeter Limit: %d\n", m_prefix.chars(), max);
}

void HvHostAppServices::meterProgress()
{
    // Counted even when nothing is printed, so meterCount() gives the steps since the last
    // setLimit().
    ++m_count;
    if (m_quiet || m_limit == 0)
        return;  // a zero limit never prints
    // The zero test above also protects these divisions. The cast keeps the fraction, which
    // integer division would drop: 1 of 200 would give 0 instead of 0.5.
    const double progress = static_cast<double>(m_count) / m_limit * 100.0;
    const double last = static_cast<double>(m_lastPrinted) / m_limit * 100.0;
    // A line appears only after more than 0.7 percentage points since the last one, which keeps
    // long runs from flooding the console. With a limit of 200 a step is worth 0.5, so steps 2 and
    // 4 print 1.00% and 2.00%; with a limit of 100 each step prints.
    if (progress - last > 0.7)
    {
        printConsoleText(u"%lsProgress: %2.2lf%%\n", m_prefix.chars(), progress);
        m_lastPrinted = m_count;
    }
}

int dwgVersionFromString(const char* versionText)
{
    if (!versionText)
        return dwgCode(WzDwgVersion::Unknown);
    // The match is exact: AC1015 gives 23, while ac1015 or a longer text gives the Unknown code.
    // The text must end in a zero, so characters taken straight from a file header have to be
    // terminated first.
    for (const WzDwgVersionText& e : kWzDwgVersionTexts)
        if (std::strcmp(versionText, e.text) == 0)
            return dwgCode(e.version);
    return dwgCode(WzDwgVersion::Unknown);
}
