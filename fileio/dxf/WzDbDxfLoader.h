#pragma once
// The DXF loader: the controller of one DXF filer during a load. It finds the
// sections in the order the file has them, reads the header variables, the
// class records, the tables, the blocks, the entities, the objects and the
// preview image; each object record becomes an object of the class its DXF
// name maps to and reads its own groups; what cannot be settled while reading
// is queued as a resolver and settled at the end.

#include <cstdint>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgLoadCounts.h"
#include "database/filing/WzDwgPreview.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/text/WzString.h"

class WzDbCommonDxfFilerImpl;
class WzDbBlockTableRecord;
class WzDbEntity;
class WzDbStub;
class WzRxClass;

class WzDbDxfLoader : public WzDbFilerController
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfLoader)

    // A loader without filer (the registered creation function makes one).
    WzDbDxfLoader();
    // A loader over a filer, which must be a WzDbCommonDxfFilerImpl
    // (WzError_NotThatKindOfClass otherwise); the loader becomes its
    // controller and holds it.
    explicit WzDbDxfLoader(WzRxObject* pFiler);
    ~WzDbDxfLoader() override;
    static WzRxObjectPtr pseudoConstructor();

    // The filer the loader reads through; the loader becomes its controller.
    void setFiler(WzDbCommonDxfFilerImpl* pFiler);
    WzDbCommonDxfFilerImpl* filer() const noexcept { return m_pFiler; }

    // --- the filer controller's operations ------------------------------------------
    // A new stream: the filer starts reading it anew.
    void setStream(WzStreamBuf* pStream) override;
    bool supportsPartialLoad() const override { return false; }
    // The whole load, inside the DXF-input event scope.
    void loadObjects() override;
    // One object record at the record's position (its group 0 next).
    WzDbObjectPtr loadObject(std::uint64_t address) override;
    // One object record from where the filer stands (tables read their
    // records through it).
    WzDbObjectPtr readNextObject(WzDbDxfFiler* pFiler) override;
    bool lastObjectReadAgain() const override { return m_bLastReadAgain; }
    // The class of the CLASSES section numbered so (500 the first).
    WzRxClass* fileClassForNumber(std::int32_t number) const override;
    // The THUMBNAILIMAGE section found from the end of the file, without
    // loading; nothing when the file has none there. (A load keeps the
    // section it meets as the database's thumbnail.)
    void readThumbnail(WzDwgPreview& preview);

    // What the read found: records read short (groups their readers passed
    // over) and records passed over, by class, and groups skipped between
    // records.
    const WzDwgLoadCounts& counts() const noexcept { return m_counts; }

    // The id of the record being read; null between records.
    const WzDbObjectId& currentObjectId() const noexcept { return m_currentObjectId; }
    WzDbObjectId currentDxfObjectId() const override { return m_currentObjectId; }

    // A reference group naming a handle no file may make (see
    // kDxfFirstReservedHandle): reported, and read as the null id.
    void reportReservedHandle(std::uint64_t handle, int code) override;

    // --- class map: DXF record name -> runtime class (names compared without case) ----
    WzRxClass* classForDxfName(const WzString& name) const;
    WzRxClass* classForDxfName(std::u16string_view name) const;
    bool dxfRecordIsA(const WzString& name, const WzRxClass* pBase) const override;
    // Enters or replaces an entry (a null class removes it).
    void setDxfClass(const WzString& name, WzRxClass* pClass) override;

    // --- load resolvers: last in, first out ----------------------------------------
    DxfLoadResolverChain* dxfResolverChain() override { return &m_resolvers; }
    void addResolver(DxfLoadResolver* pResolver);
    // Runs the queue once; answers how many resolvers failed (each reported).
    int runResolvers();

    // --- header section --------------------------------------------------------------
    struct HeaderStart
    {
        int version = dwgCode(WzDwgVersion::AC1009);  // from $ACADVER (R12 without it)
        std::uint64_t handleSeed = 0;  // from $HANDSEED
        bool found = false;            // a HEADER section was met
        std::int64_t position = 0;     // where its groups begin
        int line = 0;
        std::int64_t versionPlace = -1;  // line (binary: offset) of the $ACADVER value
    };
    // Reads from the current position until the first section that is not
    // HEADER begins; the filer is left where the scan stopped.
    HeaderStart prescanHeader();
    // Reads the variables from the current position to the group 0 ENDSEC.
    // An unknown name or a refused value is reported and passed over; any
    // other failure throws with message 841 and the line (binary: offset).
    void readHeaderVariables();
    // After the tables: the variables naming table records, and the
    // "*Active" viewport record when the file has none.
    void applyHeldHeaderValues();

    // Values held back until the tables are read.
    struct HeldHeaderValues
    {
        WzString clayer, celtype, cmlstyle, dimblk, dimblk1, dimblk2, dimldrblk, dimstyle, dimtxsty, textstyle,
            dimltype, dimltex1, dimltex2, ucsbase, ucsname, ucsorthoref, pucsbase, pucsname, pucsorthoref;
        WzGePoint2d viewctr, snapunit, snapbase, gridunit;
        WzGePoint3d viewdir;
        double viewsize = 0.0, snapang = 0.0;
        std::int16_t snapmode = 0, snapstyle = 0, snapisopair = 0, gridmode = 0, fastzoom = 0;
        // The summary-information texts and custom properties, in file order.
        WzString author, comments, hyperlinkBase, keywords, lastSavedBy, revisionNumber, subject, title;
        WzString pendingCustomName;
        std::vector<std::pair<WzString, WzString>> customProperties;
    };
    HeldHeaderValues& heldHeaderValues() noexcept { return m_held; }

