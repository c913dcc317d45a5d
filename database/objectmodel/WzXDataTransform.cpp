// Extended data after an object moved or was cloned: world points,
// displacements, directions and scaled distances follow a transform, and
// RegApp and handle references follow the clone's id mapping.

#include <cmath>
#include <cstring>
#include <memory>

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kAxisTol = 1e-10;

// Compares component by component without normalising, so v must already have unit length; the
// opposite direction, such as (-1,0,0) for X, does not match.
bool isWorldAxis(const WzGeVector3d& v, const WzGeVector3d& axis)
{
    return std::fabs(v.x - axis.x) <= kAxisTol && std::fabs(v.y - axis.y) <= kAxisTol &&
           std::fabs(v.z - axis.z) <= kAxisTol;
}

// Walks every item of every group; the visitor may rewrite the current item
// in place (same size) and must not move the cursor.
template <class Visit>
void forEachXDataItem(WzXDataBuffer& buffer, Visit visit)
{
    for (const WzXDataGroup& group : buffer.groups())
    {
        std::unique_ptr<WzXDataIteratorImpl> pIt(
            buffer.newIterator(&buffer.bytes(), group.m_dataPos, group.m_dataPos + group.m_dataSize));
        while (!pIt->done())
        {
            // The try covers only the code lookup and the visitor: a WzError from either, such as
            // a value cut short, skips the rest of this group while later groups are still walked.
            try
            {
                visit(*pIt, pIt->groupCode());
            }
            catch (const WzError&)
            {
                break;  // an invalid code ends the group
            }
            if (!pIt->next()) break;
        }
    }
}
} // namespace

void transformXData(WzDbObject* pObject, const WzGeMatrix3d& xform)
{
    WzDbObjectImpl* pImpl = pObject->requireReadOpen();
    WzXDataBuffer* pBuffer = pImpl->xdataBuffer();
    if (!pBuffer || pBuffer->isEmpty()) return;
    // Write access is asked for only once there is data to change, so an object without xdata is
    // left as it was opened.
    pObject->requireWriteOpen(true, true);

    WzGePoint3d origin;
    WzGeVector3d axes[3];
    xform.getCoordSystem(origin, axes[0], axes[1], axes[2]);
    double lengths[3];
    const WzGeVector3d world[3] = {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1)};
    bool directions = false;
    // Each length is kept before its axis is normalised, so pure scaling does not count as a
    // change of direction: an axis (2,0,0) gives length 2 and (1,0,0). A near-zero axis is left
    // undivided and then sets directions.
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = axes[i].length();
        if (lengths[i] > kAxisTol) axes[i] = axes[i] / lengths[i];
        if (!isWorldAxis(axes[i], world[i])) directions = true;
    }
    // One factor stands for all three axes: lengths 1, 2 and 4 give cbrt(8) = 2. A mirroring
    // matrix has a negative determinant and turns this into -2.
    double scale = std::cbrt(lengths[0] * lengths[1] * lengths[2]);
    if (xform.det() < -kAxisTol) scale = -scale;

    forEachXDataItem(*pBuffer, [&](WzXDataIteratorImpl& it, int code) {
        // Each value is written back under its own code, so the item keeps its size and the walk
        // stays in step.
        if (code == 1011 || code == 1012 || (code == 1013 && directions))
        {
            double x, y, z;
            it.readPoint(x, y, z);
            if (code == 1011)
            {
                WzGePoint3d p(x, y, z);
                p.transformBy(xform);
                it.setPoint(code, p.x, p.y, p.z);
            }
            else
            {
                WzGeVector3d v(x, y, z);
                v.transformBy(xform);
                it.setPoint(code, v.x, v.y, v.z);
            }
        }
        else if (code == 1041 || code == 1042)
            it.setDouble(code, it.readDouble() * scale);
    });
}

void WzDbObjectImpl::translateXDataIds(const WzDbIdMapping& mapping)
{
    if (!m_pXData || m_pXData->isEmpty()) return;
    WzXDataBuffer& buffer = *m_pXData;
    if (buffer.keyedById())
    {
        // Each group starts with its RegApp record's stub.
        for (const WzXDataGroup& group : buffer.groups())
        {
            WzDbIdPair pair;
            pair.m_key = group.m_appId;
            if (group.m_appId.isNull() || !mapping.lookup(pair) || pair.m_value.isNull()) continue;
            WzDbStub* pStub = pair.m_value.stub();
            // The stub pointer is overwritten in place, so the group offsets stay valid; memcpy is
            // used because the bytes need not be aligned for a pointer.
            std::memcpy(buffer.bytes().asArrayPtr() + group.m_offset, &pStub, sizeof(pStub));
        }
    }
    WzDbDatabase* pSource = mapping.sourceDatabase();
    const bool sameDb = pSource == mapping.destinationDatabase();
    const int context = mapping.cloneContext();
    forEachXDataItem(buffer, [&](WzXDataIteratorImpl& it, int code) {
        if (code != 1003 && code != 1005) return;
        const std::uint64_t handle = it.readHandle();
        if (handle == 0) return;
        // Handles are looked up in the source database; one that names nothing there is cleared to
        // 0.
        const WzDbObjectId found = pSource ? pSource->objectIdForHandle(WzDbHandle(handle)) : WzDbObjectId();
        if (found.isNull())
        {
            it.writeHandle(code, 0);
            return;
        }
        if (sameDb && context != 1 && context != 2) return;
        WzDbIdPair pair;
        pair.m_key = found;
        // Across databases an unmapped handle becomes 0, as the same number could name an
        // unrelated object in the destination; within one database it stays.
        if (mapping.lookup(pair) && !pair.m_value.isNull())
            it.writeHandle(code, pair.m_value.handleRef().value());
        else if (!sameDb)
            it.writeHandle(code, 0);
    });
}
