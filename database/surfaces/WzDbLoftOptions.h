/*
 * Holds loft settings as a plain Data struct behind an owning pointer, with typed accessors on
 * top. Flag setters take an int and reduce it through lowByte, while data() opens the whole struct
 * to code that works on the fields directly. A default object is usable at once, since each field
 * has a starting value.
 */
#pragma once
// The options a lofted surface is made with: the normals at the cross
// sections, the draft angles and magnitudes at its ends, and the shape
// flags. The lofted surface files them in its record.

#include <cstdint>
#include <memory>

class WzDbLoftOptions
{
public:
    // The values a lofted surface's record holds.
    struct Data
    {
        std::int32_t m_normalOption = 0;
        // Pi / 2, which is 90 degrees; the end angle starts the same.
        double m_draftStartAngle = 1.5707963267948966;  // radians
        double m_draftEndAngle = 1.5707963267948966;
        double m_draftStartMag = 0.0;
        double m_draftEndMag = 0.0;
        bool m_arcLengthParam = false;
        bool m_noTwist = true;
        bool m_alignDirection = true;
        bool m_simplify = true;
        bool m_closed = false;
        bool m_ruled = false;
        bool m_virtualGuide = true;
    };

    WzDbLoftOptions();
    // Declaring the copy operations leaves the class without implicit moves, so moving from an
    // object copies it and its m_pData stays set.
    WzDbLoftOptions(const WzDbLoftOptions& other);
    WzDbLoftOptions& operator=(const WzDbLoftOptions& other);
    ~WzDbLoftOptions();

    std::int32_t normalOption() const noexcept { return m_pData->m_normalOption; }
    void setNormalOption(std::int32_t value) noexcept { m_pData->m_normalOption = value; }
    double draftStartAngle() const noexcept { return m_pData->m_draftStartAngle; }
    void setDraftStartAngle(double value) noexcept { m_pData->m_draftStartAngle = value; }
    double draftEndAngle() const noexcept { return m_pData->m_draftEndAngle; }
    void setDraftEndAngle(double value) noexcept { m_pData->m_draftEndAngle = value; }
    double draftStartMag() const noexcept { return m_pData->m_draftStartMag; }
    void setDraftStartMag(double value) noexcept { m_pData->m_draftStartMag = value; }
    double draftEndMag() const noexcept { return m_pData->m_draftEndMag; }
    void setDraftEndMag(double value) noexcept { m_pData->m_draftEndMag = value; }
    // The flag setters keep the low byte of their argument (256 is false).
    bool arcLengthParam() const noexcept { return m_pData->m_arcLengthParam; }
    void setArcLengthParam(int value) noexcept { m_pData->m_arcLengthParam = lowByte(value); }
    bool noTwist() const noexcept { return m_pData->m_noTwist; }
    void setNoTwist(int value) noexcept { m_pData->m_noTwist = lowByte(value); }
    bool alignDirection() const noexcept { return m_pData->m_alignDirection; }
    void setAlignDirection(int value) noexcept { m_pData->m_alignDirection = lowByte(value); }
    bool simplify() const noexcept { return m_pData->m_simplify; }
    void setSimplify(int value) noexcept { m_pData->m_simplify = lowByte(value); }
    bool closed() const noexcept { return m_pData->m_closed; }
    void setClosed(int value) noexcept { m_pData->m_closed = lowByte(value); }
    bool ruled() const noexcept { return m_pData->m_ruled; }
    void setRuled(int value) noexcept { m_pData->m_ruled = lowByte(value); }
    bool virtualGuide() const noexcept { return m_pData->m_virtualGuide; }
    void setVirtualGuide(int value) noexcept { m_pData->m_virtualGuide = lowByte(value); }

    // Writes through this reference go around the setters, so no low-byte reduction takes place.
    // The reference is valid as long as this object lives.
    Data& data() noexcept { return *m_pData; }
    const Data& data() const noexcept { return *m_pData; }

private:
    // Only bits 0 to 7 count: 0x0102 keeps 2 and is true, 0x0100 keeps 0 and is false, and -1
    // keeps 0xFF and is true.
    static bool lowByte(int value) noexcept { return (value & 0xFF) != 0; }
    // Set by both constructors and not reset afterwards, which is why the accessors dereference it
    // without a test.
    std::unique_ptr<Data> m_pData;
};
