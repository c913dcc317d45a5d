/*
 * Starts and stops the drawing runtime by counting its users, and answers the runtime's requests
 * for files, passwords and warnings. The application object is a single static that owns the host
 * services, so both live as long as the process. The services in turn reach back to it for the
 * font folders and the warning sink. InitInstance must be matched by ExitInstance, since only the
 * first start and the last stop touch the runtime. Each of the two objects guards its own state
 * with its own mutex.
 */
#include "converter/CQuarvelApp.h"

#include "converter/ConverterText.h"

#include <algorithm>

#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/objects/WzAveModule.h"
#include "database/registry/WzDwgModule.h"
#include "database/tablevalues/fieldevaluator/HvFieldEvaluatorModule.h"
#include "dwfimport/Dwf7ImportModule.h"
#include "graphics/rasterdevice/HvRasterDeviceControl.h"
#include "modeler/autosurf/AutoSurfServicesModule.h"
#include "modeler/service/ModelerModule.h"
#include "platform/WzFileSystem.h"
#include "platform/WzPlatformText.h"
#include "platform/WzProfileSettings.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "render/ole/WzOleItemHandlerModule.h"
#include "render/plotstyles/WzPsPlotStyles.h"
#include "render/raster/HvRasterModule.h"
#include "render/raster/WzRasterProcessor.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// Only modules linked into this program can be listed: the map ends with the
// null entry.
const WzStaticModuleEntry kConverterModules[] = {
    {HvRasterDeviceControl::kModuleName, &hvRasterDeviceModuleEntry},
    {WzRecomputeDimBlockModule::kModuleName, &wzRecomputeDimBlockModuleEntry},
    {HvRasterModule::kModuleName, &wzCreateStaticModule<HvRasterModule>},
    {WzRasterProcessingServicesImpl::kModuleName, &wzCreateStaticModule<WzRasterProcessingServicesImpl>},
    {kPlotStyleServicesModuleName, &wzPlotStyleServicesModuleEntry},
    {WzOleItemHandlerModuleImpl::kModuleName, &wzCreateStaticModule<WzOleItemHandlerModuleImpl>},
    {HV_DWF_IMPORT::kDwfImportModuleName, &wzDwfImportModuleEntry},
    // Loaded by every layout set-up for the drawing's legacy render lights.
    {WzAveModule::kModuleName, &wzAveModuleEntry},
    // Listed for hosts that ask for it by name; the conversion never does.
    {HvFieldEvaluatorModule::kModuleName, &wzFieldEvaluatorModuleEntry},
    // Loaded on the first need of a modeler body.
    {ModelerModule::kModuleName, &wzModelerModuleEntry},
    {AutoSurfServicesModule::kModuleName, &wzAutoSurfServicesModuleEntry},
    {nullptr, nullptr},
};

// Takes its argument by value, so the in-place upper-casing changes a copy and the caller's text
// stays as it was.
std::u16string upperCopy(std::u16string text)
{
    if (!text.empty()) wz::platform::makeUpper(text.data(), static_cast<int>(text.size()));
    return text;
}

// The last path component (either separator): names a drawing gives are
// only ever looked for by their bare name in the font folders.
std::u16string bareName(const std::u16string& name)
{
    const std::size_t cut = name.find_last_of(u"\\/");
    return cut == std::u16string::npos ? name : name.substr(cut + 1);
}

// Strips the right end only: leading spaces stay, and a text of nothing but spaces becomes empty,
// which findFile skips as a folder.
std::u16string trimRight(std::u16string text)
{
    while (!text.empty() && wz::platform::isWideSpace(text.back())) text.pop_back();
    return text;
}

// The file under the folder (names matched without regard to case), or empty.
std::u16string findInFolder(const std::u16string& folder, const std::u16string& name)
{
    const std::string found = wz::platform::findRegularFileNoCase(wz::platform::pathToNative(folder),
                                                                  wz::platform::pathToNative(name));
    return found.empty() ? std::u16string() : wz::platform::pathFromNative(found);
}
} // namespace

// The array is static, so the pointer stays valid; callers walk it up to the null entry, as no
// length is given.
const WzStaticModuleEntry* converterModuleMap() noexcept { return kConverterModules; }

// --- MyServices -----------------------------------------------------------------

MyServices::MyServices()
{
    // Runs while the application object that holds these services is still being constructed, so
    // nothing here may call CQuarvelApp::instance(): that would re-enter the initialisation of its
    // static.
    setMeterQuiet(true);
    const wz::platform::WzProfileSettings settings =
        wz::platform::readProfileSettings(wz::platform::profileSettingsPath());
    setFontFolders(settings.fontFolders);
    setSupportFolders(settings.supportFolders);
}

