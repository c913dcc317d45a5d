#include "modeler/body/WzModelerGeometryImpl.h"

#include <new>

#include "modeler/acis/AcisFile.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

namespace
{
WzRxObjectPtr newModelerBodyObject() { return WzRxObjectImpl<WzModelerGeometryImpl>::createObject(); }
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzModelerGeometryImpl, WzModelerGeometry, &newModelerBodyObject)

WzModelerGeometryImpl::WzModelerGeometryImpl() = default;

WzModelerGeometryImpl::~WzModelerGeometryImpl() = default;

WzResult WzModelerGeometryImpl::readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout)
{
    try
    {
        if (!pStream)
        {
            if (!pVersion) return eOk;
            if (!m_pModel) return eGeneralModelingFailure;
            *pVersion = static_cast<std::uint32_t>(m_pModel->version());
            return eOk;
        }
        auto pModel = std::make_unique<ACIS::File>();
        std::uint32_t format = 0;
        if (!pModel->read(pStream, &format, standardLayout, true) || pModel->bodyCount() == 0) return eInvalidInput;
        if (pVersion) *pVersion = format;
        m_pModel = std::move(pModel);
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout)
{
    if (!m_pModel) return eOk;
    try
    {
        if (!pStream) return eInvalidInput;
        m_pModel->write(pStream, format, standardLayout);
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

void WzModelerGeometryImpl::setModel(std::unique_ptr<ACIS::File> pModel) { m_pModel = std::move(pModel); }
