#pragma once
// The handlers of an OLE frame's item: the base holding the item header,
// and the simplest handler, which keeps the item's bytes and draws nothing.
// The handler module replaces the class's creation function with its own (a
// handler that reads the item's compound file).

#include <cstdint>

#include "database/blockref/WzOleItemHandler.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzStreamBuf;


// The item header and the stream format; the data belong to the handler.
class WzOleItemHandlerBase : public WzOleItemHandler
{
public:
    static WzRxClass* desc();
    WzRxClass* dynamicClass() const override;

    bool draw(std::uintptr_t deviceContext, const WzGsDCRect& rect) const override;
    void load(WzStreamBuf* pStream) override;
    void save(WzStreamBuf* pStream) const override;
    int itemType() const override { return 0; }
    std::uint32_t miscStatus() const override { return 0; }
    std::uint32_t drawAspect() const override { return m_drawAspect; }
    WzString linkName() const override { return WzString(); }
    WzString linkPath() const override { return WzString(); }
    WzString userType() const override { return WzString(); }
    void setDrawAspect(std::uint32_t aspect) override { m_drawAspect = aspect; }
    std::uint32_t frameSetting() const override { return m_frameSetting; }
    void setFrameSetting(std::uint32_t setting) override { m_frameSetting = setting; }
    std::uint32_t extraValue() const override { return 0; }
    bool embedRaster(WzRxObjectPtr pImage) override;
    bool rasterImage(WzRxObjectPtr& pImage) const override;
    WzRxObjectPtr extraObject() const override { return WzRxObjectPtr(); }
    bool extraFlag() const override { return false; }

    // Bytes of the header before the data.
    static constexpr std::uint32_t kHeaderBytes = 22;

protected:
    std::uint32_t m_header1 = 256;
    std::uint32_t m_header2 = 1;
    std::uint32_t m_header3 = 1;
    std::uint16_t m_header4 = 0;
    std::uint32_t m_drawAspect = 4;
    std::uint32_t m_frameSetting = 1;
};

// Keeps the item's bytes as they came.
class WzOleItemSimplestHandler : public WzOleItemHandlerBase
{
public:
    // Answers as its base: the class is not registered.
    WzRxClass* dynamicClass() const override;
    std::uint32_t dataSize() const override { return m_data.length(); }
    void writeData(WzStreamBuf* pStream) const override;
    void readData(std::uint32_t size, WzStreamBuf* pStream) override;
    const WzArray<std::uint8_t>& data() const noexcept { return m_data; }

private:
    WzArray<std::uint8_t> m_data;
};

// The class's own creation function: the module's handler when the module
// "WzOleItemHandler" loads, else a simplest handler.
WzRxObjectPtr createOleItemHandler();
// A new handler through the class's creation function as it stands.
WzOleItemHandlerPtr newOleItemHandler();
// A simplest handler at its initial values.
WzOleItemHandlerPtr newOleItemSimplestHandler();

// The root module's rows: the handler class and its base.
void registerOleItemHandlerClasses();
void unregisterOleItemHandlerClasses();
