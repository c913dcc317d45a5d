#pragma once
// The per-scale data of annotative dimensions: the scale's own dimension
// block, text placement, arrow flips and the values of the five fit variables
// (DIMTOFL, DIMSOXD, DIMATFIT, DIMTIX, DIMTMOVE) that override the style
// where flagged; each kind of dimension adds the definition points that move
// with its text.

#include <cstdint>

#include "database/annotation/WzDbObjectContextData.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"

class WzGeMatrix3d;
class WzDbDimension;

class WzDbDimensionObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    // Override flag bits of the five variables.
    enum Override : std::uint8_t
    {
        kDimtofl = 1,
        kDimsoxd = 2,
        kDimatfit = 4,
        kDimtix = 8,
        kDimtmove = 16,
    };

    WzDbObjectPtr m_pDimensionBlock;          // held in memory only
    WzDbObjectId m_dimensionBlockId;          // DXF 2 (the block's name)
    bool m_flag293 = false;                   // DXF 293
    bool m_useDefaultTextLocation = false;    // DXF 294
    bool m_dimsoxd = false;                   // DXF 291
    bool m_dimtofl = false;                   // DXF 298
    bool m_dimtix = false;                    // DXF 292
    bool m_flipInverted = false;              // DXF 295
    bool m_arrowSecondFlipped = false;        // DXF 296
    bool m_arrowFirstFlipped = false;         // DXF 297
    WzGePoint2d m_textLocation;               // DXF 10
    double m_textRotation = 0.0;              // DXF 140
    std::int16_t m_dimatfit = 0;              // DXF 70
    std::int16_t m_dimtmove = 0;              // DXF 71
    std::uint8_t m_overrideFlags = 0;         // DXF 280
    // The points the kind of dimension adds, in filing order.
    WzGePoint3d m_points[3];
};

// Where a kind of dimension data keeps its points: how many, and the DXF
// sections (marker, first point, codes) they are filed in.
struct WzDbDimensionDataPoints
{
    struct Section
    {
        const char16_t* marker;
        int first;
        int count;
        int codes[3];
    };
    int count;
    int sectionCount;
    Section sections[2];
    // Whether a transformation moves the text location too.
    bool textMoves;
};

class WzDbDimensionObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimensionObjectContextData)

    // Getters need read access (61); setters run the write-open step (62).
    // A non-null id lets go of the block held in memory.
    virtual WzDbObjectId dimensionBlockId() const;
    virtual void setDimensionBlockId(const WzDbObjectId& id);
    // Whether any bit of the mask is set; setOverride sets or clears them.
    virtual bool hasOverride(std::uint8_t mask) const;
    virtual void setOverride(std::uint8_t mask, bool on);
    virtual std::int16_t dimatfit() const;
    virtual bool dimsoxd() const;
    virtual bool dimtix() const;
    virtual std::int16_t dimtmove() const;
    virtual bool dimtofl() const;
    virtual void setDimatfit(std::int16_t value);
    virtual void setDimsoxd(bool value);
    virtual void setDimtix(bool value);
    virtual void setDimtmove(std::int16_t value);
    // Also sets (true) or clears (false) the DIMTOFL override bit.
    virtual void setDimtofl(bool value);
    virtual bool useDefaultTextLocation() const;
    virtual WzGePoint2d textLocation() const;
    virtual double textRotation() const;
    virtual bool arrowFirstFlipped() const;
    virtual bool arrowSecondFlipped() const;
    virtual void setUseDefaultTextLocation(bool on);
    virtual void setTextLocation(const WzGePoint2d& point);
    virtual void setTextRotation(double angle);
    virtual void setArrowFirstFlipped(bool on);
    virtual void setArrowSecondFlipped(bool on);

    // The scale's block held in memory.
    WzDbObjectPtr dimensionBlock() const;
    void setDimensionBlock(WzDbObject* pBlock);
    // The text location (at z 0) by the whole matrix, keeping x and y, and
    // the kind's points; diametric data move only their points.
    void transformBy(const WzGeMatrix3d& xform);

    // Same class: every field. A dimension: the common part (its block,
    // text place and rotation, and the fit variables it overrides itself,
    // with their effective values; the dimension's own "block used by this
    // dimension alone" flag is cleared), then the kind's points from the
    // dimension kinds it serves. Any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: 2RD text location, B default text place, BD text
    // rotation, hard pointer block, B 293, B dimtofl, B dimsoxd, B dimatfit
    // (0 or 1 only), B dimtix, B dimtmove (0 or 1 only), RC override flags,
    // B flip inverted, B second arrow (inverted by the flag), B first arrow;
    // then the kind's points, 3BD each.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // "AcDbDimensionObjectContextData" with 2 (block name, when the block is
    // there), 293, 10, 294, 140, 298, 291, 70, 292, 71, 280, 295, 296, 297;
    // then the kind's sections. Each section is read only at its marker;
    // 296 is inverted when 295 = 1 came before it.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbDimensionObjectContextData(WzDbDimensionObjectContextDataImpl* pImpl) noexcept;
    // The kind's points; none here.
    virtual const WzDbDimensionDataPoints& pointLayout() const;
    // Takes the kind's points from a dimension it serves (others: nothing).
    virtual void takePoints(const WzDbDimension* pDimension);
    WzGePoint3d point(int index) const;
    void setPoint(int index, const WzGePoint3d& point);
};

