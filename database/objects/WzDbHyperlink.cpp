#include "database/objects/WzDbHyperlink.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_RX_DEFINE_MEMBERS(WzDbHyperlinkCollection, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbEntityHyperlinkPE, WzRxObject)

namespace
{
const char16_t kHyperlinkApp[] = u"PE_URL";

bool isBrace(const WzResBuf* p, const char16_t* brace)
{
    return p && p->typeCode() == 1002 && p->stringValue() == WzString(brace);
}

const WzDbObject* databaseObjectOf(const WzRxObject* pObject)
{
    const auto* p = dynamic_cast<const WzDbObject*>(pObject);
    if (!p) throw WzError_NotThatKindOfClass(pObject ? pObject->dynamicClass() : nullptr, WzDbObject::desc());
    return p;
}

// One link from the cursor; false when none was read (the cursor is then
// null when the data ends the object's links).
bool readOneHyperlink(const WzResBuf*& p, WzDbHyperlink& link)
{
    if (!p) return false;
    if (p->typeCode() != 1000)
    {
        p = nullptr;
        return false;
    }
    link.setName(p->stringValue());
    p = p->next().get();
    if (!isBrace(p, u"{")) return true;
    p = p->next().get();
    if (!p) return false;
    if (p->typeCode() == 1000)
    {
        link.setDescription(p->stringValue());
        p = p->next().get();
        if (!p) return false;
        if (p->typeCode() == 1000)
        {
            link.setLocation(p->stringValue());
            p = p->next().get();
            if (!p) return false;
        }
    }
    if (isBrace(p, u"{"))
    {
        p = p->next().get();
        if (!p) return false;
        if (p->typeCode() == 1070)
            link.setFlags(p->int16Value());
        else if (p->typeCode() == 1071)
            link.setFlags(p->int32Value());
        p = p->next().get();
        // The inner block's "}", then the group's own.
        if (isBrace(p, u"}")) p = p->next().get();
    }
    if (isBrace(p, u"}")) p = p->next().get();
    return true;
}
} // namespace

WzString WzDbHyperlink::displayText() const
{
    if (!m_description.isEmpty()) return m_description;
    if (!m_location.isEmpty()) return m_name + u" - " + m_location;
    return m_name;
}

// --- collection ----------------------------------------------------------------------------

WzDbHyperlinkCollectionPtr WzDbHyperlinkCollection::createObject()
{
    return WzRxObjectImpl<WzDbHyperlinkCollection>::createObject();
}

void WzDbHyperlinkCollection::addFirst(const WzString& name, const WzString& description, const WzString& location)
{
    m_links.insertAt(0, WzDbHyperlink(name, description, location));
}

void WzDbHyperlinkCollection::addLast(const WzString& name, const WzString& description, const WzString& location)
{
    m_links.append(WzDbHyperlink(name, description, location));
}

void WzDbHyperlinkCollection::insertAt(std::uint32_t index, const WzString& name, const WzString& description,
                                       const WzString& location)
{
    if (index > m_links.length()) return;
    m_links.insertAt(index, WzDbHyperlink(name, description, location));
}

void WzDbHyperlinkCollection::removeFirst() { removeAt(0); }

void WzDbHyperlinkCollection::removeLast()
{
    if (m_links.isEmpty()) throw WzError_InvalidIndex();
    m_links.removeLast();
}

void WzDbHyperlinkCollection::removeAt(std::uint32_t index)
{
    if (index >= m_links.length()) throw WzError_InvalidIndex();
    m_links.removeAt(index);
}

WzDbHyperlink& WzDbHyperlinkCollection::item(std::uint32_t index)
{
    if (index >= m_links.length()) throw WzError_InvalidIndex();
    return m_links.at(index);
}

// --- reading and storing ---------------------------------------------------------------------

void wzReadHyperlinks(const WzResBuf* pChain, bool firstOnly, WzDbHyperlinkCollection* pLinks)
{
    if (!pChain || !pLinks) return;
    // Every step moves the cursor on or drops it: the chain bounds the walk.
    const WzResBuf* p = pChain->next().get();
    while (p)
    {
        WzDbHyperlink link;
        if (readOneHyperlink(p, link))
        {
            pLinks->addLast(link.name(), link.description(), link.location());
            pLinks->item(pLinks->count() - 1).setFlags(link.flags());
        }
        if (firstOnly) break;
    }
}

