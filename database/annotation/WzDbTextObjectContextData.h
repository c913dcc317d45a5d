#pragma once
// The per-scale data of single-line text (and so of attributes and attribute
// definitions): the placement that differs between annotation scales.

#include <cstdint>

#include "database/annotation/WzDbObjectContextData.h"
#include "geometry/base/WzGePoint2d.h"

class WzDbTextObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    std::int16_t m_horizontalMode = 0;  // DXF 70
    double m_rotation = 0.0;            // DXF 50
    WzGePoint2d m_alignmentPoint;       // DXF 11
    WzGePoint2d m_position;             // DXF 10
};

class WzDbTextObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbTextObjectContextData)

    static WzSmartPtr<WzDbTextObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbTextObjectContextData> createInstance();

    // Getters need read access (61); setters run the write-open step (62)
    // and store the value as given.
    virtual WzGePoint2d alignmentPoint() const;
    virtual std::int16_t horizontalMode() const;
    virtual WzGePoint2d position() const;
    virtual double rotation() const;
    virtual void setAlignmentPoint(const WzGePoint2d& point);
    virtual void setHorizontalMode(std::int16_t mode);
    virtual void setPosition(const WzGePoint2d& point);
    virtual void setRotation(double angle);

    // Same class: every field. A text (or attribute, or definition): its
    // horizontal mode, rotation and the x, y of its two points. Any other
    // object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: BS horizontal mode, BD rotation, 2RD position, 2RD
    // alignment point.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: 70, 50, 10, 11 (no marker of its own); read in any
    // order to the end of the object.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbTextObjectContextData(WzDbTextObjectContextDataImpl* pImpl) noexcept;
};

using WzDbTextObjectContextDataPtr = WzSmartPtr<WzDbTextObjectContextData>;
