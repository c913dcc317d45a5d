#include "render/raster/HvRasterModule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/WzFileSystem.h"

namespace
{
// The whole of a regular file within the size cap; false otherwise. The file
// is opened without blocking and checked again once open, so that nothing
// swapped in between (a FIFO, a device) is read.
bool rasterReadFile(const WzString& path, std::vector<std::uint8_t>& bytes)
{
    const std::string native = wz::platform::pathToNative(std::u16string_view(path.chars(), std::size_t(path.getLength())));
    if (native.empty() || !wz::platform::isReadableRegularFile(native)) return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              std::uint64_t(st.st_size) <= kRasterMaxFileBytes;
    if (ok)
    {
        bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return ok;
}
} // namespace

WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromMemory(const std::uint8_t* pData, std::size_t size,
                                                    const HvRasterLoadOptions& options)
{
    wz::platform::WzDecodedImage decoded;
    const bool bmp = size >= 2 && pData[0] == 'B' && pData[1] == 'M';
    const bool ok = bmp ? wz::platform::decodeBmp(pData, size, kRasterImageCaps, decoded)
                        : wz::platform::decodeWithFreeImage(pData, size, kRasterImageCaps, options.noExifTurn, decoded);
    if (!ok) return WzSmartPtr<WzHvGiRasterImage>();
    return WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(decoded));
}

WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromFile(const WzString& path, const HvRasterLoadOptions& options)
{
    try
    {
        std::vector<std::uint8_t> bytes;
        if (!rasterReadFile(path, bytes)) return WzSmartPtr<WzHvGiRasterImage>();
        WzSmartPtr<WzHvGiRasterImage> pImage = hvLoadImageFromMemory(bytes.data(), bytes.size(), options);
        if (pImage)
        {
            pImage->setImageSource(0);
            pImage->setSourceFileName(path);
        }
        return pImage;
    }
    catch (...)
    {
        // A load that cannot finish (memory) is an image that did not load:
        // the definition shows its placeholder and counts the failure.
        return WzSmartPtr<WzHvGiRasterImage>();
    }
}

WzRxObjectPtr HvRasterModule::loadRasterImage(const WzString& path)
{
    return WzRxObjectPtr(hvLoadImageFromFile(path).get());
}
