#include "modeler/acis/records/Eye_Refinement.h"

#include "modeler/acis/ABException.h"

namespace ACIS
{
namespace
{
char lowerKeyChar(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

void Eye_Refinement::readOldForm(AUXStreamIn& in)
{
    in.readLong(m_legacyInteger1).readLong(m_legacyInteger2);
    in.readDouble(m_flatness).readDouble(m_dsil).readDouble(m_stol).readDouble(m_ntol).readDouble(m_pixarea);
    in.readDouble(m_legacyReal).readLong(m_legacyInteger3);
}

AUXStreamIn& Eye_Refinement::readFrom(AUXStreamIn& in)
{
    ENTITY::readFrom(in);
    // Keys and values until the end key; each key names its field by its
    // first letters. The keys are bounded by the bytes of the record.
    for (;;)
    {
        std::string key;
        in.readString(key);
        if (key.size() < 3) throw ABException(kAbBadToken);
        const char c0 = lowerKeyChar(key[0]), c1 = lowerKeyChar(key[1]), c2 = lowerKeyChar(key[2]);
        std::int32_t* pLong = nullptr;
        double* pDouble = nullptr;
        switch (c0)
        {
        case 'a': pLong = &m_adj; break;
        case 'c': pLong = c1 == 'a' ? &m_cIntegerA : &m_cIntegerB; break;
        case 'd': pDouble = &m_dsil; break;
        case 'e': return in;
        case 'f': pDouble = &m_flatness; break;
        case 'g':
            if (key.size() > 5) pDouble = &m_gridar;
            else pLong = c2 == 'a' ? &m_grad : &m_grid;
            break;
        case 'h': pDouble = &m_hmax; break;
        case 'm': pLong = &m_mgrid; break;
        case 'n': pDouble = &m_ntol; break;
        case 'p':
            if (c1 == 'o') pLong = &m_postcheck;
            else pDouble = &m_pixarea;
            break;
        case 's':
            if (c1 == 'u') pLong = &m_surf;
            else pDouble = &m_stol;
            break;
        case 't': pLong = &m_tri; break;
        case 'u': pLong = &m_ugrid; break;
        case 'v': pLong = &m_vgrid; break;
        default: throw ABException(kAbBadToken);
        }
        if (pLong) in.readLong(*pLong);
        else in.readDouble(*pDouble);
    }
}

AUXStreamOut& Eye_Refinement::writeTo(AUXStreamOut& out)
{
    ENTITY::writeTo(out);
    if (before(out.version(), kAcisV107))
    {
        out.writeLong(m_legacyInteger1).writeLong(m_legacyInteger2);
        out.writeDouble(m_flatness).writeDouble(m_dsil).writeDouble(m_stol).writeDouble(m_ntol).writeDouble(m_pixarea);
        return out.writeDouble(m_legacyReal).writeLong(m_legacyInteger3);
    }
    const auto longKey = [&](const char* key, std::int32_t v) { out.writeString(key).writeLong(v); };
    const auto doubleKey = [&](const char* key, double v) { out.writeString(key).writeDouble(v); };
    longKey("grid ", m_grid);
    longKey("tri", m_tri);
    longKey("surf", m_surf);
    longKey("adj", m_adj);
    longKey("grad", m_grad);
    longKey("postcheck", m_postcheck);
    doubleKey("stol", m_stol);
    doubleKey("ntol", m_ntol);
    doubleKey("dsil", m_dsil);
    doubleKey("flatness", m_flatness);
    doubleKey("pixarea", m_pixarea);
    doubleKey("hmax", m_hmax);
    doubleKey("gridar", m_gridar);
    longKey("mgrid", m_mgrid);
    longKey("ugrid", m_ugrid);
    longKey("vgrid", m_vgrid);
    return out.writeString("end_fields");
}
} // namespace ACIS
