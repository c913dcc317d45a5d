/*
 * Stores an OLE item as a 22-byte header followed by its data, and decides which handler class a
 * new item gets. The base handler reads and writes the header, then leaves the data to the derived
 * class through readData, dataSize and writeData. New handlers come from the creation function
 * held in the class descriptor, which a loaded module may have replaced. Both descriptors are
 * shared globals that stay null until registration has run.
 */
#include "render/ole/WzOleItemHandler.h"

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzRxClass* g_pOleHandlerDesc = nullptr;
WzRxClass* g_pOleHandlerBaseDesc = nullptr;

std::uint32_t oleReadU32(WzStreamBuf* p)
{
    std::uint8_t b[4];
    p->readBytes(b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

void oleWriteU32(WzStreamBuf* p, std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    p->writeBytes(b, 4);
}

// The parent becomes WzRxObject when there is no dictionary or it yields no class under the name.
WzRxClass* oleParentNamed(const char16_t* name)
{
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
        if (WzRxClass* p = dynamic_cast<WzRxClass*>(pDict->getAt(WzString(name)).get())) return p;
    return WzRxObject::desc();
}
} // namespace

WzRxClass* WzOleItemHandlerBase::desc() { return g_pOleHandlerBaseDesc; }
WzRxClass* WzOleItemHandlerBase::dynamicClass() const { return g_pOleHandlerBaseDesc; }
WzRxClass* WzOleItemSimplestHandler::dynamicClass() const { return g_pOleHandlerBaseDesc; }

bool WzOleItemHandlerBase::draw(std::uintptr_t, const WzGsDCRect&) const { return false; }

void WzOleItemHandlerBase::load(WzStreamBuf* pStream)
{
    std::uint8_t word[2];
    m_header1 = oleReadU32(pStream);
    m_header2 = oleReadU32(pStream);
    m_header3 = oleReadU32(pStream);
    pStream->readBytes(word, 2);
    m_header4 = std::uint16_t(word[0] | word[1] << 8);
    m_drawAspect = oleReadU32(pStream);
    const std::uint32_t n = oleReadU32(pStream);
    // The data must be there before anything is made for them.
    const std::uint64_t at = pStream->position(), size = pStream->size();
    // Testing at > size first keeps size - at from wrapping. With 100 bytes in all and the
    // position at 22, n may be at most 78. The header members have already been replaced when this
    // throws.
    if (at > size || n > size - at) throw WzError(eUnexpectedEndOfFile);
    readData(n, pStream);
}

void WzOleItemHandlerBase::save(WzStreamBuf* pStream) const
{
    oleWriteU32(pStream, m_header1);
    oleWriteU32(pStream, m_header2);
    oleWriteU32(pStream, m_header3);
    const std::uint8_t word[2] = {std::uint8_t(m_header4), std::uint8_t(m_header4 >> 8)};
    pStream->writeBytes(word, 2);
    oleWriteU32(pStream, m_drawAspect);
    // Must equal the number of bytes writeData puts out, since load hands this number to readData.
    oleWriteU32(pStream, dataSize());
    writeData(pStream);
}

bool WzOleItemHandlerBase::embedRaster(WzRxObjectPtr) { return false; }

bool WzOleItemHandlerBase::rasterImage(WzRxObjectPtr& pImage) const
{
    pImage = WzRxObjectPtr();
    return false;
}

void WzOleItemSimplestHandler::writeData(WzStreamBuf* pStream) const
{
    if (!m_data.isEmpty()) pStream->writeBytes(m_data.asArrayPtr(), m_data.length());
}

void WzOleItemSimplestHandler::readData(std::uint32_t size, WzStreamBuf* pStream)
{
    m_data.setLogicalLength(size);
    if (size) pStream->readBytes(m_data.asArrayPtr(), size);
}

WzOleItemHandlerPtr newOleItemSimplestHandler()
{
    return WzRxObjectImpl<WzOleItemSimplestHandler, WzOleItemHandler>::createObject();
}

WzRxObjectPtr createOleItemHandler()
{
    // Loading comes before the creation function is read, because starting the module is what
    // replaces that function.
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    const WzRxModulePtr pModule = pLinker ? pLinker->loadModule(WzString(WzOleItemHandler::kClassName), true)
                                          : WzRxModulePtr();
    // The module's start installed its own function; while ours still
    // stands (no module, or one that did not), the simplest handler serves.
    const WzPseudoConstructor pfn = g_pOleHandlerDesc ? g_pOleHandlerDesc->constructorFunction() : nullptr;
    // Leaving out this very function keeps it from calling itself without end when the module did
    // not replace it. An object that is no item handler is dropped in favour of the simplest one.
    if (pModule && pfn && pfn != &createOleItemHandler)
        if (WzRxObjectPtr p = pfn(); dynamic_cast<WzOleItemHandler*>(p.get())) return p;
    return WzRxObjectPtr(newOleItemSimplestHandler().get());
}

WzOleItemHandlerPtr newOleItemHandler()
{
    // While the class's own function stands, this call loads the module through it; once the
    // module has installed its function, calls go there directly.
    const WzPseudoConstructor pfn = g_pOleHandlerDesc ? g_pOleHandlerDesc->constructorFunction() : nullptr;
    WzRxObjectPtr p = pfn ? pfn() : createOleItemHandler();
    if (WzOleItemHandler* pHandler = dynamic_cast<WzOleItemHandler*>(p.get())) return WzOleItemHandlerPtr(pHandler);
    return newOleItemSimplestHandler();
}

void registerOleItemHandlerClasses()
{
    rxInitClass(g_pOleHandlerDesc, WzOleItemHandler::kClassName, oleParentNamed(u"WzGiSelfGdiDrawable"),
                &createOleItemHandler, 0, 0, 0, u"", u"", 0);
    // Takes the handler's descriptor as its parent, so the line above must have set that one
    // first.
    rxInitClass(g_pOleHandlerBaseDesc, u"WzOleItemHandlerBase", g_pOleHandlerDesc, nullptr, 0, 0, 0, u"", u"", 0);
}

void unregisterOleItemHandlerClasses()
{
    // The child goes before its parent, the reverse of registration.
    if (g_pOleHandlerBaseDesc) rxUninitClass(g_pOleHandlerBaseDesc);
    if (g_pOleHandlerDesc) rxUninitClass(g_pOleHandlerDesc);
}
