#pragma once
// The definition of a parameter curve: the sense, a par_cur subtype (which
// the file owns) and the translation applied to its 2D curve.

#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/Definition.h"

namespace ACIS
{
class SUBTYPE_OBJECT;

class PCurveDef : public Definition
{
public:
    static constexpr const char* kName = "pcurve";

    using Definition::Definition;
    std::string definitionName(std::int32_t) const override { return kName; }

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    // ABException 6 below version 105.
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    bool isReversed() const noexcept { return m_reversed.value(); }
    SUBTYPE_OBJECT* subtype() const noexcept { return m_pSubtype; }
    void setSubtype(SUBTYPE_OBJECT* pSubtype) noexcept { m_pSubtype = pSubtype; }
    double uOffset() const noexcept { return m_uOffset; }
    double vOffset() const noexcept { return m_vOffset; }
    void setOffsets(double u, double v) noexcept
    {
        m_uOffset = u;
        m_vOffset = v;
    }
    // The offsets alone (a parameter curve that refers to an intcurve).
    AUXStreamIn& readOffsets(AUXStreamIn& in);
    AUXStreamOut& writeOffsets(AUXStreamOut& out);

private:
    AUXLogicalReverse m_reversed;
    SUBTYPE_OBJECT* m_pSubtype = nullptr;
    double m_uOffset = 0.0;
    double m_vOffset = 0.0;
};

// No parameter curve: nothing on the stream.
class Null_pcurveDef : public PCurveDef
{
public:
    static constexpr const char* kName = "null_pcurve";

    using PCurveDef::PCurveDef;
    std::string definitionName(std::int32_t) const override { return kName; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override { return in; }
    AUXStreamOut& writeTo(AUXStreamOut& out) override { return out; }
};
} // namespace ACIS
