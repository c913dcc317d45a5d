#pragma once
// One ACIS model: the ordered list of its records with the model header, read
// from and written to SAT text or SAB binary. The model owns its records and
// subtype objects; records and subtypes enter its lists when they are made.
//
// The format word a read reports and a write takes: the low 24 bits are the
// version (0 on writing: the model's own), kFormatSat or kFormatSab the form,
// and kNumberRecords asks a text write for record numbers.
//
// Reading never throws: a model that cannot be read (unknown version,
// malformed or truncated data, references that do not resolve, attribute
// chains that do not end) answers false and leaves the model empty.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/modelerapi/WzModelerServices.h"
#include "modeler/acis/stream/AcisHeaderInfo.h"
#include "runtime/streams/WzStreamBuf.h"

class WzGeMatrix3d;

class WzStreamBuf;

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class ColoredEntity;
class Edge;
class ENTITY;
class Face;
class SUBTYPE_OBJECT;
class Vertex;

class AcisBrepFile;

class File
{
public:
    enum FormatWord : std::uint32_t
    {
        kVersionMask = 0xFFFFFF,
        kFormatSat = 0x1000000,
        kFormatSab = 0x2000000,
        kNumberRecords = 0x80000000,
    };
    // The product the header of every model written names.
    static constexpr const char* kProductId = wz::modelerapi::kAcisProductId;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Discards every record and subtype object; the header takes its defaults.
    void clear();

    // Reads a model from the stream's position: SAB when the first 15 bytes
    // are a SAB signature, else SAT. A stream with 15 bytes or fewer left
    // reads as an empty model. The reader stops right after the end marker.
    // With oneBody a second body record fails the read.
    bool read(WzStreamBuf* pStream, std::uint32_t* pFormat, bool compactForm = true, bool oneBody = false);
    // Reads a model given as text (a template of the caller's): one body,
    // standard layout.
    bool readFromText(const std::string& text);
    // Writes the model; ABException and the stream's errors pass through.
    void write(WzStreamBuf* pStream, std::uint32_t format, bool compactForm = true);
    // The same, a failure answered as false.
    bool writeModel(WzStreamBuf* pStream, std::uint32_t format, bool compactForm = true) noexcept;

    // Record list: after every read and write each record's index is its position.
    std::int32_t appendRecord(ENTITY* pRecord);
    ENTITY* recordAt(std::int32_t index) const noexcept;
    std::int32_t indexOf(const ENTITY* pRecord) const noexcept;
    std::size_t recordCount() const noexcept { return m_records.size(); }
    // Empties the record's slot (the record is deleted by its caller).
    void clearRecordSlot(ENTITY* pRecord) noexcept;
    // Takes the record out of the list and deletes it; the others are renumbered.
    void removeRecord(ENTITY* pRecord);
    // Drops the record made last, which is pRecord.
    void discardLastRecord(ENTITY* pRecord);
    // index := position + start for every record.
    void renumberRecords(std::int32_t start = 0);
    // The record a reference's number names: while a read resolves, the
    // record read under that number; else the record at that position.
    ENTITY* recordForNumber(std::int32_t number) const;
    // The records a resolution with collect offered, by index: none while
    // the selection mode is kSelectNone, no body ever, and in face mode no
    // shell, face, lump or wire (the face's owners are chosen by hand).
    void collect(ENTITY* pRecord);
    const std::vector<std::int32_t>& selection() const noexcept { return m_selection; }
    std::vector<std::int32_t>& selection() noexcept { return m_selection; }
    enum SelectionMode : std::int32_t
    {
        kSelectNone = 0,
        kSelectFace = 1,
        kSelectRecords = 2,
    };
    std::int32_t selectionMode() const noexcept { return m_selectionMode; }
    void setSelectionMode(std::int32_t mode) noexcept { m_selectionMode = mode; }
    // In face mode, the loops, coedges, edges and vertices that may be
    // collected (null: any): a face's own, so that partners and vertex
    // edges do not pull in the rest of the body.
    void setSelectionScope(const std::unordered_set<const ENTITY*>* pScope) noexcept { m_pSelectionScope = pScope; }
    // Subsets of the model (AcisModelSelection.cpp). The selection becomes
    // every record reachable from the record through collectable ones,
    // sorted, without the record itself.
    void collectDependencies(ENTITY* pRecord);
    // Index -1 for every record, then the selection's position.
    void numberSelection() noexcept;
    // The selected records as a SAT model of this model's version.
    WzMemoryStreamPtr writeSelectionAsText();
    // Back to indexes equal to positions, subtypes unnumbered.
    void restoreNumbering() noexcept;
    // Takes over every record and subtype of the other models, which are
    // left empty; bodies are moved to the front. With roundTrip the model
    // then reads itself back from SAB, rebuilding what it derives.
    bool mergeFiles(std::vector<File*>& others, bool roundTrip);

    // Subtype list and its numbering, valid for one read or write.
    void appendSubtype(SUBTYPE_OBJECT* pObject);
    std::int32_t nextSubtypeNumber() noexcept { return m_subtypeCounter++; }
    std::int32_t subtypeCounter() const noexcept { return m_subtypeCounter; }
    void setSubtypeCounter(std::int32_t counter) noexcept { m_subtypeCounter = counter; }
    // A write taken back: the subtypes numbered from `counter` on are no
    // longer in the stream, so they lose their numbers (a later reference
    // writes them in full) and the numbering goes on from `counter`.
    void takeBackSubtypeNumbers(std::int32_t counter) noexcept;
    // A subtype read to its end takes its number, by which findSubtype
    // answers it at once.
    void numberSubtype(SUBTYPE_OBJECT* pObject, std::int32_t number);
    SUBTYPE_OBJECT* findSubtype(std::int32_t number) const noexcept;
    void resetSubtypeNumbering() noexcept;
    std::size_t subtypeCount() const noexcept { return m_subtypes.size(); }

