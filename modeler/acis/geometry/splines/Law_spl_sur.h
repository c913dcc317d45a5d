#pragma once
// A surface given by a law: the main law and a list of further laws, kept
// and written back; drawn from the base's approximation.

#include <memory>
#include <vector>

#include "modeler/acis/geometry/laws/LawDef.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class Law_spl_sur : public Spl_sur
{
public:
    explicit Law_spl_sur(File* pFile);
    ~Law_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    void readSubtypeFlag(AUXStreamIn& in) override { readOwnFlag(in); }
    void writeSubtypeFlag(AUXStreamOut& out) override { writeOwnFlag(out); }

    const LawDef& mainLaw() const noexcept { return m_mainLaw; }
    std::size_t lawCount() const noexcept { return m_laws.size(); }

private:
    LawDef m_mainLaw;
    std::vector<std::unique_ptr<LawDef>> m_laws;
};
} // namespace ACIS
