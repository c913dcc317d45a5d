#pragma once
// The editor command "dwfIn" (group "IMPORTS"): asks for a DWF, DWFx or W2D
// file and the import options, imports it into the command's drawing and
// shows the sheet's background colour. It serves hosts that run commands;
// the converter never does.

#include "runtime/host/WzEdCommandStack.h"

namespace HV_DWF_IMPORT {

class DwfImportCommand : public WzEdCommand
{
public:
    static constexpr const char16_t* kGroupName = u"IMPORTS";
    static constexpr const char16_t* kGlobalName = u"dwfIn";
    // Three pairs of a description and its pattern.
    static constexpr const char16_t* kFileFilter =
        u"Design Web Format (*.dwf)|*.dwf|DWF 2d sheet (*.w2d)|*.w2d|DWFx (*.dwfx)|*.dwfx||";

    WzString groupName() const override { return WzString(kGroupName); }
    WzString globalName() const override { return WzString(kGlobalName); }
    // The context must be a WzDbCommandContext (WzError_NotThatKindOfClass
    // otherwise). Cancelling the file prompt ends the command quietly; a
    // later cancel and the import's errors pass to the caller.
    void execute(WzEdCommandContext* pContext) override;
};

} // namespace HV_DWF_IMPORT
