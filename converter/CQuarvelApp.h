#pragma once
// The process-wide pieces of the converter: the application object that
// starts the drawing runtime with the first converter and stops it with the
// last, the font folders added through AddFontPath, the one host-services
// object through which the runtime and the databases reach the host (file
// search, the password of encrypted drawings) and the module map.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

class MyServices : public HvHostAppServices
{
public:
    MyServices();

    // The base search first; then, for fonts, shapes and patterns (kinds 1,
    // 2, 3, 6 and 8), the bare file name in the application's font folders
    // (".shx" appended unless the name ends in .shx, .pat, .ttf or .ttc; a
    // .ttf also as .TTC). Empty when nothing is found.
    WzString findFile(const WzString& fileName, WzRxObject* pDatabase = nullptr, int hint = 0) override;
    // No dialog: the password set on the converter, when there is one.
    bool getPassword(const WzString& drawingName, WzString& password) override;
    // Warnings of a group (the font substitutions, layers to exclude that
    // the drawing lacks) go to the application's warning sink; without one
    // they are dropped, as the component writes nothing itself.
    void reportWarning(const WzString& group, const WzString& text) override;

    void setPassword(const std::u16string& password);
    std::u16string password() const;

private:
    mutable std::mutex m_lock;
    std::u16string m_password;
};

class CQuarvelApp
{
public:
    static CQuarvelApp& instance();

    // Counted start of the runtime: the first call registers the module map
    // and starts the runtime with the services; every call counts.
    bool InitInstance();
    // The last matching call stops the runtime.
    void ExitInstance();
    int instanceCount() const;

    // Appends the folder unless an entry equal without regard to case is
    // there; false when nothing was added.
    bool addFontPath(const std::u16string& folder);
    std::vector<std::u16string> fontFolders() const;

    // Where the host wants the engine's warnings (one text per call); null
    // drops them.
    using WarningSink = std::function<void(const std::u16string& text)>;
    void setWarningSink(WarningSink sink);
    void warn(const std::u16string& text) const;

    MyServices& services() noexcept { return m_services; }
    WzRxSystemServices& systemServices() noexcept { return m_system; }

private:
    CQuarvelApp() = default;

    mutable std::mutex m_lock;
    int m_count = 0;
    WzHostAppHooks m_savedHooks;
    std::vector<std::u16string> m_fontFolders;
    WarningSink m_warningSink;
    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<MyServices> m_services;
};

// The linked-in modules the runtime may load by name, ended by a null entry.
const WzStaticModuleEntry* converterModuleMap() noexcept;
