#pragma once
// A light of the legacy render data: read from one reference of the blocks
// "overhead" (point), "direct" (distant) or "sh_spot" (spot) and its
// "AVE_RENDER" xdata. Transient and counted; never stored in the database.

#include <vector>

#include "database/scene/ave/WzAveLightImpl.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;

class WzAveLight : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzAveLight)

    // A new light through the registered class: 255 "Not initialized yet"
    // while the render module has not registered it.
    static WzSmartPtr<WzAveLight> createObject();

    virtual std::int32_t lightType() const { return m_impl.m_kind; }
    virtual WzGePoint3d position() const { return m_impl.m_position; }
    virtual WzGePoint3d target() const { return m_impl.m_target; }
    virtual WzGeVector3d direction() const { return m_impl.m_target - m_impl.m_position; }
    // Red in bits 0-7, green 8-15, blue 16-23; each component times 255,
    // truncated.
    virtual std::uint32_t color() const;
    virtual double intensity() const { return m_impl.m_intensity; }
    // 1 inverse linear, 2 inverse square, 0 none.
    virtual std::int32_t attenuation() const;

    const WzString& name() const noexcept { return m_impl.m_name; }
    double hotspot() const noexcept { return m_impl.m_hotspot; }
    double falloff() const noexcept { return m_impl.m_falloff; }
    bool castsShadows() const noexcept { return (m_impl.m_flags & 1) != 0; }
    bool shadowMapFlag() const noexcept { return m_impl.m_shadowMapFlag != 0; }
    std::uint16_t shadowMapSize() const noexcept { return m_impl.m_shadowMapSize; }
    double shadowSoftness() const noexcept { return m_impl.m_shadowSoftness; }
    const WzDbObjectId& sourceId() const noexcept { return m_impl.m_sourceId; }
    const WzAveLightImpl& record() const noexcept { return m_impl; }
    WzAveLightImpl& record() noexcept { return m_impl; }

protected:
    WzAveLight() = default;

private:
    WzAveLightImpl m_impl;
};
using WzAveLightPtr = WzSmartPtr<WzAveLight>;

// The light of a reference, or null when the reference is not a light of
// the legacy render data. A record cut short or with wrong items keeps what
// was read before; a sun date part out of its range is reported and keeps
// its default.
WzAveLightPtr readAveLight(const WzDbObjectId& referenceId);
// The direct references of the blocks "overhead", "direct" and "sh_spot".
void collectAveLightReferences(WzDbDatabase* pDb, WzDbObjectIdArray& pointIds, WzDbObjectIdArray& distantIds,
                               WzDbObjectIdArray& spotIds);
// Replaces the array's contents by every light of the database: point
// lights, then distant ones, then spots, each in reference order.
void collectAveLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights);
