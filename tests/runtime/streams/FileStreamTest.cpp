#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/WzPageBuffer.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

namespace fs = std::filesystem;

namespace filestream_test
{
using wztest::thrownCode;
class FileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("wz_filestream_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    WzString path(const char* name) const { return WzString((m_dir / name).string().c_str(), kCodePageUtf8); }
    void writeFile(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::uint64_t diskSize(const char* name) const { return fs::file_size(m_dir / name); }
    WzSmartPtr<WzStreamBuf> openRead(const char* name)
    {
        return m_services.createFile(path(name), kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
    }

    fs::path m_dir;
    WzStaticRxObject<RxSystemServicesImpl> m_services;
};

TEST_F(FileStreamTest, ZeroByteFileWorksThroughTheDescriptor)
{
    writeFile("empty.bin", "");
    WzSmartPtr<WzStreamBuf> p = openRead("empty.bin");
    ASSERT_TRUE(p);
    EXPECT_FALSE(static_cast<WzRdFileBuf*>(p.get())->isInMemory());
    EXPECT_EQ(p->size(), 0u);
    EXPECT_TRUE(p->atEnd());
    EXPECT_EQ(thrownCode([&] { p->readByte(); }), eUnexpectedEndOfFile);
    EXPECT_EQ(p->sourceName().compare(path("empty.bin")), 0);
    EXPECT_EQ(p->shareMode(), kWzShareDenyNone);
}

TEST_F(FileStreamTest, InMemoryReadStreamSeeksWithinTheFile)
{
    writeFile("ten.bin", "0123456789");
    WzSmartPtr<WzStreamBuf> p = openRead("ten.bin");
    ASSERT_TRUE(static_cast<WzRdFileBuf*>(p.get())->isInMemory());
    EXPECT_EQ(p->seek(10, kSeekFromStart), 10u);
    EXPECT_TRUE(p->atEnd());
    EXPECT_EQ(thrownCode([&] { p->seek(11, kSeekFromStart); }), eFileInternalError);
    EXPECT_EQ(p->seek(-3, kSeekFromEnd), 7u);
    EXPECT_EQ(thrownCode([&] { p->seek(1, kSeekFromEnd); }), eFileInternalError);
    p->seek(2, kSeekFromStart);
    EXPECT_EQ(thrownCode([&] { p->seek(-3, kSeekFromCurrent); }), eFileInternalError);
    EXPECT_EQ(p->seek(5, 7), 2u);  // unknown origin: position unchanged
    p->seek(7, kSeekFromStart);
    char buf[4];
    EXPECT_EQ(thrownCode([&] { p->readBytes(buf, 4); }), eUnexpectedEndOfFile);
    EXPECT_EQ(p->position(), 7u);
    p->readBytes(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(thrownCode([&] { p->writeByte(1); }), eFileWriteError);
    EXPECT_EQ(thrownCode([&] { p->truncate(); }), eFileWriteError);
    EXPECT_EQ(thrownCode([&] { p->copyRangeTo(nullptr, 0, 3); }), eNullObjectPointer);
    // The content was taken at open: cutting the file afterwards cannot fault reads.
    fs::resize_file(m_dir / "ten.bin", 0);
    p->seek(0, kSeekFromStart);
    EXPECT_EQ(p->readByte(), '0');
}

// Files of a size that is read whole into huge pages (just at the threshold,
// exactly one huge page, across one, short of two, and the largest file held
// whole, which fills its pages to the last byte): every byte is the file's,
// the bytes are in place to the end, and cutting or growing the file after
// the open changes nothing that is read.
TEST_F(FileStreamTest, FilesReadWholeIntoHugePagesKeepTheirBytesWhenCutOrGrown)
{
    const auto byteAt = [](std::size_t i) { return static_cast<char>((i * 2654435761u) >> 11); };
    const std::size_t huge = wz::platform::WzPageBuffer::kHugePage;
    const struct
    {
        std::size_t size;
        std::size_t sizeAfterOpen;
    } cases[] = {{wz::platform::WzPageBuffer::kHugeFrom, 100},
                 {huge, huge + 4096},
                 {huge + 1, 100},
                 {2 * huge - 3, 0},
                 {static_cast<std::size_t>(WzRdFileBuf::kMaxInMemorySize), 3 * huge}};
    for (const auto& [size, sizeAfterOpen] : cases)
    {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = byteAt(i);
        writeFile("whole.bin", bytes);
        WzSmartPtr<WzStreamBuf> p = openRead("whole.bin");
        ASSERT_TRUE(static_cast<WzRdFileBuf*>(p.get())->isInMemory()) << size;
        fs::resize_file(m_dir / "whole.bin", sizeAfterOpen);
        EXPECT_EQ(p->size(), size);
        const std::uint8_t* q = p->contiguousBytes(size);
        ASSERT_NE(q, nullptr) << size;
        EXPECT_EQ(std::memcmp(q, bytes.data(), size), 0) << size;
        p->seek(-1, kSeekFromEnd);
        EXPECT_EQ(static_cast<char>(p->readByte()), byteAt(size - 1)) << size;
        EXPECT_EQ(thrownCode([&] { p->readByte(); }), eUnexpectedEndOfFile) << size;
    }
}

// A file too large to hold is read through the moving window: every read,
// seek and in-place request gives the file's own bytes wherever it falls
// against the window's edges, reads past the end fail and leave the
// position, and a file cut short after opening reads as ending early.
TEST_F(FileStreamTest, LargeFilesAreReadThroughAWindow)
{
    constexpr std::uint64_t kWindow = WzRdFileBuf::kWindowSize;
    const std::uint64_t size = WzRdFileBuf::kMaxInMemorySize + kWindow * 3 / 2 + 7;
    const auto byteAt = [](std::uint64_t i) { return static_cast<char>((i * 2654435761u) >> 13); };
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (std::uint64_t i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = byteAt(i);
    writeFile("large.bin", bytes);
    WzSmartPtr<WzStreamBuf> p = openRead("large.bin");
    ASSERT_TRUE(p);
    auto* pFile = static_cast<WzRdFileBuf*>(p.get());
    ASSERT_TRUE(pFile->isWindowed());
    EXPECT_FALSE(pFile->isInMemory());
    EXPECT_EQ(p->size(), size);

    struct Case
    {
        std::uint64_t at;
        std::uint64_t n;
    };
    const Case reads[] = {
        {0, 1},                   {kWindow - 3, 10},        {size - 5, 5},       {5, 3 * kWindow + 11},
        {kWindow, kWindow},       {size - kWindow - 1, kWindow + 1}, {17, 0},    {2 * kWindow - 1, 2},
    };
    for (const Case& c : reads)
    {
        SCOPED_TRACE(c.at);
        p->seek(static_cast<std::int64_t>(c.at), kSeekFromStart);
        std::string got(static_cast<std::size_t>(c.n), '\0');
        p->readBytes(got.data(), static_cast<std::uint32_t>(c.n));
        EXPECT_TRUE(got == bytes.substr(static_cast<std::size_t>(c.at), static_cast<std::size_t>(c.n)));
        EXPECT_EQ(p->position(), c.at + c.n);
        // Byte by byte, going back over the same stretch.
        p->seek(static_cast<std::int64_t>(c.at), kSeekFromStart);
        if (c.n > 0)
        {
            EXPECT_EQ(static_cast<char>(p->readByte()), byteAt(c.at));
        }
        // In place: what the window can hold, never the whole rest.
        p->seek(static_cast<std::int64_t>(c.at), kSeekFromStart);
        const std::uint64_t inPlace = std::min<std::uint64_t>(c.n, kWindow);
        const std::uint8_t* q = p->contiguousBytes(inPlace);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(q), static_cast<std::size_t>(inPlace)) ==
                    bytes.substr(static_cast<std::size_t>(c.at), static_cast<std::size_t>(inPlace)));
        EXPECT_EQ(p->position(), c.at);
    }
    p->seek(0, kSeekFromStart);
    EXPECT_EQ(p->contiguousBytes(size), nullptr);
    EXPECT_EQ(p->contiguousBytes(kWindow + 1), nullptr);

    // Past the end: refused, the position kept.
    p->seek(-4, kSeekFromEnd);
    char tail[5];
    EXPECT_EQ(thrownCode([&] { p->readBytes(tail, 5); }), eUnexpectedEndOfFile);
    EXPECT_EQ(p->position(), size - 4);
    p->seek(0, kSeekFromEnd);
    EXPECT_TRUE(p->atEnd());
    EXPECT_EQ(thrownCode([&] { p->readByte(); }), eUnexpectedEndOfFile);
    EXPECT_EQ(thrownCode([&] { p->seek(1, kSeekFromEnd); }), eFileInternalError);

    // Cut short after opening: what lies past the new end cannot be read.
    fs::resize_file(m_dir / "large.bin", kWindow / 2);
    p->seek(static_cast<std::int64_t>(kWindow * 4), kSeekFromStart);
    EXPECT_EQ(thrownCode([&] { p->readByte(); }), eUnexpectedEndOfFile);
    char some[8];
    EXPECT_EQ(thrownCode([&] { p->readBytes(some, 8); }), eUnexpectedEndOfFile);
    EXPECT_EQ(p->position(), kWindow * 4);
    p->seek(3, kSeekFromStart);
    EXPECT_EQ(static_cast<char>(p->readByte()), byteAt(3));
}

// A file read into memory hands out its bytes in place from the position,
// never past its end, and never moves; one read through the descriptor
// hands out none.
TEST_F(FileStreamTest, InMemoryFilesHandOutTheirBytesInPlace)
{
    writeFile("ten.bin", "0123456789");
    WzSmartPtr<WzStreamBuf> p = openRead("ten.bin");
    ASSERT_TRUE(static_cast<WzRdFileBuf*>(p.get())->isInMemory());
    struct Case
    {
        std::int64_t at;
        std::uint64_t n;
        bool given;
    } cases[] = {{0, 10, true}, {0, 11, false}, {3, 7, true}, {3, 8, false},
                 {9, 1, true},  {10, 0, true},  {10, 1, false}, {0, ~std::uint64_t(0), false}};
    for (const Case& c : cases)
    {
        p->seek(c.at, kSeekFromStart);
        const std::uint8_t* q = p->contiguousBytes(c.n);
        EXPECT_EQ(q != nullptr, c.given) << c.at << " " << c.n;
        if (q && c.n)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(q), std::size_t(c.n)),
                      std::string("0123456789").substr(std::size_t(c.at), std::size_t(c.n)));
        }
        EXPECT_EQ(p->position(), std::uint64_t(c.at));
    }
    writeFile("empty.bin", "");
    WzSmartPtr<WzStreamBuf> e = openRead("empty.bin");
    EXPECT_EQ(e->contiguousBytes(0), nullptr);
    EXPECT_EQ(e->contiguousBytes(1), nullptr);
}

