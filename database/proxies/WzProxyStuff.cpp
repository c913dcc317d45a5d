#include "database/proxies/WzProxyStuff.h"

#include "database/fileio/WzDbFiler.h"
#include "database/fileio/WzDwgFileStream.h"
#include "database/proxies/WzDbProxyWrappers.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/WzError.h"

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

bool WzProxyStuff::wrapForSave(WzDbDatabase* pDb, int targetVersion)
{
    if (entityImpl() && before(targetVersion, WzDwgVersion::AC1012)) return false;
    if (!(targetVersion < m_data.m_fileVersion && targetVersion <= dwgCode(WzDwgVersion::AC1014))) return false;
    setWrapperClass();
    addClassToDatabase(pDb);
    return true;
}

WzSmartPtr<WzDwgR21FileSplitStream> castToR21FileSplitStream(WzDwgStream* pStream)
{
    if (!pStream) return nullptr;
    WzRxObject* p = pStream->queryProtocol(WzDwgR21FileSplitStream::desc());
    return WzSmartPtr<WzDwgR21FileSplitStream>(static_cast<WzDwgR21FileSplitStream*>(p), kWzAttach);
}
