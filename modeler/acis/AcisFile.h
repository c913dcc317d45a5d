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
#include <vector>

#include "modeler/acis/stream/AcisHeaderInfo.h"

class WzStreamBuf;

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class ENTITY;
class SUBTYPE_OBJECT;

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
    static constexpr const char* kProductId = "Wz ACIS Builder";

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Discards every record and subtype object; the header takes its defaults.
    void clear();

    // Reads a model from the stream's position: SAB when the first 15 bytes
    // are a SAB signature, else SAT. A stream with 15 bytes or fewer left
    // reads as an empty model. The reader stops right after the end marker.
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
    // The records a resolution with collect offered, by index.
    void collect(ENTITY* pRecord);
    const std::vector<std::int32_t>& selection() const noexcept { return m_selection; }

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

private:
    void readModel(AUXStreamIn& in, bool oneBody);
    void skipEndMarker(AUXStreamIn& in);
    void sortNumberedRecords();
    void checkAttributeChains() const;
    void putAsmHeaderFirst();
    void writeHeader(AUXStreamOut& out, std::int32_t recordsWritten);

    std::vector<std::unique_ptr<ENTITY>> m_records;
    std::vector<std::unique_ptr<SUBTYPE_OBJECT>> m_subtypes;
    std::vector<SUBTYPE_OBJECT*> m_subtypesByNumber; // of this pass
    std::vector<std::int32_t> m_selection;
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
};
} // namespace ACIS
