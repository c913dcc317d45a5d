#pragma once
// The refinement settings of another modeler's faceter, kept and written
// back: by keyword from version 107 ("eye_refinement"), in a fixed order
// before ("refinement").

#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
class Eye_Refinement : public ENTITY
{
public:
    explicit Eye_Refinement(File* pFile) : ENTITY(pFile) {}
    std::string recordName(std::int32_t version) const override
    {
        return since(version, kAcisV107) ? "eye_refinement" : "refinement";
    }
    bool mayHaveTrailingData() const override { return true; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    double stol() const noexcept { return m_stol; }
    double ntol() const noexcept { return m_ntol; }
    std::int32_t grid() const noexcept { return m_grid; }

protected:
    void readOldForm(AUXStreamIn& in);

private:
    std::int32_t m_grid = 1;
    std::int32_t m_tri = 3;
    std::int32_t m_surf = 0;
    std::int32_t m_adj = 0;
    std::int32_t m_grad = 0;
    std::int32_t m_postcheck = 0;
    double m_stol = 0.0;
    double m_ntol = 3.05551815032959;
    double m_hmax = 0.0;
    double m_gridar = 0.0;
    std::int32_t m_mgrid = 512;
    std::int32_t m_ugrid = 0;
    std::int32_t m_vgrid = 0;
    double m_dsil = 0.0;
    double m_flatness = 0.0;
    double m_pixarea = 0.0;
    std::int32_t m_cIntegerA = 0;
    std::int32_t m_cIntegerB = 0;
    std::int32_t m_legacyInteger1 = 0;
    std::int32_t m_legacyInteger2 = 0;
    double m_legacyReal = 4.0;
    std::int32_t m_legacyInteger3 = 0;
};

// Read in the old form whatever the version; written as its base.
class Refinement : public Eye_Refinement
{
public:
    using Eye_Refinement::Eye_Refinement;
    AUXStreamIn& readFrom(AUXStreamIn& in) override
    {
        ENTITY::readFrom(in);
        readOldForm(in);
        return in;
    }
};
} // namespace ACIS
