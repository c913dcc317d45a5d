// The group-code filer base: peeks built on nextGroupCode and pushBackGroup,
// the result-buffer operations and the writers that leave out default values.

#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzResBuf.h"

WZ_RX_DEFINE_MEMBERS(WzDbDxfFiler, WzDbFiler)

namespace
{
// What the writers that skip defaults take as the same point or vector.
constexpr double kDxfDefaultPointTolerance = 1e-10;

} // namespace


// Positions and a precision of its own have no meaning at this level, so all four calls throw. A
// reader steps back with pushBackGroup, by one group, and precision is passed with each number
// written.
void WzDbDxfFiler::seek(std::int64_t, int) { throw WzError(eNotApplicable); }
std::int64_t WzDbDxfFiler::tell() const { throw WzError(eNotApplicable); }
int WzDbDxfFiler::precision() const { throw WzError(eNotApplicable); }
void WzDbDxfFiler::setPrecision(int) { throw WzError(eNotApplicable); }

// --- peeks -------------------------------------------------------------------------

bool WzDbDxfFiler::atEndOfSubclass()
{
    // The end of the input also ends the subclass. The test comes first so that nextGroupCode is
    // not called when there is no code left to read.
    if (atEndOfFile()) return true;
    const int code = nextGroupCode();
    pushBackGroup();
    return isDxfEndOfSubclassCode(code);
}

// Looks at the next code and puts it back, so the caller still finds the 0 group unread. Input
// that runs out counts as the end of the object, which stops a loop over groups even when no
// closing 0 follows.
bool WzDbDxfFiler::atEndOfObject()
{
    if (atEndOfFile()) return true;
    const int code = nextGroupCode();
    pushBackGroup();
    return code == 0;
}

bool WzDbDxfFiler::atExtendedData()
{
    // Here the end of input answers false, unlike in the two end tests above: nothing left means
    // no extended data to read.
    if (atEndOfFile()) return false;
    const int code = nextGroupCode();
    pushBackGroup();
    return code == 1001;
}

// A peek that consumes on success. After true, both the 100 code and its class name are gone and
// the next group is the first of the subclass data. After false, the group is back in place and
// another class name can be tried.
bool WzDbDxfFiler::atSubclassData(const WzString& className)
{
    if (atEndOfFile()) return false;
    // The && matters: the string is read only when the code is 100, since the value of another
    // group may not be text.
    if (nextGroupCode() == 100 && readStringValue() == className) return true;
    // Reached both with only the code read and with code and name read, so an override of
    // pushBackGroup has to undo the value as well as the code.
    pushBackGroup();
    return false;
}

// Works as atSubclassData does, with code 101 and a fixed text. On a match the marker group is
// consumed; on a mismatch it is pushed back whole.
bool WzDbDxfFiler::atEmbeddedObjectStart()
{
    if (atEndOfFile()) return false;
    if (nextGroupCode() == 101 && readStringValue() == u"Embedded Object") return true;
    pushBackGroup();
    return false;
}

void WzDbDxfFiler::readString(WzString& value) { value = readStringValue(); }

// Skips groups until a 0, 1001 or -1 code and returns that code. The group is not pushed back, so
// its value is the next thing to read.
int WzDbDxfFiler::nextRecordOrExtendedDataCode()
{
    // The values in between are not read here. The loop relies on nextGroupCode to pass over a
    // value that nobody asked for.
    int code = nextGroupCode();
    while (code != 1001 && code != 0 && code != -1) code = nextGroupCode();
    return code;
}

// Consumes the string value whether or not it matches, so a caller that tests several texts has to
// read the value itself. The comparison is exact, case included, and goes by length and not by a
// terminator.
bool WzDbDxfFiler::valueIsText(std::u16string_view text)
{
    const WzString value = readStringValue();
    return std::u16string_view(value.chars(), std::size_t(value.getLength())) == text;
}

// --- typed reads and writes a filer does not serve ------------------------------------

