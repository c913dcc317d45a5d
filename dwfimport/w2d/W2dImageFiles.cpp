#include "dwfimport/w2d/W2dImageFiles.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "database/raster/WzDbRasterImageDef.h"
#include "dwfimport/w2d/W2dImageTable.h"
#include "gi/WzGiRasterImage.h"
#include "platform/WzPlatformFile.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace HV_DWF_IMPORT {
namespace {

std::u16string w2dFileText(const WzString& text)
{
    return std::u16string(text.chars(), static_cast<std::size_t>(text.getLength()));
}

// A part of a file name that stays a part: nothing that reaches another
// folder or escapes the name.
bool w2dFileNamePartIsSafe(const std::u16string& part)
{
    if (part.find(u"..") != std::u16string::npos) return false;
    for (char16_t c : part)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool w2dFileExists(WzRxSystemServices* pServices, const std::u16string& name)
{
    const WzString text(name.data(), static_cast<int>(name.size()));
    if (pServices && pServices->accessFile(text, 0)) return true;
    // Whatever else holds the name (a folder, a link to nothing) takes it too.
    std::string native;
    if (!wz::platform::pathUtf16ToNative(name.data(), name.size(), native)) return true;
    std::error_code error;
    return std::filesystem::symlink_status(native, error).type() != std::filesystem::file_type::not_found;
}

void w2dRemovePartialFile(const WzString& name)
{
    std::string native;
    if (!wz::platform::pathUtf16ToNative(name.chars(), static_cast<std::size_t>(name.getLength()), native)) return;
    std::error_code error;
    std::filesystem::remove(native, error);
}

// The bytes to a new file; false, and no file left, when any write fails.
bool w2dWriteNewFile(const WzString& name, const std::vector<std::uint8_t>& bytes)
{
    WzRxSystemServices* pServices = rxSystemServices();
    if (!pServices) return false;
    WzSmartPtr<WzStreamBuf> pFile;
    try
    {
        pFile = pServices->createFile(name, kWzFileWrite | kWzFileNoThrow, kWzShareDenyReadWrite, kWzCreateNew);
    }
    catch (const WzError&)
    {
        return false;
    }
    if (!pFile) return false;
    try
    {
        constexpr std::size_t kChunk = std::size_t(1) << 30;
        for (std::size_t at = 0; at < bytes.size(); at += kChunk)
        {
            const std::size_t n = std::min(kChunk, bytes.size() - at);
            pFile->writeBytes(bytes.data() + at, static_cast<std::uint32_t>(n));
        }
        // Closed here so that the last buffered bytes failing is seen.
        if (auto* pFileBuf = dynamic_cast<WzBaseFileBuf*>(pFile.get())) pFileBuf->close();
    }
    catch (const WzError&)
    {
        pFile = nullptr;
        w2dRemovePartialFile(name);
        return false;
    }
    return true;
}

} // namespace

WzString w2dImageFileName(const W2dEmbeddedImage& image, const WzString& drawingPath, int* pNumber)
{
    const std::u16string path = w2dFileText(drawingPath);
    if (path.empty() || !w2dFileNamePartIsSafe(image.extension)) return WzString();
    const std::size_t cut = path.find_last_of(u"\\/");
    const std::u16string folder = cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
    std::u16string file = cut == std::u16string::npos ? path : path.substr(cut + 1);
    file = file.substr(0, file.find(u'.'));
    WzRxSystemServices* pServices = rxSystemServices();
    std::u16string name;
    if (!image.imageName.empty())
    {
        if (!w2dFileNamePartIsSafe(image.imageName)) return WzString();
        name = folder + file + u"_" + image.imageName + image.extension;
        // A file of the stable name stays as it is: the image stays embedded.
        if (name.size() > kW2dImageFileNameLimit || w2dFileExists(pServices, name)) return WzString();
    }
    else
    {
        // A search that gives up has found every number taken: the next
        // image of the extension does not search again.
        auto giveUp = [&] {
            if (pNumber) *pNumber = kW2dImageFileNumberLimit;
            return WzString();
        };
        std::string native;
        for (int n = pNumber ? std::max(*pNumber, 0) : 0;; ++n)
        {
            if (n >= kW2dImageFileNumberLimit) return giveUp();
            const std::string digits = std::to_string(n);
            name = folder + u"image" + std::u16string(digits.begin(), digits.end()) + image.extension;
            if (name.size() > kW2dImageFileNameLimit) return giveUp();
            // A folder or extension the file system cannot name (an unpaired
            // surrogate) names no file of any number.
            if (!wz::platform::pathUtf16ToNative(name.data(), name.size(), native)) return giveUp();
            if (!w2dFileExists(pServices, name))
            {
                if (pNumber) *pNumber = n + 1;
                break;
            }
        }
    }
    return WzString(name.data(), static_cast<int>(name.size()));
}

bool writeEmbeddedImage(const W2dEmbeddedImage& image, const WzString& drawingPath, int* pNumber)
{
    if (!image.bytes || image.definitionId.isNull()) return false;
    try
    {
        // The definition first: one that cannot be opened (erased) gets no
        // file, and its name stays free.
        const WzSmartPtr<WzDbRasterImageDef> pDef =
            checkedCast<WzDbRasterImageDef>(image.definitionId.openOrThrow(WzDb::kForWrite).get());
        const WzString name = w2dImageFileName(image, drawingPath, pNumber);
        if (name.isEmpty() || !w2dWriteNewFile(name, *image.bytes)) return false;
        pDef->setSourceFileName(name);
        const WzGiRasterImagePtr pHeld = pDef->image(false);
        if (!pHeld || pHeld->scanLineSize() == 0)
            if (const WzSmartPtr<WzHvGiRasterImage> pLoaded = hvLoadImageFromFile(name))
                pDef->setImage(pLoaded.get());
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace HV_DWF_IMPORT
