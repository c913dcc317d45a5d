#pragma once
// Multiline-text contents as the 8-bit text older files keep: format codes
// stay as they are, text is encoded in the code page its font needs.

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/text/WzCodePage.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbObjectId;

// The text read into fragments from the text style given (a style that does
// not open falls back to the drawing's first one) and each fragment encoded
// in the code page its font needs: a fragment in a big font takes the big
// font's page, one whose font code names a character set that set's page,
// any other the drawing's. The codes before a fragment's characters stay as
// they are, and a non-breaking space is written "\~".
struct WzCodePageRun
{
    std::size_t start;  // the run's first byte
    WzCodePageId page;  // the page its bytes are in
};
struct WzCodePageText
{
    WzAnsiString text;  // marked with the page of its characters that are no ASCII
    bool onePage = true;  // false when those characters lie in several pages
    std::vector<WzCodePageRun> runs;  // in order, each until the next one starts
};
WzCodePageText toCodePageTextPieces(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);
WzAnsiString toCodePageText(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);

// The code page a font code names (the 8-bit text after "\f" or "\F"): its
// character-set option when not 0, else the page its font or big-font name
// maps to; 0 when it names none.
WzCodePageId codePageOfFontCode(const std::string& code);

// Contents kept 8-bit, decoded again: in the drawing's code page, except
// that text without font codes and escapes takes the page its text style's
// font file maps to, and text with font codes takes, piece by piece, the
// page each font code names.
WzString convertLegacyContents(const std::string& contents, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);

// Text a reader took as 8-bit text in the drawing's code page, decoded again
// by convertLegacyContents; empty when there is nothing to decode again
// (plain ASCII, or text whose bytes are not those the file held).
WzString decodeEightBitTextAgain(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);
