#pragma once
// The values of one legacy render material, as its "AVE_MATERIAL" record
// gives them. Values this system does not interpret are kept so that a
// record written back holds them unchanged.

#include <cstdint>
#include <vector>

#include "database/scene/ave/WzAveBitmap.h"
#include "runtime/values/WzDbObjectId.h"

struct WzAveMaterialImpl
{
    WzString m_name;
    WzString m_headerText = WzString(u"1");
    WzString m_description;
    std::int16_t m_attributeFlags = 63;
    std::int32_t m_trailerInt = 3;
    double m_ambientFactor = 0.7;
    double m_ambientColor[3] = {-1.0, -1.0, -1.0};
    double m_diffuseFactor = 1.0;
    double m_diffuseColor[3] = {-1.0, -1.0, -1.0};
    WzAveBitmap m_diffuseMap;
    WzAveBitmap m_secondMap;
    double m_specularFactor = 0.2;
    double m_specularColor[3] = {-1.0, -1.0, -1.0};
    WzAveBitmap m_specularMap;
    std::int16_t m_specularValue = 0;
    double m_transparency = 0.0;
    WzAveBitmap m_opacityMap;
    double m_roughness = 0.5;
    double m_refractionIndex = 1.0;
    WzAveBitmap m_bumpMap;
    std::int16_t m_trailerShort = 2;
    std::int16_t m_opacityValue = 0;
    double m_opacityReals[3] = {0.0, 0.0, 0.0};
    double m_trailerReals[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    WzString m_convertedHandle;
    WzDbObjectId m_sourceId;
    // The procedural parameter block of a granite, marble or wood material
    // ("GRANITE", "MARBLE", "WOOD") as the record holds it: the procedural
    // kinds read their values from it and make it again when written; a
    // block too short for its kind stays with a plain material as it was.
    // Empty name for none.
    WzString m_proceduralName;
    std::vector<std::uint8_t> m_proceduralBytes;
};
