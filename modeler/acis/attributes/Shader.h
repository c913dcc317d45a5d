#pragma once
// The shaders of the render records: small parameter objects written inside
// the background, light and material records, each kind made by its exact
// name (AcisShaders.def). A parameter is written as its name, its type code
// and its value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class Shader : public BASE_OBJECT
{
public:
    struct Parameter
    {
        const char* name;
        std::int32_t code; // -2 a double, -4 a colour, -5 three doubles, -1 and -6 a long
    };
    struct Kind
    {
        const char* name;
        const Parameter* parameters;
        std::size_t count;
    };
    // A parameter's value: one or three doubles, or a long.
    struct Value
    {
        double d[3] = {0.0, 0.0, 0.0};
        std::int32_t n = 0;
    };

    Shader(File* pFile, const Kind& kind);

    // The kind of that exact name, or null.
    static const Kind* findKind(const std::string& name) noexcept;
    // A shader by its name from the stream (ABException 6 for a name no kind has).
    static std::unique_ptr<Shader> read(File* pFile, AUXStreamIn& in);
    // Its name, then its parameters.
    void write(AUXStreamOut& out);

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const { return m_kind.name; }
    const Value& value(std::size_t i) const { return m_values.at(i); }

private:
    const Kind& m_kind;
    std::vector<Value> m_values;
};
} // namespace ACIS
