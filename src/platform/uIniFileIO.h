#pragma once
// Text-file bytes in and out: the encodings our configuration and information files come in, and the
// one safe way to write a file (a temporary name in the same folder, renamed over the old file only
// when everything was written).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "uCp1252.h" // the code page of teANSI

namespace lw {

enum class TTextEncoding {
    teUTF8,    // UTF-8 without byte-order mark
    teUTF8BOM, // UTF-8 with byte-order mark
    teUTF16LE, // UTF-16 little endian with byte-order mark
    teUTF16BE, // UTF-16 big endian with byte-order mark
    teANSI     // Windows code page 1252
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 bytes that may hold stray bytes: every well-formed sequence is kept as it is, every byte that
// is not part of one is read as its Windows-1252 character. The result is always valid UTF-8.
// *hadMultibyte tells whether any well-formed sequence above ASCII was seen.
std::string DecodeMixedUtf8(std::string_view bytes, bool* hadMultibyte = nullptr);
// The text of a file's bytes as UTF-8: UTF-8 with or without byte-order mark, UTF-16 (either byte
// order) with byte-order mark. Bytes that are not valid UTF-8 are read one by one as Windows-1252
// (DecodeMixedUtf8), so one stray byte does not change how the rest of the file reads. A file
// without byte-order mark is teANSI when it has bytes above 0x7F but no UTF-8 sequence at all.
std::string DecodeTextBytes(std::string_view bytes, TTextEncoding* detected = nullptr);
// UTF-8 text as the bytes of a file in the given encoding (byte-order mark included where it has one).
std::string EncodeTextBytes(std::string_view utf8, TTextEncoding encoding);

// Text files of the program are never larger than this; a larger one is refused, not read.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t(256) << 20;
// The whole file, or nothing when it cannot be read: missing, not a regular file (a folder), larger
// than maxBytes, or a read error. The reason, with the path, is in *error when given.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& fileName, std::string* error = nullptr,
                                         std::size_t maxBytes = kMaxTextFileBytes);

// Writes the bytes under a temporary name in the target's folder and renames that over the target
// only when every byte is on disk. On failure the old file is untouched, the temporary file is gone,
// the reason is in *error (when given) and the result is false. A new file gets the old file's
// permission bits when there was one.
bool WriteFileAtomically(const std::filesystem::path& fileName, std::string_view bytes,
                         std::string* error = nullptr);

} // namespace lw
