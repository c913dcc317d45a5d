#pragma once
// A vectorizing device whose view keeps display lists and lends vectorizers
// to the workers of the tests' thread pool (up to 8): useWorkers chooses how
// many regenerate the next update (1: one thread). The device makes its
// multithreading services with the next update; the drawables shown go,
// and one thread is asked for again, before the pool leaves.

#include <cstdint>

#include "graphics/gs/WzGsFlags.h"
#include "gs/support/GsTestThreadPool.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
class MtWorkersTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        installTestThreadPool(8);
        view->displayLists = true;
        device->setOptions(device->options() | kGsOptionRequestMtServices);
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        useWorkers(1);
        VectorizerTest::TearDown();
        removeTestThreadPool();
    }
    void useWorkers(std::uint32_t workers)
    {
        view->lentVectorizers = workers;
        device->setRegenFlags(workers > 1 ? std::uint32_t(kGsRegenMultithreaded) : 0u);
    }
};
}  // namespace gstest
