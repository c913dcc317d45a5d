#pragma once
// Exposure settings of a rendered view: three switches, a colour, a fourth
// switch, brightness, contrast (tone level), mid-tone (tone scale) and a
// three-state mode; the photographic kind adds exposure and white point.
// Setters of ranged values refuse a value outside the range (NaN included):
// nothing changes and they answer false.

//
// Objects made through the classes count their references; a value held in
// place (a member, a local, the static form) counts nothing.

#include <cstdint>

#include "runtime/values/WzCmEntityColor.h"
#include "runtime/objects/WzRxClass.h"

class WzGiToneOperatorParameters : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiToneOperatorParameters)

    WzGiToneOperatorParameters() noexcept;
    ~WzGiToneOperatorParameters() override = default;
    WzGiToneOperatorParameters(const WzGiToneOperatorParameters&) = default;
    WzGiToneOperatorParameters& operator=(const WzGiToneOperatorParameters&) = default;

    // Uncounted in place; the class's creation function counts.
    void addReference() override {}
    void releaseReference() override {}
    // Every value of a source of this object's own class (another class or
    // null: 4 "Not applicable", nothing changed).
    void copyContentsFrom(const WzRxObject* pSource) override;

    // Whether the object carries the photographic values too.
    virtual bool isPhotographic() const noexcept { return false; }
    // A new object of the same kind holding the defaults.
    virtual WzGiToneOperatorParameters* newOfSameKind() const;

    void setToneFlag1(bool on) noexcept { m_toneFlag1 = on; }
    bool toneFlag1() const noexcept { return m_toneFlag1; }
    void setToneFlag2(bool on) noexcept { m_toneFlag2 = on; }
    bool toneFlag2() const noexcept { return m_toneFlag2; }
    void setToneFlag3(bool on) noexcept { m_toneFlag3 = on; }
    bool toneFlag3() const noexcept { return m_toneFlag3; }
    void setToneColor(const WzCmEntityColor& color) noexcept { m_toneColor = color; }
    const WzCmEntityColor& toneColor() const noexcept { return m_toneColor; }
    void setToneFlag4(bool on) noexcept { m_toneFlag4 = on; }
    bool toneFlag4() const noexcept { return m_toneFlag4; }
    // 0 to 200.
    virtual bool setBrightness(double value) noexcept;
    double brightness() const noexcept { return m_brightness; }
    // 0 to 100.
    bool setToneLevel(double value) noexcept;
    double toneLevel() const noexcept { return m_toneLevel; }
    // 0.01 to 20.
    bool setToneScale(double value) noexcept;
    double toneScale() const noexcept { return m_toneScale; }
    // 0, 1 or 2.
    bool setToneMode(std::uint32_t mode) noexcept;
    std::uint32_t toneMode() const noexcept { return m_toneMode; }

    // Every value in order; doubles compare exactly.
    bool operator==(const WzGiToneOperatorParameters& other) const noexcept;
    bool operator!=(const WzGiToneOperatorParameters& other) const noexcept { return !(*this == other); }

private:
    bool m_toneFlag1 = true;
    bool m_toneFlag2 = false;
    bool m_toneFlag3 = false;
    WzCmEntityColor m_toneColor;
    bool m_toneFlag4 = false;
    double m_brightness = 65.0;
    double m_toneLevel = 50.0;
    double m_toneScale = 1.0;
    std::uint32_t m_toneMode = 2;
};

class WzGiPhotographicExposureParameters : public WzGiToneOperatorParameters
{
    WZ_RX_DECLARE_MEMBERS(WzGiPhotographicExposureParameters)

    WzGiPhotographicExposureParameters() noexcept = default;
    void copyContentsFrom(const WzRxObject* pSource) override;

    bool isPhotographic() const noexcept override { return true; }
    WzGiToneOperatorParameters* newOfSameKind() const override;
    bool setBrightness(double value) noexcept override;

    // -6 to 21.
    bool setExposure(double value) noexcept;
    double exposure() const noexcept { return m_exposure; }
    // 1000 to 20000 kelvin.
    bool setWhitePoint(double value) noexcept;
    double whitePoint() const noexcept { return m_whitePoint; }

    bool operator==(const WzGiPhotographicExposureParameters& other) const noexcept;

private:
    double m_exposure = 8.8;
    double m_whitePoint = 6500.0;
};

// The static form: the same operations, never counted.
class WzGiToneOperatorParametersStatic : public WzGiToneOperatorParameters
{
public:
    WzGiToneOperatorParametersStatic() noexcept = default;
    WzGiToneOperatorParametersStatic(const WzGiToneOperatorParameters& other) : WzGiToneOperatorParameters(other) {}
};

// The exposure a photographic brightness stands for (the brightness clamped
// to 0..200, interpolated in the exposure table in single precision); 8.8
// for a NaN.
double wzBrightnessToExposure(double brightness) noexcept;
