#pragma once
// The hatch entity: an area of a plane, enclosed by boundary loops, filled
// with a line pattern, a solid colour or a colour gradient.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/WzString.h"

class WzCmColor;
class WzDbHatchImpl;

class WzDbHatch : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbHatch)
    // A new hatch with one reference, open for write and newly created.
    static WzSmartPtr<WzDbHatch> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbHatch(WzDbHatchImpl* pImpl) noexcept;

public:
    enum HatchStyle : int
    {
        kNormal = 0,
        kOuter = 1,
        kIgnore = 2,
    };
    enum PatternType : int
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2,
    };

    // Getters throw 61 unless open for read, setters 62 unless open for write.
    WzString patternName() const;
    double patternScale() const;
    double patternAngle() const;
    bool patternDouble() const;
    PatternType patternType() const;
    bool associative() const;
    bool isSolidFill() const;
    bool isGradient() const;
    bool isHatch() const;
    std::uint32_t numLoops() const;
    double elevation() const;
    WzGeVector3d normal() const;
    HatchStyle hatchStyle() const;
    void setHatchStyle(HatchStyle style);
    std::uint32_t numSeedPoints() const;
    WzGePoint2d seedPointAt(std::uint32_t index) const;
    std::uint32_t numPatternDefinitions() const;
    WzString gradientName() const;
    double gradientShift() const;
    double gradientTint() const;
    bool gradientOneColorMode() const;

    // Type 1 makes a gradient (solid, predefined, named "SOLID"); 0 only
    // clears the gradient flag. Caches and pattern lines stay.
    void setHatchObjectType(int type);
    // 4 unless the hatch is a gradient.
    void setGradientName(const WzString& name);
    void setGradientAngle(double angle);
    // Exactly two colours at values 0 and 1: 5 for fewer or other end
    // values, 3 for more; 4 unless the hatch is a gradient.
    void setGradientColors(std::uint32_t count, const WzCmColor* pColors, const double* pValues);

    // The hatch's own fields of DWG records and DXF groups: loops, pattern
    // lines, seed points and the gradient. Counts only announce what
    // follows; an edge, vertex or pattern line that is not finite (or an
    // edge that makes no curve) is dropped and reported.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
};

// A pattern name split from its island suffix (",_I" ignore islands, ",_O"
// outer, case-sensitive) and whether it names the solid fill; WzError 5 for
// a solid name with a pattern type other than predefined.
struct WzHatchPatternNameParts
{
    WzString name;
    bool ignoreIslands = false;
    bool outer = false;
    bool solid = false;
};
WzHatchPatternNameParts parsePatternName(const WzString& text, int patternType);
