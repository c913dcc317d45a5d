#pragma once
// The surface records of a model ("plane-surface", "cone-surface",
// "sphere-surface", "torus-surface"): the pattern-carrying record fields, a
// long unless the stream is in compact form, then the embedded definition's
// fields.

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class SurfaceDef;

class Surface : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "surface";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    virtual SurfaceDef& definition() = 0;
    virtual const SurfaceDef& definition() const = 0;

    std::int32_t extraLong() const noexcept { return m_extraLong; }

protected:
    // "word-surface" for the definition's word.
    static std::string composedName(const char* pszWord);
    // The record's fields, then the definition's.
    AUXStreamIn& readWithDefinition(AUXStreamIn& in);
    AUXStreamOut& writeWithDefinition(AUXStreamOut& out);

private:
    struct ExtraLong;
    friend struct ExtraLong;

    std::int32_t m_extraLong = 0;
};

// A surface record embedding the definition DEF by value.
template <class DEF>
class SurfaceOf : public Surface
{
public:
    explicit SurfaceOf(File* pFile) : Surface(pFile), m_def(pFile) {}
    // A builder's record: the definition made from the values.
    template <class... Values>
    SurfaceOf(File* pFile, const Values&... values) : Surface(pFile), m_def(pFile, values...)
    {
    }

    AUXStreamIn& readFrom(AUXStreamIn& in) override { return readWithDefinition(in); }
    AUXStreamOut& writeTo(AUXStreamOut& out) override { return writeWithDefinition(out); }
    std::string recordName(std::int32_t) const override { return composedName(DEF::kName); }
    DEF& definition() override { return m_def; }
    const DEF& definition() const override { return m_def; }

private:
    DEF m_def;
};
} // namespace ACIS