TEST_F(FileStreamTest, ReadsAcrossCopyChunksMatchTheFile)
{
    // Larger than the copy chunk so copies run over several chunks.
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 8));
    writeFile("big.bin", bytes);
    for (std::uint32_t disposition : {kWzOpenExisting, kWzTruncateExisting + 100})
    {
        SCOPED_TRACE(disposition);
        if (disposition != kWzOpenExisting)
        {
            // Any other disposition is refused by the system.
            EXPECT_EQ(thrownCode([&] { m_services.createFile(path("big.bin"), kWzFileRead, 0x40, disposition); }),
                      eCantOpenFile);
            continue;
        }
        WzSmartPtr<WzStreamBuf> p = openRead("big.bin");
        WzMemoryStreamPtr dst = newMemoryStream(4096);
        p->copyRangeTo(dst.get(), 1000, 150001);
        EXPECT_EQ(dst->size(), 149001u);
        std::string got(149001, '\0');
        dst->seek(0, kSeekFromStart);
        dst->readBytes(got.data(), 149001);
        EXPECT_EQ(got, bytes.substr(1000, 149001));
    }
}

TEST_F(FileStreamTest, WriteStreamBuffersUpTo8192Bytes)
{
    WzSmartPtr<WzStreamBuf> p =
        m_services.createFile(path("out.bin"), kWzFileWrite, kWzShareDenyWrite, kWzCreateAlways);
    ASSERT_TRUE(p);
    auto* pWr = static_cast<WzWrFileBuf*>(p.get());
    EXPECT_EQ(p->shareMode(), kWzShareDenyWrite);
    for (int i = 0; i < 8192; ++i) p->writeByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(p->position(), 8192u);
    EXPECT_EQ(diskSize("out.bin"), 0u);
    p->writeByte(1);  // flushes the full buffer first
    EXPECT_EQ(diskSize("out.bin"), 8192u);
    EXPECT_EQ(pWr->bufferedBytes(), 1u);

    std::vector<std::uint8_t> block(8100, 5);
    p->writeBytes(block.data(), 8100);  // fits: 8101 buffered
    p->writeBytes(block.data(), 100);   // would overflow: flushes, then holds 100
    EXPECT_EQ(pWr->bufferedBytes(), 100u);
    EXPECT_EQ(diskSize("out.bin"), 8192u + 8101u);
    std::vector<std::uint8_t> large(8193, 6);
    p->writeBytes(large.data(), 8193);  // bypasses the buffer
    EXPECT_EQ(pWr->bufferedBytes(), 0u);
    EXPECT_EQ(p->size(), 8192u + 8101u + 100u + 8193u);
    p = nullptr;  // closing writes the rest
    EXPECT_EQ(diskSize("out.bin"), 8192u + 8101u + 100u + 8193u);
}

