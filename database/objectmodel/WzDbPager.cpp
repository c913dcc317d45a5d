#include "database/objectmodel/WzDbPager.h"

#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbStub.h"
#include "runtime/errors/WzError.h"

namespace
{
using PageFiler = WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>>;

constexpr std::uint32_t kPageSize = 1024;

std::uint64_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
} // namespace

// --- creation and the candidate queue ------------------------------------------------

std::unique_ptr<WzDbPager> WzDbPager::create(WzDbPageController* pController)
{
    if (!pController) return nullptr;
    const int options = pController->options();
    // Unloading alone needs objects that can be read again from the file, which
    // only a lazily loaded database has; this system loads drawings whole.
    if (!(options & WzDbPageController::kPage)) return nullptr;
    return std::unique_ptr<WzDbPager>(new WzDbPager(pController, options));
}

WzDbPager::WzDbPager(WzDbPageController* pController, int options) : m_pController(pController), m_options(options) {}

WzDbPager::~WzDbPager()
{
    for (WzObjPageResolver* p : m_resolvers) p->m_pPager = nullptr;
}

void WzDbPager::forget(WzObjPageResolver* pResolver)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_resolvers.erase(pResolver);
}

WzObjPageResolver::~WzObjPageResolver()
{
    if (m_pPager) m_pPager->forget(this);
}

void WzDbPager::touch(const WzDbObjectId& id)
{
    if (id.isNull()) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    WzDbStub* pStub = id.stub();
    auto it = m_nodes.find(pStub);
    if (it != m_nodes.end())
    {
        m_queue.splice(m_queue.end(), m_queue, it->second.first);
        return;
    }
    m_queue.push_back(pStub);
    m_nodes.emplace(pStub, std::make_pair(std::prev(m_queue.end()), 0u));
}

void WzDbPager::queue(const WzDbObjectId& id, std::uint32_t value)
{
    if (!(m_options & WzDbPageController::kUnload) || id.isNull()) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    touch(id);
    m_nodes[id.stub()].second = value;
}

bool WzDbPager::isQueued(const WzDbObjectId& id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nodes.count(id.stub()) != 0;
}

void WzDbPager::unqueue(WzDbStub* pStub)
{
    auto it = m_nodes.find(pStub);
    if (it == m_nodes.end()) return;
    m_queue.erase(it->second.first);
    m_nodes.erase(it);
}

void WzDbPager::pageAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Paging removes ids from the queue: walk a copy.
    const std::list<WzDbStub*> candidates = m_queue;
    for (WzDbStub* pStub : candidates)
        if (pageOneLocked(pStub) == ePagingIsStoped) break;
}

WzResult WzDbPager::pageOne(const WzDbObjectId& id)
{
    if (id.isNull()) return eInvalidInput;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return pageOneLocked(id.stub());
}

WzResult WzDbPager::pageOneLocked(WzDbStub* pStub)
{
    WzDbObject* pObject = pStub->realObject();
    if (!pObject)
    {
        // Not resident (paged already, or gone): nothing to page.
        unqueue(pStub);
        return 0;
    }
    if (WzDbObjectImpl::getImpl(pObject)->openMode() != WzDb::kNotOpen) return eInvalidOpenState;
    if (!pObject->filesWholeState())
    {
        // Its page would lose what the class does not file: it stays, and
        // leaves the candidates for good.
        unqueue(pStub);
        return eNotImplementedYet;
    }
    const WzResult permission = m_pController->permission(WzDbObjectId(pStub));
    if (permission != 0) return permission;
    if (m_options & WzDbPageController::kPage) pageOutLocked(pStub);
    return 0;
}

// --- page out and page in ---------------------------------------------------------------

void WzDbPager::pageOut(const WzDbObjectId& id)
{
    if (id.isNull()) throw WzError(eInvalidInput);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    pageOutLocked(id.stub());
}

