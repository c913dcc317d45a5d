#pragma once
// The vertex cache of a 3D polyline (host setting PLINECACHE): the positions
// and flag bytes of its vertices, so that the vertex objects (mostly the
// generated vertices of a spline fit) can leave memory. A released vertex's
// id holds a resolver that rebuilds the vertex when the id is opened.

#include <cstdint>

#include "database/objectmodel/WzDbObjectReactor.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzDbStub;

class WzDb3dPolylineCache : public WzDbObjectReactor
{
public:
    static WzSmartPtr<WzDb3dPolylineCache> create();

    // A 3D polyline opened for modify gives up its cache.
    void onOpenForModify(const WzDbObject* pObject) override;

    // One byte per vertex once a vertex had flags other than 0 and 32 (0
    // standing for none), empty before.
    WzArray<std::uint8_t> m_flags;
    WzArray<WzGePoint3d> m_points;
};

class Wz3dPolylineCacheResolver : public WzRxObject
{
public:
    static WzRxObjectPtr create(WzDbStub* pStub, std::uint32_t index);
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;

protected:
    Wz3dPolylineCacheResolver(WzDbStub* pStub, std::uint32_t index) : m_pStub(pStub), m_index(index) {}

private:
    WzDbStub* m_pStub;
    std::uint32_t m_index;
};
