#pragma once
// Root of every counted runtime object, its two reference-counting completions
// and the intrusive smart pointer that holds them.

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class WzRxClass;
class WzRxObject;

// Result codes and message ids share one number space (0 is success).
using WzResult = std::int32_t;

// Marks a smart-pointer construction that takes over a reference the caller
// already owns instead of adding one.
enum WzSmartPtrAttach { kWzAttach };

template <class T>
class WzSmartPtr
{
public:
    WzSmartPtr() noexcept = default;
    WzSmartPtr(std::nullptr_t) noexcept {}
    WzSmartPtr(const T* p) noexcept : m_p(const_cast<T*>(p)) { if (m_p) m_p->addReference(); }
    WzSmartPtr(const T* p, WzSmartPtrAttach) noexcept : m_p(const_cast<T*>(p)) {}
    WzSmartPtr(const WzSmartPtr& o) noexcept : m_p(o.m_p) { if (m_p) m_p->addReference(); }
    WzSmartPtr(WzSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    // Same-hierarchy upcast (no protocol query needed).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WzSmartPtr(const WzSmartPtr<U>& o) noexcept : m_p(o.get()) { if (m_p) m_p->addReference(); }
    ~WzSmartPtr() { release(); }

    WzSmartPtr& operator=(const WzSmartPtr& o) noexcept { return assign(o.m_p); }
    WzSmartPtr& operator=(const T* p) noexcept { return assign(const_cast<T*>(p)); }
    WzSmartPtr& operator=(std::nullptr_t) noexcept { release(); return *this; }
    WzSmartPtr& operator=(WzSmartPtr&& o) noexcept
    {
        if (this != &o) { release(); m_p = o.m_p; o.m_p = nullptr; }
        return *this;
    }

    // Drops the owned reference; releasing a null pointer does nothing.
    void release() noexcept
    {
        if (m_p) { T* p = m_p; m_p = nullptr; p->releaseReference(); }
    }
    // Takes over a reference the caller owns.
    void attach(T* p) noexcept { release(); m_p = p; }
    // Gives up ownership without releasing.
    T* detach() noexcept { T* p = m_p; m_p = nullptr; return p; }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool isNull() const noexcept { return m_p == nullptr; }
    operator T*() const noexcept { return m_p; }

private:
    WzSmartPtr& assign(T* p) noexcept
    {
        if (p == m_p) return *this;
        // The held object goes before the new one gains its reference.
        release();
        m_p = p;
        if (m_p) m_p->addReference();
        return *this;
    }

    T* m_p = nullptr;
};

using WzRxObjectPtr = WzSmartPtr<WzRxObject>;

class WzRxObject
{
public:
    virtual ~WzRxObject();
    // Returns the object answering protocol `pClass` with a reference added, or null.
    virtual WzRxObject* queryProtocol(const WzRxClass* pClass) const;
    virtual WzRxObject* queryProtocolOrThrow(const WzRxClass* pClass) const;
    virtual WzRxClass* dynamicClass() const;
    virtual void addReference() = 0;
    virtual void releaseReference() = 0;
    virtual std::uint32_t referenceCount() const;
    virtual WzRxObjectPtr cloneObject() const;
    virtual void copyContentsFrom(const WzRxObject* pSource);
    // 2 means "not comparable".
    virtual int compareOrder(const WzRxObject* pOther) const;
    virtual bool isSameAs(const WzRxObject* pOther) const;

    // The root descriptor; never in the class dictionary.
    static WzRxClass* desc();

protected:
    WzRxObject() = default;
    WzRxObject(const WzRxObject&) = default;
    WzRxObject& operator=(const WzRxObject&) = default;
};

// Called with every runtime object being destroyed when set; nothing in the
// system sets it.
using WzRxObjectDestructionHook = void (*)(WzRxObject*);
void rxSetObjectDestructionHook(WzRxObjectDestructionHook hook) noexcept;

// Completes a runtime class with an atomic count that starts at 1 (the creator's
// reference) and destroys the object when a release finds 1.
template <class T, class TInterface = T>
class WzRxObjectImpl : public T
{
public:
    template <class... A>
    explicit WzRxObjectImpl(A&&... a) : T(std::forward<A>(a)...) {}

