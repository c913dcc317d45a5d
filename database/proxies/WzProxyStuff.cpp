#include "database/proxies/WzProxyStuff.h"

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/proxies/WzDbProxyWrappers.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDrawingClasses.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

void WzProxyStuff::prepareForOut(WzDbFiler* pFiler)
{
    const int version = pFiler->fileVersion();
    const int kind = pFiler->kind();
    bool isDxf = false;
    if (kind == WzDbFiler::FileFiler)
        if (WzRxObject* p = pFiler->queryProtocol(WzDbDxfFiler::desc()))
        {
            isDxf = true;
            p->releaseReference();
        }
    m_data.chooseWrittenForm(kind, isDxf, version);
}

void WzProxyStuff::setWrapperClass()
{
    m_data.markAsWrapper(entityImpl() ? WzDbProxyEntityWrapper::desc() : WzDbProxyObjectWrapper::desc());
}

void WzProxyStuff::addClassToDatabase(WzDbDatabase* pDb)
{
    if (!pDb || !m_data.m_pClass) throw WzError(eInvalidInput);
    const WzString name = m_data.m_pClass->className();
    if (pDb->drawingClasses().getAt(name)) return;
    pDb->addDrawingClass(m_data.m_pClass.get(), false);
}

namespace
{
const char16_t kRoundTripApp[] = u"AcadProxyRoundTripData";
}

bool WzProxyStuff::wrapForSave(WzDbObject* pObject, int targetVersion)
{
    // Wrapped already (by an earlier save, or read so): its extended data
    // names the class it stands for, which wrapping again would replace by
    // the wrapper's own.
    if (m_data.m_bWrapper) return false;
    if (entityImpl() && before(targetVersion, WzDwgVersion::AC1012)) return false;
    if (!(targetVersion < m_data.m_fileVersion && targetVersion <= dwgCode(WzDwgVersion::AC1014))) return false;
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) throw WzError(eNoDatabase);
    // What the wrapper class hides: the class number before the class is
    // replaced, the versions and the kind of the data.
    std::int32_t number = 0;
    if (m_data.m_pClass && pDb->drawingClasses().has(m_data.m_pClass->className()))
    {
        try
        {
            number = dwgClassNumber(pDb, m_data.m_pClass.get());
        }
        catch (const WzError&)
        {
            // Listed past what a 16-bit class number reaches: no number
            // names it, so it goes as an unlisted class (0).
        }
    }
    const std::uint32_t versions =
        (std::uint32_t(m_data.m_maintenance) << 16) | (std::uint32_t(m_data.m_fileVersion) & 0xFFFFu);
    pDb->registerAppName(WzString(kRoundTripApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(kRoundTripApp));
    pHead->setNextBuffer(WzResBuf::newInt32Buffer(1071, number).get())
        ->setNextBuffer(WzResBuf::newInt32Buffer(1071, std::int32_t(versions)).get())
        ->setNextBuffer(WzResBuf::newInt16Buffer(1070, m_data.m_bDxfData ? 1 : 0).get());
    pObject->setXData(pHead.get());
    setWrapperClass();
    addClassToDatabase(pDb);
    return true;
}

bool WzProxyStuff::restoreFromRoundTrip(WzDbObject* pObject)
{
    if (!m_data.m_bWrapper || !pObject) return false;
    WzDbDatabase* pDb = pObject->database();
    if (!pDb) return false;
    const WzResBufPtr pHead = pObject->xData(WzString(kRoundTripApp));
    if (!pHead) return false;
    const WzResBufPtr pNumber = pHead->next();
    const WzResBufPtr pVersions = pNumber ? pNumber->next() : nullptr;
    const WzResBufPtr pKind = pVersions ? pVersions->next() : nullptr;
    if (!pKind || pNumber->typeCode() != 1071 || pVersions->typeCode() != 1071 || pKind->typeCode() != 1070)
        return false;
    // A class number is 16 bits: a wider value names no class, whatever its
    // low bits say.
    const std::int32_t number = pNumber->int32Value();
    if (number < 0 || number > 0xFFFF) return false;
    WzRxClass* pClass = dwgClassForNumber(pDb, std::uint32_t(number));
    if (!pClass) return false;
    const std::uint32_t versions = std::uint32_t(pVersions->int32Value());
    m_data.m_pClass = WzRxClassPtr(pClass);
    m_data.m_fileVersion = std::int16_t(versions & 0xFFFFu);
    m_data.m_maintenance = std::int32_t(versions >> 16);
    m_data.m_bDxfData = pKind->int16Value() != 0;
    m_data.m_bWrapper = false;
    // The group without the four items: a lone name removes it.
    const WzResBufPtr pRest = WzResBuf::newStringBuffer(1001, WzString(kRoundTripApp));
    pRest->setNextBuffer(pKind->next().get());
    pObject->setXData(pRest.get());
    return true;
}

WzSmartPtr<WzDwgR21FileSplitStream> castToR21FileSplitStream(WzDwgStream* pStream)
{
    if (!pStream) return nullptr;
    WzRxObject* p = pStream->queryProtocol(WzDwgR21FileSplitStream::desc());
    return WzSmartPtr<WzDwgR21FileSplitStream>(static_cast<WzDwgR21FileSplitStream*>(p), kWzAttach);
}
