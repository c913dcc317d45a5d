#pragma once
// A law: formula text ("null_law" for none) and the data objects it refers
// to (transforms, curves, surfaces). Kept as read and written back; nothing
// evaluates a formula.

#include <memory>
#include <string>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class Law_Data;

class LawDef : public BASE_OBJECT
{
public:
    static constexpr const char* kNullLaw = "null_law";

    explicit LawDef(File* pFile);
    ~LawDef() override;

    // Clears the data first; "null_law" in any case ends the law.
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    void clearData();
    void setNullLaw() { m_formula = kNullLaw; }
    void setFormula(const std::string& text) { m_formula = text; }
    // "%lg", whatever the locale: 1.5 gives "1.5", 0 gives "0".
    void setConstant(double x);
    // "VEC(x,y,z)" with each coordinate as setConstant prints it.
    void setVector(const WzGeVector3d& v);

    const std::string& formula() const noexcept { return m_formula; }
    std::int32_t dataCount() const noexcept { return m_dataCount; }
    const Law_Data* dataAt(std::size_t i) const noexcept { return i < m_data.size() ? m_data[i].get() : nullptr; }

private:
    std::string m_formula = kNullLaw;
    std::int32_t m_dataCount = 0;
    std::vector<std::unique_ptr<Law_Data>> m_data;
};

// A law made for the file and read from the stream.
std::unique_ptr<LawDef> readLawDef(File* pFile, AUXStreamIn& in);
// One data object: its kind name as a string ("TRANS", "EDGE", "SURF",
// matched exactly; ABException 6 for another), then its fields.
std::unique_ptr<Law_Data> readLawData(File* pFile, AUXStreamIn& in);
// "%lg" without the locale.
std::string formatLawNumber(double x);
} // namespace ACIS
