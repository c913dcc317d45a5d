#pragma once
// What a drawing file carries of its database: the header variables (after
// the dimension variables) with the unnamed values of the DWG header, the ids
// of the tables, records and named dictionaries, the version pairs, the
// preview, the data store and the counts of the last read. The readers of
// drawing files fill it while they read and the writers store it, so it is
// public; the database's private record derives from it and keeps the rest
// of its state (object model, undo, reactors) to itself.

#include <cstdint>
#include <vector>

#include "database/dimensions/WzDimensionInfo.h"
#include "database/filing/WzDwgLoadCounts.h"
#include "database/filing/WzDwgPreview.h"
#include "database/filing/WzDwgSecuritySettings.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/header/WzDbHeaderVarTypes.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbDatabaseFiledData : public WzDimensionInfo
{
public:
    // 33 in a new database; the version of the file being read otherwise.
    std::int32_t m_nFileVersion = 33;
    // What the last DWG read of this database found.
    WzDwgLoadCounts m_loadCounts;

    // --- ids of tables, records and named dictionaries ----------------------------
    WzDbObjectId m_namedObjectsDictId;
    WzDbObjectId m_groupDictId, m_mlineStyleDictId, m_layoutDictId, m_plotSettingsDictId, m_colorDictId,
        m_materialDictId, m_visualStyleDictId, m_tableStyleDictId, m_mleaderStyleDictId, m_plotStyleNameDictId,
        m_scaleListDictId;
    WzDbObjectId m_r2013DictId;
    WzDbObjectId m_detailViewStyleDictId, m_sectionViewStyleDictId;
    WzDbObjectId m_reservedId;
    WzDbObjectId m_blockTableId, m_dimStyleTableId, m_layerTableId, m_linetypeTableId, m_textStyleTableId,
        m_ucsTableId, m_viewTableId, m_viewportTableId, m_regAppTableId;
    WzDbObjectId m_vxTableId;
    WzDbObjectId m_modelSpaceId;
    WzDbObjectId m_regAppAcadId;
    WzDbObjectId m_textStyleStandardId, m_dimStyleStandardId;
    // The block of this database in the database it is attached to as an
    // external reference; null otherwise.
    WzDbObjectId m_xrefBlockId;
    // The settings the drawing was read with (its password included).
    WzDwgSecuritySettings m_securitySettings;
    WzDbObjectId m_layerZeroId;
    WzDbObjectId m_linetypeByLayerId, m_linetypeByBlockId, m_linetypeContinuousId;
    WzDbObjectId m_materialByLayerId, m_materialByBlockId, m_materialGlobalId;
    WzDbObjectId m_viewportEntityHeaderId;
    WzDbObjectId m_ucsOrthoRefId, m_pucsOrthoRefId;

    // --- header variables, in record order ------------------------------------------
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WzHv::TYPE m_##NAME;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV

    // Values of the DWG header section without a variable name.
    double m_reservedReal1 = 412148564080.0, m_reservedReal2 = 1.0, m_reservedReal3 = 1.0, m_reservedReal4 = 1.0;
    WzString m_reservedText1, m_reservedText2, m_reservedText3, m_reservedText4;
    std::int32_t m_reservedLong1 = 0, m_reservedLong2 = 0;
    std::int16_t m_reservedShort = 0;

    WzDbObjectId m_filedPaperSpaceBlockId;
    std::int32_t m_fileCounter = 0;
    std::int32_t m_originalFileVersion = 33, m_originalMaintenance = 4;
    std::int32_t m_writerVersion = 0, m_writerMaintenance = 0;
    std::int32_t m_sourceFileType = -1;
    std::uint64_t m_HANDSEED = 0;
    std::int32_t m_loadedFileVersion = 33, m_loadedMaintenance = 4;
    // The preview image of the file read, and the two values of a 2004+
    // file's auxiliary header kept beside it (offsets 7 and 83).
    WzDwgPreview m_thumbnail;
    std::int32_t m_auxHeaderValues[2] = {0, 0};
    // Data attached to objects by handle (ACIS models, thumbnails of 2013+ files).
    WzDsDataStore m_dataStore;
    // The models the undo records of modeler-geometry entities share by
    // index, so that a write-open copies no model bytes (a model is never
    // changed in place, only replaced).
    std::vector<WzStreamBufPtr> m_undoModels;
    WzString m_fileName;
    // USERS1 to USERS5 and BINDTYPE: held by the database, not in the header.
    WzString m_USERS[5];
    std::int16_t m_BINDTYPE = 0;
};
