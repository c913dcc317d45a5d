#pragma once
// Code pages of 8-bit text are named by small ids; WzCharMapper converts them.

#include <cstdint>

// A distinct type so that an id never passes for a length or a count.
enum WzCodePageId : std::int32_t
{
    kCodePageUndefined = 0,
    kCodePageAscii = 1,
    kCodePageIso8859_1 = 2,
    kCodePageIso8859_2 = 3,
    kCodePageIso8859_3 = 4,
    kCodePageIso8859_4 = 5,
    kCodePageIso8859_5 = 6,
    kCodePageIso8859_6 = 7,
    kCodePageIso8859_7 = 8,
    kCodePageIso8859_8 = 9,
    kCodePageIso8859_9 = 10,
    kCodePageDos437 = 11,
    kCodePageDos850 = 12,
    kCodePageDos852 = 13,
    kCodePageDos855 = 14,
    kCodePageDos857 = 15,
    kCodePageDos860 = 16,
    kCodePageDos861 = 17,
    kCodePageDos863 = 18,
    kCodePageDos864 = 19,
    kCodePageDos865 = 20,
    kCodePageDos869 = 21,
    kCodePageDos932 = 22,
    kCodePageMacRoman = 23,
    kCodePageBig5 = 24,
    kCodePageKsc5601 = 25,
    kCodePageJohab = 26,
    kCodePageDos866 = 27,
    kCodePageAnsi1250 = 28,
    kCodePageAnsi1251 = 29,
    kCodePageAnsi1252 = 30,
    kCodePageGb2312 = 31,
    kCodePageAnsi1253 = 32,
    kCodePageAnsi1254 = 33,
    kCodePageAnsi1255 = 34,
    kCodePageAnsi1256 = 35,
    kCodePageAnsi1257 = 36,
    kCodePageAnsi874 = 37,
    kCodePageAnsi932 = 38,
    kCodePageAnsi936 = 39,
    kCodePageAnsi949 = 40,
    kCodePageAnsi950 = 41,
    kCodePageAnsi1361 = 42,
    kCodePageUndefinedAlias = 43,
    kCodePageAnsi1258 = 44,
    kCodePageUtf8 = 45,
    // The code page of the running system (a setting of the character mapper).
    kCodePageSystem = 46,
};

// Number of ids with an entry of their own.
inline constexpr int kCodePageCount = 46;
