#pragma once
// The visual-style variables (VSEDGES, VSFACESTYLE and the others): each
// reads a property of the active viewport's visual style. A change never
// touches a shared named style: the viewport first gets a private copy
// (type 10, key "*A<n>"), and every later change edits that copy.

#include <cstdint>

#include "runtime/values/WzCmColor.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbVisualStyle;
class WzResBuf;
class WzString;

enum class WzVsVar : std::uint8_t
{
    Backgrounds,
    EdgeColor,
    EdgeJitter,
    EdgeLex,
    EdgeOverhang,
    Edges,
    EdgeSmooth,
    FaceColorMode,
    FaceHighlight,
    FaceOpacity,
    FaceStyle,
    HaloGap,
    IntersectionColor,
    IntersectionEdges,
    IntersectionLtype,
    IsoOnTop,
    LightingQuality,
    MaterialMode,
    MonoColor,
    ObscuredColor,
    ObscuredEdges,
    ObscuredLtype,
    OccludedColor,
    OccludedEdges,
    OccludedLtype,
    Shadows,
    SilhEdges,
    SilhWidth,
};

// The value in a new buffer: text (5005) for the colour variables, a 16-bit
// integer (5003) for the others.
WzSmartPtr<WzResBuf> getVisualStyleVar(WzDbDatabase* pDb, WzVsVar var);
// What must hold before anything is opened for write (a usable colour text,
// the other of VSEDGES and VSFACESTYLE not 0); throws the variable error.
// The range itself is checked by the caller.
void checkVisualStyleVar(WzDbDatabase* pDb, WzVsVar var, const WzResBuf* pValue);
// Stores a checked value into the style from openVisualStyleForChange.
void applyVisualStyleVar(WzDbDatabase* pDb, WzVsVar var, const WzResBuf* pValue);

// The active viewport's style, else the "2dWireframe" entry; 20 "Null
// object pointer" when neither opens. Open for read.
WzSmartPtr<WzDbVisualStyle> openViewportVisualStyle(WzDbDatabase* pDb);
// The viewport's private copy, made when its style is a shared one; open
// for write.
WzSmartPtr<WzDbVisualStyle> openVisualStyleForChange(WzDbDatabase* pDb);

// "BYENTITY" for no colour, otherwise the units formatter's colour text.
WzString colorToSysVarText(std::uint32_t color);
// "BYENTITY"/"257" no colour, "BYLAYER"/"256" by layer (quotes and letter
// case aside); any other text through the colour parser, where a failure
// or a by-layer colour is the variable error of `name`.
WzCmColor colorFromSysVarText(const WzString& text, const WzString& name);
// Keeps face lighting and colour mode consistent with shown (flag set) or
// hidden obscured edges.
void adjustForObscuredEdges(WzDbVisualStyle* pStyle, bool flag);
