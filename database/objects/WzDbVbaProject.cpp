#include "database/objects/WzDbVbaProject.h"

#include <algorithm>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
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

// What the VBA project's rows file: the data, and the length a DWG read
// found before the data.
struct VbaFiling
{
    explicit VbaFiling(WzDbVbaProjectImpl& project)
        : impl(project), length(static_cast<std::uint32_t>(project.m_data.length()))
    {
    }
    WzDbVbaProjectImpl& impl;
    // The data's length: what a write files, what a DWG read announces (DXF
    // writes it as 90, a read passes it over: the data's own length counts).
    std::uint32_t length;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// A DWG read starts the data anew once it has its length.
struct VbaLengthRead
{
    static void after(WzDbDwgFiler*, VbaFiling& r) { r.impl.m_data.setLogicalLength(0); }
    static void after(WzDbDxfFiler*, VbaFiling&) {}
};

struct VbaData
{
    static bool inSection(const WzDbDwgFiler* pFiler)
    {
        return pFiler->kind() == WzDbFiler::FileFiler && since(pFiler->fileVersion(), WzDwgVersion::R2004);
    }
    static void readDwg(WzDbDwgFiler* pFiler, VbaFiling& r)
    {
        WzArray<std::uint8_t>& data = r.impl.m_data;
        const std::uint32_t n = r.length;
        if (!inSection(pFiler))
        {
            for (std::uint32_t done = 0; done < n;)
            {
                const std::uint32_t step = std::min(n - done, kVbaReadStep);
                data.setLogicalLength(done + step);
                pFiler->readBytes(data.asArrayPtr() + done, step);
                done += step;
            }
            return;
        }
        if (n == 0) return;
        WzDbFilerController* pController = pFiler->controller();
        const WzResult status = pController ? pController->vbaProjectSectionData(data, n) : eNotApplicable;
        if (status != eOk)
        {
            // One object's data never fails the load: it stays empty, reported.
            data.setLogicalLength(0);
            WzDbDatabase* pDb = pFiler->database();
            if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
                pServices->warning(status, r.impl.m_id.stub());
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const VbaFiling& r)
    {
        if (inSection(pFiler)) return;
        pFiler->writeBytes(r.impl.m_data.asArrayPtr(), r.impl.m_data.length());
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, VbaFiling& r)
    {
        if (code != 310) return false;
        r.impl.m_data.append(pFiler->readBinaryChunk());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const VbaFiling& r) { pFiler->writeBinaryChunk(310, r.impl.m_data); }
};

// The rows of WzDbVbaProject.fields.def as one visit.
#define WZ_ROWS VbaFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbVbaProject.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The project's filing (WzDbFiledClass.h): DXF files before 2000 have no
// such object. A DXF read's data grows with its 310 groups from none (the
// length 90 gives is not used, other groups are passed over).
struct VbaFiledClass
{
    using Impl = WzDbVbaProjectImpl;
    using Rows = VbaFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbVbaProject";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static VbaFiling filed(WzDbVbaProjectImpl* p) { return VbaFiling(*p); }
    static void startDxf(WzDbVbaProjectImpl& r) { r.m_data.setLogicalLength(0); }
    static bool writesDxf(const WzDbDxfFiler* pFiler) { return !before(pFiler->fileVersion(), WzDwgVersion::R2000); }
};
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

WZ_FILED_OBJECT(WzDbVbaProject, WzDbObject, VbaFiledClass)

void WzDbVbaProject::writeDxf(WzDbDxfFiler* pFiler) const
{
    // Files before version code 22 get nothing of it, not even the base groups.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
    WzDbObject::writeDxf(pFiler);
}

