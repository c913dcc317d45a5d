#pragma once
// The per-scale data of feature control frames (tolerances): the frame's
// location and x direction at one annotation scale.

#include "database/annotation/WzDbObjectContextData.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeMatrix3d;

class WzDbFcfObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    WzGePoint3d m_location;    // DXF 10
    WzGeVector3d m_direction;  // DXF 11
};

class WzDbFcfObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbFcfObjectContextData)

    static WzSmartPtr<WzDbFcfObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbFcfObjectContextData> createInstance();

    // Getters need read access (61); setters run the write-open step (62).
    virtual WzGeVector3d direction() const;
    virtual WzGePoint3d location() const;
    virtual void setDirection(const WzGeVector3d& direction);
    virtual void setLocation(const WzGePoint3d& point);

    // For the frame's own transformation: the location moves with the whole
    // matrix; the direction is negated by a mirroring matrix (negative
    // determinant), else turned by the matrix without its translation.
    void transformBy(const WzGeMatrix3d& xform);

    // Same class: every field. A frame: its location and direction. Any
    // other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: 3BD location, 3BD direction.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: 10 location, 11 direction; read in any order.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbFcfObjectContextData(WzDbFcfObjectContextDataImpl* pImpl) noexcept;
};

using WzDbFcfObjectContextDataPtr = WzSmartPtr<WzDbFcfObjectContextData>;
