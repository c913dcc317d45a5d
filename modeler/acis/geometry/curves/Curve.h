#pragma once
// The curve records of a model ("straight-curve", "ellipse-curve"): the
// pattern-carrying record fields, a long unless the stream is in compact
// form, then the embedded definition's fields.

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class CurveDef;

class Curve : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "curve";
    enum Kind : std::int32_t
    {
        kStraight = 0,
        kEllipse = 1,
        kIntcurve = 2,
    };

    using ENTITYPatTemplate::ENTITYPatTemplate;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    virtual CurveDef& curveDef() = 0;
    virtual const CurveDef& curveDef() const = 0;
    virtual Kind curveKind() const = 0;

    std::int32_t extraLong() const noexcept { return m_extraLong; }

protected:
    // "word-curve" for the definition's word.
    static std::string composedName(const char* pszWord);

private:
    struct ExtraLong;
    friend struct ExtraLong;

    std::int32_t m_extraLong = 0;
};
} // namespace ACIS
