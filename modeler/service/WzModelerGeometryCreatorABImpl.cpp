#include "modeler/service/WzModelerGeometryCreatorABImpl.h"

#include "runtime/objects/WzRxModule.h"

namespace
{
WzRxModule* g_pCreatorModule = nullptr;

WzRxObjectPtr newCreatorObject() { return WzRxObjectImpl<WzModelerGeometryCreatorABImpl>::createObject(); }
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzModelerGeometryCreatorABImpl, WzModelerGeometryCreator, &newCreatorObject)

WzModelerGeometryCreatorABImpl::WzModelerGeometryCreatorABImpl() : m_pModule(g_pCreatorModule)
{
    if (m_pModule) m_pModule->addReference();
}

WzModelerGeometryCreatorABImpl::~WzModelerGeometryCreatorABImpl()
{
    if (m_pModule) m_pModule->releaseReference();
}

void WzModelerGeometryCreatorABImpl::setOwningModule(WzRxModule* pModule) noexcept { g_pCreatorModule = pModule; }
