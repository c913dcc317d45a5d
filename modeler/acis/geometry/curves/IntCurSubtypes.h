/*
 * Declares the family of Int_cur subclasses, which differ mainly in what they store beyond the
 * common curve data. Some add no fields and reuse the inherited stream methods, some add fields
 * through their own readFrom and writeTo pair, and some also hold a base curve definition through
 * Int_curWithBase. Callers work through the Int_cur virtuals, and subtypeName ties an object to
 * the name its format uses at a given version. The stream is sequential, so a field added to one
 * method of a readFrom and writeTo pair must be added to the other at the same place.
 */
#pragma once
// The int_cur subtypes: how an intcurve was made (a fitted exact curve, an
// intersection, a parameter curve, an offset, a law, a subset, a blend
// boundary, a silhouette, a projection, a spring curve). Each keeps its own
// fields after the int_cur head and writes them back; none is evaluated
// from them. Names: the first from version 21200, the second before.

#include <memory>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/Int_cur.h"
#include "modeler/acis/geometry/laws/LawDef.h"

namespace ACIS
{
class CurveDef;

// The one-argument constructor gives an object to be filled by readFrom; the other starts from an
// existing NURBS curve.
class Exact_int_cur : public Int_cur
{
public:
    explicit Exact_int_cur(File* pFile);
    // The approximation made from the curve, owned; the level "full".
    Exact_int_cur(File* pFile, const WzGeNurbCurve3d& curve);
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    const Enum::IntCurveExtendType& startExtension() const noexcept { return m_startExtension; }

private:
    WzGeInterval m_baseRange{1e-12};
    Enum::IntCurveExtendType m_startExtension;
    Enum::IntCurveExtendType m_endExtension;
};

// Has no fields and no stream methods of its own, so its data is exactly what Int_cur::readFrom
// and Int_cur::writeTo handle; only the name differs.
class Int_int_cur : public Int_cur
{
public:
    using Int_cur::Int_cur;
    std::string subtypeName(std::int32_t version) const override;
};

class Par_int_cur : public Int_cur
{
public:
    explicit Par_int_cur(File* pFile);
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    bool side() const noexcept { return m_side.value(); }
    bool flag() const noexcept { return m_flag.value(); }

private:
    AUXLogicalSurf m_side;
    AUXLogicalTF m_flag;
};

// A base curve definition by name, owned.
class Int_curWithBase : public Int_cur
{
public:
    explicit Int_curWithBase(File* pFile);
    // Defined out of line because CurveDef is only forward declared here, and unique_ptr needs the
    // complete type where it deletes.
    ~Int_curWithBase() override;
    // The pointer stays owned by this object, and it is null while no base curve is held.
    const CurveDef* baseCurve() const noexcept { return m_pBaseCurve.get(); }

protected:
    // Protected helpers rather than overrides: each derived class calls them at the place in its
    // own field order where the base curve belongs.
    void readBaseCurve(AUXStreamIn& in);
    // ABException 6 without one.
    void writeBaseCurve(AUXStreamOut& out);
    std::unique_ptr<CurveDef> m_pBaseCurve;
};

class Offset_int_cur : public Int_curWithBase
{
public:
    explicit Offset_int_cur(File* pFile);
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    double m_value1 = 0.0;
    double m_value2 = 0.0;
    WzGeVector3d m_vector{0.0, 0.0, 0.0};
    LawDef m_law1;
    LawDef m_law2;
    double m_oldValue1 = 0.0;
    double m_oldValue2 = 0.0;
};

class Law_int_cur : public Int_cur
{
public:
    explicit Law_int_cur(File* pFile);
    ~Law_int_cur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

    double lawStart() const noexcept { return m_lawStart; }
    double lawEnd() const noexcept { return m_lawEnd; }
    // Stores both ends as given, without ordering them, so a start above the end is kept that way.
    void setLawRange(double start, double end) noexcept
    {
        m_lawStart = start;
        m_lawEnd = end;
    }
    LawDef& law() noexcept { return m_law; }
    std::size_t extraLawCount() const noexcept { return m_extraLaws.size(); }

private:
    double m_lawStart = 0.0;
    double m_lawEnd = 0.0;
    LawDef m_law;
    // The unique_ptr elements make the class movable at most, not copyable.
    std::vector<std::unique_ptr<LawDef>> m_extraLaws;
};

class Subset_int_cur : public Int_curWithBase
{
public:
    using Int_curWithBase::Int_curWithBase;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    Enum::CurveExtensionType m_extension;
};

class Blend_int_cur : public Int_cur
{
public:
    explicit Blend_int_cur(File* pFile) : Int_cur(pFile) {}
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    AUXLogicalSurf m_side;
};

// Inherits the side field and both stream methods from Blend_int_cur, so a change to that format
// changes this one too.
class Surf_int_cur : public Blend_int_cur
{
public:
    using Blend_int_cur::Blend_int_cur;
    std::string subtypeName(std::int32_t version) const override;
};

class Off_int_cur : public Int_cur
{
public:
    using Int_cur::Int_cur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    double m_value1 = 0.0;
    double m_value2 = 0.0;
};

class Persp_silh_int_cur : public Int_cur
{
public:
    using Int_cur::Int_cur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    // A position, where Para_silh_int_cur stores a vector: a perspective view has an eye point, a
    // parallel view only a direction.
    WzGePoint3d m_viewPosition;
};

// Adds nothing to Int_cur; it is the common parent from which Para_silh_int_cur takes its
// constructor.
class Silh_int_cur : public Int_cur
{
public:
    using Int_cur::Int_cur;
};

class Para_silh_int_cur : public Silh_int_cur
{
public:
    using Silh_int_cur::Silh_int_cur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    WzGeVector3d m_viewVector{0.0, 0.0, 0.0};
    double m_value1 = 0.0;
};

class Off_surf_int_cur : public Int_curWithBase
{
public:
    using Int_curWithBase::Int_curWithBase;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;

private:
    WzGeInterval m_range1{1e-12};
    WzGeInterval m_range2{1e-12};
    WzGeInterval m_range3{1e-12};
    double m_value1 = 0.0;
    double m_value2 = 0.0;
    // Starts at 1.0, unlike the two values before it, so an object not yet read does not hold zero
    // here.
    double m_value3 = 1.0;
};

class Proj_int_cur : public Int_curWithBase
{
public:
    using Int_curWithBase::Int_curWithBase;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    // The base curve's range when bounded at both ends, else paramRange.
    WzGeInterval projectionRange() const;

private:
    AUXLogicalSurf m_side;
};

class Spring_int_cur : public Int_cur
{
public:
    explicit Spring_int_cur(File* pFile);
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    const Enum::LeftRightEdge& edgeSide() const noexcept { return m_edgeSide; }
    // Takes the raw enum number and passes it straight to setValue; nothing is checked here.
    void setEdgeSide(std::int32_t side) { m_edgeSide.setValue(side); }

private:
    Enum::LeftRightEdge m_edgeSide;
};

// The subtypes made by name in the registry.
void registerIntCurSubtypes();
} // namespace ACIS
