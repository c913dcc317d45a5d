/*
 * Looks up the OLE handler and stream classes by name at run time and implements the stream that
 * feeds a handler its bytes. Both classes come from the class dictionary, so what desc answers can
 * change as modules register. The stream walks borrowed bytes with one position that only moves
 * forward, and a read that does not fit throws the code given at construction.
 */
#include "database/blockref/WzOleItemInitStream.h"

#include <cstring>

#include "database/blockref/WzOleItemHandler.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// The class the root module registered under the name, or null.
WzRxClass* oleClassNamed(const char16_t* name)
{
    // An absent dictionary, a missing entry and an entry that is no class all end as null.
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
        return dynamic_cast<WzRxClass*>(pDict->getAt(WzString(name)).get());
    return nullptr;
}
} // namespace

// --- the handler's class -------------------------------------------------------------------

WzRxClass* WzOleItemHandler::desc() { return oleClassNamed(kClassName); }
WzRxClass* WzOleItemHandler::dynamicClass() const { return desc(); }

WzOleItemHandlerPtr newRegisteredOleItemHandler()
{
    const WzRxClass* pClass = WzOleItemHandler::desc();
    const WzPseudoConstructor pfn = pClass ? pClass->constructorFunction() : nullptr;
    if (!pfn) return WzOleItemHandlerPtr();
    const WzRxObjectPtr p = pfn();
    // An object of another kind made by the creation function also ends as a null handler.
    return WzOleItemHandlerPtr(dynamic_cast<WzOleItemHandler*>(p.get()));
}

// --- the item stream -----------------------------------------------------------------------

WzRxClass* WzOleItemInitStream::desc()
{
    WzRxClass* p = oleClassNamed(kClassName);
    return p ? p : WzStreamBuf::desc();
}

WzRxClass* WzOleItemInitStream::dynamicClass() const { return desc(); }

WzRxObject* WzOleItemInitStream::queryProtocol(const WzRxClass* pClass) const
{
    // The registered stream class is asked first, then the base.
    if (WzRxObject* p = rxQueryLevel(this, oleClassNamed(kClassName), pClass)) return p;
    return WzStreamBuf::queryProtocol(pClass);
}

WzOleItemInitStream::WzOleItemInitStream(const std::uint8_t* pData, std::uint64_t size, WzDbObjectId frameId,
                                         WzResult shortRead)
    : m_pData(pData), m_size(pData ? size : 0), m_frameId(frameId), m_shortRead(shortRead)
{
}

std::uint8_t WzOleItemInitStream::readByte()
{
    if (m_position >= m_size) throw WzError(m_shortRead);
    return m_pData[m_position++];
}

void WzOleItemInitStream::readBytes(void* pDest, std::uint32_t nCount)
{
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes and
    // position 8, a request for 3 throws without copying or moving anything.
    if (nCount > m_size - m_position) throw WzError(m_shortRead);
    if (nCount) std::memcpy(pDest, m_pData + m_position, nCount);
    m_position += nCount;
}
