/*
 * Exercises the defaults of the host services: thread counts, the thread pool, font files, font
 * folders and bitmap devices. Pools and graphics devices come from modules found by name, so a
 * test swaps the static module map to decide whether the name leads to a working module, one of
 * another class, or nothing. Font answers come from an object put into the system registry under
 * the font services' key. Map, registry, environment and the test pool's thread number are shared
 * by the whole process, so what a test changes there has to be put back. The tests outside the
 * fixture need no running runtime.
 */
#include "runtime/host/WzDbHostAppServices.h"

#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/host/WzFontServices.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsModule.h"
#include "runtime/host/WzRxThreadPoolService.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzTypefaceDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gs/support/GsTestThreadPool.h"
#include "support/WzTestSupport.h"

namespace host_defaults_test {
using wztest::narrow;
using wztest::thrownCode;

// A font services stand-in that records what it was asked.
class FakeFontServices : public WzFontServices
{
public:
    // The request is recorded before the typeface is looked at, so a refused one is recorded as
    // well. Only "Arial" gets a path; for any other name the caller's path is left untouched.
    bool fontFileForDescriptor(const WzTypefaceDescriptor& descriptor, WzString& path,
                               WzDbHostAppServices* pServices) override
    {
        askedTypeface = narrow(descriptor.typeface);
        askedFlags = descriptor.flags;
        askedServices = pServices;
        if (descriptor.typeface == u"Arial")
        {
            path = WzString(u"/fonts/arial.ttf");
            return true;
        }
        return false;
    }
    std::string askedTypeface;
    std::uint32_t askedFlags = 0;
    // Held for comparing addresses only; the fake neither owns nor calls the services.
    WzDbHostAppServices* askedServices = nullptr;
};

// A device object for the graphics module below.
class FakeDevice : public WzGsDevice
{
public:
    WzSmartPtr<WzGsView> createView(const ViewClientInfo*, bool) override { return nullptr; }
    WzSmartPtr<WzGsModel> createModel() override { return nullptr; }
};

// Derives straight from WzRxModule, so it loads without trouble but fails the cast to a graphics
// module or a thread pool. A refusal seen in a test therefore comes from the kind of module, not
// from loading it.
class FakeModuleBase : public WzRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

class FakeGsModule : public WzGsModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
    // Goes through the virtual createBitmapDevice(), so a subclass that overrides only that one
    // changes both.
    WzGsDevicePtr createDevice() override { return createBitmapDevice(); }
    WzGsDevicePtr createBitmapDevice() override { return WzRxObjectImpl<FakeDevice, WzGsDevice>::createObject(); }
};

// Loads and casts like a proper graphics module and fails only when a device is asked for, which
// keeps this case apart from a missing module and from one of the wrong class.
class ThrowingGsModule : public FakeGsModule
{
public:
    WzGsDevicePtr createBitmapDevice() override { throw WzError(eNotImplementedYet); }
};

// A pair of nulls ends each map, so this one, holding nothing else, is an empty map.
const WzStaticModuleEntry kNoModules[] = {{nullptr, nullptr}};
const WzStaticModuleEntry kThreadPoolModule[] = {{u"ThreadPool", &wzCreateStaticModule<gstest::GsTestThreadPool>},
                                                 {nullptr, nullptr}};
const WzStaticModuleEntry kGsModule[] = {{u"WinOpenGL.hvv", &wzCreateStaticModule<FakeGsModule>},
                                         {nullptr, nullptr}};
const WzStaticModuleEntry kThrowingGsModule[] = {{u"WinOpenGL.hvv", &wzCreateStaticModule<ThrowingGsModule>},
                                                 {nullptr, nullptr}};
// Modules of the right names but of no graphics or thread-pool kind.
const WzStaticModuleEntry kPlainModules[] = {{u"WinOpenGL.hvv", &wzCreateStaticModule<FakeModuleBase>},
                                             {u"ThreadPool", &wzCreateStaticModule<FakeModuleBase>},
                                             {nullptr, nullptr}};

// The services object is new for each test, so flags set in one do not reach the next. The module
// map and the registry are global, which is why SetUp and TearDown deal with the map.
class HostServiceDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the runtime starts, so that no module of an earlier map can be found. If the
        // start fails, the fatal assertion skips the test body.
        setStaticModuleMap(kNoModules);
        ASSERT_TRUE(rxInitialize(&system));
    }
    void TearDown() override
    {
        // Modules go while the linker still exists, then the runtime, and the map last. Smart
        // pointers local to a test body are gone by now, so they no longer keep a module loaded.
        rxDynamicLinker()->unloadUnreferenced();
        rxUninitialize();
        setStaticModuleMap(nullptr);
    }
    WzStaticRxObject<RxSystemServicesImpl> system;
    WzStaticRxObject<HvHostAppServices> services;
};