bool WzDbDxfFiler::readBool() { throw WzError(eNotApplicable); }
std::int8_t WzDbDxfFiler::readInt8() { throw WzError(eNotApplicable); }
std::int64_t WzDbDxfFiler::readInt64() { throw WzError(eNotApplicable); }
// The unsigned reads take the signed value of the same or a wider size and keep its low bits. A
// 16-bit -56 gives 200 as an 8-bit value, and a 32-bit -1 gives 4294967295.
std::uint8_t WzDbDxfFiler::readUInt8() { return std::uint8_t(readInt16()); }
std::uint16_t WzDbDxfFiler::readUInt16() { return std::uint16_t(readInt16()); }
std::uint32_t WzDbDxfFiler::readUInt32() { return std::uint32_t(readInt32()); }
std::uint64_t WzDbDxfFiler::readUInt64() { return std::uint64_t(readInt64()); }
double WzDbDxfFiler::readDouble() { throw WzError(eNotApplicable); }
// Returns the number as readDouble gives it. A filer that stores angles in another unit has to
// override this together with writeAngle.
double WzDbDxfFiler::readAngle() { return readDouble(); }
WzGePoint3d WzDbDxfFiler::readPoint3d() { throw WzError(eNotApplicable); }

// The 2d, vector and scale reads all go through readPoint3d, so a filer that serves that one call
// serves them too. Here z is read and dropped.
WzGePoint2d WzDbDxfFiler::readPoint2d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGePoint2d(p.x, p.y);
}

WzGeVector2d WzDbDxfFiler::readVector2d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeVector2d(p.x, p.y);
}

WzGeVector3d WzDbDxfFiler::readVector3d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeVector3d(p.x, p.y, p.z);
}

WzGeScale3d WzDbDxfFiler::readScale3d()
{
    const WzGePoint3d p = readPoint3d();
    return WzGeScale3d(p.x, p.y, p.z);
}

WzArray<std::uint8_t> WzDbDxfFiler::readBinaryChunk() { throw WzError(eNotApplicable); }
std::uint64_t WzDbDxfFiler::readHandle() { throw WzError(eNotApplicable); }
WzDbObjectId WzDbDxfFiler::readObjectId() { throw WzError(eNotApplicable); }

void WzDbDxfFiler::writeBool(int, bool) { throw WzError(eNotApplicable); }
void WzDbDxfFiler::writeInt8(int, std::int8_t) { throw WzError(eNotApplicable); }
void WzDbDxfFiler::writeInt64(int, std::int64_t) { throw WzError(eNotApplicable); }
// The counterpart of the unsigned reads: the bits are kept and the sign may change. 200 goes out
// as the signed -56, which readUInt8 turns back into 200.
void WzDbDxfFiler::writeUInt8(int code, std::uint8_t value) { writeInt8(code, std::int8_t(value)); }
void WzDbDxfFiler::writeUInt16(int code, std::uint16_t value) { writeInt16(code, std::int16_t(value)); }
void WzDbDxfFiler::writeUInt32(int code, std::uint32_t value) { writeInt32(code, std::int32_t(value)); }
void WzDbDxfFiler::writeUInt64(int code, std::uint64_t value) { writeInt64(code, std::int64_t(value)); }
void WzDbDxfFiler::writeDouble(int, double, int) { throw WzError(eNotApplicable); }
void WzDbDxfFiler::writeAngle(int code, double value, int precision) { writeDouble(code, value, precision); }
void WzDbDxfFiler::writePoint3d(int, const WzGePoint3d&, int) { throw WzError(eNotApplicable); }

// Writes a full point with z = 0, the mirror of readPoint2d, which discards z. An override of
// writePoint3d therefore sees 2d values as well and cannot tell them from points in the plane.
void WzDbDxfFiler::writePoint2d(int code, const WzGePoint2d& value, int precision)
{
    writePoint3d(code, WzGePoint3d(value.x, value.y, 0.0), precision);
}

void WzDbDxfFiler::writeVector2d(int code, const WzGeVector2d& value, int precision)
{
    writePoint3d(code, WzGePoint3d(value.x, value.y, 0.0), precision);
}

void WzDbDxfFiler::writeVector3d(int code, const WzGeVector3d& value, int precision)
{
    writePoint3d(code, WzGePoint3d(value.x, value.y, value.z), precision);
}

void WzDbDxfFiler::writeScale3d(int code, const WzGeScale3d& value, int precision)
{
    writePoint3d(code, WzGePoint3d(value.sx, value.sy, value.sz), precision);
}

void WzDbDxfFiler::writeBinaryChunk(int, const std::uint8_t*, std::uint32_t) { throw WzError(eNotApplicable); }

// Hands the array on to the pointer and count overload, so a filer needs to implement only that
// one.
void WzDbDxfFiler::writeBinaryChunk(int code, const WzArray<std::uint8_t>& bytes)
{
    writeBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
}

void WzDbDxfFiler::writeHandle(int, std::uint64_t) { throw WzError(eNotApplicable); }
void WzDbDxfFiler::writeObjectId(int, const WzDbObjectId&) { throw WzError(eNotApplicable); }

