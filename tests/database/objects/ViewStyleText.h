/*
 * Turns the implementation object behind a style into a single string, so one string comparison
 * covers the listed fields and a failure prints both sides. implOf gets from the public style to
 * its implementation, describe streams the fields into a VsOut, and VsOut formats each by its
 * type. The text carries values without field names, so they are told apart by their order alone,
 * and both sides must be made with the same precision and colour setting.
 */
#pragma once
// The fields of a detail or section view style as one line of text (ids by
// handle, colours by value and names, doubles to the digits asked, colours left out on request), for the tests that
// compare styles whole.

#include <sstream>
#include <string>
#include <type_traits>

#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbSectionViewStyle.h"

namespace view_style_text
{
// A unit of 128 or more becomes '?', so u"Ж1" gives "?1" and names that differ only in such
// letters compare equal.
inline std::string vsText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.charAt(i) < 128 ? s.charAt(i) : '?');
    return out;
}

struct VsOut
{
    std::ostringstream out;
    VsOut(int precision, bool colours) : withColours(colours) { out.precision(precision); }
    bool withColours;
    VsOut& operator<<(const WzDbObjectId& id)
    {
        // A null id prints as #0 and its handle is not asked for.
        out << " #" << (id.isNull() ? 0 : id.handleRef().value());
        return *this;
    }
    VsOut& operator<<(const WzCmColor& c)
    {
        if (!withColours)
        {
            // The placeholder keeps the place of the colour, so the fields after it still line up.
            out << " c-";
            return *this;
        }
        // The stream stays in hex until told otherwise: without std::dec a later flag of 102 would
        // print as 66.
        out << " c" << std::hex << c.color() << std::dec << '/' << vsText(c.colorName()) << '/' << vsText(c.bookName());
        return *this;
    }
    VsOut& operator<<(const WzString& s)
    {
        out << " '" << vsText(s) << "'";
        return *this;
    }
    template <class T> VsOut& operator<<(const T& v)
    {
        // The plus promotes small integers, so an 8-bit 65 prints as 65 and not as 'A'.
        out << ' ' << +v;
        return *this;
    }
};

inline std::string describe(const WzDbDetailViewStyleImpl& r, int precision = 17, bool colours = true)
{
    VsOut o(precision, colours);
    o << r.m_description << r.m_displayName << r.m_flags << r.m_styleFlags << r.m_identifierStyleId
      << r.m_identifierColor << r.m_identifierHeight << r.m_arrowSymbolId << r.m_arrowSymbolColor << r.m_arrowSymbolSize
      << r.m_identifierExcludeCharacters << r.m_identifierOffset << r.m_identifierPlacement << r.m_boundaryLinetypeId
      << r.m_boundaryLineweight << r.m_boundaryColor << r.m_viewLabelTextStyleId << r.m_viewLabelTextColor
      << r.m_viewLabelTextHeight << r.m_viewLabelAttachment << r.m_viewLabelOffset << r.m_viewLabelAlignment
      << r.m_viewLabelPattern << r.m_connectionLinetypeId << r.m_connectionLineweight << r.m_connectionColor
      << r.m_borderLinetypeId << r.m_borderLineweight << r.m_borderColor << r.m_modelEdge;
    return o.out.str();
}

inline std::string describe(const WzDbSectionViewStyleImpl& r, int precision = 17, bool colours = true)
{
    VsOut o(precision, colours);
    o << r.m_description << r.m_displayName << r.m_flags << r.m_styleFlags << r.m_identifierStyleId
      << r.m_identifierColor << r.m_identifierHeight << r.m_identifierExcludeCharacters << r.m_arrowStartSymbolId
      << r.m_arrowEndSymbolId << r.m_arrowSymbolColor << r.m_arrowSymbolSize << r.m_arrowSymbolExtensionLength
      << r.m_planeLineweight << r.m_planeColor << r.m_planeLinetypeId << r.m_bendColor << r.m_bendLineweight
      << r.m_bendLinetypeId << r.m_bendLineLength << r.m_endLineLength << r.m_viewLabelTextStyleId
      << r.m_viewLabelTextColor << r.m_viewLabelTextHeight << r.m_viewLabelOffset << r.m_viewLabelAttachment
      << r.m_viewLabelAlignment << r.m_viewLabelPattern << r.m_hatchPattern << r.m_hatchColor
      << r.m_hatchBackgroundColor << r.m_hatchScale << r.m_hatchTransparency << r.m_hatchSectionFlag1
      << r.m_hatchSectionFlag2 << r.m_identifierPosition << r.m_identifierOffset << r.m_arrowPosition
      << r.m_endLineOvershoot << " angles";
    // The angles come last because their number varies.
    for (const double a : r.m_hatchAngles) o << a;
    return o.out.str();
}

template <class T> auto* implOf(const T* p)
{
    using Impl = std::conditional_t<std::is_same_v<T, WzDbDetailViewStyle>, WzDbDetailViewStyleImpl,
                                    WzDbSectionViewStyleImpl>;
    // The cast is unchecked, and any T but the detail style is taken for a section style.
    return static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
}

} // namespace view_style_text
