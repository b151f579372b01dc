#include "uAtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <streambuf>
#include <vector>

namespace lw {

namespace fs = std::filesystem;

fs::path ResolveLinkTarget(const fs::path& path) {
    fs::path cur = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        std::error_code ec;
        const fs::path next = fs::read_symlink(cur, ec);
        if (ec)
            throw EWriteError("Cannot read the link " + cur.string() + ": " + ec.message(), ec.value(), path);
        cur = next.is_absolute() ? next : cur.parent_path() / next;
    }
    throw EWriteError("Too many links: " + path.string(), ELOOP, path);
}

// Buffers writes onto the descriptor and remembers the first failure.
class TAtomicFile::TBuf : public std::streambuf {
public:
    explicit TBuf(int fd) : FFd(fd), FData(1 << 16) { setp(FData.data(), FData.data() + FData.size()); }
    int Error = 0;
    bool FlushAll() {
        const char* p = pbase();
        size_t left = static_cast<size_t>(pptr() - pbase());
        while (left > 0 && Error == 0) {
            const ssize_t n = ::write(FFd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Error = errno;
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        setp(FData.data(), FData.data() + FData.size());
        return Error == 0;
    }

protected:
    int_type overflow(int_type c) override {
        if (!FlushAll()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return FlushAll() ? 0 : -1; }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            if (pptr() == epptr() && !FlushAll()) return done;
            const std::streamsize room = epptr() - pptr();
            const std::streamsize k = std::min(room, n - done);
            std::memcpy(pptr(), s + done, static_cast<size_t>(k));
            pbump(static_cast<int>(k));
            done += k;
        }
        return done;
    }

private:
    int FFd;
    std::vector<char> FData;
};

TAtomicFile::TAtomicFile(const fs::path& target) : FTarget(target) {
    if (target.empty() || !target.has_filename())
        throw EWriteError("Cannot write " + target.string() + ": " + std::strerror(EINVAL), EINVAL, target);
    FFinal = ResolveLinkTarget(target);
    std::error_code ec;
    if (fs::is_directory(FFinal, ec))
        throw EWriteError("Cannot write " + target.string() + ": " + std::strerror(EISDIR), EISDIR, target);
    std::string tmpl = FFinal.string() + ".XXXXXX";
    FFd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (FFd < 0) {
        const int err = errno;
        throw EWriteError("Cannot create a file beside " + target.string() + ": " + std::strerror(err), err,
                          target);
    }
    FPartial = tmpl;
    ::flock(FFd, LOCK_EX | LOCK_NB);
    FBuf = std::make_unique<TBuf>(FFd);
    FStream = std::make_unique<std::ostream>(FBuf.get());
}

TAtomicFile::~TAtomicFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FCommitted && !FPartial.empty()) ::unlink(FPartial.c_str());
}

void TAtomicFile::Fail(const std::string& what, int err) {
    throw EWriteError(what + " " + FTarget.string() + ": " + std::strerror(err), err, FTarget);
}

void TAtomicFile::Write(std::string_view bytes) {
    FStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (FBuf->Error) Fail("Cannot write", FBuf->Error);
}

std::ostream& TAtomicFile::Stream() {
    return *FStream;
}

void TAtomicFile::Commit() {
    if (FCommitted) return;
    FStream->flush();
    if (FBuf->Error) Fail("Cannot write", FBuf->Error);
    if (!*FStream) Fail("Cannot write", EIO);
    struct stat old {};
    mode_t mode;
    if (::stat(FFinal.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FFd, mode) != 0) Fail("Cannot write", errno);
    if (::fsync(FFd) != 0) Fail("Cannot write", errno);
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("Cannot write", errno);
    if (std::rename(FPartial.c_str(), FFinal.c_str()) != 0) Fail("Cannot replace", errno);
    FCommitted = true;
}

bool IsPartialFileName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != 6) return false;
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

} // namespace lw
