/*
 * Supplies the default half of the services object: it opens "rx:" names through the system
 * registry, looks up linked-in modules in a static table and makes GUIDs, while ordinary file
 * names are left to a derived class. Opening runs from the registry to its FilePx protocol and on
 * to whatever object that returns, which is wrapped if it is not itself a stream. The access test
 * takes the same path, so it really opens the entry. The module map and the print hook belong to
 * the process, not to a services object; release stores and acquire loads make the data behind a
 * newly published pointer visible to its readers.
 */
#include "runtime/objects/WzRxSystemServices.h"

#include <atomic>

#include "platform/WzPlatformGuid.h"

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(FilePx, WzRxObject)
WZ_RX_DEFINE_MEMBERS(RxFS, WzRxObject)
WZ_RX_DEFINE_MEMBERS(TFSQL, WzRxObject)

namespace
{
std::atomic<const WzStaticModuleEntry*> g_pStaticModuleMap{nullptr};
std::atomic<WzPrintConsoleHook> g_pfnPrintHook{nullptr};

// A map is program data; a walk this long means a missing terminator.
constexpr int kMaxMapEntries = 4096;

bool isRxName(const WzString& name)
{
    return name.getLength() >= 3 && name.left(3).compare(u"rx:") == 0;
}

// A stream around an object that FilePx opened but that is no stream itself:
// protocol queries reach the wrapped object first.
class WrappedByStreamBuf : public WzStreamBuf
{
public:
    explicit WrappedByStreamBuf(WzRxObject* pWrapped) : m_pWrapped(pWrapped) {}
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override
    {
        // createFile builds this wrapper only after the object has declined the stream protocol,
        // so a query for the stream falls through to the base below.
        if (WzRxObject* p = m_pWrapped->queryProtocol(pClass)) return p;
        return WzStreamBuf::queryProtocol(pClass);
    }

private:
    WzRxObjectPtr m_pWrapped;
};
}  // namespace

WzRxSystemServices* rxSystemServices() noexcept
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    return pLinker ? pLinker->systemServices().get() : nullptr;
}

void setStaticModuleMap(const WzStaticModuleEntry* pMap) noexcept
{
    g_pStaticModuleMap.store(pMap, std::memory_order_release);
}

const WzStaticModuleEntry* staticModuleMap() noexcept
{
    return g_pStaticModuleMap.load(std::memory_order_acquire);
}

void setPrintConsoleHook(WzPrintConsoleHook pfnHook) noexcept
{
    g_pfnPrintHook.store(pfnHook, std::memory_order_release);
}