WzRxObject* wzEntityHyperlinkPE()
{
    static WzStaticRxObject<WzDbEntityHyperlinkPE> s_instance;
    return &s_instance;
}

WzDbHyperlinkCollectionPtr WzDbEntityHyperlinkPE::hyperlinksOfPath(const WzDbObjectIdArray& ids, bool firstOnly) const
{
    const WzDbHyperlinkCollectionPtr pLinks = WzDbHyperlinkCollection::createObject();
    for (const WzDbObjectId& id : ids)
    {
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
        const std::uint32_t before = pLinks->count();
        wzReadHyperlinks(pObject->xData(WzString(kHyperlinkApp)).get(), firstOnly, pLinks.get());
        if (firstOnly && pLinks->count() > before) break;
    }
    return pLinks;
}

WzDbHyperlinkCollectionPtr WzDbEntityHyperlinkPE::hyperlinksOf(const WzRxObject* pObject, bool firstOnly) const
{
    const WzDbObject* p = databaseObjectOf(pObject);
    WzDbObject::requireReadOpen(p);
    const WzDbHyperlinkCollectionPtr pLinks = WzDbHyperlinkCollection::createObject();
    wzReadHyperlinks(p->xData(WzString(kHyperlinkApp)).get(), firstOnly, pLinks.get());
    return pLinks;
}

void WzDbEntityHyperlinkPE::storeHyperlinks(WzRxObject* pObject, const WzDbHyperlinkCollection* pLinks) const
{
    auto* p = const_cast<WzDbObject*>(databaseObjectOf(pObject));
    WzDbObject::requireWriteOpen(p);
    if (WzDbDatabase* pDb = p->database()) registerRegApp(pDb, WzString(kHyperlinkApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(kHyperlinkApp));
    WzResBuf* pTail = pHead.get();
    const auto append = [&pTail](const WzResBufPtr& pItem) { pTail = pTail->setNextBuffer(pItem.get()).get(); };
    const std::uint32_t n = pLinks ? pLinks->count() : 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzDbHyperlink& link = const_cast<WzDbHyperlinkCollection*>(pLinks)->item(i);
        append(WzResBuf::newStringBuffer(1000, link.name()));
        if (link.description().isEmpty()) continue;
        append(WzResBuf::newStringBuffer(1002, WzString(u"{")));
        append(WzResBuf::newStringBuffer(1000, link.description()));
        if (!link.location().isEmpty()) append(WzResBuf::newStringBuffer(1000, link.location()));
        append(WzResBuf::newStringBuffer(1002, WzString(u"}")));
    }
    p->setXData(pHead.get());
}

std::uint32_t WzDbEntityHyperlinkPE::hyperlinkCountOfPath(const WzDbObjectIdArray& ids) const
{
    std::uint32_t total = 0;
    for (const WzDbObjectId& id : ids) total += hyperlinkCountOf(id.openOrThrow(WzDb::kForRead).get());
    return total;
}

std::uint32_t WzDbEntityHyperlinkPE::hyperlinkCountOf(const WzRxObject* pObject) const
{
    return hyperlinksOf(pObject, false)->count();
}

bool WzDbEntityHyperlinkPE::pathHasHyperlink(const WzDbObjectIdArray& ids) const
{
    for (const WzDbObjectId& id : ids)
        if (objectHasHyperlink(id.openOrThrow(WzDb::kForRead).get())) return true;
    return false;
}

bool WzDbEntityHyperlinkPE::objectHasHyperlink(const WzRxObject* pObject) const
{
    const WzDbObject* p = databaseObjectOf(pObject);
    WzDbObject::requireReadOpen(p);
    const WzResBufPtr pChain = p->xData(WzString(kHyperlinkApp));
    if (!pChain || !pChain->next()) return false;
    const WzDbHyperlinkCollectionPtr pLinks = WzDbHyperlinkCollection::createObject();
    wzReadHyperlinks(pChain.get(), true, pLinks.get());
    return pLinks->count() > 0;
}