TEST_F(HostServiceDefaultsTest, ThreadCountIsOneWithoutAThreadPool)
{
    // Every kind and every flag combination: no thread-pool module exists.
    for (std::uint16_t flags : {0, 1, 2, 3})
    {
        services.setMultithreadingFlags(flags);
        EXPECT_EQ(services.multithreadingFlags(), flags);
        // Kinds 0, 3 and -1 belong to no flag. Kinds 1 and 2 do, and with their flag set the
        // search for a pool finds nothing, which leaves the calling thread alone.
        for (int kind : {0, 1, 2, 3, -1})
            EXPECT_EQ(services.threadCount(kind), 1u) << "flags " << flags << " kind " << kind;
    }
}

TEST_F(HostServiceDefaultsTest, ThreadCountLooksForThePoolOnlyForAnEnabledTask)
{
    // A "ThreadPool" module of another class is refused, which shows when the
    // services look for the pool: only for kind 1 under 0x2 and kind 2 under 0x1.
    setStaticModuleMap(kPlainModules);
    // Asking directly throws, which proves the wrong module can be reached. A case below that does
    // not throw has therefore not looked for it.
    EXPECT_EQ(thrownCode([&] { (void)services.threadPool(); }), eNotThatKindOfClass);
    struct Case { std::uint16_t flags; int kind; bool looks; };
    const Case cases[] = {
        {0x2, 1, true}, {0x1, 2, true}, {0x1, 1, false}, {0x2, 2, false},
        {0x3, 3, false}, {0x0, 1, false}, {0x3, 0, false},
    };
    for (const Case& c : cases)
    {
        services.setMultithreadingFlags(c.flags);
        WzResult code = 0;
        // Starts at 0, which threadCount() is not expected to return, so the later check for 1
        // shows that the call really delivered a value.
        std::uint32_t count = 0;
        code = thrownCode([&] { count = services.threadCount(c.kind); });
        if (c.looks)
        {
            EXPECT_EQ(code, eNotThatKindOfClass) << "flags " << c.flags << " kind " << c.kind;
        }
        else
        {
            EXPECT_EQ(code, 0) << "flags " << c.flags << " kind " << c.kind;
            EXPECT_EQ(count, 1u);
        }
    }
}

