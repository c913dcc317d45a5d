#include "database/objects/WzCmColorFiling.h"

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The object's class name and handle; the empty string without an object.
WzString describe(const WzDbObject* pObject)
{
    return pObject ? describeObject(pObject) : WzString();
}

// The audit info of the filer's controller while a load recovers.
WzAuditInfo* controllerAuditInfo(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

WzString colorIndexText(int index)
{
    return formatMessageArgs(eColorIndex, index);
}
} // namespace

void checkColorIndexOnRead(std::int16_t& index, WzDbFiler* pFiler, const WzDbObject* pObject)
{
    if (index >= 0 && index <= 257) return;
    WzAuditInfo* pAudit = controllerAuditInfo(pFiler);
    if (pAudit)
    {
        pAudit->reportError(describe(pObject), colorIndexText(index), formatMessage(eNotColorIndexOrByBlockByLayer),
                            formatMessage(eSetToByLayer));
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
    }
    else
    {
        const WzDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        {
            WzString text;
            if (pObject) text = describe(pObject) + u": ";
            text += colorIndexText(index);
            pServices->warning(text);
        }
    }
    index = 256;
}

std::uint32_t readTransparencyDwg(WzDbDwgFiler* pFiler)
{
    return std::uint32_t(pFiler->readInt32());
}

void writeTransparencyDwg(std::uint32_t transparency, WzDbDwgFiler* pFiler)
{
    pFiler->writeInt32(std::int32_t(transparency));
}

// ------------------------------------------------------------ colour filing

void WzCmColor::writeDwg(WzDbDwgFiler* pFiler) const
{
    if (before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        pFiler->writeInt16(std::int16_t(colorIndex()));
        return;
    }
    writeDwgFull(pFiler);
}

void WzCmColor::writeDwgFull(WzDbDwgFiler* pFiler) const
{
    pFiler->writeInt16(0);
    pFiler->writeInt32(std::int32_t(color()));
    std::uint8_t flags = 0;
    if (isByColor())
    {
        if (!m_colorName.isEmpty()) flags |= 1;
        if (!m_bookName.isEmpty()) flags |= 2;
    }
    pFiler->writeUInt8(flags);
    if (flags & 1) pFiler->writeString(m_colorName);
    if (flags & 2) pFiler->writeString(m_bookName);
}

void WzCmColor::readDwg(WzDbDwgFiler* pFiler)
{
    if (before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        std::int16_t index = pFiler->readInt16();
        if (pFiler->kind() == WzDbFiler::FileFiler)
        {
            checkColorIndexOnRead(index, pFiler);
            setColorIndex(std::uint16_t(index));
        }
        return;
    }
    readDwgFull(pFiler);
}

void WzCmColor::readDwgFull(WzDbDwgFiler* pFiler)
{
    pFiler->readInt16();
    setRawColor(std::uint32_t(pFiler->readInt32()));
    const std::uint8_t flags = pFiler->readUInt8();
    if (flags & 1) m_colorName = pFiler->readString();
    if (flags & 2) m_bookName = pFiler->readString();
    if (isByACI())
    {
        // Outside a recovering load the index is repaired now; a recovering
        // load sees it in the audit. Other filers carry data between objects
        // and keep what they read. An index that is still invalid is never
        // kept as an index colour: by layer takes its place.
        std::int16_t index = std::int16_t(color() & 0xFFFF);
        const bool bFile = pFiler->kind() == WzDbFiler::FileFiler;
        if (bFile && !controllerAuditInfo(pFiler)) checkColorIndexOnRead(index, pFiler);
        if ((color() & 0xFFFF) > 257) index = 256;
        setColorIndex(std::uint16_t(index));
    }
    else
    {
        // An unknown method from the file is not kept either.
        const std::uint8_t method = colorMethod();
        if (method < WzCmEntityColor::kByLayer || method > WzCmEntityColor::kNone ||
            method == WzCmEntityColor::kLayerOff)
            setColorIndex(256);
    }
}

void WzCmColor::writeDxf(WzDbDxfFiler* pFiler, int offset) const
{
    pFiler->writeInt16(62 + offset, std::int16_t(colorIndex()));
    if (since(pFiler->fileVersion(), WzDwgVersion::R2004) && isByColor())
    {
        pFiler->writeInt32(420 + offset, std::int32_t(color() & 0x00FFFFFFu));
        if (!m_colorName.isEmpty()) pFiler->writeString(430 + offset, dxfBookColorName());
    }
}

void WzCmColor::readDxf(WzDbDxfFiler* pFiler, int offset)
{
    if (pFiler->nextGroupCode() - offset == 62)
    {
        std::int16_t index = pFiler->readInt16();
        checkColorIndexOnRead(index, pFiler);
        setColorIndex(std::uint16_t(index));
    }
    else
        pFiler->pushBackGroup();
    if (pFiler->isAtEndOfData()) return;
    if (pFiler->nextGroupCode() - offset == 420)
        // Only the 24 bits of red, green and blue are taken: other top bits
        // would turn the value into another method.
        setRawColor((std::uint32_t(pFiler->readInt32()) & 0x00FFFFFFu) | 0xC2000000u);
    else
        pFiler->pushBackGroup();
    if (pFiler->isAtEndOfData()) return;
    if (pFiler->nextGroupCode() - offset == 430)
        setNamesFromDxf(pFiler->readStringValue());
    else
    {
        setNames(WzString(), WzString());
        pFiler->pushBackGroup();
    }
}
