#include "modeler/body/WzModelerGeometryImpl.h"

#include <new>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisPrimitives.h"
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

template <class MAKE>
WzResult WzModelerGeometryImpl::replaceModelBy(MAKE make)
{
    try
    {
        auto pModel = std::make_unique<ACIS::File>();
        if (!make(*pModel)) return eInvalidInput;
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

WzResult WzModelerGeometryImpl::createBox(double xLength, double yLength, double zLength)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeBox(f, xLength, yLength, zLength); });
}

WzResult WzModelerGeometryImpl::createFrustum(double height, double xRadius, double yRadius, double topXRadius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeFrustum(f, height, xRadius, yRadius, topXRadius); });
}

WzResult WzModelerGeometryImpl::createSphere(double radius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeSphere(f, radius); });
}

WzResult WzModelerGeometryImpl::createTorus(double majorRadius, double minorRadius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeTorus(f, majorRadius, minorRadius); });
}

WzResult WzModelerGeometryImpl::createWedge(double xLength, double yLength, double zLength)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeWedge(f, xLength, yLength, zLength); });
}
