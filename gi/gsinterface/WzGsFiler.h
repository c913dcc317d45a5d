#pragma once
// The stream of saved graphics state: numbered sections, each a run of
// values (database, handles, bools, 32-bit integers, doubles). Devices and
// layout helpers write their state into section after section and read it
// back in the same order. The graphics system's filer over a byte stream
// (graphics/gs/persist/WzGsFilerV100Impl.h) adds every typed value, the
// pointer substitution of a load and the database link.

#include <cstdint>
#include <memory>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzStreamBuf;
class WzString;

class WzGsFiler
{
public:
    // The kinds of section.
    enum Section : std::int32_t
    {
        kEndOfFile = 0,
        kLayoutHelperSection = 1,
        kDeviceModuleSection = 2,
        kDeviceSettingsSection = 3,
        kDeviceViewSection = 5,
        kDeviceModelSection = 7,
        kNodeSection = 9,
        kDeviceTrailerSection = 15,
    };

    // The pointer substitution a load runs once the objects it points to
    // exist again, and how a value reaches its place (defined with the
    // graphics system's filer).
    class Substitutor;
    class SubstitutionActuator;

    virtual ~WzGsFiler() = default;

    // Whether sections of that kind are written (or read).
    virtual bool isSectionEnabled(std::int32_t section) const = 0;
    virtual void beginSection(std::int32_t section) = 0;
    virtual void endSection() = 0;
    // Reads the next section's header; answers its kind (kEndOfFile at the end).
    virtual std::int32_t readSectionHeader() = 0;
    // Passes over the rest of the current section.
    virtual void skipSection() = 0;
    // WzError 5 "Invalid input" unless the current section has been read to its end.
    virtual void checkSectionEnd() = 0;
    // The section being read or written; -1 outside every section.
    virtual std::int32_t currentSection() const = 0;

    virtual void writeDatabase(const WzDbDatabase* pDb) = 0;
    // Reads a database reference; true when it names the given database.
    virtual bool readDatabase(const WzDbDatabase* pDb) = 0;
    virtual void writeHandle(const WzDbObjectId& id) = 0;
    virtual WzDbObjectId readHandle() = 0;
    virtual void writeBool(bool value) = 0;
    virtual bool readBool() = 0;
    virtual void writeInt32(std::int32_t value) = 0;
    virtual std::int32_t readInt32() = 0;
    virtual void writeDouble(double value) = 0;
    virtual double readDouble() = 0;
    // Text (a light's web file name); a filer without strings: 4 "Not applicable".
    virtual void writeString(const WzString& value);
    virtual WzString readString();
    // While reading: the bytes left before the current section's end, so
    // that a length read from the stream is refused before anything is
    // made for it; a filer that cannot tell answers the largest value.
    virtual std::uint64_t sectionBytesLeft() { return ~std::uint64_t(0); }
};

// Makes filers over streams: the extension a graphics system attaches to the
// class of WzGsDevice under the class registered as "WzGsFilerCreatorPE".
class WzGsFilerCreatorPE : public WzRxObject
{
public:
    // A filer over the stream for the database, writing or reading; null
    // when none can be made.
    virtual std::unique_ptr<WzGsFiler> createFiler(WzStreamBuf* pStream, bool forWrite, WzDbDatabase* pDb) = 0;
};
