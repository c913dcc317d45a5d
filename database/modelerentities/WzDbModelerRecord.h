#pragma once
// What a region's, 3D solid's or body's record holds beside its model: the
// wires the modeler drew (the isolines of the last regeneration), the
// silhouettes per view, the point and the cached edge model kept for the
// round trip, the material entries, the change GUID and the trailing value.
// The entity keeps all of it as read and writes it back, so that a save, a
// copy, undo and paging give the record back whole.

#include <cstdint>
#include <vector>

#include "database/modelerentities/WzDbModelerSilhouetteCache.h"
#include "database/modelerentities/WzDbModelerWire.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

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
    WzDbModelerSilhouetteCache m_silhouettes;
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
// A file record holds only the saveable silhouettes, each written through
// its own transform; pSilhouettes, when given, stands for the record's.
void writeRecordFields(WzDbDwgFiler* pFiler, const WzDbModelerRecord& record,
                       const WzDbModelerSilhouetteCache* pSilhouettes = nullptr);
// What the in-memory records hold beyond the record's fields: each
// silhouette's transform, viewport, checked colours and saveable flag and
// the cache's flags (after readRecordFields, over the silhouettes it read).
void readHeldSilhouettes(WzDbDwgFiler* pFiler, WzDbModelerSilhouetteCache& silhouettes);
void writeHeldSilhouettes(WzDbDwgFiler* pFiler, const WzDbModelerSilhouetteCache& silhouettes);

// The model as SAT groups of a DXF record: group 70, then each line in
// pieces of at most 255 bytes (group 3 for every piece but a line's last,
// group 1 for that), coded in files. The read takes the groups 70, 1 and 3
// and leaves the first other group for the next reader; null when no text
// came. A SAB model is not written: a file filer refuses it (3), other
// filers write group 70 alone.
WzStreamBufPtr readSatDxf(WzDbDxfFiler* pFiler);
// Without a model a file gets the SAT text of an empty body (the entity has
// refused it already where empty models are not allowed).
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
