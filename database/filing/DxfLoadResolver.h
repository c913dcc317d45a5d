#pragma once
// Resolvers finish what a DXF group named before it existed (a layer the
// tables did not define, a colour object that follows in OBJECTS). A DXF
// loader keeps them on a chain and runs them after all sections are read;
// without a loader a resolver runs at once.

#include "runtime/objects/WzRxObject.h"

class WzDbDxfFiler;

class DxfLoadResolver : public WzRxObject
{
public:
    // The resolution step.
    virtual void resolve() = 0;

    // Pushes the resolver on the chain of the filer's DXF loader, or resolves
    // at once when the filer has none.
    void apply(WzDbDxfFiler* pFiler);

    WzDbDxfFiler* filer() const noexcept { return m_pFiler; }
    WzSmartPtr<DxfLoadResolver> m_pNext;

protected:
    DxfLoadResolver() = default;
    WzDbDxfFiler* m_pFiler = nullptr;
};

using DxfLoadResolverPtr = WzSmartPtr<DxfLoadResolver>;

// The loader's chain: the newest resolver runs first. Every resolver runs;
// one that throws is counted and the rest still run.
class DxfLoadResolverChain
{
public:
    DxfLoadResolverChain() = default;
    DxfLoadResolverChain(const DxfLoadResolverChain&) = delete;
    DxfLoadResolverChain& operator=(const DxfLoadResolverChain&) = delete;
    // Resolvers still queued (a failed load) are released without running.
    ~DxfLoadResolverChain();

    void push(DxfLoadResolver* pResolver);
    // Releases every queued resolver without running it.
    void clear() noexcept;
    bool isEmpty() const noexcept { return !m_pHead; }
    // Runs and drops every resolver; answers the number that failed (each
    // failure is warned to the host services of the filer's database).
    int runAll();

private:
    DxfLoadResolverPtr m_pHead;
};

// A resolver made by an entity's DXF reader, applied to the filer.
void applyDxfLoadResolver(const DxfLoadResolverPtr& pResolver, WzDbDxfFiler* pFiler);
