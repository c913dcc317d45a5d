#pragma once
// Where a live section's cut geometry goes: a sink geometry, flags, and the
// link back to the connector that routes section geometry to it.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/objects/WzRxObject.h"

class WzGiSectionGeometryOutput : public WzRxObject
{
public:
    // What the output asks of the connector it is linked to.
    class SectionGeometryOutputInterface
    {
    public:
        virtual WzGiConveyorGeometry& destinationGeometry() = 0;

    protected:
        ~SectionGeometryOutputInterface() = default;
    };

    // Values 1 and 2 are reported by the connector.
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    WzGiConveyorGeometry& geometry() const noexcept { return *m_pGeometry; }
    void setGeometry(WzGiConveyorGeometry& geometry) noexcept { m_pGeometry = &geometry; }
    SectionGeometryOutputInterface* outputInterface() const noexcept { return m_pInterface; }
    void setOutputInterface(SectionGeometryOutputInterface* pInterface) noexcept { m_pInterface = pInterface; }

private:
    WzGiConveyorGeometry* m_pGeometry = &WzGiEmptyGeometry::kVoid();
    SectionGeometryOutputInterface* m_pInterface = nullptr;
    std::uint32_t m_flags = 0;
};

using WzGiSectionGeometryOutputPtr = WzSmartPtr<WzGiSectionGeometryOutput>;
