#include "database/objectmodel/WzDbErrors.h"

#include "database/objectmodel/WzDbStub.h"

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
