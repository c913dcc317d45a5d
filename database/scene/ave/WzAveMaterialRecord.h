/*
 * Walks one material record from front to back, handing IO the field of WzAveMaterialImpl that
 * belongs at each place. The order of the calls is the record's format. A step moved by mistake
 * still leaves reader and writer in agreement, so a round trip does not reveal it, yet stored
 * records would then be read into the wrong fields. The skip steps stand for items that have no
 * field.
 */
#pragma once
// The layout of an "AVE_MATERIAL" record, written once for both directions:
// the reader and the writer walk the same steps, so they always agree. IO is
// WzAveMaterialReader or WzAveMaterialWriter (WzAveMaterial.cpp).

#include "database/scene/ave/WzAveMaterialImpl.h"

namespace wzave
{
// "{", "}" pairs and the runs of constants the renderer wrote between the
// values.
template <class IO>
void aveSkippedChannel(IO& io)
{
    io.skipText();
    io.skipReal(0.0);
    io.open();
    io.close();
    io.skipReal(0.0);
    io.open();
    io.close();
    io.skipReal(0.0);
    // Closes a brace the caller has opened: two are opened here and three closed.
    io.close();
}

// Opens two braces and closes one, so the group stays open for the factor that follows the colour.
// At the ambient colour the depth goes from 2 to 4 and back to 3, and the aveSkippedChannel after
// the factor returns it to 2.
template <class IO>
void aveColour(IO& io, double (&rgb)[3])
{
    io.open();
    io.open();
    io.point(rgb);
    io.close();
}

template <class IO>
void aveMaterialRecord(IO& io, WzAveMaterialImpl& m)
{
    // Header.
    io.open();
    io.text(m.m_name);
    io.text(m.m_headerText);
    io.text(m.m_description);
    io.open();
    io.close();
    // Colours.
    io.open();
    io.int16(m.m_attributeFlags);
    aveColour(io, m.m_ambientColor);
    io.real(m.m_ambientFactor);
    aveSkippedChannel(io);
    aveColour(io, m.m_diffuseColor);
    io.real(m.m_diffuseFactor);
    io.skipText();
    io.skipReal(0.0);
    // The one slot that is given the whole material; no other step here passes on the procedural
    // name and bytes.
    io.mapSlot(m.m_diffuseMap, &m);
    io.real(m.m_diffuseMap.m_blend);
    io.mapSlot(m.m_secondMap, nullptr);
    io.real(m.m_secondMap.m_blend);
    io.close();
    aveColour(io, m.m_specularColor);
    io.real(m.m_specularFactor);
    aveSkippedChannel(io);
    io.open();
    io.int16(m.m_opacityValue);
    io.open();
    io.skipInt(1);
    io.open();
    io.opacity(m.m_transparency);
    io.skipReal(1.0);
    io.skipText();
    io.skipReal(0.0);
    io.mapSlot(m.m_opacityMap, nullptr);
    io.real(m.m_opacityMap.m_blend);
    io.open();
    io.close();
    io.skipReal(0.0);
    io.close();
    io.close();
    // By reference, because a reader stores into the array through this same step.
    for (double& v : m.m_opacityReals) io.real(v);
    io.close();
    io.open();
    io.skipReal(0.0);
    io.skipReal(0.0);
    aveSkippedChannel(io);
    io.open();
    io.real(m.m_roughness);
    io.skipReal(1.0);
    aveSkippedChannel(io);
    // Bump and specular maps.
    io.close();
    io.open();
    io.skipInt(0);
    // The bump and specular maps have their blend before the slot, the other three maps after it.
    io.real(m.m_bumpMap.m_blend);
    io.mapSlot(m.m_bumpMap, nullptr);
    io.skipReal(0.0);
    io.open();
    io.close();
    io.skipReal(0.0);
    io.close();
    io.open();
    io.skipReal(0.0);
    io.open();
    io.open();
    io.skipPoint();
    io.close();
    io.skipReal(0.0);
    aveSkippedChannel(io);
    io.close();
    io.open();
    io.open();
    io.skipInt(0);
    io.open();
    io.skipReal(0.0);
    io.skipReal(0.0);
    aveSkippedChannel(io);
    io.close();
    io.real(m.m_specularMap.m_blend);
    io.mapSlot(m.m_specularMap, nullptr);
    io.skipPoint();
    io.skipPoint();
    io.skipPoint();
    io.int16(m.m_specularValue);
    io.close();
    io.open();
    io.open();
    io.skipReal(0.0);
    io.skipReal(0.0);
    io.open();
    // The branch opens one brace and its aveSkippedChannel closes it, so the close below matches
    // the open before the flag either way. When the branch is not taken, m_refractionIndex keeps
    // the value it had, 1.0 in a new material.
    if (io.flag(1))
    {
        io.open();
        io.real(m.m_refractionIndex);
        io.skipReal(0.0);
        aveSkippedChannel(io);
    }
    io.close();
    io.close();
    io.skipInt(0);
    io.skipReal(0.0);
    io.open();
    io.close();
    io.close();
    io.open();
    io.close();
    io.close();
    // Trailer.
    io.open();
    io.int32(m.m_trailerInt);
    io.skipInt(0);
    io.skipInt(0);
    io.open();
    io.int16(m.m_trailerShort);
    io.skipInt(0);
    io.skipInt(0);
    io.skipReal(0.0);
    io.close();
    io.skipInt(0);
    io.skipInt(0);
    io.open();
    io.close();
    io.close();
    io.open();
    for (double& v : m.m_trailerReals) io.real(v);
    io.close();
    io.convertedHandle(m.m_convertedHandle);
    io.close();
}
} // namespace wzave
