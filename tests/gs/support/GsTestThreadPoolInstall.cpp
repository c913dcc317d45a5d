// Installs the tests' pool for the graphics system: kept apart from the
// pool, which the runtime's suites use without linking the graphics system.
#include "gs/support/GsTestThreadPool.h"

#include "graphics/gs/mt/WzGsMtServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace gstest
{
namespace
{
constexpr char16_t kTestPoolName[] = u"ThreadPool";
}  // namespace

GsTestThreadPool* installTestThreadPool(std::uint32_t threads)
{
    GsTestThreadPool::s_threads = threads;
    WzRxModule* p = getOrCreateModule(WzString(kTestPoolName), &wzCreateStaticModule<GsTestThreadPool>);
    lookUpThreadPool();
    return dynamic_cast<GsTestThreadPool*>(p);
}

void removeTestThreadPool()
{
    releaseThreadPool();
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(kTestPoolName));
}
}  // namespace gstest
