#pragma once
// What a section asks of a modeler body it cuts: the four lists of entities
// that show the cut (intersection boundary, intersection fill, background,
// foreground), the pieces the cut made, which lists are wanted, and where
// the properties of each kind come from (the section's settings for a
// section type, and an entity whose common properties every result takes).

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "runtime/objects/WzArray.h"

class WzDbSection;
class WzDbSectionSettings;

struct WzSectionGeometryRequest
{
    WzArray<WzDbEntityPtr> m_background;
    WzArray<WzDbEntityPtr> m_foreground;
    WzArray<WzDbEntityPtr> m_boundary;
    WzArray<WzDbEntityPtr> m_fill;
    // Regions or surfaces of the cut, which the boundary and fill are made
    // from.
    WzArray<WzDbEntityPtr> m_cutPieces;
    bool m_wantBackground = false;
    bool m_wantForeground = false;
    bool m_wantBoundary = false;
    bool m_wantFill = false;
    // The cut is made even when the section does not ask for it (a plane
    // section of more than two vertices whose tool the modeler could not
    // combine with the entity).
    bool m_forceCut = false;
    const WzDbSection* m_pSection = nullptr;
    const WzDbSectionSettings* m_pSettings = nullptr;
    // 1 live section, 2 2D section, 4 3D section.
    std::int32_t m_sectionType = 1;
    const WzDbEntity* m_pPropertySource = nullptr;
};
