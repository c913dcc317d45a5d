// Feeds arbitrary split records ("ACAD_MLATT" and the round-trip height
// record) to the load step that puts a multiline attribute together again,
// over a fixed drawing: a reference with the attribute, three line
// attributes of its tag, an unrelated text and an attribute of another
// reference. The step must end, and it may erase only the reference's own
// line attributes that the record names; the attribute itself, the text and
// the other reference's attribute stay. Input: one byte for the file format
// (bit 1: split and put together again instead of reading a record) and
// one for the round-trip record and the fields, then groups: a byte
// choosing the code and the value's bytes. Bits 2 to 5 of the second byte
// give the attribute a field set aside by a split, one of its own and
// fields on two lines, their codes from a small table of marker layouts;
// in the split mode the attribute's contents and field code are read from
// the input. Bits 2 and 3 of the first byte name one field twice, as a
// damaged file can: the field set aside also as the attribute's own or the
// first line's (in the split mode, the attribute's own also as set aside).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/blockref/WzDbBlockReference.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
WzRxSystemServices* g_pMlattSystem = nullptr;

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int16_t int16()
    {
        const int lo = byte();
        return std::int16_t(lo | (byte() << 8));
    }
    double real()
    {
        double v = 0.0;
        if (m_at + sizeof v <= m_size) std::memcpy(&v, m_data + m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    WzString text()
    {
        const int n = byte() % 24;
        WzString out;
        for (int i = 0; i < n && !done(); ++i) out += char16_t(byte());
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

WzDbObjectId addAttribute(WzDbBlockReference* pReference, const char16_t* tag, const char16_t* text)
{
    const WzDbAttributePtr p = WzDbAttribute::createObject();
    p->setTag(WzString(tag));
    p->setTextString(WzString(text));
    return pReference->appendAttribute(p.get());
}

WzDbBlockReferencePtr addReference(WzDbDatabase* pDb)
{
    const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
    const WzDbObjectId id = pDb->addObject(p.get(), pDb->modelSpaceBlockId());
    return WzDbBlockReferencePtr(static_cast<WzDbBlockReference*>(id.openOrThrow(WzDb::kForWrite).get()));
}

void require(bool condition)
{
    if (!condition) std::abort();
}

// Codes of index markers in the layouts a split makes and older programs
// leave: pieces per line, markers out of order, past the children, repeated.
const char16_t* const kFieldCodes[] = {
    u"%<\\_FldIdx 0>%\\P%<\\_FldIdx 1>%\\Pthree",
    u"%<\\_FldIdx 0>% \\P%<\\_FldIdx 5>%",
    u"%<\\_FldIdx 1>%%<\\_FldIdx 0>%\\P\\P",
    u"one\\Ptwo\\Pthree\\P",
    u"%<\\_FldIdx 0>%%<\\_FldIdx 0>%",
    u"",
};

// A text field of the code under the key, with text-field children.
void giveField(WzDbObject* pObject, const WzString& key, const WzString& code, int children)
{
    const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
    pObject->setField(key, pField.get());
    pField->setFieldCode(code, WzDbField::kTextField);
    for (int i = 0; i < children; ++i)
    {
        const WzSmartPtr<WzDbField> pChild = WzDbField::createObject();
        pField->setField(WzString(), pChild.get());
        pChild->setFieldCode(WzString(u"child"), WzDbField::kTextField);
    }
}

void giveLineField(const WzDbObjectId& id, const char16_t* key, std::uint8_t choice)
{
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    giveField(p.get(), WzString(key), WzString(kFieldCodes[choice % 6]), choice / 6 % 4);
}

// The field under the key of one object named under another key of an
// object (the same one or another), as a damaged file can name it twice.
void nameAgain(WzDbObject* pFrom, const char16_t* fromKey, WzDbObject* pTo, const char16_t* toKey)
{
    if (!pFrom->hasFields()) return;
    const WzDbObjectId id = pFrom->getFieldId(WzString(fromKey));
    if (id.isNull()) return;
    const WzDbObjectPtr pField = id.openOrThrow(WzDb::kForWrite);
    // The entry goes in by hand: setting a field would move it.
    pTo->ensureExtensionDictionary();
    const WzDbObjectPtr pExt = pTo->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
    auto* pExtDict = static_cast<WzDbDictionary*>(pExt.get());
    WzDbObjectId fieldsId = pExtDict->getAt(WzString(u"ACAD_FIELD"));
    if (fieldsId.isNull())
    {
        const WzDbDictionaryPtr pMade = WzDbDictionary::createObject();
        pExtDict->setAt(WzString(u"ACAD_FIELD"), pMade.get());
        fieldsId = pMade->objectId();
    }
    const WzDbObjectPtr pFields = fieldsId.openOrThrow(WzDb::kForWrite);
    if (auto* pDict = dynamic_cast<WzDbDictionary*>(pFields.get())) pDict->setAt(WzString(toKey), pField.get());
}

// The attributes the reference holds, erased ones skipped.
int liveAttributes(const WzDbObjectId& referenceId)
{
    const WzDbObjectPtr p = referenceId.openOrThrow(WzDb::kForRead);
    int n = 0;
    for (WzDbObjectIteratorPtr it = static_cast<WzDbBlockReference*>(p.get())->attributeIterator(); !it->done();
         it->step(true, true))
        ++n;
    return n;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pMlattSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pMlattSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 2048) return 0;
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const int format = mode & 1;
    const std::uint8_t roundTrip = in.byte();

    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    WzDbObjectId reference, attribute, lines[3], text, foreign;
    {
        const WzDbBlockReferencePtr pReference = addReference(pDb.get());
        reference = pReference->objectId();
        attribute = addAttribute(pReference.get(), u"NOTE", u"one");
        lines[0] = addAttribute(pReference.get(), u"NOTE_002", u"two");
        lines[1] = addAttribute(pReference.get(), u"NOTE_003", u"three");
        lines[2] = addAttribute(pReference.get(), u"NOTE_004", u"");
        const WzDbBlockReferencePtr pOther = addReference(pDb.get());
        foreign = addAttribute(pOther.get(), u"NOTE_005", u"foreign");
        const WzDbTextPtr pText = WzDbText::createObject();
        pText->setTextString(WzString(u"unrelated"));
        text = pDb->addObject(pText.get(), pDb->modelSpaceBlockId());
    }
    const WzDbObjectId choices[] = {lines[0], lines[1], lines[2], text, attribute, foreign, WzDbObjectId(),
                                    pDb->layerZeroId()};
    if (mode & 2)
    {
        // Split and put together again: the reference ends with the
        // attributes it had, none of them erased.
        try
        {
            const WzString contents = in.text();
            const WzString code = in.text();
            const WzDbObjectPtr pObject = attribute.openOrThrow(WzDb::kForWrite);
            auto* pAttribute = static_cast<WzDbAttribute*>(pObject.get());
            pAttribute->buildMTextAttribute();
            pAttribute->mtextAttribute()->setContents(contents);
            if (roundTrip & 4) giveField(pObject.get(), WzString(u"TEXT"), code, roundTrip >> 6);
            if (mode & 4) nameAgain(pObject.get(), u"TEXT", pObject.get(), u"MATT_ATTR_FIELDS");
            auto* pImpl = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
            pImpl->decomposeForSave(pObject.get(), 0, 31);
            pImpl->restoreAfterLoad(pObject.get(), format, 31);
        }
        catch (const WzError&)
        {
            // A split the record cannot hold is refused and reported.
        }
        require(!attribute.isErased());
        for (const WzDbObjectId& id : lines) require(!id.isErased());
        require(liveAttributes(reference) == 4);
        return 0;
    }
    try
    {
        const WzDbObjectPtr pObject = attribute.openOrThrow(WzDb::kForWrite);
        // Fields of a split value: set aside, the attribute's own, two lines'.
        if (roundTrip & 4) giveField(pObject.get(), WzString(u"MATT_ATTR_FIELDS"), WzString(kFieldCodes[roundTrip >> 6]), 3);
        if (roundTrip & 8) giveField(pObject.get(), WzString(u"TEXT"), WzString(kFieldCodes[(roundTrip >> 4) % 6]), 1);
        if (roundTrip & 16) giveLineField(lines[0], u"TEXT", roundTrip);
        if (roundTrip & 32) giveLineField(lines[1], u"TEXT", std::uint8_t(roundTrip / 3));
        // A damaged file's second names: the field set aside also as the
        // attribute's own, and as the first line's.
        if (mode & 4) nameAgain(pObject.get(), u"MATT_ATTR_FIELDS", pObject.get(), u"TEXT");
        if (mode & 8)
        {
            const WzDbObjectPtr pLine = lines[0].openOrThrow(WzDb::kForWrite);
            nameAgain(pObject.get(), u"MATT_ATTR_FIELDS", pLine.get(), u"TEXT");
        }
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject.get(), WzString(u"ACAD_MLATT"), 1);
        {
            WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), pDb.get());
            static const int kCodes[] = {70, 340, 40, 2, 1, 10, 11, 41, 44, 46, 50, 71, 72, 73, 7, 90, 210, 3};
            int groups = 0;
            while (!in.done() && groups++ < 256)
            {
                const int code = kCodes[in.byte() % (sizeof kCodes / sizeof kCodes[0])];
                // A group the record cannot hold is refused; the rest still go in.
                try
                {
                    switch (code)
                    {
                    case 70:
                    case 71:
                    case 72:
                    case 73: filer.writeInt16(code, in.int16()); break;
                    case 90: filer.writeInt32(code, in.int16()); break;
                    case 340: filer.writeObjectId(code, choices[in.byte() % 8]); break;
                    case 10:
                    case 11:
                    case 210: filer.writePoint3d(code, WzGePoint3d(in.real(), in.real(), in.real())); break;
                    case 1:
                        if (in.byte() & 1)
                            filer.writeString(code, WzString(u"Embedded Object"));
                        else
                            filer.writeString(code, in.text());
                        break;
                    case 2:
                        if (in.byte() & 1)
                            filer.writeString(code, WzString(u"NOTE"));
                        else
                            filer.writeString(code, in.text());
                        break;
                    case 3:
                    case 7: filer.writeString(code, in.text()); break;
                    default: filer.writeDouble(code, in.real()); break;
                    }
                }
                catch (const WzError&)
                {
                    // Refused groups are no part of the record.
                }
            }
        }
        if (roundTrip & 1)
        {
            const WzDbXrecordPtr pHeight = getOrCreateExtensionXrecord(pObject.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
            const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_MATT_HEIGHT"));
            if (roundTrip & 2) pHead->setNextBuffer(WzResBuf::newDoubleBuffer(140, double(roundTrip) - 100.0).get());
            pHeight->setDataChain(pHead.get());
        }
        static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pObject.get()))
            ->restoreAfterLoad(pObject.get(), format, 31);
    }
    catch (const WzError&)
    {
        // Setting the record up may be refused; the step itself reports.
    }
    require(!attribute.isErased());
    require(!text.isErased());
    require(!foreign.isErased());
    return 0;
}
