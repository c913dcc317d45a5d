// Command-line client of the engine. Until the converter exists it reports
// what the engine is and can do, and `--info FILE` summarises a drawing read
// by the engine.
#include "database/registry/WzDbDatabase.h"
#include "platform/WzFileSystem.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"
#include "runtime/WzFileStreams.h"
#include "runtime/WzVersion.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
WzString widen(const char* text)
{
    return WzString(wz::platform::utf8ToUtf16(text).c_str());
}

std::string narrowText(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), std::size_t(s.getLength())));
}

int info(const char* path)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    WzStaticRxObject<RxSystemServicesImpl> system;
    engineInitialize(&system);
    int status = 0;
    {
        WzStaticRxObject<HvHostAppServices> services;
        services.setMeterQuiet(true);
        try
        {
            WzRxObjectPtr pObject = services.readFile(widen(path));
            WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
            if (!pDb) throw WzError(eUnknownFileType);
            const std::string text = formatDrawingSummary(summarizeDrawing(pDb));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        catch (const WzError& e)
        {
            std::fprintf(stderr, "error %d: %s\n", int(e.code()), narrowText(e.description()).c_str());
            status = 1;
        }
    }
    engineUninitialize();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--info") == 0) return info(argv[2]);
    if (argc > 1)
    {
        std::fprintf(stderr, "usage: wzconvert [--info FILE]\n");
        return 2;
    }
    std::printf("%s\n", wzVersionLine());
    return 0;
}
