#pragma once
// The colours and materials of faces and edges: a colour index, a true
// colour, a material identifier and its mapping (the "adesk" family), and
// the RGB colour ("st") and colour ("tsl") of other applications. The colour
// and material queries take the first attribute of the wanted class in the
// owner's chain.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/attributes/AcisApplicationAttributes.h"
#include "modeler/acis/attributes/AttribST.h"

namespace ACIS
{
class Adesk_attached_color : public Adesk
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "color-adesk-attrib";

    using Adesk::Adesk;
    Adesk_attached_color(File* pFile, std::uint16_t colorIndex) : Adesk(pFile), m_colorIndex(colorIndex) {}
    std::string recordName(std::int32_t version) const override { return "color-" + Adesk::recordName(version); }

    std::uint16_t colorIndex() const noexcept { return m_colorIndex; }
    void setColorIndex(std::uint16_t index) noexcept { m_colorIndex = index; }

private:
    struct Index;
    friend struct Index;

    std::uint16_t m_colorIndex = 0;
};

class Adesk_attached_truecolor : public Adesk
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "truecolor-adesk-attrib";

    using Adesk::Adesk;
    Adesk_attached_truecolor(File* pFile, std::int32_t trueColor) : Adesk(pFile), m_trueColor(trueColor) {}
    std::string recordName(std::int32_t version) const override { return "truecolor-" + Adesk::recordName(version); }

    std::int32_t trueColor() const noexcept { return m_trueColor; }
    void setTrueColor(std::int32_t color) noexcept { m_trueColor = color; }

private:
    std::int32_t m_trueColor = 0;
};

// The identifier as two longs, low half first.
class Adesk_material : public Adesk
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "material-adesk-attrib";

    using Adesk::Adesk;
    Adesk_material(File* pFile, std::uint64_t materialId) : Adesk(pFile), m_materialId(materialId) {}
    std::string recordName(std::int32_t version) const override { return "material-" + Adesk::recordName(version); }

    std::uint64_t materialId() const noexcept { return m_materialId; }

private:
    struct Id;
    friend struct Id;

    std::uint64_t m_materialId = 0;
};

// The projection, tiling and automatic-transform settings (longs holding
// 8-bit values, kept whole), then the 16 doubles of the matrix by rows.
class Adesk_MaterialMapper : public Adesk
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "materialmapper-adesk-attrib";

    using Adesk::Adesk;
    Adesk_MaterialMapper(File* pFile, std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform,
                         const WzGeMatrix3d& transform)
        : Adesk(pFile), m_transform(transform), m_projection(projection), m_tiling(tiling),
          m_autoTransform(autoTransform)
    {
    }
    std::string recordName(std::int32_t version) const override
    {
        return "MaterialMapper-" + Adesk::recordName(version);
    }

    const WzGeMatrix3d& transform() const noexcept { return m_transform; }
    std::int32_t projection() const noexcept { return m_projection; }
    std::int32_t tiling() const noexcept { return m_tiling; }
    std::int32_t autoTransform() const noexcept { return m_autoTransform; }

private:
    struct Matrix;
    friend struct Matrix;

    WzGeMatrix3d m_transform;
    std::int32_t m_projection = 0;
    std::int32_t m_tiling = 0;
    std::int32_t m_autoTransform = 0;
};

// Three doubles from 0 to 1; SAB holds them as SAT text in one literal.
class AttribST_attached_rgb_color : public AttribST
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "rgb_color-st-attrib";

    using AttribST::AttribST;
    // From a packed 0xRRGGBB value.
    AttribST_attached_rgb_color(File* pFile, std::int32_t packed) : AttribST(pFile) { setRgbFromPacked(packed); }
    std::string recordName(std::int32_t version) const override { return "rgb_color-" + AttribST::recordName(version); }

    void getRgb(double& red, double& green, double& blue) const noexcept
    {
        red = m_rgb.x;
        green = m_rgb.y;
        blue = m_rgb.z;
    }
    void setRgbFromPacked(std::int32_t packed) noexcept;
    void setRgb(double red, double green, double blue) noexcept { m_rgb = WzGeVector3d(red, green, blue); }

private:
    struct Rgb;
    friend struct Rgb;

    WzGeVector3d m_rgb{0.0, 0.0, 0.0};
};

// The family base of the "tsl" attributes: no fields of its own.
class AttribTSL : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "tsl-" + Attrib::recordName(version); }
};

class AttribTSL_attached_colour : public AttribTSL
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "colour-tsl-attrib";

    using AttribTSL::AttribTSL;
    std::string recordName(std::int32_t version) const override { return "colour-" + AttribTSL::recordName(version); }
    std::int32_t colour() const noexcept { return m_colour; }

private:
    std::int32_t m_colour = 0;
};
} // namespace ACIS