// --- result buffers ----------------------------------------------------------------

void readDxfGroupValue(WzDbDxfFiler* pFiler, int code, WzResBuf* p)
{
    // readResBuf has already made its buffer with this code. Setting it here as well lets a caller
    // pass in any buffer, whatever code it held before.
    p->setTypeCode(code);
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 11:
    // Several kinds share one storage: these four are all text, and 13 to 17 below are all object
    // ids. The grouping has to stay the same here, in writeResBuf and in copyGroup, or a value
    // read one way would be written another.
    case 12: p->setStringValue(pFiler->readStringValue()); break;
    case 3: p->setBoolValue(pFiler->readBool()); break;
    case 4: p->setInt8Value(pFiler->readInt8()); break;
    case 5: p->setInt16Value(pFiler->readInt16()); break;
    case 6: p->setInt32Value(pFiler->readInt32()); break;
    case 7: p->setDoubleValue(pFiler->readDouble()); break;
    case 8: p->setDoubleValue(pFiler->readAngle()); break;
    case 9: p->setPoint3dValue(pFiler->readPoint3d()); break;
    case 10: p->setBinaryChunkValue(pFiler->readBinaryChunk()); break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: p->setObjectId(pFiler->readObjectId()); break;
    case 18: p->setInt64Value(pFiler->readInt64()); break;
    // For a kind outside the list nothing is read. The buffer carries the code alone and the value
    // stays unread in the filer.
    default: break;
    }
}

// Takes one whole group, code and value, and returns it as a new buffer. There is no test for the
// end of input, so the caller checks atEndOfFile first.
WzResBufPtr WzDbDxfFiler::readResBuf()
{
    const int code = nextGroupCode();
    WzResBufPtr p = WzResBuf::newBuffer(code);
    readDxfGroupValue(this, code, p.get());
    return p;
}

// The inverse of readDxfGroupValue: the kind of the buffer's code picks both the getter and the
// writer. A buffer whose code has no listed kind writes nothing, not even its code.
void WzDbDxfFiler::writeResBuf(const WzResBuf& buffer)
{
    const int code = buffer.typeCode();
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 11:
    case 12: writeString(code, buffer.stringValue()); break;
    case 3: writeBool(code, buffer.boolValue()); break;
    case 4: writeInt8(code, buffer.int8Value()); break;
    case 5: writeInt16(code, buffer.int16Value()); break;
    case 6: writeInt32(code, buffer.int32Value()); break;
    // Buffers hold no precision, so -1 is passed for doubles, angles and points, and the filer
    // that does the writing decides what to make of it.
    case 7: writeDouble(code, buffer.doubleValue(), -1); break;
    case 8: writeAngle(code, buffer.doubleValue(), -1); break;
    case 9: writePoint3d(code, buffer.point3dValue<WzGePoint3d>(), -1); break;
    case 10: writeBinaryChunk(code, buffer.binaryChunkValue()); break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        // Without a database the handle is all there is to write.
        if (WzDbDatabase* pDb = database())
            writeObjectId(code, buffer.objectId(pDb));
        else
            writeHandle(code, buffer.handleValue());
        break;
    case 18: writeInt64(code, buffer.int64Value()); break;
    default: break;
    }
}

// Moves one group from the source to this filer without a buffer in between. The source's code is
// consumed first, so the value read in the switch belongs to it.
void WzDbDxfFiler::copyGroup(WzDbDxfFiler* pSource)
{
    const int code = pSource->nextGroupCode();
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 11:
    // The read is an argument of the write, so it finishes first. If it throws, this filer has not
    // yet been given the code and no half group is left behind.
    case 12: writeString(code, pSource->readStringValue()); break;
    case 3: writeBool(code, pSource->readBool()); break;
    case 4: writeInt8(code, pSource->readInt8()); break;
    case 5: writeInt16(code, pSource->readInt16()); break;
    case 6: writeInt32(code, pSource->readInt32()); break;
    case 7: writeDouble(code, pSource->readDouble(), -1); break;
    case 8: writeAngle(code, pSource->readAngle(), -1); break;
    case 9: writePoint3d(code, pSource->readPoint3d(), -1); break;
    case 10: writeBinaryChunk(code, pSource->readBinaryChunk()); break;
    case 13:
    case 14:
    case 15:
    case 16:
    // The id is passed on just as the source returns it. Unlike writeResBuf, there is no fallback
    // to a handle when this filer has no database.
    case 17: writeObjectId(code, pSource->readObjectId()); break;
    case 18: writeInt64(code, pSource->readInt64()); break;
    // Nothing is written for such a kind, although the source has already given up the code.
    default: break;
    }
}

