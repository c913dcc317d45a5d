#pragma once
// The one object through which the runtime reaches the operating system: file
// streams and file tests, numbered messages, GUIDs, linked-in modules by name
// and warnings. The host makes one object of a class derived from it and hands
// it to rxInitialize; everything else reaches it through rxSystemServices.

#include <cstdarg>
#include <cstdint>

#include "runtime/text/WzCodePage.h"
#include "runtime/values/WzGuidValue.h"
#include "runtime/objects/WzRxClass.h"

class WzString;
class WzAnsiString;
class WzStreamBuf;
class WzRxModule;
class WzRxDictionary;

// Access-mode bits of createFile and accessFile.
inline constexpr std::uint32_t kWzFileRead = 0x80000000u;
inline constexpr std::uint32_t kWzFileWrite = 0x40000000u;
// Asks createFile for null instead of an error when nothing can be opened.
inline constexpr std::uint32_t kWzFileNoThrow = 0x00000001u;
// Share modes: deny reading and writing, deny writing, deny reading, deny nothing.
inline constexpr std::uint32_t kWzShareDenyReadWrite = 0x10;
inline constexpr std::uint32_t kWzShareDenyWrite = 0x20;
inline constexpr std::uint32_t kWzShareDenyRead = 0x30;
inline constexpr std::uint32_t kWzShareDenyNone = 0x40;
// Creation dispositions.
inline constexpr std::uint32_t kWzCreateNew = 1;
inline constexpr std::uint32_t kWzCreateAlways = 2;
inline constexpr std::uint32_t kWzOpenExisting = 3;
inline constexpr std::uint32_t kWzOpenAlways = 4;
inline constexpr std::uint32_t kWzTruncateExisting = 5;

// Entry function of a linked-in module: a new module object (count 0) that
// carries the requested name.
using WzStaticModuleEntryFn = WzRxModule* (*)(const WzString& moduleName);

// One entry of the static module map; the map ends with an entry whose name is null.
struct WzStaticModuleEntry
{
    const char16_t* name;
    WzStaticModuleEntryFn entry;
};

class WzRxSystemServices : public WzRxObject
{
public:
    // Opens a stream. The base serves only "rx:" names through the registry's
    // FilePx extension and yields null for every other name; an empty name
    // throws WzError 51.
    virtual WzSmartPtr<WzStreamBuf> createFile(const WzString& fileName, std::uint32_t accessMode,
                                               std::uint32_t shareMode, std::uint32_t creationDisposition);
    // The base answers false for every name that does not begin with "rx:".
    virtual bool accessFile(const WzString& fileName, std::uint32_t accessMode);
    // Seconds since 1970 UTC, or -1 when unknown.
    virtual std::int64_t getFileCTime(const WzString& fileName) = 0;
    virtual std::int64_t getFileMTime(const WzString& fileName) = 0;
    // Bytes, or -1 when unknown.
    virtual std::int64_t getFileSize(const WzString& fileName) = 0;
    // Text of a numbered message, filled from pArgs when given.
    virtual WzString formatMessage(std::uint32_t id, va_list* pArgs = nullptr) = 0;
    virtual WzString formatMessageArgs(std::uint32_t id, ...);
    virtual WzCodePageId systemCodePage() = 0;
    // A new GUID in text form 2 ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}").
    virtual WzString createGuidText();
    virtual WzGuidValue createGuid();
    // Finds a module in the static module map: exact name, or the entry's name
    // followed by ".hvx" (case-sensitive). Not found: null when silent, else
    // WzError_FileNotFound.
    virtual WzRxModule* loadModuleLibrary(const WzString& moduleName, bool bSilent);
    // Lets the module delete itself.
    virtual void unloadModuleLibrary(WzRxModule* pModule);
    // The trimmed name, with ".hvx" appended unless that is its extension.
    virtual WzString moduleFileName(const WzString& moduleName);
    // Warnings have no effect unless a derived class gives them one.
    virtual void warningWithContext(const void* pContext, const WzString& text);
    virtual void warning(const WzString& text);
    virtual int auxiliaryValue();
    virtual int auxiliaryValue2();

protected:
    WzRxSystemServices() = default;
};

using WzRxSystemServicesPtr = WzSmartPtr<WzRxSystemServices>;

// The services object held by the dynamic linker; null before the runtime
// started and after it stopped. No reference is added.
WzRxSystemServices* rxSystemServices() noexcept;

// Registers the static module map (null: no linked-in modules). The map must
// outlive its registration.
void setStaticModuleMap(const WzStaticModuleEntry* pMap) noexcept;
const WzStaticModuleEntry* staticModuleMap() noexcept;

// Formats (wide printf conventions) and hands the text to the console print
// hook; without a hook nothing is written anywhere.
void printConsoleText(const char16_t* pszFormat, ...);
// The hook receives the format "%ls" and the text.
using WzPrintConsoleHook = void (*)(const char16_t* pszFormat, const char16_t* pszText);
void setPrintConsoleHook(WzPrintConsoleHook pfnHook) noexcept;

// Protocol of objects that open "rx:" names for createFile: the registry, the
// name after "rx:" as 8-bit text, access, share mode and disposition.
class FilePx : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(FilePx)

    virtual WzRxObjectPtr open(WzRxDictionary* pRegistry, const WzAnsiString& name, std::uint32_t accessMode,
                               std::uint32_t shareMode, std::uint32_t creationDisposition) = 0;
};

// Kernel class names registered at start-up with no operations of their own.
class RxFS : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(RxFS)
};

class TFSQL : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(TFSQL)
};
