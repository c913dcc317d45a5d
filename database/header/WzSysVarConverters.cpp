/*
 * Translates the value in a result buffer, in place, between what a caller types or reads and what
 * a variable's getter and setter exchange. Direction 1 leads inwards and any other value leads
 * outwards; each converter reads the old value, works out the new one, then sets the type code and
 * the value together. Symbol table variables share one routine and differ in the table and the
 * word for none, while most dictionary variables delegate to a common entry resolver with their
 * own default name. Buffer and database pointers pass through small guards that turn null into an
 * error.
 */
#include "database/header/WzSysVarConverters.h"

#include "database/header/WzSysVarErrors.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/values/WzResBuf.h"

#include <string>

namespace
{
enum : std::int32_t
{
    kCodeBool = 290,
    kCodeInt8 = 280,
    kCodeShort = 5003,
    kCodeString = 5005,
};
// Value kind of 16-bit integers in the group-code table.
constexpr int kKindInt16 = 5;

// Turns a null buffer into the same error that a buffer of the wrong kind gives in
// resBufColorValue.
WzResBuf& bufferOf(WzResBuf* pBuffer)
{
    if (!pBuffer)
        throw WzError_InvalidResBuf();
    return *pBuffer;
}
} // namespace

WzString resBufStringValue(const WzSmartPtr<WzResBuf>& pBuffer)
{
    return bufferOf(pBuffer.get()).stringValue();
}

WzCmColor resBufColorValue(const WzSmartPtr<WzResBuf>& pBuffer)
{
    const WzResBuf& buffer = bufferOf(pBuffer.get());
    if (buffer.typeCode() == WzResBuf::kRtColor)
    {
        WzCmColor color;
        color.assign(buffer.colorValue());
        return color;
    }
    // Any group code whose value kind is a 16-bit integer is accepted, not just the one code the
    // converters here write.
    if (dxfValueTypeOfGroupCode(buffer.typeCode()) != kKindInt16)
        throw WzError_InvalidResBuf();
    std::int16_t index = buffer.int16Value();
    // An index out of range is replaced, not refused: 300 and -1 both become 0, while 256 is kept.
    // The cast to unsigned below relies on this.
    if (index < 0 || index > 257)
        index = 0;
    WzCmColor color;
    WzCmEntityColor entityColor;
    entityColor.setColorIndex(std::uint16_t(index));
    color.setColor(entityColor.color());
    return color;
}

void convertBoolSysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        const std::int16_t value = buffer.int16Value();
        // The test comes before the buffer is changed, so a refused 2 is still there as a 16-bit
        // integer. The error has an empty name because a converter is not told which variable it
        // serves.
        if (value != 0 && value != 1)
            throw WzError_InvalidSysvarValue(WzString(), std::int32_t(0), std::int32_t(1));
        buffer.setTypeCode(kCodeBool);
        buffer.setBoolValue(value == 1);
    }
    else
    {
        const bool value = buffer.boolValue();
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(value ? 1 : 0);
    }
}

void convertInt8SysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        // There is no range check: 300 (0x12C) is cut to 44, and -1 becomes the byte 255.
        const std::uint8_t low = std::uint8_t(std::uint16_t(buffer.int16Value()) & 0xFF);
        buffer.setTypeCode(kCodeInt8);
        buffer.setInt8Value(std::int8_t(low));
    }
    else
    {
        // The byte is read as unsigned on the way out, so a value set as -1 comes back as 255.
        const std::uint8_t value = std::uint8_t(buffer.int8Value());
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(std::int16_t(value));
    }
}

void convertCodePageSysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        const std::int16_t index = std::int16_t(WzCharMapper::codePageIdByName(buffer.stringValue()));
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(index);
    }
    else
    {
        const std::int16_t index = buffer.int16Value();
        // The index must be tested before it is cast to the enumeration and used to look up a
        // name.
        if (index < 0 || index >= kCodePageCount)
            throw WzError(eInvalidInput);
        WzString name(WzCharMapper::codePageName(WzCodePageId(index)));
        name.makeUpper();
        buffer.setTypeCode(kCodeString);
        buffer.setStringValue(name);
    }
}

