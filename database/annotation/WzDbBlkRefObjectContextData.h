#pragma once
// The per-scale data of annotative block references: the insertion point
// (in the reference's plane coordinates), the rotation and the three scale
// factors the reference takes at one annotation scale.

#include "database/annotation/WzDbObjectContextData.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"

class WzDbBlkRefObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    WzGePoint3d m_position;                  // DXF 10
    double m_rotation = 0.0;                 // DXF 50, radians
    WzGeScale3d m_scale{1.0, 1.0, 1.0};      // DXF 41, 42, 43
};

class WzDbBlkRefObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlkRefObjectContextData)

    static WzSmartPtr<WzDbBlkRefObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbBlkRefObjectContextData> createInstance();

    // Getters need read access (61); setters run the write-open step (62)
    // and store the value as given (zero factors included).
    virtual WzGePoint3d position() const;
    virtual double rotation() const;
    virtual WzGeScale3d scaleFactors() const;
    virtual void setPosition(const WzGePoint3d& point);
    virtual void setRotation(double angle);
    virtual void setScaleFactors(const WzGeScale3d& scale);

    // Same class: every field. Any block reference (array inserts too): its
    // insertion point in its plane coordinates, its rotation and factors.
    // Any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: BD rotation, 3BD position, BD x, y, z scale.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: 50 (radians, no degree conversion), 10, 41, 42, 43;
    // read in any order to the end of the object.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbBlkRefObjectContextData(WzDbBlkRefObjectContextDataImpl* pImpl) noexcept;
};

using WzDbBlkRefObjectContextDataPtr = WzSmartPtr<WzDbBlkRefObjectContextData>;