void WzDbPager::pageOutLocked(WzDbStub* pStub)
{
    WzDbObject* pObject = pStub->realObject();
    if (!pObject) return;
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    // An object held elsewhere cannot leave memory: its holders would keep a
    // copy that no longer belongs to the id.
    if (pImpl->openMode() != WzDb::kNotOpen || pObject->referenceCount() != 1) return;
    // A page holds what writeDwg writes: only an object filed whole may go.
    if (!pObject->filesWholeState()) return;

    WzSmartPtr<WzObjPageResolver> pResolver;
    WzMemoryStreamPtr pStream = newMemoryStream(kPageSize);
    {
        PageFiler filer(pStream.get(), pStub->database());
        filer.writeAddress(addressOf(pObject->dynamicClass()));
        filer.writeAddress(addressOf(pStub));
        filer.writeAddress(addressOf(pImpl->m_pGsNode));
        // Filing wants the object open for read; it is closed and held by
        // nobody else, so it is opened for the write only.
        pImpl->setOpenMode(WzDb::kForRead);
        try
        {
            pObject->writeDwg(&filer);
        }
        catch (...)
        {
            pImpl->setOpenMode(WzDb::kNotOpen);
            throw;
        }
        pImpl->setOpenMode(WzDb::kNotOpen);
        const WzDbObjectReactorArray& reactors = pImpl->transientReactors();
        filer.writeInt32(std::int32_t(reactors.length()));
        for (std::uint32_t i = 0; i < reactors.length(); ++i) filer.writeAddress(addressOf(reactors[i].get()));
    }
    pStream->rewind();
    std::uint64_t key = 0;
    if (!m_pController->store(pStream.get(), key)) return;

    pResolver = WzRxObjectImpl<WzObjPageResolver>::createObject(this, key);
    pResolver->m_pClass = pObject->dynamicClass();
    pResolver->m_pGsNode = pImpl->m_pGsNode;
    pResolver->m_reactors = pImpl->transientReactors();
    pImpl->m_pGsNode = nullptr;
    // The stub's reference was the last one: the object goes with it. The
    // stub is marked as holding a resolver first, so the object goes without
    // telling its transient reactors it leaves memory: they come back with
    // it, and one that forgot the object (a view's link) could no longer
    // take itself off it.
    m_resolvers.insert(pResolver.get());
    pStub->setFlags(WzDbStub::kResolverOther);
    pStub->setObject(pResolver.get());
    unqueue(pStub);
}

WzDbObjectPtr WzDbPager::pageIn(const WzObjPageResolver& resolver)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    WzStreamBufPtr pStream = m_pController->load(resolver.key());
    if (!pStream) throw WzError(eInvalidInput);
    PageFiler filer(pStream.get(), m_pController->database());
    const std::uint64_t classAddress = filer.readAddress();
    const std::uint64_t stubAddress = filer.readAddress();
    const std::uint64_t nodeAddress = filer.readAddress();
    // The page names its class, id and graphics node by address: only the
    // values written out for this resolver are taken.
    WzDbStub* pStub = reinterpret_cast<WzDbStub*>(std::uintptr_t(stubAddress));
    if (classAddress != addressOf(resolver.m_pClass) || nodeAddress != addressOf(resolver.m_pGsNode) || !pStub ||
        pStub->object() != &resolver)
        throw WzError(eInvalidInput);

    const WzRxObjectPtr pNew = resolver.m_pClass->createObject();
    WzRxObject* pQueried = pNew ? pNew->queryProtocol(WzDbObject::desc()) : nullptr;
    if (!pQueried) throw WzError(eInvalidInput);
    const WzDbObjectPtr pObject(static_cast<WzDbObject*>(pQueried), kWzAttach);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject.get());
    // The record is read as the object it stands for: an object without an
    // id keeps no extension dictionary. It joins its database only when it
    // is bound, once read, so the read is no change of it (no transaction
    // enrolment, no undo record of the empty object an abort would bring
    // back). The stub stays the resolver until the read succeeds, so a
    // failed read changes nothing.
    pImpl->m_id = WzDbObjectId(pStub);
    pObject->readDwg(&filer);
    const std::int32_t count = filer.readInt32();
    if (count < 0 || std::uint32_t(count) > resolver.m_reactors.length()) throw WzError(eInvalidInput);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::uint64_t address = filer.readAddress();
        for (std::uint32_t k = 0; k < resolver.m_reactors.length(); ++k)
        {
            const auto& pReactor = resolver.m_reactors[k];
            if (addressOf(pReactor.get()) == address && !pImpl->transientReactors().contains(pReactor))
                pImpl->editRareObjectData().m_transientReactors.append(pReactor);
        }
    }
    pImpl->m_pGsNode = resolver.m_pGsNode;

    // As after a file load: closed, not new.
    pImpl->setOpenMode(WzDb::kNotOpen);
    pImpl->clearFlags(WzDbObjectImpl::kNewlyCreated);
    pStub->clearFlags(WzDbStub::kResolverOther);
    // Binding clears the erase marks a load starts from; a paged object
    // keeps the ones it left with.
    const bool erased = pStub->isSet(WzDbStub::kErased);
    const bool permanentlyErased = pStub->isSet(WzDbStub::kPermanentlyErased);
    pStub->bindObject(pObject.get());
    if (erased) pStub->setFlags(WzDbStub::kErased);
    if (permanentlyErased) pStub->setFlags(WzDbStub::kPermanentlyErased);
    return pObject;
}

WzRxObject* WzObjPageResolver::queryProtocol(const WzRxClass* pClass) const
{
    if (pClass != WzDbObject::desc()) return WzRxObject::queryProtocol(pClass);
    if (!m_pPager) throw WzError(eNotApplicable);
    // Binding the object replaces this resolver on the id: stay alive until done.
    const WzRxObjectPtr keep(const_cast<WzObjPageResolver*>(this));
    WzDbObjectPtr pObject = m_pPager->pageIn(*this);
    WzDbObject* p = pObject.get();
    p->addReference();
    return p;
}
