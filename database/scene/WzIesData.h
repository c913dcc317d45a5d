#pragma once
// The numbers of a photometric web file (IES LM-63, forms of 1986, 1991 and
// 1995) as the file gives them: no multiplier or factor applied.

#include <cstdint>
#include <vector>

#include "runtime/text/WzString.h"

struct WzIesData
{
    WzString fileName;
    // 0 the 1986 form (no version line), 1 "IESNA91", 2 "IESNA:LM-63-1995".
    std::int32_t formatVersion = 0;
    // The lines before the "TILT=" line, not interpreted.
    std::vector<WzString> keywordLines;
    std::int32_t lampCount = 0;
    float lumensPerLamp = 0.0f;
    float candelaMultiplier = 0.0f;
    WzString tilt;
    // Tilt data (TILT=INCLUDE or a tilt file) only.
    std::int32_t lampToLuminaireGeometry = 0;
    std::vector<float> tiltAngles;
    std::vector<float> tiltFactors;
    std::int32_t unitsType = 0;
    float width = 0.0f;
    float length = 0.0f;
    float height = 0.0f;
    float ballastFactor = 0.0f;
    float ballastLampFactor = 0.0f;
    float inputWatts = 0.0f;
    std::int32_t photometricType = 0;
    std::vector<float> verticalAngles;
    std::vector<float> horizontalAngles;
    // One row per horizontal angle, a value per vertical angle.
    std::vector<std::vector<float>> candela;

    void clear() { *this = WzIesData(); }
};
