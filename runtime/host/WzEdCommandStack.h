#pragma once
// Commands that modules announce, and the process-wide command stack that
// keeps them by group (the runtime keeps it in the system registry under
// "WZRX_REGISTERED_COMMANDS"). Names are unique within a group; a search
// without group name walks the groups newest first, so a group moved to the
// top wins.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

class WzRxModule;

// What a running command receives; this system puts nothing in it.
class WzEdCommandContext : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzEdCommandContext)
};

class WzEdCommand : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzEdCommand)

    // Flag bits: searches may skip a disabled command; a search over all
    // groups takes a deferred command only when no other group has the name.
    static constexpr std::uint32_t kDisabled = 0x200;
    static constexpr std::uint32_t kDeferred = 0x800;

    virtual WzString groupName() const = 0;
    virtual WzString globalName() const = 0;
    // The global name unless a command translates it.
    virtual WzString localName() const;
    virtual void execute(WzEdCommandContext* pContext) = 0;
    virtual WzRxModule* module() const;
    virtual void setDisabled(bool bDisabled);
    virtual std::uint32_t flags() const;
};
using WzEdCommandPtr = WzSmartPtr<WzEdCommand>;

using WzEdCommandFunction = void (*)(WzEdCommandContext* pContext);

class WzEdCommandStackReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzEdCommandStackReactor)

    virtual void onCommandAdded(WzEdCommand* pCommand);
    virtual void onCommandRemoving(WzEdCommand* pCommand);
    virtual void onCommandStarting(WzEdCommand* pCommand, WzEdCommandContext* pContext);
    virtual void onCommandFinished(WzEdCommand* pCommand, WzEdCommandContext* pContext);
    virtual void onCommandCancelled(WzEdCommand* pCommand, WzEdCommandContext* pContext);
    virtual void onCommandFailed(WzEdCommand* pCommand, WzEdCommandContext* pContext);
    // A command for a name no group has, or null.
    virtual WzEdCommandPtr resolveUnknownCommand(const WzString& commandName, WzEdCommandContext* pContext);
};
using WzEdCommandStackReactorPtr = WzSmartPtr<WzEdCommandStackReactor>;

// Thrown by executeCommand with kThrowIfUnknown when no command has the name.
class WzEdUnknownCommand
{
};

class WzEdException : public WzError
{
public:
    using WzError::WzError;
};

// Thrown by a command that the user cancelled.
class WzEdCancel : public WzEdException
{
public:
    WzEdCancel() : WzEdException(eOk) {}
    using WzEdException::WzEdException;
};

class WzEdCommandStack : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzEdCommandStack)

    // Search options of lookupCommand and executeCommand.
    static constexpr std::uint32_t kGlobalNames = 1;
    static constexpr std::uint32_t kLocalNames = 2;
    static constexpr std::uint32_t kSkipDisabled = 8;
    static constexpr std::uint32_t kThrowIfUnknown = 0x10;

    using ReactorArray = WzArray<WzEdCommandStackReactorPtr>;

    virtual void addReactor(WzEdCommandStackReactor* pReactor) = 0;
    virtual void removeReactor(WzEdCommandStackReactor* pReactor) = 0;
    // The reactor list, sharing its buffer until either side changes.
    virtual ReactorArray reactors() const = 0;
    // Builds a command (a null module means the module now initialising) and adds it.
    virtual WzEdCommandPtr addCommand(const WzString& groupName, const WzString& globalName,
                                      const WzString& localName, std::uint32_t flags,
                                      WzEdCommandFunction pfnFunction, WzRxModule* pModule = nullptr) = 0;
    // WzError 27 when the group already has the global or the local name.
    virtual void addCommand(WzEdCommand* pCommand) = 0;
    // The commands of one group; WzError 38 for an unknown group.
    virtual WzRxIteratorPtr newCommandIterator(const WzString& groupName) = 0;
    // Every command of every group.
    virtual WzRxIteratorPtr newCommandIterator() = 0;
    // The groups in priority order; each object is the group's global-name dictionary.
    virtual WzRxIteratorPtr newGroupIterator() = 0;
    virtual WzEdCommandPtr lookupCommand(const WzString& commandName, std::uint32_t options,
                                         const WzString& groupName = WzString()) = 0;
    virtual void executeCommand(const WzString& commandName, WzEdCommandContext* pContext, std::uint32_t options,
                                const WzString& groupName = WzString()) = 0;
    virtual void executeCommand(WzEdCommand* pCommand, WzEdCommandContext* pContext) = 0;
    virtual void removeCommand(WzEdCommand* pCommand) = 0;
    // WzError 5 for an unknown group or command.
    virtual void removeCommand(const WzString& groupName, const WzString& globalName) = 0;
    virtual void removeGroup(const WzString& groupName) = 0;
    // 0, or 26 ("Key not found") for an unknown group.
    virtual WzResult moveGroupToTop(const WzString& groupName) = 0;
};
using WzEdCommandStackPtr = WzSmartPtr<WzEdCommandStack>;

// One command group of the stack: its commands by global and by local name.
class GroupHolder : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(GroupHolder)

    GroupHolder();

    WzRxDictionaryPtr m_pGlobalNames;
    WzRxDictionaryPtr m_pLocalNames;
    GroupHolder* m_pPrev = nullptr;
    GroupHolder* m_pNext = nullptr;
};

// The stack in the system registry, or null when missing or of another class.
WzEdCommandStackPtr registeredCommands();
