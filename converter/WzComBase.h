#pragma once
// The least COM-like layer the converter needs: counted interfaces, a smart
// pointer for them, and the result codes its members return in place of
// HRESULT. Nothing is registered anywhere; objects are made by plain factory
// functions.

#include <atomic>
#include <cstdint>
#include <utility>

enum class ConvResult : std::int32_t
{
    kOk = 0,          // S_OK
    kFalse = 1,       // S_FALSE: nothing to answer (no drawing, view not found)
    kException = 2,   // DISP_E_EXCEPTION: the call failed, Prompt holds why
    kInvalidArg = 3,  // E_INVALIDARG: a refused setting, left unchanged; Prompt holds why
    kPointer = 4,     // E_POINTER: a null out parameter
    kPartial = 5,     // the image was written, but drawing part of it failed; Prompt holds why
};

// True for the results a caller treats as success.
inline bool convSucceeded(ConvResult r) noexcept { return r == ConvResult::kOk || r == ConvResult::kFalse; }
const char* convResultName(ConvResult r) noexcept;

class IWzUnknown
{
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IWzUnknown() = default;
};

// Completes an interface implementation with a count that starts at 0.
template <class T>
class WzComObject final : public T
{
public:
    template <class... A>
    explicit WzComObject(A&&... args) : T(std::forward<A>(args)...)
    {
    }
    std::uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<std::uint32_t> m_refs{0};
};

template <class T>
class WzComPtr
{
public:
    WzComPtr() noexcept = default;
    explicit WzComPtr(T* p) noexcept : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    WzComPtr(const WzComPtr& o) noexcept : WzComPtr(o.m_p) {}
    WzComPtr(WzComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    WzComPtr& operator=(WzComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~WzComPtr()
    {
        if (m_p) m_p->Release();
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
