/*
 * Converts colors and material data between stream values and the fields of the attributes, then
 * expands the row table of each class. The helper structs come in pairs of read and write that
 * must agree in the order and width of what they handle. They cover values that need more than a
 * plain copy: a masked index, an id split in two, a matrix and a color vector.
 */
#include "modeler/acis/attributes/AcisColorAttributes.h"

namespace ACIS
{
// A long of which the low 16 bits are kept; written without sign.
struct Adesk_attached_color::Index
{
    static void read(AUXStreamIn& in, Adesk_attached_color& r)
    {
        std::int32_t n = 0;
        in.readLong(n);
        // The cast to unsigned comes before the mask, so negative input is well defined: -1
        // becomes 65535 and is written back as 65535, while 70000 becomes 4464.
        r.m_colorIndex = static_cast<std::uint16_t>(static_cast<std::uint32_t>(n) & 0xFFFFu);
    }
    static void write(AUXStreamOut& out, Adesk_attached_color& r) { out.writeLong(std::int32_t(r.m_colorIndex)); }
};

struct Adesk_material::Id
{
    static void read(AUXStreamIn& in, Adesk_material& r)
    {
        std::int32_t low = 0, high = 0;
        in.readLong(low);
        in.readLong(high);
        // Low half first, then high. Without the inner cast to 32 unsigned bits a negative low
        // half would be sign-extended and overwrite the high one: low -1 and high 1 give
        // 0x1FFFFFFFF.
        r.m_materialId = (std::uint64_t(std::uint32_t(high)) << 32) | std::uint32_t(low);
    }
    static void write(AUXStreamOut& out, Adesk_material& r)
    {
        out.writeLong(std::int32_t(std::uint32_t(r.m_materialId & 0xFFFFFFFFu)));
        out.writeLong(std::int32_t(std::uint32_t(r.m_materialId >> 32)));
    }
};

struct Adesk_MaterialMapper::Matrix
{
    static void read(AUXStreamIn& in, Adesk_MaterialMapper& r)
    {
        // Sixteen values row by row, the column running fastest; write uses the same order,
        // otherwise the matrix would come back transposed.
        for (unsigned row = 0; row < 4; ++row)
            for (unsigned column = 0; column < 4; ++column) in.readDouble(r.m_transform(row, column));
    }
    static void write(AUXStreamOut& out, Adesk_MaterialMapper& r)
    {
        for (unsigned row = 0; row < 4; ++row)
            for (unsigned column = 0; column < 4; ++column) out.writeDouble(r.m_transform(row, column));
    }
};

struct AttribST_attached_rgb_color::Rgb
{
    static void read(AUXStreamIn& in, AttribST_attached_rgb_color& r) { in.readVector(r.m_rgb); }
    static void write(AUXStreamOut& out, AttribST_attached_rgb_color& r)
    {
        // Only a binary stream gets a text section opened, and it has to be opened before the
        // vector goes out.
        if (out.isBinary()) out.beginTextSection();
        out.writeVector(r.m_rgb);
    }
};

void AttribST_attached_rgb_color::setRgbFromPacked(std::int32_t packed) noexcept
{
    // Unsigned, so that the shifts bring in zeros. Red is in bits 16 to 23, green in 8 to 15, blue
    // in 0 to 7, and the top byte is ignored: 0xFF8000 gives 1.0, about 0.502 and 0.0.
    const auto bits = static_cast<std::uint32_t>(packed);
    m_rgb = WzGeVector3d(((bits >> 16) & 255u) / 255.0, ((bits >> 8) & 255u) / 255.0, (bits & 255u) / 255.0);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Adesk_attached_color
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesk_attached_color.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

// No helper struct is defined above for this class, nor for AttribTSL_attached_colour.
#define ACIS_ROWS_RECORD ACIS::Adesk_attached_truecolor
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesk_attached_truecolor.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Adesk_material
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesk_material.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Adesk_MaterialMapper
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Adesk_MaterialMapper.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::AttribST_attached_rgb_color
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribST_attached_rgb_color.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::AttribTSL_attached_colour
#define ACIS_ROWS_BASE ACIS::Attrib
#define ACIS_ROWS_TABLE "modeler/acis/attributes/AttribTSL_attached_colour.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
