#pragma once
// The handler an OLE frame hands its item to: it keeps the item's bytes
// after a fixed header, reads and writes them through a stream, reports the
// item's kind and draws it. The class is registered by the drawing context's
// root module (a base keeping the header, the simplest handler keeping the
// bytes); a handler module may replace its creation function. The frame
// finds the class by name and never names a handler of its own.

#include <cstdint>

#include "gi/WzGiSelfGdiDrawable.h"
#include "runtime/text/WzString.h"

class WzStreamBuf;

class WzOleItemHandler : public WzGiSelfGdiDrawable
{
public:
    static constexpr const char16_t* kClassName = u"WzOleItemHandler";
    // The class registered under kClassName, or null while none is.
    static WzRxClass* desc();
    WzRxClass* dynamicClass() const override;

    // Header, then the data through readData.
    virtual void load(WzStreamBuf* pStream) = 0;
    virtual void save(WzStreamBuf* pStream) const = 0;
    virtual std::uint32_t dataSize() const = 0;
    virtual void writeData(WzStreamBuf* pStream) const = 0;
    virtual void readData(std::uint32_t size, WzStreamBuf* pStream) = 0;
    // 0 unreadable, 1 linked, 2 embedded, 3 static; WzError 255 without bytes.
    virtual int itemType() const = 0;
    virtual std::uint32_t miscStatus() const = 0;
    virtual std::uint32_t drawAspect() const = 0;
    virtual WzString linkName() const = 0;
    virtual WzString linkPath() const = 0;
    virtual WzString userType() const = 0;
    virtual void setDrawAspect(std::uint32_t aspect) = 0;
    virtual std::uint32_t frameSetting() const = 0;
    virtual void setFrameSetting(std::uint32_t setting) = 0;
    virtual std::uint32_t extraValue() const = 0;
    // Makes the item an embedded picture of the image; success.
    virtual bool embedRaster(WzRxObjectPtr pImage) = 0;
    // Releases what the reference holds; true when it then holds the
    // item's picture.
    virtual bool rasterImage(WzRxObjectPtr& pImage) const = 0;
    virtual WzRxObjectPtr extraObject() const = 0;
    virtual bool extraFlag() const = 0;
};

using WzOleItemHandlerPtr = WzSmartPtr<WzOleItemHandler>;

// A new handler through the registered class's creation function as it
// stands; null while no class (or no creation function) is registered.
WzOleItemHandlerPtr newRegisteredOleItemHandler();