using WzDbDimensionObjectContextDataPtr = WzSmartPtr<WzDbDimensionObjectContextData>;

// The kinds. Each: created through its class descriptor (255 while not
// registered), its points with a plain getter and setter.
#define WZ_DIMENSION_DATA_MEMBERS(ClassName)                                        \
    WZ_RX_DECLARE_MEMBERS(ClassName)                                                \
    static WzSmartPtr<ClassName> createObject();                                    \
    static WzRxObjectPtr pseudoConstructor();                                       \
    static WzSmartPtr<ClassName> createInstance();                                  \
    const WzRxClass* filedStateClass() const override;                              \
                                                                                    \
protected:                                                                          \
    explicit ClassName(WzDbDimensionObjectContextDataImpl* pImpl) noexcept;         \
    const WzDbDimensionDataPoints& pointLayout() const override;                    \
    void takePoints(const WzDbDimension* pDimension) override;                      \
                                                                                    \
public:

// Aligned and rotated dimensions: the dimension line point (their DXF 10).
class WzDbAlignedDimensionObjectContextData : public WzDbDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbAlignedDimensionObjectContextData)
    WzGePoint3d dimLinePoint() const { return point(0); }
    void setDimLinePoint(const WzGePoint3d& p) { setPoint(0, p); }
};

// Two-line and three-point angular dimensions (and arc lengths): the arc
// point (the two-line kind's 16, the three-point kind's 10).
class WzDbAngularDimensionObjectContextData : public WzDbDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbAngularDimensionObjectContextData)
    WzGePoint3d arcPoint() const { return point(0); }
    void setArcPoint(const WzGePoint3d& p) { setPoint(0, p); }
};

// Diametric dimensions: the chord points (their 10 and 15).
class WzDbDiametricDimensionObjectContextData : public WzDbDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbDiametricDimensionObjectContextData)
    WzGePoint3d chordPoint() const { return point(0); }
    void setChordPoint(const WzGePoint3d& p) { setPoint(0, p); }
    WzGePoint3d farChordPoint() const { return point(1); }
    void setFarChordPoint(const WzGePoint3d& p) { setPoint(1, p); }
};

// Ordinate dimensions: the defining point (their 10) and the leader end (14).
class WzDbOrdinateDimensionObjectContextData : public WzDbDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbOrdinateDimensionObjectContextData)
    WzGePoint3d definingPoint() const { return point(0); }
    void setDefiningPoint(const WzGePoint3d& p) { setPoint(0, p); }
    WzGePoint3d leaderEndPoint() const { return point(1); }
    void setLeaderEndPoint(const WzGePoint3d& p) { setPoint(1, p); }
};

// Radial dimensions: the chord point (their 15).
class WzDbRadialDimensionObjectContextData : public WzDbDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbRadialDimensionObjectContextData)
    WzGePoint3d chordPoint() const { return point(0); }
    void setChordPoint(const WzGePoint3d& p) { setPoint(0, p); }
};

// Jogged radial dimensions: the chord point, the override centre and the jog
// point (their 15, 13 and 14), filed as a radial section and their own.
class WzDbRadialDimensionLargeObjectContextData : public WzDbRadialDimensionObjectContextData
{
    WZ_DIMENSION_DATA_MEMBERS(WzDbRadialDimensionLargeObjectContextData)
    WzGePoint3d overrideCenter() const { return point(1); }
    void setOverrideCenter(const WzGePoint3d& p) { setPoint(1, p); }
    WzGePoint3d jogPoint() const { return point(2); }
    void setJogPoint(const WzGePoint3d& p) { setPoint(2, p); }
};

#undef WZ_DIMENSION_DATA_MEMBERS

using WzDbAlignedDimensionObjectContextDataPtr = WzSmartPtr<WzDbAlignedDimensionObjectContextData>;
using WzDbAngularDimensionObjectContextDataPtr = WzSmartPtr<WzDbAngularDimensionObjectContextData>;
using WzDbDiametricDimensionObjectContextDataPtr = WzSmartPtr<WzDbDiametricDimensionObjectContextData>;
using WzDbOrdinateDimensionObjectContextDataPtr = WzSmartPtr<WzDbOrdinateDimensionObjectContextData>;
using WzDbRadialDimensionObjectContextDataPtr = WzSmartPtr<WzDbRadialDimensionObjectContextData>;
using WzDbRadialDimensionLargeObjectContextDataPtr = WzSmartPtr<WzDbRadialDimensionLargeObjectContextData>;