    // Header.
    std::int32_t version() const noexcept { return m_version; }
    std::int32_t headerRecordCount() const noexcept { return m_recordCount; }
    std::int32_t bodyCount() const noexcept { return m_bodyCount; }
    const AcisHeaderInfo& headerInfo() const noexcept { return m_info; }
    double resabs() const noexcept { return m_info.absoluteResolution; }
    double unitsScale() const noexcept { return m_info.unitsScale; }
    void setUnitsScale(double scale) noexcept { m_info.unitsScale = scale; }
    // Curves and surfaces whose data give no geometry (a zero axis, a zero
    // radius): kept and written back, their faces and edges not drawn.
    void countDegenerateGeometry() noexcept { ++m_degenerateGeometry; }
    std::int32_t degenerateGeometryCount() const noexcept { return m_degenerateGeometry; }

    // The product and version text of a model written at the version.
    void setBuilderHeader(std::int32_t version);

    // The kind of the first body: 0 none, 3 a planar sheet (every lump one
    // shell of one planar face), 1 no faces, 4 some face open, else 2 (a
    // closed solid). AcisModelQueries.cpp.
    std::int32_t bodyKind() const;
    bool hasMaterialAttribute() const;

    // The model as the B-rep access sees it (made on first use, owned here).
    AcisBrepFile& brepFile();

    // The subentity lists of the first body: its faces, edges and vertices in
    // topology order, each record keeping its 1-based position (0 when not
    // listed). Built after every read and every edit that changes records.
    // AcisSubentityIndex.cpp.
    void buildSubentityIndex();
    const std::vector<Face*>& faceList() const noexcept { return m_faceList; }
    const std::vector<Edge*>& edgeList() const noexcept { return m_edgeList; }
    const std::vector<Vertex*>& vertexList() const noexcept { return m_vertexList; }
    // The subentity of the kind (1 face, 2 edge, 3 vertex) at the 1-based
    // index; null for another kind or an index outside the list.
    ENTITY* subentityAt(std::int32_t kind, std::int64_t index) const noexcept;
    // Drops the slots emptied by removed records, keeping the others' order.
    void dropEmptySlots();

    // Edits of colours, materials, sidedness and history (AcisModelEdits.cpp).
    // Colour kinds are ColoredEntity's bit set; keepOwn leaves records that
    // already carry an index or true colour as they are.
    void setColour(std::int32_t rgb, std::uint16_t colourIndex, std::uint32_t kinds, bool keepOwn);
    // One record; a face also colours the edges of its first loop. The index
    // lists stay as they are.
    void setEntityColour(ColoredEntity* pRecord, std::int32_t rgb, std::uint16_t colourIndex, std::uint32_t kinds,
                         bool keepOwn);
    // keepExisting leaves faces that already carry one as they are.
    void setFacesMaterial(std::uint64_t materialId, bool keepExisting);
    void setFacesMaterialMapper(const WzGeMatrix3d& transform, std::uint8_t projection, std::uint8_t tiling,
                                std::uint8_t autoTransform, bool keepExisting);
    // Faces only (kind 1): false for another kind or an index not listed.
    bool setSubentityMaterial(std::int32_t kind, std::int64_t index, std::uint64_t materialId);
    bool setSubentityMaterialMapper(std::int32_t kind, std::int64_t index, const WzGeMatrix3d& transform,
                                    std::uint8_t projection, std::uint8_t tiling, std::uint8_t autoTransform);
    void removeColourAttributes();
    void removeMaterialAttributes();
    void removeMaterialMapperAttributes();
    void setAllFacesSided(bool doubleSided);
    // A per-subentity history attribute on every listed face, edge and
    // vertex: historyValue and a running number from 1.
    void addHistoryAttributes(std::int32_t historyValue);

private:
    void readModel(AUXStreamIn& in, bool oneBody);
    void skipEndMarker(AUXStreamIn& in);
    void sortNumberedRecords();
    void checkAttributeChains() const;
    void putAsmHeaderFirst();
    void writeHeader(AUXStreamOut& out, std::int32_t recordsWritten);
    // A record leaving the model leaves the subentity lists too (the others
    // keep their numbers until the lists are built again).
    void forgetSubentity(const ENTITY* pRecord) noexcept;
    // Removes every attribute record the predicate names from its owner and
    // the model (AcisModelEdits.cpp).
    template <class Pred>
    void removeAttributesWhere(Pred isOfClass);

    std::vector<std::unique_ptr<ENTITY>> m_records;
    std::vector<std::unique_ptr<SUBTYPE_OBJECT>> m_subtypes;
    std::vector<SUBTYPE_OBJECT*> m_subtypesByNumber; // of this pass
    std::vector<std::int32_t> m_selection;
    std::int32_t m_selectionMode = kSelectNone;
    const std::unordered_set<const ENTITY*>* m_pSelectionScope = nullptr;
    std::int32_t m_subtypeCounter = 0;
    // While references resolve, the records sit sorted by the numbers they
    // were read under.
    bool m_resolvingByNumber = false;

    std::int32_t m_version = 400;
    std::int32_t m_recordCount = 0;
    std::int32_t m_bodyCount = 1;
    std::int32_t m_flags = 0;
    std::int32_t m_degenerateGeometry = 0;
    AcisHeaderInfo m_info;
    std::unique_ptr<AcisBrepFile> m_pBrepFile;
    std::vector<Face*> m_faceList;
    std::vector<Edge*> m_edgeList;
    std::vector<Vertex*> m_vertexList;
};
} // namespace ACIS
