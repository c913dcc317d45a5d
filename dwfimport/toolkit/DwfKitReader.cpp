#include "dwfimport/toolkit/DwfKitReader.h"

#include <atomic>

#include "dwfimport/toolkit/DwfKitError.h"

namespace DwfKit {
namespace {

// No format reader in this build: every input of a known kind is refused with
// the one reason.
class DwfKitMissingReader final : public DwfKitReader
{
public:
    std::unique_ptr<DwfKitPackage> openPackage(DwfKitInputStream&, const std::u16string&) override
    {
        throw DwfKitError(DwfKitError::kNoReader, kDwfKitMissingMessage);
    }
    std::unique_ptr<DwfKitEventStream> openW2dStream(DwfKitInputStream&) override
    {
        throw DwfKitError(DwfKitError::kNoReader, kDwfKitMissingMessage);
    }
};

DwfKitMissingReader g_missingReader;
std::atomic<DwfKitReader*> g_pInstalledReader{nullptr};

} // namespace

DwfKitReader& dwfKitReader() noexcept
{
    DwfKitReader* p = g_pInstalledReader.load(std::memory_order_acquire);
    return p ? *p : g_missingReader;
}

DwfKitReader* installDwfKitReader(DwfKitReader* pReader) noexcept
{
    return g_pInstalledReader.exchange(pReader, std::memory_order_acq_rel);
}

} // namespace DwfKit