TEST_F(FileStreamTest, OpenFailures)
{
    EXPECT_EQ(thrownCode([&] { m_services.createFile(WzString(), kWzFileWrite, 0x40, kWzCreateAlways); }), eNoFilename);
    EXPECT_EQ(thrownCode([&] { openRead("missing.bin"); }), eCantOpenFile);
    writeFile("x.bin", "abc");
    EXPECT_EQ(thrownCode([&] { m_services.createFile(path("x.bin"), kWzFileWrite, 0x40, kWzCreateNew); }),
              eCantOpenFile);
    // A directory never opens as a file.
    EXPECT_EQ(thrownCode([&] { m_services.createFile(WzString(m_dir.string().c_str(), kCodePageUtf8), kWzFileRead,
                                                 0x40, kWzOpenExisting); }),
              eCantOpenFile);
    try
    {
        openRead("missing.bin");
        FAIL();
    }
    catch (const WzError& e)
    {
        // The error names the file.
        EXPECT_GE(e.description().find(u"missing.bin"), 0);
    }
}

// Opening a FIFO for reading blocks until a writer comes, unless it is
// refused at once. Should that ever regress, a watchdog opens the other end
// after a while so that the test fails instead of hanging.
TEST_F(FileStreamTest, PipesAndDevicesAreRefusedAtOnce)
{
    const fs::path fifo = m_dir / "pipe.dwg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done)
        {
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (fd >= 0) ::close(fd);
        }
    });
    const WzResult pipeCode = thrownCode([&] { openRead("pipe.dwg"); });
    const WzResult pipeWriteCode = thrownCode(
        [&] { m_services.createFile(path("pipe.dwg"), kWzFileRead | kWzFileWrite, 0, kWzOpenExisting); });
    done = true;
    watchdog.join();
    EXPECT_EQ(pipeCode, eCantOpenFile);
    EXPECT_EQ(pipeWriteCode, eCantOpenFile);
    EXPECT_FALSE(m_services.accessFile(path("pipe.dwg"), kWzFileRead));
    EXPECT_FALSE(m_services.accessFile(path("pipe.dwg"), 0));

    // Character devices: endless zeros and the sink.
    for (const char* device : {"/dev/zero", "/dev/null"})
    {
        const WzString name(device, kCodePageUtf8);
        EXPECT_FALSE(m_services.accessFile(name, kWzFileRead)) << device;
        EXPECT_EQ(thrownCode([&] { m_services.createFile(name, kWzFileRead, 0, kWzOpenExisting); }), eCantOpenFile)
            << device;
    }
    // A link to a device is judged by what it leads to.
    fs::create_symlink("/dev/zero", m_dir / "zero.dwg");
    EXPECT_FALSE(m_services.accessFile(path("zero.dwg"), kWzFileRead));
    EXPECT_EQ(thrownCode([&] { openRead("zero.dwg"); }), eCantOpenFile);
    // A regular file behind a link still opens, and reads block as before.
    writeFile("real.dwg", "abc");
    fs::create_symlink(m_dir / "real.dwg", m_dir / "alias.dwg");
    EXPECT_TRUE(m_services.accessFile(path("alias.dwg"), kWzFileRead));
    WzSmartPtr<WzStreamBuf> p = openRead("alias.dwg");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), 3u);
    EXPECT_EQ(p->readByte(), 'a');
}

