/*
 * Turns a constant table of shader kinds into a lookup list and uses it to read and write shaders.
 * A read takes the name, finds the kind, and lets it decide how many parameters follow; the values
 * land in slots that run parallel to the kind's parameters. Writing walks those slots in table
 * order, so parameters read in another order come out in the table's.
 */
#include "modeler/acis/attributes/Shader.h"

#include <cstring>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
#define ACIS_SHADER_BEGIN(NAME) {NAME, {
#define ACIS_SHADER_PARAM(NAME, CODE) {NAME, CODE},
#define ACIS_SHADER_END {nullptr, 0}}},
struct ShaderTableRow
{
    const char* name;
    // Room for eight parameters at most, since the row's end marker, a null name, takes one place.
    Shader::Parameter parameters[9];
};
const ShaderTableRow kShaderRows[] = {
#include "modeler/acis/attributes/AcisShaders.def"
};
#undef ACIS_SHADER_BEGIN
#undef ACIS_SHADER_PARAM
#undef ACIS_SHADER_END

std::vector<Shader::Kind> makeShaderKinds()
{
    std::vector<Shader::Kind> kinds;
    for (const ShaderTableRow& row : kShaderRows)
    {
        // Counts up to the null name: two parameters and the marker give 2. The kind points into
        // the constant table, so nothing is copied.
        std::size_t n = 0;
        while (row.parameters[n].name) ++n;
        kinds.push_back({row.name, row.parameters, n});
    }
    return kinds;
}

const std::vector<Shader::Kind>& shaderKinds()
{
    // Built on first use and not changed afterwards, which keeps the references that shaders hold
    // to their kinds valid.
    static const std::vector<Shader::Kind> kinds = makeShaderKinds();
    return kinds;
}

// The code decides how many values leave the stream: three for -4 or -5, one for -2, -1 or -6.
void readShaderValue(AUXStreamIn& in, std::int32_t code, Shader::Value& v)
{
    switch (code)
    {
    case -2: in.readDouble(v.d[0]); break;
    case -4:
    case -5: in.readDouble(v.d[0]).readDouble(v.d[1]).readDouble(v.d[2]); break;
    case -1:
    case -6: in.readLong(v.n); break;
    default: break; // a code no parameter has carries no value
    }
}

void writeShaderValue(AUXStreamOut& out, std::int32_t code, const Shader::Value& v)
{
    switch (code)
    {
    case -2: out.writeDouble(v.d[0]); break;
    case -4:
    case -5: out.writeDouble(v.d[0]).writeDouble(v.d[1]).writeDouble(v.d[2]); break;
    default: out.writeLong(v.n); break;
    }
}
} // namespace

// One value per parameter, zero until read; a parameter that the stream did not name is therefore
// written as zero.
Shader::Shader(File* pFile, const Kind& kind) : BASE_OBJECT(pFile), m_kind(kind), m_values(kind.count)
{
}

const Shader::Kind* Shader::findKind(const std::string& name) noexcept
{
    for (const Kind& kind : shaderKinds())
        if (name == kind.name) return &kind;
    return nullptr;
}

// Consumes the name before readFrom, which expects the stream to stand at the first parameter;
// write and writeTo are split the same way.
std::unique_ptr<Shader> Shader::read(File* pFile, AUXStreamIn& in)
{
    std::string name;
    in.readString(name);
    const Kind* pKind = findKind(name);
    if (!pKind) throw ABException(kAbUnresolved);
    auto pShader = std::make_unique<Shader>(pFile, *pKind);
    pShader->readFrom(in);
    return pShader;
}

void Shader::write(AUXStreamOut& out)
{
    out.writeString(m_kind.name);
    writeTo(out);
}

AUXStreamIn& Shader::readFrom(AUXStreamIn& in)
{
    // As many rounds as the kind has parameters. "chrome" goes by the type
    // codes, "plain" reads its colour; the others match the names without
    // regard to case. A parameter no name matches has its value read by its
    // code and dropped, so that the next round starts at a name.
    const bool byCode = std::strcmp(m_kind.name, "chrome") == 0 || std::strcmp(m_kind.name, "plain") == 0;
    for (std::size_t round = 0; round < m_kind.count; ++round)
    {
        std::string name;
        std::int32_t code = 0;
        in.readString(name);
        in.readLong(code);
        // The count itself means no match: with three parameters, 3 is one past the last slot, and
        // a match on the second gives 1.
        std::size_t found = m_kind.count;
        for (std::size_t i = 0; i < m_kind.count; ++i)
            if (byCode ? m_kind.parameters[i].code == code : equalsNoCase(m_kind.parameters[i].name, name.c_str()))
            {
                found = i;
                break;
            }
        Value dropped;
        // Uses the code from the stream, not the table's, because that is what tells how long the
        // value is.
        readShaderValue(in, code, found < m_kind.count ? m_values[found] : dropped);
    }
    return in;
}

AUXStreamOut& Shader::writeTo(AUXStreamOut& out)
{
    for (std::size_t i = 0; i < m_kind.count; ++i)
    {
        const Parameter& p = m_kind.parameters[i];
        out.writeString(p.name);
        out.writeLong(p.code);
        writeShaderValue(out, p.code, m_values[i]);
    }
    return out;
}
} // namespace ACIS
