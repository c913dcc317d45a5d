/*
 * Declares two independent surface classes over the common base, each owning its section curves
 * through pointers and keeping the sections' parameters in a separate list in step with them.
 * Reading fills the lists, and writing walks them again in the same order; the accessors only look
 * at what was read. An object that has read nothing holds no sections.
 */
#pragma once
// Lofts through section curves, open and closed: kept to be written back,
// drawn from the approximation; below their first version they are
// written as the exact surface.

#include <memory>
#include <vector>

#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/splines/NetSkinBaseCurve.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class Loft_spl_sur : public Spl_sur
{
public:
    explicit Loft_spl_sur(File* pFile);
    ~Loft_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }
    std::int32_t dataVersion() const override { return kAcisV21201; }

    // The family is 0 or 1, the two places of the array.
    std::size_t count(int family) const noexcept { return m_curves[family].size(); }

private:
    // Entry i is the parameter of m_curves[f][i]; both lists of a family must keep the same
    // length.
    std::vector<double> m_params[2];
    std::vector<std::unique_ptr<NetSkinBaseCurve>> m_curves[2];
    WzGeInterval m_loftRange0{1e-12};
    WzGeInterval m_loftRange1{1e-12};
    AUXLogicalTF m_loftFlags[4];
    std::int32_t m_loftLong0 = 0;
    std::int32_t m_loftLong1 = 0;
};

class Cl_loft_spl_sur : public Spl_sur
{
public:
    explicit Cl_loft_spl_sur(File* pFile);
    ~Cl_loft_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    std::int32_t dataVersion() const override { return kAcisV21201; }

    // 0 for a vector tail, 1 for a spline; readFrom throws on other kinds.
    std::int32_t tailKind() const noexcept { return m_tailKind; }
    const BS3_Curve& tailBspline() const noexcept { return m_tailBspline; }
    std::size_t sectionCount() const noexcept { return m_sections.size(); }

private:
    NetSkinBaseCurve m_pathCurve;
    std::vector<std::unique_ptr<NetSkinBaseCurve>> m_sections;
    std::vector<double> m_sectionParams;
    // Flags 1 and 3 together decide on m_condCurve0, flags 2 and 4 on m_condCurve1; one of the
    // pair is enough.
    AUXLogicalTF m_clFlags[5];
    std::int32_t m_clLong = 0;
    NetSkinBaseCurve m_condCurve0;
    double m_condParam0 = 0.0;
    NetSkinBaseCurve m_condCurve1;
    double m_condParam1 = 0.0;
    std::int32_t m_tailKind = 0;
    WzGeVector3d m_tailVector{0.0, 0.0, 0.0};
    BS3_Curve m_tailBspline;
    WzGeInterval m_clRange{1e-12};
};
} // namespace ACIS
