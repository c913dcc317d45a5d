#include "dwfimport/DwfEventReactor.h"

#include <map>
#include <string>

#include "dwfimport/Dwf7ImportModule.h"
#include "dwfimport/w2d/W2dImageFiles.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"

namespace HV_DWF_IMPORT {
namespace {

// Imports run on the caller's thread; the map is not locked.
std::map<WzDbDatabase*, WzSmartPtr<DwfEventReactor>>& dwfReactorMap()
{
    static auto* pMap = new std::map<WzDbDatabase*, WzSmartPtr<DwfEventReactor>>;
    return *pMap;
}

} // namespace

DwfEventReactor* DwfEventReactor::reactorFor(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    auto& reactors = dwfReactorMap();
    const auto found = reactors.find(pDb);
    if (found != reactors.end()) return found->second.get();
    const WzSmartPtr<WzRxEvent> pEvents = rxEventService();
    if (!pEvents) return nullptr;
    WzSmartPtr<DwfEventReactor> pReactor(new WzRxObjectImpl<DwfEventReactor>(), kWzAttach);
    pReactor->m_pDatabase = pDb;
    // The module stays loaded while a reactor of its code is listed.
    if (Dwf7ImportModule* pModule = Dwf7ImportModule::currentInstance())
    {
        pModule->addReference();
        pReactor->m_pModule = pModule;
    }
    pEvents->addReactor(pReactor.get());
    return reactors.emplace(pDb, pReactor).first->second.get();
}

std::size_t DwfEventReactor::liveCount() { return dwfReactorMap().size(); }

void DwfEventReactor::databaseDestroying(WzDbDatabase* pDb)
{
    if (pDb != m_pDatabase) return;
    // Held while the event service and the map let it go.
    const WzSmartPtr<DwfEventReactor> self(this);
    if (const WzSmartPtr<WzRxEvent> pEvents = rxEventService()) pEvents->removeReactor(this);
    dwfReactorMap().erase(pDb);
    m_pDatabase = nullptr;
    m_faces.clear();
    m_images.clear();
    if (WzRxModule* pModule = m_pModule)
    {
        m_pModule = nullptr;
        pModule->releaseReference();
    }
}

void DwfEventReactor::beginSave(WzDbDatabase* pDb, const WzString& intendedName)
{
    if (pDb != m_pDatabase || !pDb) return;
    // A copy: writing opens definitions, whose reactors could register more.
    const std::vector<W2dEmbeddedImage> images = m_images;
    // Numbered names of an extension below the last one taken are all taken.
    std::map<std::u16string, int> numbers;
    for (const W2dEmbeddedImage& image : images) writeEmbeddedImage(image, intendedName, &numbers[image.extension]);
}

} // namespace HV_DWF_IMPORT