// --- records and entries by name ---------------------------------------------------------

namespace
{
constexpr std::int32_t kCodeObjectId = 330;

WzDbDatabase& databaseOf(WzDbDatabase* pDb)
{
    // The converters below need a database to find their table or dictionary, so null is an error
    // here; decimalSeparatorConverter accepts null and uses this only after its own test.
    if (!pDb) throw WzError(eNoDatabase);
    return *pDb;
}

// The name shown for a dimension block: one leading underscore goes, unless
// the name is that underscore alone or starts with two.
WzString shownBlockName(const WzString& name)
{
    if (name.getLength() >= 2 && name.chars()[0] == u'_' && name.chars()[1] != u'_') return name.mid(1);
    return name;
}

WzString metricOrImperialStyle(WzDbDatabase& db)
{
    return WzString(db.getMEASUREMENT() == 1 ? u"Metric50" : u"Imperial24");
}
} // namespace

// The shared path of the record converters. The table is opened and its class checked before the
// buffer is read, so a bad table id fails in both directions, even for the none name.
void convertRecordName(const WzDbObjectId& tableId, WzResBuf* pBuffer, std::int32_t direction,
                       const char16_t* pNoneName)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pObject.get());
    if (direction == 1)
    {
        const WzString name = buffer.stringValue();
        WzDbObjectId id;
        // When the name equals the none name the lookup is skipped and the id stays null; with "."
        // as that name, a record called "." cannot be chosen.
        if (!pNoneName || name != WzString(pNoneName))
        {
            id = pTable->getAt(name);
            // An erased record counts as absent, so a variable cannot be set to it by name.
            if (id.isNull() || id.isErased()) throw WzError(eInvalidInput);
        }
        buffer.setTypeCode(kCodeObjectId);
        buffer.setObjectId(id);
        return;
    }
    // The id is read against the database that owns the table, which is why this function takes no
    // database of its own.
    const WzDbObjectId id = buffer.objectId(pTable->database());
    const WzString name = !id.isNull() ? symbolRecordName(id) : WzString(pNoneName ? pNoneName : u"");
    buffer.setTypeCode(kCodeString);
    buffer.setStringValue(name);
}

void cmlstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    const WzDbObjectId dictionaryId = databaseOf(pDb).mlineStyleDictionaryId(true);
    if (direction == 1)
    {
        const WzString name = buffer.stringValue();
        const WzSmartPtr<WzDbDictionary> pStyles =
            checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForRead).get());
        // An unknown name is not an error here, unlike in convertRecordName: the buffer then
        // carries the null id, and the caller must be ready for it.
        const WzDbObjectId id = pStyles->getAt(name);
        buffer.setTypeCode(kCodeObjectId);
        buffer.setObjectId(id);
        return;
    }
    const WzDbObjectId id = buffer.objectId(pDb);
    // The name comes from the style object itself, not from its dictionary key, so the id must
    // open as a multiline style. There is no text for a null id.
    const WzSmartPtr<WzDbMlineStyle> pStyle = checkedCast<WzDbMlineStyle>(id.openOrThrow(WzDb::kForRead).get());
    buffer.setTypeCode(kCodeString);
    buffer.setStringValue(pStyle->name());
}

void dimblkConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    convertRecordName(databaseOf(pDb).blockTableId(), pBuffer, direction, u".");
    // The buffer is known to be non-null here because convertRecordName has already checked it.
    // The "." shown for none is one character long and passes through unchanged.
    if (direction != 1) pBuffer->setStringValue(shownBlockName(pBuffer->stringValue()));
}

void textStyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    // Passing null for the none name means that no text stands for the null id: each name set must
    // be found in the table.
    convertRecordName(databaseOf(pDb).textStyleTableId(), pBuffer, direction, nullptr);
}

void layerConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    convertRecordName(databaseOf(pDb).layerTableId(), pBuffer, direction, nullptr);
}

void dimlayerConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    // Differs from layerConverter only in the none name, which lets this variable hold no layer at
    // all.
    convertRecordName(databaseOf(pDb).layerTableId(), pBuffer, direction, u".");
}

void linetypeConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    convertRecordName(databaseOf(pDb).linetypeTableId(), pBuffer, direction, nullptr);
}

void dimstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    convertRecordName(databaseOf(pDb).dimStyleTableId(), pBuffer, direction, nullptr);
}

void ucsBaseConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    convertRecordName(databaseOf(pDb).ucsTableId(), pBuffer, direction, u".");
}

void ctablestyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    // The true argument asks for the dictionary to be made when missing, and it is passed in both
    // directions, so even showing the value can add a dictionary to the drawing.
    resolveDictionaryEntry(databaseOf(pDb).tableStyleDictionaryId(true), &bufferOf(pBuffer), direction,
                           u"Standard");
}

void cmleaderstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    resolveDictionaryEntry(databaseOf(pDb).mleaderStyleDictionaryId(true), &bufferOf(pBuffer), direction,
                           u"Standard");
}

void cviewdetailstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    WzDbDatabase& db = databaseOf(pDb);
    // The string is kept in a local variable because the call below receives only a pointer to its
    // characters. It is worked out anew on each call, so the default follows the drawing's current
    // MEASUREMENT.
    const WzString defaultName = metricOrImperialStyle(db);
    resolveDictionaryEntry(db.detailViewStyleDictionaryId(true), &bufferOf(pBuffer), direction, defaultName.chars());
}

void cviewsectionstyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    WzDbDatabase& db = databaseOf(pDb);
    const WzString defaultName = metricOrImperialStyle(db);
    resolveDictionaryEntry(db.sectionViewStyleDictionaryId(true), &bufferOf(pBuffer), direction,
                           defaultName.chars());
}

void materialConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    resolveDictionaryEntry(databaseOf(pDb).materialDictionaryId(true), &bufferOf(pBuffer), direction, nullptr);
}

void visualStyleConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    resolveDictionaryEntry(databaseOf(pDb).visualStyleDictionaryId(true), &bufferOf(pBuffer), direction, nullptr);
}

void decimalSeparatorConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction != 1)
    {
        // The cast undoes the signed storage made in direction 1: U+FF0C is held as -244 and comes
        // back as U+FF0C. A code of 46 gives the text ".".
        const char16_t code = static_cast<char16_t>(buffer.int16Value());
        const WzString text = code ? WzString(&code, 1) : WzString();
        buffer.setTypeCode(kCodeString);
        buffer.setStringValue(text);
        return;
    }
    const WzString text = buffer.stringValue();
    const char16_t* p = text.chars();
    const int n = text.getLength();
    bool ascii = true;
    // One character may stand for one byte only while all are below 0x80, so the scan stops at the
    // first that is not.
    for (int i = 0; i < n && ascii; ++i) ascii = p[i] < 0x80;
    WzString decoded;
    if (ascii && pDb)
    {
        // Bytes of the drawing's code page: its escapes decode as a file's text would.
        std::string bytes(p, p + n);
        std::u16string wide;
        // An escape is several characters long before decoding and one after it: "\U+002C" becomes
        // a single comma, which is why the length is tested only on the decoded text.
        WzCharMapper::multiByteToWide(static_cast<WzCodePageId>(databaseOf(pDb).getDWGCODEPAGE()), bytes.data(),
                                      n, wide);
        decoded = WzString(wide.data(), static_cast<int>(wide.size()));
    }
    else
        decoded = WzCharMapper::decodeUnicodeEscapes(text);
    // The length counts 16-bit units, so a character that needs a surrogate pair is refused. The
    // buffer is still unchanged when this throws.
    if (decoded.getLength() != 1 || decoded.chars()[0] == 0) throw WzError(eInvalidInput);
    const std::int16_t code = static_cast<std::int16_t>(decoded.chars()[0]);
    buffer.setTypeCode(kCodeShort);
    buffer.setInt16Value(code);
}
