#pragma once
// The text style part of the traits a drawable fills: a text style record
// hands its drawing style to traits objects that implement this beside the
// drawable traits.

class WzGiTextStyle;

class WzGiTextStyleTraits
{
public:
    virtual ~WzGiTextStyleTraits() = default;
    virtual void setTextStyle(const WzGiTextStyle& style) = 0;

protected:
    WzGiTextStyleTraits() = default;
};