    // Keeps other overloads of the class visible (filers have their own addReference).
    using T::addReference;
    void addReference() override { m_nRefCounter.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() override
    {
        if (m_nRefCounter.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::uint32_t referenceCount() const override
    {
        return static_cast<std::uint32_t>(m_nRefCounter.load(std::memory_order_acquire));
    }

    // A new counted object, its first reference owned by the returned pointer.
    template <class... A>
    static WzSmartPtr<TInterface> createObject(A&&... a)
    {
        return WzSmartPtr<TInterface>(
            static_cast<TInterface*>(new WzRxObjectImpl<T, TInterface>(std::forward<A>(a)...)),
            kWzAttach);
    }

private:
    std::atomic<std::int32_t> m_nRefCounter{1};
};

// Completes a class whose instance lives as long as its holder or the process:
// counting does nothing.
template <class T>
class WzStaticRxObject : public T
{
public:
    template <class... A>
    explicit WzStaticRxObject(A&&... a) : T(std::forward<A>(a)...) {}
    using T::addReference;
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

// --- conversions through the class query and creation helpers ---------------

[[noreturn]] void rxThrowNotThatKindOfClass(const WzRxObject* pSource, const WzRxClass* pRequired);
[[noreturn]] void rxThrowNotInitialized();
// The descriptor's createObject.
WzRxObjectPtr rxCreateObjectOf(const WzRxClass* pClass);

// Null for null; otherwise the object answering T's class query, or
// WzError_NotThatKindOfClass (source class, T) when nothing answers.
template <class T>
WzSmartPtr<T> checkedCast(const WzRxObject* pSource)
{
    if (!pSource) return WzSmartPtr<T>();
    WzRxObject* p = pSource->queryProtocol(T::desc());
    if (!p) rxThrowNotThatKindOfClass(pSource, T::desc());
    return WzSmartPtr<T>(static_cast<T*>(p), kWzAttach);
}

// Null for null and for an object that does not answer T's class query.
template <class T>
WzSmartPtr<T> tryCast(const WzRxObject* pSource)
{
    if (!pSource) return WzSmartPtr<T>();
    return WzSmartPtr<T>(static_cast<T*>(pSource->queryProtocol(T::desc())), kWzAttach);
}

template <class T>
bool hasProtocol(const WzRxObject* pSource)
{
    return static_cast<bool>(tryCast<T>(pSource));
}

// A new object of T's registered class: WzError 255 when T is not registered,
// null when the class creates nothing, WzError_NotThatKindOfClass when it
// creates something that is not a T.
template <class T>
WzSmartPtr<T> createInstance()
{
    const WzRxClass* pClass = T::desc();
    if (!pClass) rxThrowNotInitialized();
    const WzRxObjectPtr pTemp = rxCreateObjectOf(pClass);
    return checkedCast<T>(pTemp.get());
}

// Moves n smart pointers between possibly overlapping ranges by assignment.
template <class T>
void moveSmartPtrs(WzSmartPtr<T>* pDst, WzSmartPtr<T>* pSrc, std::uint32_t n)
{
    if (pDst > pSrc && pDst < pSrc + n)
        for (std::uint32_t i = n; i > 0; --i) pDst[i - 1] = pSrc[i - 1];
    else
        for (std::uint32_t i = 0; i < n; ++i) pDst[i] = pSrc[i];
}

// Deletes an object held by an owning raw pointer; null does nothing.
template <class T>
void deleteOwnedObject(T* p)
{
    delete p;
}

// Shared ownership of an object that is not counted itself. The count is a
// plain integer: all owners of one object must live on one thread.
template <class T>
class WzSharedPtr
{
public:
    WzSharedPtr() noexcept = default;
    // Takes ownership; the count comes from the platform allocator.
    explicit WzSharedPtr(T* p) : m_p(p)
    {
        if (!p) return;
        try
        {
            m_pCount = new std::int32_t(1);
        }
        catch (...)
        {
            delete p;
            throw;
        }
    }
    WzSharedPtr(const WzSharedPtr& o) noexcept : m_p(o.m_p), m_pCount(o.m_pCount)
    {
        if (m_pCount) ++*m_pCount;
    }
    WzSharedPtr(WzSharedPtr&& o) noexcept : m_p(o.m_p), m_pCount(o.m_pCount)
    {
        o.m_p = nullptr;
        o.m_pCount = nullptr;
    }
    ~WzSharedPtr() { reset(); }
    WzSharedPtr& operator=(WzSharedPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        std::swap(m_pCount, o.m_pCount);
        return *this;
    }

    void reset() noexcept
    {
        if (!m_pCount) return;
        if (--*m_pCount == 0)
        {
            delete m_p;
            delete m_pCount;
        }
        m_p = nullptr;
        m_pCount = nullptr;
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool isNull() const noexcept { return m_p == nullptr; }
    std::int32_t useCount() const noexcept { return m_pCount ? *m_pCount : 0; }

private:
    T* m_p = nullptr;
    std::int32_t* m_pCount = nullptr;
};

// Writes a saved value back to its place when the scope ends.
template <class T>
class WzValueRestorer
{
public:
    explicit WzValueRestorer(T& place) : m_pPlace(&place), m_saved(place) {}
    WzValueRestorer(T& place, const T& newValue) : m_pPlace(&place), m_saved(place) { place = newValue; }
    WzValueRestorer(const WzValueRestorer&) = delete;
    WzValueRestorer& operator=(const WzValueRestorer&) = delete;
    ~WzValueRestorer() { *m_pPlace = m_saved; }

private:
    T* m_pPlace;
    T m_saved;
};
