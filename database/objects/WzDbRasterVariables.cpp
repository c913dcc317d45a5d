#include "database/objects/WzDbRasterVariables.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbNamedSettingsObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbRasterVariables, WzDbObject, AcDbRasterVariables)
WZ_DB_DEFINE_CREATOR(AcDbRasterVariables, &WzDbRasterVariables::pseudoConstructor)

namespace
{
WzDbRasterVariablesImpl* rasterImpl(const WzDbRasterVariables* p)
{
    return static_cast<WzDbRasterVariablesImpl*>(WzDbObjectImpl::getImpl(p));
}

void prepareRasterVariables(WzDbObject* pObject, WzDbDatabase* pDb)
{
    rasterImpl(static_cast<WzDbRasterVariables*>(pObject))->m_imageUnits =
        std::int16_t(WzDbRasterVariables::imageUnitsOfInsUnits(int(pDb->getINSUNITS())));
}
} // namespace

WzDbRasterVariables::WzDbRasterVariables(WzDbRasterVariablesImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRasterVariables> WzDbRasterVariables::createObject()
{
    return wzCreateObjectWithImpl<WzDbRasterVariables, WzDbRasterVariablesImpl>();
}

WzRxObjectPtr WzDbRasterVariables::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

int WzDbRasterVariables::imageFrame() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageFrame;
}

void WzDbRasterVariables::setImageFrame(int value)
{
    if (value == -1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageFrame = std::int16_t(value);
}

int WzDbRasterVariables::imageQuality() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageQuality;
}

void WzDbRasterVariables::setImageQuality(int value)
{
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageQuality = std::int16_t(value);
}

int WzDbRasterVariables::imageUnits() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageUnits;
}

void WzDbRasterVariables::setImageUnits(int value)
{
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageUnits = std::int16_t(value);
}

int WzDbRasterVariables::imageUnitsOfInsUnits(int insUnits) noexcept
{
    static const int kLow[] = {0, 5, 6, 8, 1, 2, 3, 4, 9, 10, 7};
    if (insUnits >= 1 && insUnits <= 10) return kLow[insUnits];
    if (insUnits >= 11 && insUnits <= 20) return insUnits;
    return 0;
}

WzDbRasterVariablesPtr WzDbRasterVariables::openRasterVariables(WzDbDatabase* pDb, int mode)
{
    const WzDbObjectPtr p = openNamedSettingsObject(pDb, WzString(u"ACAD_IMAGE_VARS"), mode, desc(), true, true,
                                                    &prepareRasterVariables);
    return p ? checkedCast<WzDbRasterVariables>(p.get()) : nullptr;
}

const WzRxClass* WzDbRasterVariables::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbRasterVariables::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbRasterVariablesImpl* pImpl = rasterImpl(this);
    pFiler->writeInt32(pImpl->m_classVersion);
    pFiler->writeInt16(pImpl->m_imageFrame);
    pFiler->writeInt16(pImpl->m_imageQuality);
    pFiler->writeInt16(pImpl->m_imageUnits);
}

WzResult WzDbRasterVariables::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbRasterVariablesImpl* pImpl = rasterImpl(this);
    pImpl->m_classVersion = pFiler->readInt32();
    pImpl->m_imageFrame = pFiler->readInt16();
    pImpl->m_imageQuality = pFiler->readInt16();
    pImpl->m_imageUnits = pFiler->readInt16();
    return eOk;
}

void WzDbRasterVariables::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    const WzDbRasterVariablesImpl* pImpl = rasterImpl(this);
    pFiler->writeString(100, WzString(u"AcDbRasterVariables"));
    pFiler->writeInt32(90, pImpl->m_classVersion);
    pFiler->writeInt16(70, pImpl->m_imageFrame);
    pFiler->writeInt16(71, pImpl->m_imageQuality);
    pFiler->writeInt16(72, pImpl->m_imageUnits);
}

WzResult WzDbRasterVariables::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbRasterVariables"))) return eOk;
    WzDbRasterVariablesImpl* pImpl = rasterImpl(this);
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 90: pImpl->m_classVersion = pFiler->readInt32(); break;
        case 70: pImpl->m_imageFrame = pFiler->readInt16(); break;
        case 71: pImpl->m_imageQuality = pFiler->readInt16(); break;
        case 72: pImpl->m_imageUnits = pFiler->readInt16(); break;
        default: break;
        }
    }
    return eOk;
}