WzString MyServices::findFile(const WzString& fileName, WzRxObject* pDatabase, int hint)
{
    const WzString found = HvHostAppServices::findFile(fileName, pDatabase, hint);
    if (found.getLength() > 0) return found;
    if (hint != 1 && hint != 2 && hint != 3 && hint != 6 && hint != 8) return WzString();
    std::u16string name = bareName(wzconv::fromWzString(fileName));
    // A name ending in a separator has an empty last component, and the dot names mean folders, so
    // none of them can name a font file.
    if (name.empty() || name == u"." || name == u"..") return WzString();
    // The extension is simply the last four characters: "simplex" gives "PLEX", matches nothing
    // below and becomes "simplex.shx", while "arial.ttf" gives ".TTF" and is kept. Names under
    // four characters, such as "txt", give an empty extension and also get ".shx".
    const std::u16string ext = name.size() >= 4 ? upperCopy(name.substr(name.size() - 4)) : std::u16string();
    if (ext != u".SHX" && ext != u".PAT" && ext != u".TTF" && ext != u".TTC") name += u".shx";
    std::u16string lastTried;
    // Walks a copy of the list, so the application's lock is not held during the disk search and
    // folders added meanwhile are not seen by this call.
    for (const std::u16string& entry : CQuarvelApp::instance().fontFolders())
    {
        const std::u16string folder = trimRight(entry);
        if (folder.empty()) continue;
        lastTried = folder;
        const std::u16string path = findInFolder(folder, name);
        if (!path.empty()) return wzconv::toWzString(path);
    }
    if (ext == u".TTF" && !lastTried.empty())
    {
        // Swaps the last four characters, so "arial.ttf" is looked up as "arial.TTC"; the case of
        // the file on disk does not matter.
        const std::u16string path = findInFolder(lastTried, name.substr(0, name.size() - 4) + u".TTC");
        if (!path.empty()) return wzconv::toWzString(path);
    }
    return WzString();
}

bool MyServices::getPassword(const WzString&, WzString& password)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty password counts as none set, and the output argument is then left untouched.
    if (m_password.empty()) return false;
    password = wzconv::toWzString(m_password);
    return true;
}

void MyServices::reportWarning(const WzString&, const WzString& text)
{
    CQuarvelApp::instance().warn(wzconv::fromWzString(text));
}

void MyServices::setPassword(const std::u16string& password)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_password = password;
}

std::u16string MyServices::password() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_password;
}

// --- CQuarvelApp ------------------------------------------------------------------

CQuarvelApp& CQuarvelApp::instance()
{
    static CQuarvelApp app;
    return app;
}

bool CQuarvelApp::InitInstance()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The lock is held through the whole start, so a second caller on another thread returns only
    // once the runtime is up.
    if (m_count == 0)
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        wzRenderSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        // Registered before the runtime starts and cleared after it stops, so modules can be found
        // by name throughout its run.
        setStaticModuleMap(kConverterModules);
        engineInitialize(&m_system);
        // Dimension blocks are rebuilt for every drawing read, DXF too.
        if (m_services.recomputeDimBlocksRequired()) wzLoadRecomputeDimBlockModule();
    }
    ++m_count;
    return true;
}

void CQuarvelApp::ExitInstance()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_count == 0) return;
    // After two starts the first exit only lowers the count to 1; the second reaches 0 and takes
    // everything down, modules before the engine.
    if (--m_count == 0)
    {
        hvUnloadWinGDIModule();
        wzUnloadRecomputeDimBlockModule();
        engineUninitialize();
        setStaticModuleMap(nullptr);
        setHostAppHooks(m_savedHooks);
    }
}

int CQuarvelApp::instanceCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_count;
}

bool CQuarvelApp::addFontPath(const std::u16string& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only case is ignored: "C:\Fonts" and "c:\fonts" are one entry, but a trailing separator
    // makes another.
    const bool known = std::any_of(m_fontFolders.begin(), m_fontFolders.end(),
                                   [&](const std::u16string& f) { return wzconv::equalNoCase(f, folder); });
    if (known) return false;
    // Appending matters, as findFile searches the folders in this order and the first match wins.
    m_fontFolders.push_back(folder);
    return true;
}

void CQuarvelApp::setWarningSink(WarningSink sink)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_warningSink = std::move(sink);
}

void CQuarvelApp::warn(const std::u16string& text) const
{
    WarningSink sink;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The sink is copied under the lock and called outside it, so a sink may call back into
        // this object without deadlocking on the non-recursive mutex. One replaced meanwhile can
        // still receive this text.
        sink = m_warningSink;
    }
    if (sink) sink(text);
}

std::vector<std::u16string> CQuarvelApp::fontFolders() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fontFolders;
}
