#pragma once
// The one Windows-1252 codec of the program: stroke files, INI files, artwork information and the
// container's entry names all read and write the code page through it, so a byte means the same
// character everywhere.
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1
// control of the same number (U+0081 ...), as Windows' own conversion (MultiByteToWideChar with
// best fit) does; they encode back to the same byte, so every byte survives a round trip.
#include <string>
#include <string_view>

namespace lw {

// The code point of one byte.
char32_t Cp1252ToUnicode(unsigned char b);
// The byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t cp);

// Windows-1252 bytes to UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; a character the code page cannot hold, and a byte that is not part of a
// well-formed UTF-8 sequence, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// One UTF-8 sequence at s[i]: its code point, and i advanced past it. False for a malformed or
// overlong sequence, a surrogate or a value above U+10FFFF (i unchanged).
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp);
// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace lw