// A file that passed the query and is then swapped for a FIFO, a link to a
// device or a kernel file is judged again by what the open finds: the
// answer comes at once, nothing blocks or reads endlessly.
TEST_F(FileStreamTest, AFileSwappedAfterTheQueryIsJudgedAtTheOpen)
{
    struct Swap
    {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Swap swaps[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"kernel file", [](const fs::path& p) { fs::create_symlink("/proc/self/status", p); }},
    };
    for (const Swap& swap : swaps)
    {
        SCOPED_TRACE(swap.what);
        writeFile("plan.dwg", "AC1015");
        ASSERT_TRUE(m_services.accessFile(path("plan.dwg"), kWzFileRead));
        fs::remove(m_dir / "plan.dwg");
        swap.make(m_dir / "plan.dwg");
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done)
            {
                const int fd = ::open((m_dir / "plan.dwg").c_str(), O_RDWR | O_NONBLOCK);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (fd >= 0) ::close(fd);
            }
        });
        const WzResult code = thrownCode([&] { openRead("plan.dwg"); });
        done = true;
        watchdog.join();
        EXPECT_EQ(code, eCantOpenFile);
        EXPECT_FALSE(m_services.accessFile(path("plan.dwg"), kWzFileRead));
        fs::remove(m_dir / "plan.dwg");
    }
}