void printConsoleText(const char16_t* pszFormat, ...)
{
    // Without a hook the text goes nowhere: the engine never writes to the
    // host's standard streams on its own.
    const WzPrintConsoleHook pfnHook = g_pfnPrintHook.load(std::memory_order_acquire);
    // Leaving before va_start means that this path owes no va_end.
    if (!pfnHook || !pszFormat) return;
    WzString text;
    va_list args;
    va_start(args, pszFormat);
    try
    {
        text.formatV(pszFormat, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    // The finished text travels as an argument, not as the format, so a percent sign in it is not
    // interpreted a second time.
    pfnHook(u"%ls", text.chars());
}

WzSmartPtr<WzStreamBuf> WzRxSystemServices::createFile(const WzString& fileName, std::uint32_t accessMode,
                                                       std::uint32_t shareMode, std::uint32_t creationDisposition)
{
    // Tested before the prefix, because an empty name would otherwise come back as null like any
    // name without "rx:".
    if (fileName.isEmpty()) throw WzError(eNoFilename);
    if (!isRxName(fileName)) return WzSmartPtr<WzStreamBuf>();
    WzRxObjectPtr pOpened;
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (pRegistry)
    {
        // The query hands over a reference, which kWzAttach adopts instead of adding another.
        WzSmartPtr<FilePx> pFilePx(
            static_cast<FilePx*>(pRegistry->queryProtocolOrThrow(FilePx::desc())), kWzAttach);
        const WzAnsiString name(fileName.mid(3), kCodePageSystem);
        pOpened = pFilePx->open(pRegistry.get(), name, accessMode, shareMode, creationDisposition);
    }
    // Reached with null both when there is no registry and when the extension opened nothing.
    if (!pOpened)
    {
        if (accessMode & kWzFileNoThrow) return WzSmartPtr<WzStreamBuf>();
        throw WzError_FileNotFound(fileName);
    }
    if (WzRxObject* pStream = pOpened->queryProtocol(WzStreamBuf::desc()))
        return WzSmartPtr<WzStreamBuf>(static_cast<WzStreamBuf*>(pStream), kWzAttach);
    return WzRxObjectImpl<WrappedByStreamBuf, WzStreamBuf>::createObject(pOpened.get());
}

bool WzRxSystemServices::accessFile(const WzString& fileName, std::uint32_t accessMode)
{
    if (!isRxName(fileName)) return false;
    // The added flag turns a failed open into null; the stream opened for the test is released on
    // return.
    WzSmartPtr<WzStreamBuf> pStream = createFile(fileName, accessMode | kWzFileNoThrow, kWzShareDenyNone, kWzOpenExisting);
    return static_cast<bool>(pStream);
}

WzString WzRxSystemServices::formatMessageArgs(std::uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    try
    {
        WzString text = formatMessage(id, &args);
        va_end(args);
        return text;
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
}

WzString WzRxSystemServices::createGuidText() { return createGuid().formatGuid(2); }

WzGuidValue WzRxSystemServices::createGuid()
{
    const wz::platform::Guid g = wz::platform::createGuid();
    WzGuidValue value;
    value.packGuid(g.data1, g.data2, g.data3, g.data4);
    return value;
}

WzRxModule* WzRxSystemServices::loadModuleLibrary(const WzString& moduleName, bool bSilent)
{
    if (const WzStaticModuleEntry* pEntry = staticModuleMap())
    {
        for (int i = 0; i < kMaxMapEntries && pEntry->name; ++i, ++pEntry)
        {
            WzString entryName(pEntry->name);
            bool bMatch = moduleName.compare(entryName) == 0;
            if (!bMatch)
            {
                // An entry "Foo" thus answers to "Foo" and "Foo.hvx", but an entry "Foo.hvx" does
                // not answer to "Foo".
                entryName += u".hvx";
                bMatch = moduleName.compare(entryName) == 0;
            }
            // A matching entry without a function does not end the search; a later entry may still
            // serve the name.
            if (bMatch && pEntry->entry) return pEntry->entry(moduleName);
        }
    }
    if (bSilent) return nullptr;
    throw WzError_FileNotFound(moduleName);
}

void WzRxSystemServices::unloadModuleLibrary(WzRxModule* pModule)
{
    if (pModule) pModule->deleteModule();
}

WzString WzRxSystemServices::moduleFileName(const WzString& moduleName)
{
    WzString name(moduleName);
    name.trimLeft();
    name.trimRight();
    const int nDot = name.findLast(u'.');
    // A dot in first place starts no extension, so ".hvx" becomes ".hvx.hvx". Only the copied
    // extension is lowered: " Plan.HVX " gives "Plan.HVX", and "a.b" gives "a.b.hvx".
    if (nDot > 0)
    {
        WzString ext = name.mid(nDot);
        ext.makeLower();
        if (ext.compare(u".hvx") == 0) return name;
    }
    name += u".hvx";
    return name;
}

void WzRxSystemServices::warningWithContext(const void*, const WzString&) {}

// Passes through the context form, so a derived class that overrides that one receives both kinds
// of warning.
void WzRxSystemServices::warning(const WzString& text) { warningWithContext(nullptr, text); }

int WzRxSystemServices::auxiliaryValue() { return 3; }

int WzRxSystemServices::auxiliaryValue2() { return 3; }