TEST_F(HostServiceDefaultsTest, ThreadCountIsThePoolsForAnEnabledTask)
{
    // The empty answer is not remembered: once the map names a pool, the next request finds it.
    EXPECT_FALSE(services.threadPool());
    setStaticModuleMap(kThreadPoolModule);
    const WzSmartPtr<WzRxThreadPoolService> pPool = services.threadPool();
    ASSERT_TRUE(pPool);
    EXPECT_NE(dynamic_cast<gstest::GsTestThreadPool*>(pPool.get()), nullptr);
    // Asked again: the module already loaded.
    EXPECT_EQ(services.threadPool().get(), pPool.get());
    // A static of the pool class, seen by later tests too. The loop uses only non-fatal checks, so
    // the line that puts it back is reached even when a case fails.
    const std::uint32_t savedThreads = gstest::GsTestThreadPool::s_threads;
    struct Case { std::uint16_t flags; int kind; std::uint32_t poolThreads; std::uint32_t count; };
    // In {0x1, 1, 6, 1} the pool has six threads, but 0x1 enables kind 2 and not kind 1, so the
    // answer stays 1. With {0x2, 1, 6, 6} the flag fits and the pool's six come through.
    const Case cases[] = {
        {0x2, 1, 6, 6}, {0x1, 2, 6, 6}, {0x3, 1, 3, 3}, {0x3, 2, 1, 1},
        {0x1, 1, 6, 1}, {0x2, 2, 6, 1}, {0x3, 3, 6, 1}, {0x3, 0, 6, 1}, {0x0, 1, 6, 1},
        // A pool that reports no thread still leaves the caller one.
        {0x2, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        services.setMultithreadingFlags(c.flags);
        gstest::GsTestThreadPool::s_threads = c.poolThreads;
        EXPECT_EQ(services.threadCount(c.kind), c.count)
            << "flags " << c.flags << " kind " << c.kind << " pool " << c.poolThreads;
    }
    gstest::GsTestThreadPool::s_threads = savedThreads;
}

// The pool the services found runs work: a thread of its own runs the
// function, and an event of the pool tells the caller it ran.
TEST_F(HostServiceDefaultsTest, ThePoolTheServicesFindRunsWorkOnItsOwnThreads)
{
    setStaticModuleMap(kThreadPoolModule);
    const WzSmartPtr<WzRxThreadPoolService> pPool = services.threadPool();
    ASSERT_TRUE(pPool);
    // The worker writes ranOn and runs without a lock; the test reads them only after waiting for
    // the event and the thread.
    struct Work
    {
        WzSmartPtr<WzRxThreadPoolService::Event> done;
        std::uint32_t ranOn = 0;
        int runs = 0;
    };
    const std::uint32_t caller = currentThreadId();
    Work work{pPool->newEvent()};
    ASSERT_TRUE(work.done);
    const WzSmartPtr<WzRxThreadPoolService::Thread> thread = pPool->newThread();
    ASSERT_TRUE(thread);
    // Captures nothing, so it converts to a plain function pointer; its state travels through the
    // void pointer.
    const auto run = [](void* p) {
        Work& w = *static_cast<Work*>(p);
        w.ranOn = currentThreadId();
        ++w.runs;
        // Signalled last, so that the waiting caller finds both results written.
        w.done->set();
    };
    // The same worker runs twice; the event is reset between the runs.
    for (int i = 1; i <= 2; ++i)
    {
        // Has to come before run(): resetting afterwards could wipe out a signal the worker has
        // already given, and the wait would not end.
        work.done->reset();
        thread->run(run, &work);
        work.done->wait();
        // The event is set from inside the function, so the thread may still be on its way out.
        // Waiting for it as well makes it idle before the next run and before work goes out of
        // scope.
        thread->wait();
        EXPECT_EQ(work.runs, i);
        EXPECT_EQ(work.ranOn, thread->id());
        EXPECT_NE(work.ranOn, caller);
    }
}

TEST_F(HostServiceDefaultsTest, FindTrueTypeFileForwardsToTheRegisteredFontServices)
{
    WzTypefaceDescriptor descriptor;
    descriptor.typeface = WzString(u"Arial");
    // Bits beyond bold are set to check that the flags arrive whole.
    descriptor.flags = WzTypefaceDescriptor::kBold | 0x22;
    WzString path;
    EXPECT_FALSE(services.findTrueTypeFile(descriptor, path));
    EXPECT_TRUE(path.isEmpty());

    WzSmartPtr<FakeFontServices> fonts = WzRxObjectImpl<FakeFontServices>::createObject();
    rxSystemRegistry()->putAt(rxFontServicesKey(), fonts.get());
    EXPECT_TRUE(services.findTrueTypeFile(descriptor, path));
    EXPECT_EQ(narrow(path), "/fonts/arial.ttf");
    EXPECT_EQ(fonts->askedTypeface, "Arial");
    EXPECT_EQ(fonts->askedFlags, descriptor.flags);
    EXPECT_EQ(fonts->askedServices, &services);

    // The font services' "not found" comes back as it is.
    descriptor.typeface = WzString(u"Nothing");
    EXPECT_FALSE(services.findTrueTypeFile(descriptor, path));

    // Something else under the services' name is refused, not misused.
    rxSystemRegistry()->putAt(rxFontServicesKey(), newRxDictionary().get());
    EXPECT_EQ(thrownCode([&] { services.findTrueTypeFile(descriptor, path); }), eNotThatKindOfClass);
    // With the entry gone the answer is false again, so the registry is consulted at each call.
    rxSystemRegistry()->remove(rxFontServicesKey());
    EXPECT_FALSE(services.findTrueTypeFile(descriptor, path));
}

// The folders come from the font services: without them there are none,
// whatever "ACAD" holds.
TEST_F(HostServiceDefaultsTest, FontSearchPathsComeFromTheFontServices)
{
    const char* old = std::getenv("ACAD");
    // Copied because setenv() may invalidate the text getenv() returned. Later, old only tells
    // whether the variable existed, since an unset variable differs from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("ACAD", "/a;;/b/;", 1);
    std::vector<WzString> paths;
    EXPECT_FALSE(services.fontSearchPaths(paths));
    EXPECT_TRUE(paths.empty());

    WzSmartPtr<FakeFontServices> fonts = WzRxObjectImpl<FakeFontServices>::createObject();
    rxSystemRegistry()->putAt(rxFontServicesKey(), fonts.get());
    EXPECT_TRUE(services.fontSearchPaths(paths));
    // "/a;;/b/;" splits into "/a", an empty piece, "/b/" and another empty piece. The empty ones
    // are dropped and the trailing slash of "/b/" is kept.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0] == u"/a");
    EXPECT_TRUE(paths[1] == u"/b/");
    ::setenv("ACAD", "", 1);
    std::vector<WzString> none;
    EXPECT_FALSE(services.fontSearchPaths(none));
    rxSystemRegistry()->putAt(rxFontServicesKey(), newRxDictionary().get());
    EXPECT_EQ(thrownCode([&] { services.fontSearchPaths(none); }), eNotThatKindOfClass);
    rxSystemRegistry()->remove(rxFontServicesKey());
    if (old)
        ::setenv("ACAD", saved.c_str(), 1);
    else
        ::unsetenv("ACAD");
}

// Has a suite name of its own because gtest does not allow TEST and TEST_F to share one. The
// runtime is not started here, and each request must still get a quiet answer.
TEST(HostServiceDefaultsStopped, FindTrueTypeFileAndBitmapDeviceWithoutRuntime)
{
    WzStaticRxObject<HvHostAppServices> services;
    WzTypefaceDescriptor descriptor;
    WzString path;
    EXPECT_FALSE(services.findTrueTypeFile(descriptor, path));
    EXPECT_FALSE(services.newBitmapDevice());
    // Both kinds are enabled, so the 1 below comes from the lack of a pool and not from the flags.
    services.setMultithreadingFlags(3);
    EXPECT_EQ(services.threadCount(1), 1u);
    EXPECT_FALSE(services.threadPool());
}

TEST_F(HostServiceDefaultsTest, BitmapDeviceComesFromTheGraphicsModuleOrIsNull)
{
    struct Case { const WzStaticModuleEntry* map; bool device; const char* what; };
    const Case cases[] = {
        {kNoModules, false, "module missing"},
        {kPlainModules, false, "module of another class"},
        {kThrowingGsModule, false, "module failing"},
        {kGsModule, true, "graphics module"},
    };
    for (const Case& c : cases)
    {
        setStaticModuleMap(c.map);
        WzGsDevicePtr device;
        // Unlike threadPool(), this request lets no error out: a wrong class or a throwing module
        // ends in a null device.
        EXPECT_EQ(thrownCode([&] { device = services.newBitmapDevice(); }), 0) << c.what;
        EXPECT_EQ(static_cast<bool>(device), c.device) << c.what;
        if (device)
        {
            EXPECT_NE(dynamic_cast<FakeDevice*>(device.get()), nullptr);
            // The caller holds the only reference; neither module nor services keep one.
            EXPECT_EQ(device->referenceCount(), 1u);
        }
        // The device is released before its module is unloaded. The unload lets the next map take
        // effect, since several maps use the same module name.
        device = nullptr;
        rxDynamicLinker()->unloadUnreferenced();
    }
}

// A device that keeps only the integer rectangle: the default bodies of the
// real-valued forms round into it and widen out of it.
class SizeKeepingDevice : public FakeDevice
{
public:
    void onSize(const WzGsDCRect& rect) override { kept = rect; }
    void getSize(WzGsDCRect& rect) const override { rect = kept; }
    WzGsDCRect kept;
};

TEST(HostServiceDefaults, DeviceSizeDefaultsRoundHalfAwayAndSaturate)
{
    const WzSmartPtr<SizeKeepingDevice> device = WzRxObjectImpl<SizeKeepingDevice>::createObject();
    // Halves go away from zero: 0.5 gives 1 and -0.5 gives -1. 99.49 gives 99, and 3e9 stops at
    // the largest 32-bit value.
    device->onSizeReal(WzGsDCRectDouble{{0.5, -0.5}, {3e9, 99.49}});
    EXPECT_EQ(device->kept, (WzGsDCRect{{1, -1}, {2147483647, 99}}));
    // NaN becomes 0 and -3e9 stops at the smallest value. 2.5 gives 3, where rounding halves to
    // even would give 2.
    device->onSizeReal(WzGsDCRectDouble{{-3e9, std::nan("")}, {2.5, -2.5}});
    EXPECT_EQ(device->kept, (WzGsDCRect{{-2147483647 - 1, 0}, {3, -3}}));
    WzGsDCRectDouble back;
    device->getSizeReal(back);
    EXPECT_EQ(back, (WzGsDCRectDouble{{-2147483648.0, 0.0}, {3.0, -3.0}}));
}

} // namespace host_defaults_test
