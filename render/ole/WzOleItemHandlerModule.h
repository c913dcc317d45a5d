#pragma once
// The module "WzOleItemHandler": while it runs, new OLE item handlers are
// ones that read the item's compound file themselves. Nothing here starts
// the item's own program: the type, user type and link source come from the
// item's stored streams, and items draw nothing.

#include <cstdint>
#include <vector>

#include "platform/ole/WzCompoundFile.h"
#include "render/ole/WzOleItemHandler.h"
#include "runtime/objects/WzRxModule.h"

class WzOleItemHandlerImpl : public WzOleItemHandlerBase
{
public:
    WzOleItemHandlerImpl();
    ~WzOleItemHandlerImpl() override;

    bool draw(std::uintptr_t deviceContext, const WzGsDCRect& rect) const override;
    std::uint32_t dataSize() const override { return std::uint32_t(m_bytes.size()); }
    void writeData(WzStreamBuf* pStream) const override;
    void readData(std::uint32_t size, WzStreamBuf* pStream) override;
    int itemType() const override;
    WzString linkName() const override { return linkPath(); }
    WzString linkPath() const override;
    WzString userType() const override;
    bool embedRaster(WzRxObjectPtr pImage) override;

    // Item bytes laid out as an OLE 1.0 embedding of a Paintbrush picture
    // holding the BMP file.
    static std::vector<std::uint8_t> paintbrushItem(const std::vector<std::uint8_t>& bmpFile);

private:
    // The opened compound file; false when the bytes are none.
    const wz::platform::WzCompoundFile& storage() const;

    std::vector<std::uint8_t> m_bytes;
    mutable wz::platform::WzCompoundFile m_storage;
    mutable bool m_storageTried = false;
};

class WzOleItemHandlerModuleImpl : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"WzOleItemHandler";

    void initApp() override;
    void uninitApp() override;
};
