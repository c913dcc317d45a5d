#pragma once
// The section locators of a DWG file of releases 13 to 2000 and the reading of
// its file header and of the framed header variables section. The file is
// hostile input: every address and size is checked against the stream before
// anything is read or allocated, and both CRCs are checked.

#include <cstdint>

#include "database/filing/WzBitBuffer.h"

class WzStreamBuf;
class WzDbDatabase;

// The section-locator table: zero until a file header fills it.
struct WzDwgFileSectionsInfo
{
    enum Section : int
    {
        kHeaderVars = 0,
        kClasses = 1,
        kObjectMap = 2,
        kObjFreeSpace = 3,
        kTemplate = 4,
        kAuxHeader = 5,
        kSectionCount = 6,
    };
    struct Locator
    {
        std::uint32_t m_address = 0;
        std::uint32_t m_size = 0;
    };
    Locator m_locators[kSectionCount];
    // The object map's objects base (from the ObjFreeSpace section).
    std::uint32_t m_objectsBase = 0;
};

// What the file header of a 13-2000 file holds besides the locators.
struct WzDwgR13FileHeader
{
    int m_version = 0;  // version code: 19 "AC1012", 20 "AC1013", 21 "AC1014", 23 "AC1015"
    int m_maintenance = 0;
    std::int32_t m_previewAddress = 0;
    int m_writerVersion = 0;
    int m_writerMaintenance = 0;
    std::int16_t m_codePage = 0;
    WzDwgFileSectionsInfo m_sections;
};

// Version code of a 13-2000 signature; 0 for any other text.
int dwgR13VersionCode(const char* pSignature6);

// Reads the file header from byte 0: an unknown signature gives 5 "Invalid
// input", a file too short for its locators 83 "Object improperly read", a
// wrong CRC 81 "CRC does not match".
void readDwgR13FileHeader(WzStreamBuf* pStream, WzDwgR13FileHeader& header);

// The data of a framed section at a locator: start sentinel, size, data and,
// with checkCrc, the CRC over size and data (seed 0xC0C1). A size beyond the
// stream or the locator gives 5 "Invalid input"; a wrong CRC 81.
void readDwgR13SectionData(WzStreamBuf* pStream, const WzDwgFileSectionsInfo::Locator& locator,
                           WzUInt8Array& bytes, bool checkCrc);

// The measurement value that ends the template section (its last 16 bits,
// little-endian); -1 when the locator has no address or no size. A section
// beyond the stream gives 83 "Object improperly read".
int readDwgR13TemplateMeasurement(WzStreamBuf* pStream, const WzDwgFileSectionsInfo::Locator& locator);
// The same for a template section at an address of any stream (a paged
// section starts at 0): the 16 bits at address + size - 2.
int readDwgTemplateMeasurementAt(WzStreamBuf* pStream, std::uint64_t address, std::uint64_t size);
// The loader's template step: the value 1 makes the drawing metric
// (MEASUREMENT 1 through the database's setter); any other leaves it.
void loadDwgR13Template(WzStreamBuf* pStream, const WzDwgR13FileHeader& header, WzDbDatabase* pDb);

// CRC-16/ARC over bytes, from a seed.
std::uint16_t wzDwgCrc16(std::uint16_t seed, const std::uint8_t* pBytes, std::uint64_t count) noexcept;
