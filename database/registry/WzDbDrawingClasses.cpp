// The class list of a drawing and drawing class numbers.

#include "database/registry/WzDbDrawingClasses.h"

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
constexpr std::uint32_t kFirst = 500;

WzRxClass* classAtIndex(const WzRxClassesDictionaryImpl& classes, std::uint32_t index)
{
    const WzRxObjectPtr p = classes.getAtIndex(index);
    // The list holds descriptors only; the list's reference keeps them alive.
    return static_cast<WzRxClass*>(p.get());
}
} // namespace

WzRxClassesDictionaryImpl& WzDbDatabase::drawingClasses() const noexcept
{
    return m_pDbImpl->m_classes;
}

bool WzDbDatabase::listsDrawingClass(const WzString& className) const
{
    return m_pDbImpl->m_classes.has(className);
}

// Makes the list long enough for the class to land at its numbered position. With 10 declared
// classes the numbers 500 to 509 pass. Number 503 means index 3: if the list holds one entry, two
// fillers bring it to three, and the class is appended as the fourth.
void WzDbDatabase::placeClassAtNumber(std::uint32_t number, WzRxClass* pClass, std::uint32_t declaredCount)
{
    if (!pClass) throw WzError(eInvalidInput);
    // A number is trusted only within the classes the file declares, so a
    // crafted number never makes the list grow beyond them; object types are
    // 16-bit, so no number above 0xFFFF can be meant.
    if (number < kFirst || number > 0xFFFFu || number - kFirst >= declaredCount)
        throw WzError(eDwgNeedsRecovery);
    WzRxClassesDictionaryImpl& classes = m_pDbImpl->m_classes;
    const std::uint32_t index = number - kFirst;
    if (index > classes.numEntries())
    {
        // Fillers repeat entry 0, so an empty list has nothing to fill with and any number above
        // 500 fails.
        if (classes.numEntries() == 0) throw WzError(eInvalidIndex);
        const WzString fillerName = classes.keyAt(0);
        const WzRxObjectPtr pFiller = classes.getAtIndex(0);
        while (classes.numEntries() < index) classes.appendUnindexed(fillerName, pFiller.get());
    }
    const WzString name = pClass->className();
    const std::uint32_t found = classes.indexOf(name);
    if (found == WzRxDictionary::kNoIndex) classes.putAt(name, pClass);
    else classes.moveToEnd(found);
}

// Three outcomes: a class already listed by name keeps its entry, and at most moves to the end; a
// descriptor that is itself a proxy class is listed directly; any other is copied into a new proxy
// class, so the list does not hold the caller's descriptor.
void WzDbDatabase::addDrawingClass(WzRxClass* pClass, bool moveToEnd)
{
    if (!pClass) throw WzError(eInvalidInput);
    WzRxClassesDictionaryImpl& classes = m_pDbImpl->m_classes;
    const WzString name = pClass->className();
    const std::uint32_t found = classes.indexOf(name);
    if (found != WzRxDictionary::kNoIndex)
    {
        if (moveToEnd) classes.moveToEnd(found);
        return;
    }
    WzRxClass* pProxyClass = wzDbClassDesc(WzDbClass::WzProxyClass);
    if (pProxyClass)
    {
        if (WzRxObject* pSelf = pClass->queryProtocol(pProxyClass))
        {
            // The query served only as a test, so the reference it handed out is given back at
            // once.
            pSelf->releaseReference();
            classes.putAt(name, pClass);
            return;
        }
    }
    const WzRxObjectPtr pNew = pProxyClass ? pProxyClass->createObject() : WzRxObjectPtr();
    WzRxObject* pAsProxy = pNew ? pNew->queryProtocol(pProxyClass) : nullptr;
    if (!pAsProxy) throw WzError(eNotInitializedYet);
    // Attaching takes over the reference obtained from the query without adding another, so it is
    // released when this pointer goes out of scope.
    const WzSmartPtr<WzRxClass> pProxy(static_cast<WzRxClass*>(pAsProxy), kWzAttach);
    pProxy->copyContentsFrom(pClass);
    classes.putAt(name, pProxy.get());
}

std::uint16_t dwgClassNumber(const WzDbDatabase* pDatabase, const WzRxClass* pClass)
{
    if (!pDatabase || !pClass) throw WzError(eInvalidKey);
    // Index 65035 gives 65535, the last number that fits; index 65036 throws like an absent class.
    const std::uint32_t index = pDatabase->drawingClasses().indexOf(pClass->className());
    // Absent, or too far down the list for a 16-bit number.
    if (index == WzRxDictionary::kNoIndex || index + kFirst > 0xFFFFu) throw WzError(eInvalidKey);
    return static_cast<std::uint16_t>(index + kFirst);
}

WzRxClass* dwgClassForNumber(const WzDbDatabase* pDatabase, std::uint32_t number)
{
    if (!pDatabase) return nullptr;
    // Higher bits are dropped before the range test: 0x101F4 is read as 0x01F4, which is 500, and
    // gives the first class.
    const std::uint32_t low = number & 0xFFFFu;
    if (low < kFirst) return nullptr;
    return classAtIndex(pDatabase->drawingClasses(), low - kFirst);
}
