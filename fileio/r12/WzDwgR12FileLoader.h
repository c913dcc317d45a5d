#pragma once
// DWG files of the releases before 13 ("AC1001" to "AC1009"): a fixed file
// header with the addresses of three entity sections, a block of header
// variables, ten fixed-size symbol tables and entity records that follow one
// another. The loader turns them into the database model: table entries
// become records, block definitions block records with their entities, the
// entity lists entities of model or paper space, vertices and attributes
// owned sub-entities, and table indexes object ids.

#include <cstdint>
#include <vector>

#include "database/filing/WzFlatFiler.h"
#include "database/filing/WzDwgInController.h"
#include "runtime/values/WzDbObjectId.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/text/WzString.h"

class WzDbEntity;
class WzDbObject;
class WzDbSymbolTable;
class WzDbSymbolTableRecord;
class WzDbViewport;
class WzDwgR12FileLoader;

// The table indexes of the format (index 0 is not used).
enum R12TableIndex : int
{
    kR12Block = 1,
    kR12Linetype = 2,
    kR12Layer = 3,
    kR12Style = 4,
    kR12View = 5,
    kR12Ucs = 6,
    kR12Vport = 7,
    kR12AppId = 8,
    kR12DimStyle = 9,
    kR12Vx = 10,
    kR12TableCount = 11,
};

// The CRC register's start value for each entity record (version 14 on).
constexpr std::uint16_t kR12RecordCrcSeed = 0xC0C1;

// The record class of a table index (valid indexes only).
WzDbClass::Id r12RecordClassOf(int tableIndex) noexcept;
// Whether a record may start with the type code (1-4, 7-9, 11-24).
bool isR12EntityType(int type) noexcept;

// One table of the file: its descriptor and what its records became.
struct R12TableDescriptor
{
    std::int16_t itemSize = 0;
    std::int32_t count = 0;
    std::int32_t address = 0;
    WzDbObjectIdArray ids;
    std::vector<std::uint8_t> referenced;
    // BLOCK table: each definition's offset from blocksStart.
    std::vector<std::int32_t> blockOffsets;
    // Record names in file order (the reverse look-ups of extended data).
    std::vector<WzString> names;
};

// The header of the entity record being read.
struct R12EntityHeader
{
    std::uint8_t type = 0;
    bool erased = false;
    std::uint8_t flags = 0;
    std::int16_t length = 0;
    std::int16_t layerIndex = 0;
    std::uint16_t opts = 0;
    std::uint8_t extraFlags = 0;
    WzArray<std::uint8_t> xdata;
    bool paperSpace = false;
    double elevation = 0.0;
    double thickness = 0.0;
    std::uint64_t handle = 0;
    // Common body fields: colour index (256 ByLayer) and linetype (null ByLayer).
    std::uint16_t colorIndex = 256;
    WzDbObjectId linetypeId;
};

// The state of one load.
struct DwgR12FileInfo
{
    std::int32_t entitiesStart = 0, entitiesEnd = 0;
    std::int32_t blocksStart = 0, blocksSize = 0;
    std::int32_t extrasStart = 0, extrasSize = 0;
    std::int16_t headerVarCount = 0;
    R12TableDescriptor tables[kR12TableCount];
    // Header references by table index, -1 until read.
    std::int16_t clayerIndex = -1, celtypeIndex = -1, textStyleIndex = -1, dimStyleIndex = -1;
    std::int16_t ucsNameIndex = -1, pucsNameIndex = -1;
    WzString dimBlkNames[3];
    // Values kept for the active viewport.
    double viewCtr[2] = {0.0, 0.0};
    double viewSize = 0.0;
    std::int16_t snapMode = 0, snapStyle = 0, snapIsoPair = 0, gridMode = 0, fastZoom = 0, ucsIcon = 3, cvport = 0;
    double snapUnit[2] = {0.0, 0.0}, snapBase[2] = {0.0, 0.0}, gridUnit[2] = {0.0, 0.0};
    double snapAng = 0.0;
    double viewDir[3] = {0.0, 0.0, 1.0};
    double target[3] = {0.0, 0.0, 0.0};
    double lensLength = 50.0, viewTwist = 0.0, frontZ = 0.0, backZ = 0.0;
    std::int16_t handling = 0;
    // The entity record being read.
    R12EntityHeader entity;
    WzArray<std::uint8_t> recordBuffer;
    std::int64_t recordStart = 0;
    // The owners of the list being read and the section jumps count from.
    WzDbObjectId paperOwner, modelOwner;
    std::int64_t sectionBase = 0;
    std::int64_t listEnd = 0;
    // The polyline or insert whose followers are read; null otherwise.
    WzDbEntity* pFollowerParent = nullptr;
    bool attributesFollow = false;
    // VX records waiting for their viewport entity: (record id, file position).
    std::vector<std::pair<WzDbObjectId, std::int64_t>> vxLinks;
    std::uint64_t progressStep = 1;
    std::int64_t progressLeft = 1;
};

// The filer of every field of an R12 file: the flat filer with the string
// read in the drawing's code page.
class WzR12DwgFiler : public WzFlatFiler
{
public:
    WzR12DwgFiler() : WzFlatFiler(nullptr) {}
    WzR12DwgFiler(WzStreamBuf* pStream, WzDwgR12FileLoader* pLoader);