TEST_F(FileStreamTest, FileQueries)
{
    writeFile("a1.dat", "12345");
    writeFile("a2.dat", "1");
    EXPECT_TRUE(m_services.accessFile(path("a1.dat"), kWzFileRead));
    EXPECT_TRUE(m_services.accessFile(path("a1.dat"), 0));
    EXPECT_FALSE(m_services.accessFile(path("nope.dat"), kWzFileRead));
    EXPECT_FALSE(m_services.accessFile(WzString(m_dir.string().c_str(), kCodePageUtf8), 0));
    EXPECT_EQ(m_services.getFileSize(path("a1.dat")), 5);
    EXPECT_EQ(m_services.getFileSize(path("a?.dat")), 5);  // first match by name
    EXPECT_EQ(m_services.getFileSize(path("*2.dat")), 1);
    EXPECT_EQ(m_services.getFileSize(path("b*.dat")), -1);
    EXPECT_GT(m_services.getFileMTime(path("a1.dat")), 0);
    EXPECT_GT(m_services.getFileCTime(path("a1.dat")), 0);
    EXPECT_EQ(m_services.getFileMTime(path("nope.dat")), -1);
}

TEST(SystemCodePageTest, AnsiCodePagesMapToIds)
{
    EXPECT_EQ(WzStaticRxObject<RxSystemServicesImpl>(1252).systemCodePage(), kCodePageAnsi1252);
    EXPECT_EQ(WzStaticRxObject<RxSystemServicesImpl>(932).systemCodePage(), kCodePageAnsi932);
    EXPECT_EQ(WzStaticRxObject<RxSystemServicesImpl>(1258).systemCodePage(), kCodePageUndefined);
}
}  // namespace filestream_test