private:
    // Reports an unknown variable or a refused value, in recover mode to the
    // audit report, else as a warning to the host.
    void reportHeaderProblem(const WzString& value, const WzString& validation, const WzString& warningTail);

    void buildClassMap();
    void readSections(bool newerForm);
    // The name of the next section, or false at EOF.
    bool findNextSection(WzString& name);
    void advanceProgress();
    void completeDefaultObjects();
    void readClasses();
    void readTables();
    void readBlocks();
    void readEntities();
    // The block table and the model and paper space records, made when
    // missing; with report, each one made is reported in recover mode.
    std::pair<WzDbObjectId, WzDbObjectId> ensureSpaceRecords(bool report);
    void readObjectsSection();
    void readThumbnailSection(WzDwgPreview& preview);
    void readDataStorage();
    // The group 0 that begins a record must be next (67 otherwise); its text
    // upper-cased, valid until the next record starts.
    const std::u16string& recordStart();
    // Groups up to the next code 0, which is pushed back.
    void skipToNextRecord();
    // A group out of place where a record or a header variable must begin:
    // reported, counted and passed over with its value.
    void skipStrayGroup(int code);
    // A record out of place in its section (named by its group 0, just
    // read): reported, counted and passed over up to the next record.
    // "SECTION" and "EOF" there mean the section's end is missing (see
    // sectionEndMissing): true when the section ends there.
    bool skipStrayRecord(const std::u16string& word);
    // A section without ENDSEC (its group 0 "SECTION" or "EOF" just read):
    // 69 for a read; in recover mode reported, the group pushed back, and
    // true: the section ends there.
    bool sectionEndMissing();
    // The id of the next record's handle (a new handle when it has none).
    WzDbObjectId readRecordHandle();
    // Appends an entity read in BLOCKS or ENTITIES to a block record; 25 is
    // reported, other errors pass on.
    void appendToBlock(WzDbBlockTableRecord* pBlock, WzDbEntity* pEntity);
    // A record's report: audit report in recover mode, else a host warning.
    void reportRecordProblem(const WzRxObject* pWhere, const WzString& name, const WzString& value,
                             const WzString& validation, const WzString& defaultValue, const WzString& warning);
    void bindXrefDependents();

    WzDbCommonDxfFilerImpl* m_pFiler = nullptr;
    WzRxObjectPtr m_filerRef;
    WzDwgLoadCounts m_counts;
    DxfLoadResolverChain m_resolvers;
    HeldHeaderValues m_held;
    std::unordered_map<std::u16string, WzRxClass*> m_classMap;  // keys upper-cased
    mutable std::u16string m_classKey;  // a name being looked up, upper-cased
    std::u16string m_recordWord;        // the text recordStart read last
    std::u16string m_headerName;        // a header variable's name being looked up
    std::vector<WzRxObjectPtr> m_fileClasses;         // class records of CLASSES
    WzDbObjectId m_currentObjectId;
    std::vector<WzDbStub*> m_recordsBeingRead;  // the records readNextObject is inside, outermost first
    std::int32_t m_progressCount = 1;
    std::int64_t m_progressStep = 1;
    bool m_bDefaultsDone = false;
    bool m_bOlderForm = false;
    bool m_bExisting = false;
    bool m_bLastReadAgain = false;  // see lastObjectReadAgain

    friend struct WzDxfHeaderReader;
};
