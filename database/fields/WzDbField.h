#pragma once
// Field objects: an expression (the field code) with the id of the evaluator
// that understands it, the objects it refers to, the fields nested in it
// (hard owned, in order), and the last evaluated value with its display text.
// Loading fills them from the file and never evaluates: a field shows the
// text it was saved with until an evaluator registers with the field engine.

#include <cstdint>
#include <functional>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/tablevalues/WzValue.h"

// One key/value entry of a field's data (keys compare exactly).
struct WzFieldDataEntry
{
    WzString key;
    WzFieldValue value;
};

class WzDbFieldImpl : public WzDbObjectImpl
{
public:
    WzString m_evaluatorId;
    WzString m_fieldCode;
    WzDbObjectIdArray m_childIds;
    WzDbObjectIdArray m_objectIds;
    WzString m_format;
    std::int32_t m_evaluationOption = 0;
    std::int32_t m_extraOptions = 0;
    std::int32_t m_fieldState = 4;
    std::int32_t m_evaluationStatus = 1;
    std::int32_t m_evaluationErrorNumber = 0;
    WzString m_evaluationErrorMessage;
    WzFieldValue m_value;
    WzString m_valueKey = WzString(u"ACFD_FIELD_VALUE");
    WzString m_valueString;
    WzArray<WzFieldDataEntry> m_data;

    // A field not in a database takes the database it is set on, so that it
    // knows its drawing before it joins it. A resident field keeps its own.
    void bindToDatabase(WzDbDatabase* pDb) noexcept;

    // The entry of a key, or -1.
    int dataIndex(const WzString& key) const noexcept;
    void setDataEntry(const WzString& key, const WzFieldValue& value);
    // The value's format: taken from the code's " \f " option when the
    // field has none, with the drawing's precision for numbers and points.
    void makeValueFormat();
};

class WzDbField : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbField)

    // Options of getFieldCode and setFieldCode.
    enum FieldCodeFlag : std::int32_t
    {
        kObjectReference = 0x1,     // object placeholders as "%<\_ObjId n>%"
        kEvaluatedText = 0x2,       // the evaluated text instead of the code
        kEvaluatedChildren = 0x4,   // children as their evaluated text
        kFieldIdReference = 0x8,    // a field as "%<\_FldId n>%"
        kAddMarkers = 0x10,         // "%<" and ">%" around a code
        kStripOptions = 0x40,       // no evaluator id, no " \f " option
        kPreserveChildren = 0x80,   // setFieldCode keeps the children
        kTextField = 0x100,         // setFieldCode makes a text field
        kChildrenAsFieldIds = 0x800,
        kEditingText = 0x1000       // the evaluated value in editing form
    };

    // Field states and evaluation statuses.
    enum : std::int32_t
    {
        kStateCompiled = 2,
        kStateInitialized = 1,
        kStateModified = 4,
        kStateEvaluated = 8,
        kStatusNotEvaluated = 1,
        kStatusSuccess = 2,
        kStatusEvaluatorNotFound = 4
    };

    // Children and placeholder substitution stop at this depth.
    static constexpr int kMaxChildDepth = 32;
    // One code request expands at most this many children, builds no text
    // longer than kMaxCodeLength and no more characters in all than
    // kMaxCodeWork: a chain naming each next field twice would otherwise
    // grow exponentially, and thousands of children in a long code would
    // rewrite it thousands of times. Past any of them, the placeholder stays.
    static constexpr int kMaxCodeExpansions = 4096;
    static constexpr int kMaxCodeLength = 1 << 18;
    static constexpr std::int64_t kMaxCodeWork = std::int64_t(1) << 24;

    static WzSmartPtr<WzDbField> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open.
    WzString evaluatorId() const;
    std::uint32_t childCount() const;
    // The child at the index opened in the mode (the open's error is thrown);
    // null past the count or for a null id.
    WzDbObjectPtr getChild(std::uint32_t index, WzDb::OpenMode mode) const;
    bool isTextField() const;
    std::int32_t fieldState() const;
    std::int32_t evaluationStatus() const;
    std::int32_t evaluationErrorNumber() const;
    WzString evaluationErrorMessage() const;
    std::int32_t evaluationOption() const;
    std::int32_t extraOptions() const;
    WzString valueString() const;
    std::uint32_t objectCount() const;
    WzDbObjectId objectIdAt(std::uint32_t index) const;

    // The code in the form the options ask for.
    WzString getFieldCode(std::int32_t options) const;
    // The stored code replaced by what `decode` makes of it (an empty answer
    // keeps it): a code read as 8-bit text, read again in its fonts' code
    // pages. Children, data and state stay. Requires write access.
    void decodeCodeAgain(const std::function<WzString(const WzString&)>& decode);
    // Sets the code (0); the children given are attached in order.
    WzResult setFieldCode(const WzString& code, std::int32_t options = 0, const WzDbObjectIdArray* pChildren = nullptr);
    // 0 with the value, 4 when the value has no data type.
    WzResult getValue(WzFieldValue& value) const;
    WzString getFormat() const;
    WzResult setFormat(const WzString& format);
    // 4 above 63 (nothing changed).
    WzResult setEvaluationOption(std::int32_t option);
    // A copy of the entry's value; a new value for a missing key.
    WzFieldValue getData(const WzString& key) const;
    // A valid value replaces or adds the entry; an invalid one removes it.
    WzResult setData(const WzString& key, const WzFieldValue& value);
    // Evaluates through the field engine: 0 (also with no evaluator, status 4).
    WzResult evaluate(std::int32_t context, WzDbDatabase* pDb = nullptr, int* pFound = nullptr, int* pEvaluated = nullptr);
    // Makes the field resident with no owner: 31 when it is resident already.
    WzResult postInDatabase(WzDbDatabase* pDb);

    void subClose() override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbField(WzDbFieldImpl* pImpl) noexcept;
};

using WzDbFieldPtr = WzSmartPtr<WzDbField>;

// The checksum of a text field's text: the sum of (position + 1) times each
// 16-bit character code, positions from 0.
double wzFieldTextChecksum(const WzString& text);
