#pragma once
// The two renderings of a multiline attribute's value: the attachment of the
// embedded multiline text from the single-line alignment modes and back, and
// the conversion of the underline and overline codes between a single-line
// text string and multiline contents.

#include "runtime/text/WzString.h"

namespace wzattribute
{
// 1..9 (top left to bottom right) for the text's horizontal and vertical
// modes; aligned, middle and fit give 1, as does baseline.
int mtextAttachmentForModes(int horizontalMode, int verticalMode);
// The reverse: columns give horizontal 0, 1, 2 and rows vertical 3, 2, 1.
void textModesForAttachment(int attachment, int& horizontalMode, int& verticalMode);
// "%%U" and "%%O" (upper case only) open a "{\L" or "{\O" group and close it
// with "}", with one state for both; everything else is copied.
WzString singleLineToMTextCodes(const WzString& text);
// The contents as one single-line string: groups and formatting codes go,
// stacks and paragraphs become "\P", underline and overline become "%%U" and
// "%%O" toggles that are closed at every line end and reopened after it.
WzString mtextToSingleLine(const WzString& contents);
} // namespace wzattribute
