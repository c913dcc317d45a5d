#include "database/filing/DxfLoadResolver.h"

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

void DxfLoadResolver::apply(WzDbDxfFiler* pFiler)
{
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    if (DxfLoadResolverChain* pChain = pController ? pController->dxfResolverChain() : nullptr)
    {
        m_pFiler = pFiler;
        pChain->push(this);
        return;
    }
    m_pFiler = pFiler;
    resolve();
}

DxfLoadResolverChain::~DxfLoadResolverChain() { clear(); }

void DxfLoadResolverChain::clear() noexcept
{
    // Link by link: releasing the head would otherwise release the whole
    // queue recursively, one stack frame per resolver.
    while (m_pHead)
    {
        DxfLoadResolverPtr p = std::move(m_pHead);
        m_pHead = std::move(p->m_pNext);
    }
}

void DxfLoadResolverChain::push(DxfLoadResolver* pResolver)
{
    DxfLoadResolverPtr p(pResolver);
    p->m_pNext = m_pHead;
    m_pHead = p;
}

int DxfLoadResolverChain::runAll()
{
    int failed = 0;
    while (m_pHead)
    {
        const DxfLoadResolverPtr p = m_pHead;
        m_pHead = p->m_pNext;
        p->m_pNext = DxfLoadResolverPtr();
        try
        {
            p->resolve();
        }
        catch (const WzError& e)
        {
            ++failed;
            WzDbDatabase* pDb = p->filer() ? p->filer()->database() : nullptr;
            if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(e.code());
        }
    }
    return failed;
}

void applyDxfLoadResolver(const DxfLoadResolverPtr& pResolver, WzDbDxfFiler* pFiler)
{
    if (pResolver) pResolver->apply(pFiler);
}