    WzDbFilerController* controller() const override;
    WzDbDatabase* database() const override;
    int fileVersion(int* pMaintenance = nullptr) const override;
    // Signed 16-bit length (negative: 83; beyond the bytes left: 83), then the
    // bytes in the drawing's code page.
    WzString readString() override;
    void attach(WzStreamBuf* pStream, WzDwgR12FileLoader* pLoader);
    // Bytes left in the stream.
    std::uint64_t bytesLeft() const;
    WzDwgR12FileLoader* loader() const noexcept { return m_pLoader; }

protected:
    WzCodePageId textCodePage() const override;

private:
    WzDwgR12FileLoader* m_pLoader = nullptr;
};

// A filer living on the stack for one read.
using WzR12StackFiler = WzStaticRxObject<WzR12DwgFiler>;

// Both must be given (5 "Invalid input"); the filer keeps a reference to the
// stream and releases the one it held.
void bindR12Filer(WzR12DwgFiler* pFiler, WzStreamBuf* pStream, WzDwgR12FileLoader* pController);

class WzDwgR12FileLoader : public WzDwgFileController, public DwgR12FileInfo
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR12FileLoader)

    ~WzDwgR12FileLoader() override;

    WzDbObjectPtr loadObject(std::uint64_t address) override;
    void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter) override;
    bool supportsPartialLoad() const override { return false; }

    virtual void readHeader();
    virtual void readTable(int tableIndex);
    virtual void readTableRecord(int tableIndex, WzR12DwgFiler* pFiler, WzDbSymbolTable* pTable, std::int32_t number);
    // False when no further entity follows.
    virtual bool readEntity(WzDbObjectPtr& pObject);
    virtual void addObjectWithHandle(WzDbObject* pObject, std::uint64_t handle);
    virtual bool seekTo(std::int64_t position, const WzString& label);
    virtual void checkCrc(const WzString& label);
    virtual WzDbObjectId recordIdByIndex(int tableIndex, std::int32_t index);

    // --- helpers of the record readers -------------------------------------------
    WzString readFixedName(WzR12DwgFiler* pFiler, int n);
    void readEntityHeader(WzR12DwgFiler* pFiler);
    void readEntityList(const WzDbObjectId& paperOwner, const WzDbObjectId& modelOwner, std::int64_t sectionBase,
                        std::int64_t endPosition);
    bool readFollowers(WzDbEntity* pParent);
    // Takes the record just read from the list's byte budget; false when spent.
    bool spendReadBudget();
    // The record id of an index when it was read, without marking (null
    // beyond the records read).
    WzDbObjectId readRecordId(int tableIndex, std::int32_t index) const;
    // Marks a record read for a table as referenced.
    void markReferenced(int tableIndex, const WzDbObjectId& id);
    // The reverse look-ups of the extended-data writer: position of the
    // application name (ordinal compare) or -1; position of the handle's
    // record in a table's list or 0.
    std::int32_t regAppIndexByName(const WzString& name) const;
    std::uint16_t recordIndexByHandle(int kind, std::uint64_t handle) const;
    // The file's version code.
    int fileVersion() const noexcept { return version(); }
    // The stream the records are read from (the CRC stream when wrapped).
    WzStreamBuf* fileStream() const { return stream(); }
    // The database's code page for text.
    WzCodePageId codePage() const;
    // Reports a repair: to the audit information when there is one, else as
    // a warning line to the host services.
    void reportFix(const WzDbObject* pObject, const WzString& message, const WzString& value, const WzString& fix);

    // Reads one entity of the record buffer (the type readers); null for a
    // record that yields none.
    WzDbObjectPtr readEntityBody(WzR12DwgFiler* pFiler);
    // The common body fields every type's reader reads first.
    void readCommonEntityFields(WzR12DwgFiler* pFiler);
    // Makes a read entity resident with the record's handle and gives it its
    // layer, linetype, colour and extended data.
    void addReadEntity(WzDbEntity* pEntity);
    // Whether the flags byte's 0x04 means "no z coordinates" for the type.
    bool flagsMeanNoZ() const noexcept;
    // The converted extended data of the record onto the entity.
    void convertXData(WzDbEntity* pEntity);
    // The VX record the file links to the viewport just read (by the
    // record's position) names it, and chains to the next record.
    void linkViewportToVx(WzDbViewport* pViewport);

protected:
    WzDwgR12FileLoader() = default;
    // The load step shared by normal and recover loading.
    void runLoad();
    void resolveHeaderReferences();
    void readBlockDefinitions();
    void finishTables();
    // What a loaded drawing must have beyond the file: the spaces' block
    // boundaries and a handle seed past every handle in use.
    void completeLoadedDefaults();
    bool isRecover() const noexcept { return m_bRecover; }
    // The database's table of a table index, opened (109 "Missing symbol
    // table" when the database has none).
    WzSmartPtr<WzDbSymbolTable> openTableOfIndex(int tableIndex, int mode) const;

    // The stream positions a list has visited through jumps.
    std::vector<std::int64_t> m_jumpTargets;
    std::uint64_t m_readBudget = 0;
    bool m_bRecover = false;
    bool m_bHeaderCrcChecked = false;
};

class WzDwgR12Loader : public WzDwgR12FileLoader
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR12Loader)
    static WzRxObjectPtr pseudoConstructor();

    void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter) override;
    void loadObjects() override;
};
