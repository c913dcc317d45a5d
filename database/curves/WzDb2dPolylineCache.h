#pragma once
// The vertex cache of a 2D polyline (host setting PLINECACHE): the data of
// all vertices in parallel arrays, so that vertex objects can leave memory
// and drawing reads the arrays without opening any vertex. A released
// vertex's id holds a resolver that rebuilds the vertex from the cache when
// the id is opened.

#include <cstdint>

#include "database/curves/WzDbCurvesImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

class WzDb2dPolyline;
class WzDbStub;

class WzDb2dPolylineCache : public WzDbObjectReactor
{
public:
    static WzSmartPtr<WzDb2dPolylineCache> create();

    // A 2D polyline opened for modify gives up its cache.
    void onOpenForModify(const WzDbObject* pObject) override;

    // Every array indexed by the vertex's place in the list; an array other
    // than the points stays empty while all its values are the default (0,
    // or the constant width twice for the widths).
    WzArray<std::uint8_t> m_flags;
    WzArray<WzGePoint2d> m_points;
    WzArray<double> m_z;
    WzArray<WzDbPolylineWidths> m_widths;
    double m_constantWidth = 0.0;
    WzArray<double> m_bulges;
    WzArray<double> m_tangents;
    WzArray<std::int32_t> m_identifiers;
};

// Stands in a released vertex's id stub: opening the id builds the vertex
// from its polyline's cache and binds it to the stub.
class WzPlineCacheResolver : public WzRxObject
{
public:
    static WzRxObjectPtr create(WzDbStub* pStub, std::uint32_t index);
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;

protected:
    WzPlineCacheResolver(WzDbStub* pStub, std::uint32_t index) : m_pStub(pStub), m_index(index) {}

private:
    WzDbStub* m_pStub;
    std::uint32_t m_index;
};
