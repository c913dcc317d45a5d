#include "database/objects/WzDbVbaProject.h"

#include <algorithm>

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbVbaProject, WzDbObject, AcDbVbaProject)
WZ_DB_DEFINE_CREATOR(AcDbVbaProject, &WzDbVbaProject::pseudoConstructor)

namespace
{
// Bytes read per step: the data grows as it is read.
constexpr std::uint32_t kVbaReadStep = 1u << 16;

WzDbVbaProjectImpl* vbaImpl(const WzDbVbaProject* p)
{
    return static_cast<WzDbVbaProjectImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

WzDbVbaProject::WzDbVbaProject(WzDbVbaProjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbVbaProject> WzDbVbaProject::createObject()
{
    return wzCreateObjectWithImpl<WzDbVbaProject, WzDbVbaProjectImpl>();
}

WzRxObjectPtr WzDbVbaProject::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzArray<std::uint8_t>& WzDbVbaProject::data() const
{
    requireReadOpen();
    return vbaImpl(this)->m_data;
}

const WzRxClass* WzDbVbaProject::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbVbaProject::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzArray<std::uint8_t>& data = vbaImpl(this)->m_data;
    pFiler->writeInt32(static_cast<std::int32_t>(data.length()));
    if (pFiler->kind() == WzDbFiler::FileFiler && since(pFiler->fileVersion(), WzDwgVersion::R2004)) return;
    pFiler->writeBytes(data.asArrayPtr(), data.length());
}

WzResult WzDbVbaProject::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzArray<std::uint8_t>& data = vbaImpl(this)->m_data;
    data.setLogicalLength(0);
    const std::uint32_t n = static_cast<std::uint32_t>(pFiler->readInt32());
    if (pFiler->kind() != WzDbFiler::FileFiler || before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        for (std::uint32_t done = 0; done < n;)
        {
            const std::uint32_t step = std::min(n - done, kVbaReadStep);
            data.setLogicalLength(done + step);
            pFiler->readBytes(data.asArrayPtr() + done, step);
            done += step;
        }
        return eOk;
    }
    if (n == 0) return eOk;
    WzDbFilerController* pController = pFiler->controller();
    const WzResult status = pController ? pController->vbaProjectSectionData(data, n) : eNotApplicable;
    if (status != eOk)
    {
        // One object's data never fails the load: it stays empty, reported.
        data.setLogicalLength(0);
        WzDbDatabase* pDb = pFiler->database();
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(status, objectId().stub());
    }
    return eOk;
}

void WzDbVbaProject::writeDxf(WzDbDxfFiler* pFiler) const
{
    // Files before version code 22 get nothing of it, not even the base groups.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
    WzDbObject::writeDxf(pFiler);
}

void WzDbVbaProject::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
    WzDbObject::writeDxfFields(pFiler);
    const WzArray<std::uint8_t>& data = vbaImpl(this)->m_data;
    pFiler->writeString(100, WzString(u"AcDbVbaProject"));
    pFiler->writeInt32(90, static_cast<std::int32_t>(data.length()));
    pFiler->writeBinaryChunk(310, data);
}

WzResult WzDbVbaProject::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbVbaProject"))) return eOk;
    WzArray<std::uint8_t>& data = vbaImpl(this)->m_data;
    data.setLogicalLength(0);
    while (!pFiler->isAtEndOfData())
    {
        if (pFiler->nextGroupCode() != 310) continue;
        data.append(pFiler->readBinaryChunk());
    }
    return eOk;
}
