#pragma once
// The analytic description an AutoSurf surface entity carries: one of six
// kinds (0 undefined, 1 cylinder, 2 cone, 3 sphere, 4 torus, 5 surface of
// revolution), its fields kept and filed as given; nothing evaluates them.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzResultCodes.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

class WzAsSurface
{
public:
    // One field of a kind's fixed part: its form and DXF group.
    enum Form : std::uint8_t
    {
        kPoint,
        kVector,
        kDouble,
        kShort
    };
    struct Field
    {
        Form form;
        int group;
    };

    virtual ~WzAsSurface() = default;
    virtual int kind() const = 0;
    virtual void dwgIn(WzDbDwgFiler* pFiler);
    virtual void dwgOut(WzDbDwgFiler* pFiler) const;
    // Groups up to the end of the object, each listed one setting its field.
    virtual WzResult dxfIn(WzDbDxfFiler* pFiler);
    // The kind group (72, or 73 for the undefined kind), then the fields.
    virtual void dxfOut(WzDbDxfFiler* pFiler) const;

    // The object of a kind number 0 to 5; null for any other.
    static std::unique_ptr<WzAsSurface> create(int kind);

    // The fixed part in file order, each value as a double (points and
    // vectors three each).
    std::vector<double> m_values;

protected:
    WzAsSurface() = default;
    // The kind's fixed fields in file order.
    virtual const std::vector<Field>& fields() const = 0;
    void sizeValues();
    // A group of the fixed part read into its field; false for another.
    bool takeFixedGroup(WzDbDxfFiler* pFiler, int code);
};

// A surface of revolution: after its fixed part a flag (weights present),
// knots, control points and, when flagged, their weights.
class WzAsRevolve : public WzAsSurface
{
public:
    WzAsRevolve();
    int kind() const override { return 5; }
    void dwgIn(WzDbDwgFiler* pFiler) override;
    void dwgOut(WzDbDwgFiler* pFiler) const override;
    WzResult dxfIn(WzDbDxfFiler* pFiler) override;
    void dxfOut(WzDbDxfFiler* pFiler) const override;

    std::int16_t m_flag = 0;
    bool m_hasWeights = false;
    std::vector<double> m_knots;
    std::vector<WzGePoint3d> m_points;
    std::vector<double> m_weights;

protected:
    const std::vector<Field>& fields() const override;
};