// --- helpers -----------------------------------------------------------------------

void WzDbDxfFiler::writeEightBitString(int code, const WzAnsiString& value) { writeString(code, WzString(value)); }

// Writes the same code and text that atEmbeddedObjectStart compares with, so the two have to be
// changed together.
void WzDbDxfFiler::writeEmbeddedObjectStart() { writeString(101, WzString(u"Embedded Object")); }

// The pattern of all the writers below: a value equal to its default is left out unless
// includesDefaultValues asks for everything. A reader must start from the same default, because an
// omitted group leaves no trace.
void WzDbDxfFiler::writeBoolIfNotDefault(int code, bool value, bool defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeBool(code, value);
}

void WzDbDxfFiler::writeInt8IfNotDefault(int code, std::int8_t value, std::int8_t defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeInt8(code, value);
}

void WzDbDxfFiler::writeUInt8IfNotDefault(int code, std::uint8_t value, std::uint8_t defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeUInt8(code, value);
}

void WzDbDxfFiler::writeInt16IfNotDefault(int code, std::int16_t value, std::int16_t defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeInt16(code, value);
}

void WzDbDxfFiler::writeUInt16IfNotDefault(int code, std::uint16_t value, std::uint16_t defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeUInt16(code, value);
}

void WzDbDxfFiler::writeInt32IfNotDefault(int code, std::int32_t value, std::int32_t defaultValue)
{
    if (includesDefaultValues() || value != defaultValue) writeInt32(code, value);
}

void WzDbDxfFiler::writeAngleIfNotDefault(int code, double value, double defaultValue, int precision)
{
    // != is true for unordered values too, so a NaN is written.
    if (includesDefaultValues() || value != defaultValue) writeAngle(code, value, precision);
}

void WzDbDxfFiler::writeDoubleIfNotDefault(int code, double value, double defaultValue, int precision)
{
    // Compared exactly, without the tolerance used for points: 0.1 + 0.2 differs from a default of
    // 0.3 and is written, while -0.0 equals 0.0 and is left out.
    if (includesDefaultValues() || value != defaultValue) writeDouble(code, value, precision);
}

void WzDbDxfFiler::writePoint2dIfNotDefault(int code, const WzGePoint2d& value, const WzGePoint2d& defaultValue,
                                            int precision)
{
    // Not "<=": a NaN coordinate makes the distance unordered and is written.
    const double d = std::hypot(value.x - defaultValue.x, value.y - defaultValue.y);
    if (includesDefaultValues() || !(d <= kDxfDefaultPointTolerance)) writePoint2d(code, value, precision);
}

void WzDbDxfFiler::writePoint3dIfNotDefault(int code, const WzGePoint3d& value, const WzGePoint3d& defaultValue,
                                            int precision)
{
    // One distance over all three axes, so small differences add up. With 0.8e-10 off in both x
    // and y the distance is about 1.13e-10, which is above the tolerance, and the point is
    // written.
    const double d = std::hypot(value.x - defaultValue.x, value.y - defaultValue.y, value.z - defaultValue.z);
    if (includesDefaultValues() || !(d <= kDxfDefaultPointTolerance)) writePoint3d(code, value, precision);
}

void WzDbDxfFiler::writeVector3dIfNotDefault(int code, const WzGeVector3d& value, const WzGeVector3d& defaultValue,
                                             int precision)
{
    // Each axis is tested by itself here, so the vector with 0.8e-10 off in x and y counts as the
    // default and is left out. A NaN fails its comparison, makes same false and is written.
    const bool same = std::fabs(value.x - defaultValue.x) <= kDxfDefaultPointTolerance &&
                      std::fabs(value.y - defaultValue.y) <= kDxfDefaultPointTolerance &&
                      std::fabs(value.z - defaultValue.z) <= kDxfDefaultPointTolerance;
    if (includesDefaultValues() || !same) writeVector3d(code, value, precision);
}

void WzDbDxfFiler::writeObjectIdIfNotNull(int code, const WzDbObjectId& id)
{
    // With includesDefaultValues set, a null id is passed to writeObjectId too, so the group is
    // present for every object.
    if (includesDefaultValues() || !id.isNull()) writeObjectId(code, id);
}

void WzDbDxfFiler::writeStringIfNotEmpty(int code, const WzString& value)
{
    if (includesDefaultValues() || !value.isEmpty()) writeString(code, value);
}
