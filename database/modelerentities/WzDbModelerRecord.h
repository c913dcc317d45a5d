#pragma once
// What a region's, 3D solid's or body's record holds beside its model: the
// wires the modeler drew (the isolines of the last regeneration), the
// silhouettes per view, the point and the cached edge model kept for the
// round trip, the material entries, the change GUID and the trailing value.
// The entity keeps all of it as read and writes it back, so that a save, a
// copy, undo and paging give the record back whole.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

// One cached wire: a polyline, circle, arc or NURBS curve the modeler drew.
struct WzDbModelerWire
{
    enum Type : std::uint8_t
    {
        kNone = 0,
        kPolyline = 1,
        kCircle = 2,
        kArc = 3,
        kNurbs = 4,
    };
    std::uint8_t m_type = kNone;
    // 0 for none, -k for the drawing marker 4k + 1.
    std::int64_t m_selectionMarker = -1;
    // The packed entity colour (method 200, none, until one is set).
    std::uint32_t m_color = 0xC8000000u;
    std::int32_t m_acisIndex = -1;
    std::vector<WzGePoint3d> m_points;
    // The wire's placement, when it has one.
    bool m_hasTransform = false;
    WzGeVector3d m_xAxis, m_yAxis, m_zAxis;
    WzGePoint3d m_translation;
    double m_scale = 1.0;
    bool m_hasRotation = false, m_hasReflection = false, m_hasShear = false;
};

// The outline of the body in one view.
struct WzDbModelerSilhouette
{
    // The viewport's position in its space while the drawing was saved.
    std::int64_t m_viewportIndex = 0;
    WzGePoint3d m_viewDirection, m_directionBase;
    WzGeVector3d m_upVector;
    bool m_perspective = false;
    std::vector<WzDbModelerWire> m_wires;
};

// A face material key of the body and the material object it stands for.
struct WzDbModelerMaterial
{
    std::int32_t m_keyLow = 0, m_keyHigh = 0;
    WzDbObjectId m_materialId;
};

struct WzDbModelerGuid
{
    std::uint32_t m_data1 = 0;
    std::uint16_t m_data2 = 0, m_data3 = 0;
    std::uint8_t m_data4[8] = {};

    bool operator==(const WzDbModelerGuid&) const = default;
};

struct WzDbModelerRecord
{
    // The record's bits for the wireframe part and its wires, as read: a
    // record may carry them over an empty list (an isoline count and no
    // wires), which a write gives back.
    bool m_wireframePresent = false;
    bool m_wiresPresent = false;
    bool m_pointPresent = false;
    WzGePoint3d m_point;
    // The isoline count the wires were made with; -1: no wires were read.
    std::int32_t m_isolineCount = -1;
    std::vector<WzDbModelerWire> m_wires;
    std::vector<WzDbModelerSilhouette> m_silhouettes;
    // The cached edge model ("EDGES CACHED DATA") as read, SAT or SAB.
    WzStreamBufPtr m_pEdgeModel;
    std::vector<WzDbModelerMaterial> m_materials;
    bool m_changeGuidFlag = false;
    WzDbModelerGuid m_changeGuid;
    std::int32_t m_trailingValue = 0;

    bool hasWireframe() const noexcept
    {
        return m_wireframePresent || m_pointPresent || !m_wires.empty() || !m_silhouettes.empty();
    }
    // The drawing caches go (the wires, silhouettes, point and edge model);
    // what the model itself carries stays.
    void dropCachedGraphics() noexcept;
};

namespace wzmodeler
{
// Whether the bytes of a model are SAB (its signature) rather than SAT text.
bool isSab(WzStreamBuf* pModel);

// The ACIS data block of a DWG record: the empty bit, then the format
// (1: SAT in coded chunks, 2: SAB) and the model. A null model reads back as
// none. The read refuses other formats, chunk lengths not within the record
// and SAB without its end marker in a file record (83), and grows the model
// as its bytes come.
WzStreamBufPtr readAcisData(WzDbDwgFiler* pFiler);
void writeAcisData(WzDbDwgFiler* pFiler, WzStreamBuf* pModel);

// The record's fields after the first ACIS data block, in file form (wires,
// silhouettes, edge model, materials, change GUID).
void readRecordFields(WzDbDwgFiler* pFiler, WzDbModelerRecord& record);
void writeRecordFields(WzDbDwgFiler* pFiler, const WzDbModelerRecord& record);

// The model as SAT groups of a DXF record: group 70, then each line in
// pieces of at most 255 bytes (group 3 for every piece but a line's last,
// group 1 for that), coded in files. The read takes the groups 70, 1 and 3
// and leaves the first other group for the next reader; null when no text
// came. A SAB model is not written: a file filer refuses it (3), other
// filers write group 70 alone.
WzStreamBufPtr readSatDxf(WzDbDxfFiler* pFiler);
void writeSatDxf(WzDbDxfFiler* pFiler, WzStreamBuf* pModel);
// Group 1 with the marker, then the model's SAT groups (no group 70), as the
// in-memory forms carry a cached model; a SAB model goes as the modeler's
// SAT of it, and without the modeler nothing is written.
void writeSatDxfLines(WzDbDxfFiler* pFiler, WzStreamBuf* pModel, const WzString& marker);

// The change GUID as DXF text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; a
// text of another shape answers false, a field holding a character that is
// no hexadecimal digit reads as 0.
WzString guidText(const WzDbModelerGuid& guid);
bool takeGuidText(const WzString& text, WzDbModelerGuid& guid);

// Whether a file record of this version holds the first ACIS data block
// (from 2013 on the model sits in the drawing's data storage).
bool fileRecordHoldsModel(int version) noexcept;
} // namespace wzmodeler
