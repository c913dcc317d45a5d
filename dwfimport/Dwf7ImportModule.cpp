/*
 * Puts the import command on the host's command stack while the module is initialised, and
 * publishes the module through an atomic pointer that currentInstance reads. uninitApp undoes what
 * initApp did; without a command stack the pointer alone is set and cleared.
 */
#include "dwfimport/Dwf7ImportModule.h"

#include <atomic>

#include "dwfimport/DwfImporter.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace HV_DWF_IMPORT {
namespace {
std::atomic<Dwf7ImportModule*> g_pCurrentDwfModule{nullptr};
} // namespace

void Dwf7ImportModule::initApp()
{
    if (const WzEdCommandStackPtr pStack = registeredCommands())
        if (!pStack->lookupCommand(m_command.globalName(), WzEdCommandStack::kGlobalNames, m_command.groupName()))
            pStack->addCommand(&m_command);
    g_pCurrentDwfModule.store(this, std::memory_order_release);
}

void Dwf7ImportModule::uninitApp()
{
    // Compared by address: a command of the same names that was there first, which initApp left in
    // place, is not removed.
    if (const WzEdCommandStackPtr pStack = registeredCommands())
        if (pStack->lookupCommand(m_command.globalName(), WzEdCommandStack::kGlobalNames, m_command.groupName()).get() ==
            &m_command)
            pStack->removeCommand(m_command.groupName(), m_command.globalName());
    // A failed exchange overwrites its first argument, hence the local copy.
    Dwf7ImportModule* pSelf = this;
    g_pCurrentDwfModule.compare_exchange_strong(pSelf, nullptr, std::memory_order_acq_rel);
}

WzRxObjectPtr Dwf7ImportModule::createImporter() { return WzRxObjectPtr(DwfImporter::createObject().get()); }

Dwf7ImportModule* Dwf7ImportModule::currentInstance() noexcept
{
    return g_pCurrentDwfModule.load(std::memory_order_acquire);
}

} // namespace HV_DWF_IMPORT

WzRxModule* wzDwfImportModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<HV_DWF_IMPORT::Dwf7ImportModule>(moduleName);
}
