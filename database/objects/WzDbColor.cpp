#include "database/objects/WzDbColor.h"

#include "database/fileio/WzDbFiler.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbColorImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbColor, WzDbObject, AcDbColor)
WZ_DB_DEFINE_CREATOR(AcDbColor, &WzDbColor::pseudoConstructor)

WzDbColor::WzDbColor(WzDbColorImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbColor> WzDbColor::createObject()
{
    return wzCreateObjectWithImpl<WzDbColor, WzDbColorImpl>();
}

WzRxObjectPtr WzDbColor::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzCmColor& WzDbColor::cmColor() const
{
    return static_cast<WzDbColorImpl*>(requireReadOpen())->m_color;
}

void WzDbColor::setCmColor(const WzCmColor& color)
{
    requireWriteOpen();
    static_cast<WzDbColorImpl*>(m_pImpl)->m_color = color;
}

WzCmEntityColor WzDbColor::entityColor() const
{
    const WzCmColor& c = cmColor();
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(c.red()) << 16) |
                           (std::uint32_t(c.green()) << 8) | c.blue());
}

void WzDbColor::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbObject::writeDwgFields(pFiler);
    static_cast<const WzDbColorImpl*>(m_pImpl)->m_color.writeDwg(pFiler);
}

WzResult WzDbColor::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    static_cast<WzDbColorImpl*>(m_pImpl)->m_color.readDwg(pFiler);
    return eOk;
}

void WzDbColor::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbColor"));
    if (pFiler->fileVersion() > 23) static_cast<const WzDbColorImpl*>(m_pImpl)->m_color.writeDxf(pFiler, 0);
}

WzResult WzDbColor::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (pFiler->nextGroupCode() != 100 || pFiler->readStringValue() != WzString(u"AcDbColor"))
    {
        pFiler->pushBackGroup();
        return eOk;
    }
    WzCmColor& color = static_cast<WzDbColorImpl*>(m_pImpl)->m_color;
    color.setColorMethod(WzCmEntityColor::kByLayer);
    if (!pFiler->isAtEndOfData()) color.readDxf(pFiler, 0);
    return eOk;
}

const WzRxClass* WzDbColor::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
