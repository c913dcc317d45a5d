/*
 * Reads and writes laws as a formula string followed by a count and that many data objects, and
 * builds formula text from numbers and vectors. readLawData picks the class from a kind name and
 * then lets the object read its own fields, while LawDef::writeTo puts the name out itself before
 * handing over. Each writeTo follows the field order of its readFrom.
 */
#include "modeler/acis/geometry/laws/LawDef.h"

#include <charconv>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/laws/Law_Data.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
std::string formatLawNumber(double x)
{
    // "%lg": six significant digits, the shorter of fixed and exponent form.
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), x, std::chars_format::general, 6);
    // to_chars adds no terminating null, so r.ptr marks the end of the text. 1234567 comes out as
    // 1.23457e+06, and the longest results, such as -1.23457e-308, fill 13 of the 64 characters.
    return std::string(text, r.ptr);
}

LawDef::LawDef(File* pFile) : BASE_OBJECT(pFile) {}
LawDef::~LawDef() = default;

// Leaves the formula as it is; only the objects and their count go.
void LawDef::clearData()
{
    m_data.clear();
    m_dataCount = 0;
}

void LawDef::setConstant(double x)
{
    m_formula = formatLawNumber(x);
}

void LawDef::setVector(const WzGeVector3d& v)
{
    m_formula = "VEC(" + formatLawNumber(v.x) + "," + formatLawNumber(v.y) + "," + formatLawNumber(v.z) + ")";
}

AUXStreamIn& LawDef::readFrom(AUXStreamIn& in)
{
    clearData();
    in.readString(m_formula);
    // A null law ends with its name: no count follows, and writeTo stops at the same point.
    if (equalsNoCase(m_formula.c_str(), kNullLaw)) return in;
    in.readLong(m_dataCount);
    if (m_dataCount > 0)
    {
        // A kind name and a field at least per object.
        in.checkCount(m_dataCount, 2);
        m_data.reserve(std::size_t(m_dataCount));
    }
    for (std::int32_t i = 0; i < m_dataCount; ++i) m_data.push_back(readLawData(file(), in));
    return in;
}

AUXStreamOut& LawDef::writeTo(AUXStreamOut& out)
{
    out.writeString(m_formula);
    out.writeNewLine();
    if (equalsNoCase(m_formula.c_str(), kNullLaw)) return out;
    out.writeLong(m_dataCount);
    out.writeNewLine();
    for (const std::unique_ptr<Law_Data>& pData : m_data)
    {
        if (!pData) continue;
        out.writeString(pData->entityName(out.version()));
        pData->writeTo(out);
        out.writeNewLine();
    }
    return out;
}

std::unique_ptr<LawDef> readLawDef(File* pFile, AUXStreamIn& in)
{
    auto pLaw = std::make_unique<LawDef>(pFile);
    pLaw->readFrom(in);
    return pLaw;
}

std::unique_ptr<Law_Data> readLawData(File* pFile, AUXStreamIn& in)
{
    // Held until the data object has read its fields, so curves and surfaces read inside it fall
    // within the guard's scope.
    AcisNestingGuard nesting(in);
    std::string kind;
    in.readString(kind);
    std::unique_ptr<Law_Data> pData;
    // These names have to equal what entityName returns in each class, or a written law could not
    // be read back.
    if (kind == "TRANS") pData = std::make_unique<Transform_Law_Data>(pFile);
    else if (kind == "EDGE") pData = std::make_unique<Curve_law_data>(pFile);
    else if (kind == "SURF") pData = std::make_unique<Surface_law_data>(pFile);
    else throw ABException(kAbUnresolved);
    pData->readFrom(in);
    return pData;
}

AUXStreamIn& Transform_Law_Data::readFrom(AUXStreamIn& in)
{
    return in.readTransform(m_transform);
}
AUXStreamOut& Transform_Law_Data::writeTo(AUXStreamOut& out)
{
    return out.writeTransform(m_transform);
}

Curve_law_data::Curve_law_data(File* pFile) : Law_Data(pFile) {}
Curve_law_data::~Curve_law_data() = default;

AUXStreamIn& Curve_law_data::readFrom(AUXStreamIn& in)
{
    // The old curve is freed first, so a failing readCurveDef leaves a null pointer and not a
    // stale curve.
    m_pCurve.reset();
    m_pCurve = readCurveDef(file(), in);
    return in.readDouble(m_param0).readDouble(m_param1);
}

AUXStreamOut& Curve_law_data::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pCurve.get(), out);
    return out.writeDouble(m_param0).writeDouble(m_param1);
}

Surface_law_data::Surface_law_data(File* pFile) : Law_Data(pFile) {}
Surface_law_data::~Surface_law_data() = default;

AUXStreamIn& Surface_law_data::readFrom(AUXStreamIn& in)
{
    m_pSurface.reset();
    m_pSurface = readSurfaceDef(file(), in);
    return in.readInterval(m_uRange).readInterval(m_vRange);
}

AUXStreamOut& Surface_law_data::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pSurface.get(), out);
    return out.writeInterval(m_uRange).writeInterval(m_vRange);
}
} // namespace ACIS
