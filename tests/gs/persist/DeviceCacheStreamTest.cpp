// A device's saved state through the cache filer's bytes: it loads into a
// fresh device and saves again to the same bytes; every word of the stream
// mutated either loads or ends the load with an error, and the device
// still draws after it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
std::vector<std::uint8_t> dcsBytes(WzStreamBuf& s)
{
    std::vector<std::uint8_t> b(std::size_t(s.size()));
    s.rewind();
    if (!b.empty()) s.readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}

std::vector<std::uint8_t> dcsSave(WzGsBaseVectorizeDevice& device)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    WzGsFilerV100Impl f;
    EXPECT_TRUE(f.setStream(s.get(), true));
    EXPECT_TRUE(device.saveDeviceState(&f));
    f.writeEofSection();
    return dcsBytes(*s);
}

// Loads the bytes; the error code of a refused load, else 0.
int dcsLoad(WzGsBaseVectorizeDevice& device, const std::vector<std::uint8_t>& bytes)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    WzGsFilerV100Impl f;
    if (!f.setStream(s.get(), false)) return -1;
    return wztest::thrownCode([&] { EXPECT_TRUE(device.loadDeviceState(&f)); });
}
}  // namespace

class DeviceCacheStreamTest : public GsTest
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> freshDevice()
    {
        const WzGsDevicePtr p = s_pModule->createDevice();
        WzSmartPtr<WzGsBaseVectorizeDevice> d(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        const WzSmartPtr<WzGsView> v = d->createView(nullptr, false);
        d->addView(v.get());
        return d;
    }
};

TEST_F(DeviceCacheStreamTest, StateRoundTripsAndEveryMutatedWordIsLoadedOrRefused)
{
    const std::uint32_t colours[3] = {0x000000FFu, 0x00FF0000u, 0x0000FF00u};
    device->setLogicalPalette(colours, 3);
    // A view as the fresh devices have one.
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 480}, {640, 0}});
    const std::vector<std::uint8_t> bytes = dcsSave(*device);
    // Header, settings (tag 3), the view (tag 5: index, nine camera
    // coordinates, two field sizes, projection, lens, four viewport
    // corners), trailer (tag 15), end of stream.
    constexpr std::size_t kView = 12 + 4 + 8 * 9 + 8 * 2 + 1 + 8 + 8 * 4;
    ASSERT_EQ(bytes.size(), 20u + (12 + 4 * 9) + kView + 12 + 4);

    const auto target = freshDevice();
    ASSERT_EQ(dcsLoad(*target, bytes), 0);
    EXPECT_EQ(target->outputRect(), (WzGsDCRect{{0, 480}, {640, 0}}));
    std::uint32_t n = 0;
    const std::uint32_t* p = target->logicalPalette(n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(p[2], colours[2]);
    // The second save has the same sections.
    EXPECT_EQ(dcsSave(*target), bytes);

    // Words whose damage must be refused: the settings' size and palette
    // count, their end marker and the view's size (the view's one-byte
    // projection puts the words after it off the four-byte steps below).
    const std::size_t mustFail[] = {24, 28, 64, 72};
    for (std::size_t at = 20; at + 4 <= bytes.size(); at += 4)
        for (const std::uint32_t value : {0xFFFFFFFFu, 0u, 3u, 0x7FFFFFFFu})
        {
            std::vector<std::uint8_t> bad = bytes;
            std::uint32_t old;
            std::memcpy(&old, &bad[at], 4);
            if (old == value) continue;
            std::memcpy(&bad[at], &value, 4);
            SCOPED_TRACE(testing::Message() << "word at " << at << " = " << value);
            const auto d = freshDevice();
            const int code = dcsLoad(*d, bad);
            EXPECT_TRUE(code == 0 || code == eInvalidInput) << code;
            for (std::size_t f : mustFail)
            {
                if (f == at)
                {
                    EXPECT_EQ(code, eInvalidInput);
                }
            }
            // Whatever the load did, the device draws.
            d->update();
            EXPECT_TRUE(d->isValid());
        }
}
