#include "database/objects/WzDbModelDocViewStyle.h"

#include "database/fileio/WzDbFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"
#include "runtime/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbModelDocViewStyle, WzDbObject, AcDbModelDocViewStyle)

namespace
{
WzDbModelDocViewStyleImpl* styleImpl(const WzDbModelDocViewStyle* p) noexcept
{
    return static_cast<WzDbModelDocViewStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

void clearStyle(WzDbModelDocViewStyleImpl* p)
{
    p->m_firstText = WzString();
    p->m_flag = false;
    p->m_secondText = WzString();
    p->m_value = 0;
}
} // namespace

WzDbModelDocViewStyle::WzDbModelDocViewStyle(WzDbModelDocViewStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzResult WzDbModelDocViewStyle::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    if (pFiler->readInt16() != 0) return eMakeMeProxy;
    WzDbModelDocViewStyleImpl* p = styleImpl(this);
    clearStyle(p);
    p->m_firstText = pFiler->readString();
    p->m_flag = pFiler->readBool();
    if (since(pFiler->fileVersion(), WzDwgVersion::R2018))
    {
        p->m_secondText = pFiler->readString();
        p->m_value = pFiler->readInt32();
    }
    return eOk;
}

void WzDbModelDocViewStyle::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbModelDocViewStyleImpl* p = styleImpl(this);
    pFiler->writeInt16(0);
    pFiler->writeString(p->m_firstText);
    pFiler->writeBool(p->m_flag);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2018))
    {
        pFiler->writeString(p->m_secondText);
        pFiler->writeInt32(p->m_value);
    }
}

WzResult WzDbModelDocViewStyle::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbModelDocViewStyle"))) return eMakeMeProxy;
    if (pFiler->nextGroupCode() != 70 || pFiler->readInt16() != 0) return eMakeMeProxy;
    WzDbModelDocViewStyleImpl* p = styleImpl(this);
    clearStyle(p);
    if (pFiler->nextGroupCode() != 3) return eMakeMeProxy;
    p->m_firstText = pFiler->readStringValue();
    if (pFiler->nextGroupCode() != 290) return eMakeMeProxy;
    p->m_flag = pFiler->readBool();
    if (before(pFiler->fileVersion(), WzDwgVersion::R2018)) return eOk;
    if (pFiler->nextGroupCode() != 300) return eMakeMeProxy;
    p->m_secondText = pFiler->readStringValue();
    if (pFiler->nextGroupCode() != 90) return eMakeMeProxy;
    p->m_value = pFiler->readInt32();
    return eOk;
}

void WzDbModelDocViewStyle::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    const WzDbModelDocViewStyleImpl* p = styleImpl(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbModelDocViewStyle"));
    pFiler->writeInt16(70, 0);
    pFiler->writeString(3, p->m_firstText);
    pFiler->writeBool(290, p->m_flag);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2018))
    {
        pFiler->writeString(300, p->m_secondText);
        pFiler->writeInt32(90, p->m_value);
    }
}
