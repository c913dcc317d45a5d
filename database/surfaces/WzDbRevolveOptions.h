#pragma once
// The options a revolved surface is made with: its draft and twist angles
// and whether it closes to the axis. The revolved surface files them in its
// record.

#include <memory>

class WzDbRevolveOptions
{
public:
    struct Data
    {
        double m_draftAngle = 0.0;  // radians
        double m_twistAngle = 0.0;  // radians
        bool m_closeToFirstGuide = false;
    };

    WzDbRevolveOptions();
    WzDbRevolveOptions(const WzDbRevolveOptions& other);
    WzDbRevolveOptions& operator=(const WzDbRevolveOptions& other);
    ~WzDbRevolveOptions();

    double draftAngle() const noexcept { return m_pData->m_draftAngle; }
    void setDraftAngle(double value) noexcept { m_pData->m_draftAngle = value; }
    double twistAngle() const noexcept { return m_pData->m_twistAngle; }
    void setTwistAngle(double value) noexcept { m_pData->m_twistAngle = value; }
    // The setter keeps the low byte of its argument.
    bool closeToFirstGuide() const noexcept { return m_pData->m_closeToFirstGuide; }
    void setCloseToFirstGuide(int value) noexcept { m_pData->m_closeToFirstGuide = (value & 0xFF) != 0; }

    Data& data() noexcept { return *m_pData; }
    const Data& data() const noexcept { return *m_pData; }

private:
    std::unique_ptr<Data> m_pData;
};
