#include "database/objectmodel/WzDbErrors.h"

#include <atomic>
#include <exception>

#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace
{
std::atomic<std::uint64_t> g_nNotificationFailures{0};
} // namespace

void wzDbReportNotificationFailure(const WzDbDatabase* pDb) noexcept
{
    g_nNotificationFailures.fetch_add(1, std::memory_order_relaxed);
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return;
    const std::exception_ptr pFailure = std::current_exception();
    try
    {
        try
        {
            if (pFailure) std::rethrow_exception(pFailure);
            pServices->warning(nullptr, WzResult(eExtendedError));
        }
        catch (const WzError& e)
        {
            pServices->warning(nullptr, e.code());
        }
        catch (...)
        {
            pServices->warning(nullptr, WzResult(eExtendedError));
        }
    }
    catch (...)
    {
        // A failing warning leaves the count as the only trace.
    }
}

std::uint64_t wzDbNotificationFailureCount() noexcept
{
    return g_nNotificationFailures.load(std::memory_order_relaxed);
}

void WzErrorContextWithId::init(const WzDbObjectId& id, WzResult code, const WzString& name)
{
    m_id = id;
    m_code = code;
    m_name = name;
    m_handle = id.isNull() ? WzDbHandle() : id.stub()->handle();
}

WzString WzErrorContextWithId::description() const
{
    WzString text = formatMessage(std::uint32_t(m_code));
    text += u": <";
    text += m_name.isEmpty() ? WzString(u"object") : m_name;
    text += u"> (";
    text += m_handle.toHexString();
    text += u")";
    return text;
}

namespace
{
WzErrorContext* newIdContext(WzResult code, const WzDbObjectId& id, const WzString& name)
{
    auto* pContext = new WzRxObjectImpl<WzErrorContextWithId>();
    pContext->init(id, code, name);
    return pContext;
}
} // namespace

WzError_WithId::WzError_WithId(WzResult code, const WzDbObjectId& id, const WzString& name)
    : WzError(ContextTag{}, newIdContext(code, id, name))
{
}

WzDbObjectId WzError_WithId::objectId() const
{
    const auto* pContext = static_cast<const WzErrorContextWithId*>(context());
    return pContext ? pContext->id() : WzDbObjectId();
}
