/*
 * Converts text files between their bytes on disk and UTF-8 in memory, and moves those bytes in
 * and out. Reading chains ReadFileBytes, which fetches raw bytes up to a size limit, with
 * DecodeTextBytes, which picks the encoding from the byte-order mark or, without one, from the
 * content. Writing goes the other way, through EncodeTextBytes and then WriteFileAtomically. No
 * state is kept between calls. The decoders replace or reinterpret malformed input instead of
 * reporting it, while the disk functions return failure with an optional reason.
 */
#include "uIniFileIO.h"
#include "uAtomicFile.h"
#include "uCp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[k]);
        const auto b = static_cast<unsigned char>(bytes[k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // Works in whole two-byte units, so an odd byte at the end is dropped.
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        char32_t cp = unit(k);
        // A high surrogate needs a complete second unit after it; one at the very end falls to the
        // branch below and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && k + 3 < bytes.size()) {
            const char16_t lo = unit(k + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                k += 2;
            } else {
                // Only the broken half is consumed; the unit after it is decoded on its own in the
                // next round, so a normal character there survives.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string EncodeUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    // The mark takes the same path as the text, so it comes out as FF FE or FE FF, the two forms
    // DecodeTextBytes looks for.
    put(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        if (!NextUtf8(utf8, i, cp)) {
            cp = 0xFFFD;
            // Stepping one byte by hand keeps the loop moving after a failed decode; each bad byte
            // yields its own U+FFFD.
            ++i;
        }
        if (cp >= 0x10000) {
            // The reverse of the pairing in DecodeUtf16: 0x1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();)
        if (!NextUtf8(bytes, i, cp)) return false;
    return true;
}

std::string DecodeMixedUtf8(std::string_view bytes, bool* hadMultibyte) {
    // Pure ASCII (the common case) needs no decoding.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (hadMultibyte) *hadMultibyte = false;
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        char32_t cp;
        if (NextUtf8(bytes, i, cp)) {
            multibyte = multibyte || cp >= 0x80;
            out.append(bytes.substr(start, i - start));
            continue;
        }
        // Reinterprets a single byte and then tries UTF-8 again, so E9 20 C3 A9 becomes "é é" and
        // still counts as having a multibyte sequence.
        const auto b = static_cast<unsigned char>(bytes[i]);
        AppendUtf8(out, Cp1252ToUnicode(b));
        ++i;
    }
    if (hadMultibyte) *hadMultibyte = multibyte;
    return out;
}

std::string DecodeTextBytes(std::string_view bytes, TTextEncoding* detected) {
    auto set = [&](TTextEncoding e) {
        if (detected) *detected = e;
    };
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        set(TTextEncoding::teUTF8BOM);
        return DecodeMixedUtf8(bytes.substr(3));
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        set(TTextEncoding::teUTF16LE);
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        set(TTextEncoding::teUTF16BE);
        return DecodeUtf16(bytes.substr(2), true);
    }
    // Unchanged text means every byte was valid UTF-8, which covers ASCII and empty files. The
    // bytes 63 61 66 E9 change and hold no sequence, so they are teANSI; with one real sequence
    // elsewhere the file would be teUTF8.
    bool multibyte = false;
    std::string text = DecodeMixedUtf8(bytes, &multibyte);
    // A file with no UTF-8 sequence at all but bytes above 0x7F was written in the ANSI code page.
    const bool valid = text.size() == bytes.size() && text == bytes;
    set(valid || multibyte ? TTextEncoding::teUTF8 : TTextEncoding::teANSI);
    return text;
}

std::string EncodeTextBytes(std::string_view utf8, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::teUTF8:
        return std::string(utf8);
    case TTextEncoding::teUTF8BOM:
        return "\xEF\xBB\xBF" + std::string(utf8);
    case TTextEncoding::teUTF16LE:
        return EncodeUtf16(utf8, false);
    case TTextEncoding::teUTF16BE:
        return EncodeUtf16(utf8, true);
    case TTextEncoding::teANSI:
        return Utf8ToCp1252(utf8);
    }
    return std::string(utf8);
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& fileName, std::string* error,
                                         std::size_t maxBytes) {
    // Takes the error number as an argument, so errno is captured before the string building here
    // can change it.
    auto fail = [&](const std::string& what, int err) -> std::optional<std::string> {
        if (error) *error = what + " " + fileName.string() + ": " + std::strerror(err);
        return std::nullopt;
    };
    // Non-blocking, so that a pipe in the file's place is refused instead of waited on.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("Cannot open", errno);
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks below apply to the very file that is
    // read.
    if (::fstat(fd, &st) != 0) return fail("Cannot read", errno);
    if (S_ISDIR(st.st_mode)) return fail("Cannot read", EISDIR);
    if (!S_ISREG(st.st_mode)) return fail("Cannot read", EINVAL);
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail("Cannot read", EFBIG);
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Cannot read", errno);
        }
        if (n == 0) break;
        // Checked again while reading because the file can grow after fstat; testing before the
        // append keeps data within maxBytes.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) return fail("Cannot read", EFBIG);
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

bool WriteFileAtomically(const std::filesystem::path& fileName, std::string_view bytes, std::string* error) {
    // An exception from Write skips Commit. Only EWriteError becomes a false result; others, such
    // as a failed allocation, reach the caller.
    try {
        TAtomicFile file(fileName);
        file.Write(bytes);
        file.Commit();
        return true;
    } catch (const EWriteError& e) {
        if (error) *error = e.what();
        return false;
    }
}

} // namespace lw
