/*
 * Runs ImageMagick's command-line tools as child processes to encode, tile and layer pictures.
 * Argument builders prepare the command, RunConverter hands it to RunProcess and routes the tool's
 * output to the progress reporter, and the callers then check that the expected file exists.
 * ConvertImageViaMagick works in a private temporary folder and moves the result out last. The
 * last error and the current reporter are plain globals that RunConverter sets anew, so runs must
 * not overlap and an error has to be read before the next run.
 */
#include "uImageConverter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "uAtomicFile.h"
#include "uConsole.h"
#include "uGLBMPImage.h"
#include "uLibLoading.h"
#include "uProgress.h"
#include "uSaveStaging.h"
#include "uTranslate.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"

extern char** environ;

namespace lw {

namespace fs = std::filesystem;

// Cleared when RunConverter starts and filled when it fails. ConvertImageViaMagick recognises an
// abort by the exact text "User Aborted", so both places have to change together.
std::string LastConverterError;
// Not owned, and null again after a run. The output callbacks reach the reporter through it
// because their signatures carry only text.
TProgressReporter* CurrentConverterProgress = nullptr;

namespace {

constexpr size_t kChunk = 10239;
constexpr size_t kStderrKeep = 65536;

// An absolute path, so that no name reads as an option ("-x.png") or a format prefix ("png:x").
std::string MagickPath(const std::string& p) {
    if (p.empty()) return p;
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return ec ? p : a.string();
}

// For the console alone: RunProcess takes separate strings and no shell is involved, so spaces in
// a path need no quoting there.
std::string Quoted(const std::vector<std::string>& argv) {
    std::string s;
    for (auto& a : argv) {
        if (!s.empty()) s += ' ';
        if (a.find_first_of(" \t\"") == std::string::npos && !a.empty())
            s += a;
        else
            s += "\"" + a + "\"";
    }
    return s;
}

// A link at `to` stays a link: the file it leads to is replaced.
bool MoveFile(const fs::path& from, const fs::path& toGiven) {
    std::error_code ec;
    fs::path to;
    try {
        to = ResolveLinkTarget(toGiven);
    } catch (const EWriteError&) {
        return false;
    }
    // A rename fails between file systems, which can happen from the temporary folder to the
    // user's disk; the copy covers that case. A source that cannot be removed afterwards is no
    // failure, since the target is complete.
    fs::rename(from, to, ec);
    if (!ec) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::remove(from, ec);
    return true;
}

} // namespace

// A name with a slash is tested as a path and not searched for. Otherwise the first match in PATH
// order wins, and the result is empty when nothing fits.
std::string FindProgramInPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry means the current folder: "/a::/b" is searched as /a, then ., then /b.
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + program;
        std::error_code ec;
        // Folders carry an execute bit too, so access alone would accept them.
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

std::string ImageMagickExe() {
    return FindProgramInPath("convert");
}
std::string ImageMagickMontageExe() {
    return FindProgramInPath("montage");
}

std::string ConverterMissingMessage() {
    char buf[1024];
    // The translated text is the format string, so a translation has to keep the single %s.
    std::snprintf(buf, sizeof buf, _("Converter %s missing. Please check if your anti-virus removed it."),
                  "convert (ImageMagick)");
    return buf;
}

bool ConverterAvailable() {
    if (!ImageMagickExe().empty()) return true;
    TUsageLog::ErrorMessage(ConverterMissingMessage(), "", true);
    return false;
}

bool ConverterAbortPoll() {
    return CurrentConverterProgress && CurrentConverterProgress->UserAbort();
}

void ShowConverterOutput(const std::string& text) {
    if (CurrentConverterProgress) CurrentConverterProgress->SetDetailText(text);
}

void ConverterLineCallback(const std::string& line) {
    DebugOutput(line);
    if (CurrentConverterProgress) CurrentConverterProgress->SetDetailText(line);
}

// Starts argv without a shell and pumps its output until both pipes are closed and the child has
// been reaped. onChunk receives the raw text of both streams, onLine their non-empty lines; the
// result keeps the error stream alone. Callbacks run on the calling thread. A command that cannot
// be started throws EOSError, whereas a failing one shows in ExitCode.
TProcessResult RunProcess(const std::vector<std::string>& argv, int pollMs,
                          const std::function<void(const std::string&)>& onChunk,
                          const std::function<void(const std::string&)>& onLine,
                          const std::function<bool()>& abortPoll) {
    TProcessResult res;
    if (argv.empty()) throw EOSError("Cannot start an empty command");
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original descriptors out of the new program, while the copies that
    // dup2 puts on 1 and 2 stay open. A write end leaked into another child would hold back the
    // end of the stream.
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw EOSError(std::string("pipe: ") + std::strerror(errno));
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]), close(outPipe[1]);
        throw EOSError(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // A tool that reads standard input sees its end at once and cannot hang waiting for it.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    std::vector<char*> args;
    // posix_spawnp wants writable char pointers, so they point into this copy, which has to live
    // until the call is over.
    std::vector<std::string> copy = argv;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's write ends have to go, otherwise read would never see the end of the streams
    // and the loop below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]), close(errPipe[0]);
        throw EOSError("Cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    res.Started = true;
    std::string lineBuf[2];
    // Passes on complete lines and keeps the unfinished rest. A carriage return ends a line too,
    // because progress output rewrites its line: "10%\r20" emits "10%" and keeps "20". With flush,
    // the rest goes out as the last line.
    auto emitLines = [&](std::string& buf, bool flush) {
        size_t start = 0;
        for (size_t i = 0; i < buf.size(); ++i)
            if (buf[i] == '\n' || buf[i] == '\r') {
                if (i > start && onLine) onLine(buf.substr(start, i - start));
                start = i + 1;
            }
        buf.erase(0, start);
        if (flush && !buf.empty()) {
            if (onLine) onLine(buf);
            buf.clear();
        }
    };
    bool open[2] = {true, true};
    int fds[2] = {outPipe[0], errPipe[0]};
    char chunk[kChunk];
    bool exited = false;
    int status = 0;
    // Both conditions count: the child can exit with output still in the pipes, or close its
    // streams and keep running.
    while (open[0] || open[1] || !exited) {
        pollfd p[2];
        int n = 0;
        for (int k = 0; k < 2; ++k)
            if (open[k]) p[n++] = {fds[k], POLLIN, 0};
        // The timeout bounds how long the abort check and the message handler wait while the tool
        // is silent. With both streams closed there is nothing to poll, and the short sleep keeps
        // the loop from spinning.
        if (n > 0)
            poll(p, static_cast<nfds_t>(n), pollMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pollMs, 10)));
        for (int k = 0; k < 2; ++k) {
            if (!open[k]) continue;
            // Drain what is there now without blocking.
            for (;;) {
                // The pipes are blocking, so a zero-timeout poll precedes each read. POLLHUP
                // counts as ready because read then returns 0, which marks the stream as closed.
                pollfd q{fds[k], POLLIN, 0};
                if (poll(&q, 1, 0) <= 0 || !(q.revents & (POLLIN | POLLHUP))) break;
                ssize_t got = read(fds[k], chunk, sizeof chunk);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    open[k] = false;
                    emitLines(lineBuf[k], true);
                    break;
                }
                std::string text(chunk, static_cast<size_t>(got));
                if (k == 1) {
                    res.StdErr += text;
                    // The oldest text is dropped, so a talkative tool cannot grow the string
                    // without bound and its last messages survive.
                    if (res.StdErr.size() > kStderrKeep) res.StdErr.erase(0, res.StdErr.size() - kStderrKeep);
                }
                if (onChunk) onChunk(text);
                lineBuf[k] += text;
                emitLines(lineBuf[k], false);
            }
        }
        if (!exited) {
            // If the child cannot be waited for, say because it was reaped elsewhere, the status
            // is set to 0x7F00. That decodes to exit code 127, so the run counts as failed and the
            // loop can end.
            pid_t w = waitpid(pid, &status, WNOHANG);
            if (w == pid)
                exited = true;
            else if (w < 0 && errno != EINTR)
                exited = true, status = 0x7F00;
        }
        if (ProcessMessagesHandler) ProcessMessagesHandler();
        // Asks the child to stop, gives it about a second (100 tries of 10 ms), then kills it.
        // Once the child is reaped, the next waitpid returns -1 rather than 0, so SIGKILL cannot
        // hit a reused process number. Output still in the pipes is dropped.
        if (!exited && abortPoll && abortPoll()) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            res.Aborted = true;
            break;
        }
    }
    close(fds[0]);
    close(fds[1]);
    // Death by a signal is mapped as shells do it: signal 9 gives 137. After an abort ExitCode is
    // not set, so callers test Aborted first.
    if (!res.Aborted)
        res.ExitCode =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return res;
}

// Turns failures, including a start that throws, into false plus LastConverterError. Mode 1 shows
// raw chunks and mode 2 single lines; with another value the output is not shown. progress may be
// null.
bool RunConverter(const std::string& program, const std::vector<std::string>& args,
                  TProgressReporter* progress, int mode) {
    CurrentConverterProgress = progress;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    if (Console) Console->Display("Execute: " + Quoted(argv), 0);
    RunAndWaitAbortCheck = ConverterAbortPoll;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    LastConverterError.clear();
    try {
        std::function<void(const std::string&)> onChunk, onLine;
        if (mode == 1)
            onChunk = ShowConverterOutput;
        else if (mode == 2)
            onLine = ConverterLineCallback;
        TProcessResult r = RunProcess(argv, mode == 1 ? 100 : 10, onChunk, onLine, ConverterAbortPoll);
        if (r.Aborted)
            LastConverterError = "User Aborted";
        else if (r.ExitCode != 0)
            LastConverterError = program + " ended with exit code " + std::to_string(r.ExitCode) +
                                 (r.StdErr.empty() ? std::string() : ":\n" + r.StdErr);
        ok = !r.Aborted && r.ExitCode == 0;
    } catch (const std::exception& e) {
        LastConverterError = e.what();
    }
    RunAndWaitAbortCheck = nullptr;
    CurrentConverterProgress = nullptr; // the reporter may not outlive the run
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (Console) {
        Console->Display("Command took: " + std::to_string(ms) + " ms", 2);
        if (!ok) Console->Display(LastConverterError, 1);
    }
    return ok;
}

// ImageMagick works through its arguments in order, so the input comes first, then the operations,
// then the output. -monitor makes it print its progress, which mode 2 passes on by line.
std::vector<std::string> MagickConvertArgs(TImageFileType target, const std::string& input,
                                           const std::string& output, int scalePercent) {
    std::vector<std::string> a{MagickPath(input), "-alpha",  "set",
                               "-monitor",        "-resize", std::to_string(scalePercent) + "%"};
    const std::string out = MagickPath(output);
    switch (target) {
    case ftPNG:
        // The prefix forces an RGBA PNG. It is added after the path was made absolute; the other
        // way round it would become part of a file name.
        a.push_back("PNG32:" + out);
        break;
    case ftWEBP:
        a.push_back(out);
        break;
    case ftWEBPLL:
        a.insert(a.end(), {"-define", "webp:lossless=true", out});
        break;
    default:
        a.insert(a.end(), {"-compress", "None", out});
        break;
    }
    return a;
}

// The file order fills the 2x2 grid row by row, so swapping arguments swaps quadrants. Unless both
// tile sizes are above 0, -geometry is left out.
std::vector<std::string> MagickMontageArgs(const std::string& topLeft, const std::string& topRight,
                                           const std::string& bottomLeft, const std::string& bottomRight,
                                           const std::string& output, bool alpha, bool png32, int tileWidth,
                                           int tileHeight) {
    std::vector<std::string> a{MagickPath(topLeft), MagickPath(topRight), MagickPath(bottomLeft),
                               MagickPath(bottomRight)};
    if (alpha) a.insert(a.end(), {"-alpha", "Activate"});
    a.insert(a.end(), {"-background", "none", "-monitor", "-mode", "Concatenate", "-tile", "2x2"});
    if (tileWidth > 0 && tileHeight > 0)
        a.insert(a.end(), {"-geometry", std::to_string(tileWidth) + "x" + std::to_string(tileHeight)});
    a.push_back((png32 ? "PNG32:" : "") + MagickPath(output));
    return a;
}

// Labels are matched to files by index; files beyond the end of the label list get an empty one.
std::vector<std::string> MagickPSDArgs(const std::vector<std::string>& labels,
                                       const std::vector<std::string>& files, const std::string& psdFile) {
    std::vector<std::string> a;
    for (size_t i = 0; i < files.size(); ++i)
        a.insert(a.end(), {"-label", i < labels.size() ? labels[i] : std::string(), "-alpha", "set",
                           MagickPath(files[i])});
    a.insert(a.end(), {"-monitor", "-depth", "8", "-compress", "RLE", "-adjoin", MagickPath(psdFile)});
    return a;
}

std::vector<std::string> MagickPreviewArgs(const std::string& doubleSizeBMP, const std::string& preview,
                                           bool alpha) {
    std::vector<std::string> a{MagickPath(doubleSizeBMP), "-monitor", "-resize", "50%"};
    if (!alpha) a.insert(a.end(), {"-quality", "95"});
    a.push_back(MagickPath(preview));
    return a;
}

void SaveBitmapAsBMPFile(const TBitmap32& bitmap, const std::string& fileName) {
    std::vector<uint8_t> data(static_cast<size_t>(bitmap.Width) * static_cast<size_t>(bitmap.Height) * 4);
    for (int32_t y = 0; y < bitmap.Height; ++y)
        for (int32_t x = 0; x < bitmap.Width; ++x) {
            // The bitmap starts at the top and packs ARGB into a word, while SetData wants RGBA
            // bytes from the bottom row up.
            uint32_t p = bitmap.At(x, bitmap.Height - 1 - y);
            uint8_t* d = &data[(static_cast<size_t>(y) * bitmap.Width + x) * 4];
            d[0] = static_cast<uint8_t>(p >> 16), d[1] = static_cast<uint8_t>(p >> 8),
            d[2] = static_cast<uint8_t>(p), d[3] = static_cast<uint8_t>(p >> 24);
        }
    TGLBMPImage img;
    img.SetData(bitmap.Width, bitmap.Height, std::move(data));
    img.SaveToFile(fileName);
}

// Returns 0 when the file is in place, 1 after a failure or an abort during the PNG write, and 2
// when the user aborted the converter. Errors the user can mend while the input is prepared are
// thrown as EWriteError. The extension of the target type is appended to fileNameNoExt.
int ConvertImageViaMagick(TBitmap32& bitmap, const std::string& fileNameNoExt, TImageFileType target,
                          float scale, TProgressReporter* progress, bool pngTemp) {
    std::string pattern = GetTempFolder() + "lwconvert.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        const int err = errno;
        // A full or closed temporary folder is the user's to mend: the caller tells it in plain words.
        if (IsUserFixable(err))
            throw EWriteError("Cannot create a temporary folder in " + GetTempFolder(), err, pattern);
        TUsageLog::ErrorMessage(_("Converter error"),
                                "Cannot create a temporary folder in " + GetTempFolder(), true);
        return 1;
    }
    const fs::path dir = buf.data();
    // Removes the folder on returns and exceptions alike, so the result has to be moved out before
    // the function ends.
    struct TRemoveDir {
        fs::path D;
        ~TRemoveDir() { DeleteFolder(D); }
    } removeDir{dir};
    const std::string ext = ImageFileTypeToExt(target);
    const std::string input = (dir / (pngTemp ? "input.png" : "input.bmp")).string();
    const std::string output = (dir / ("output" + ext)).string();
    try {
        if (pngTemp) {
            const TFileIOResult written = SavePNGWithProgress(bitmap, (dir / "input").string(), progress);
            if (written == srAborted) return 1; // the user's abort: nothing to report
            if (written != srSuccess) {
                const int err = errno;
                if (IsUserFixable(err)) throw EWriteError("Cannot write " + input, err, input);
                throw ELumiwash("Cannot write " + input);
            }
        } else {
            SetAlphaOfTransparentWhite(bitmap, 0, 0, 1);
            SaveBitmapAsBMPFile(bitmap, input);
        }
    } catch (const EWriteError& e) {
        if (IsUserFixable(e.Errno)) throw;
        TUsageLog::ErrorMessage(_("Converter error"), e.what(), true);
        return 1;
    } catch (const std::exception& e) {
        TUsageLog::ErrorMessage(_("Converter error"), e.what(), true);
        return 1;
    }
    bool ok;
    const bool sameType = (pngTemp && target == ftPNG) || (!pngTemp && target == ftBMP);
    // The temporary file already has the wanted format and size, so it becomes the output by a
    // rename and ImageMagick need not be installed.
    if (sameType && scale == 1.0f) {
        ok = MoveFile(input, output);
    } else {
        const std::string exe = ImageMagickExe();
        if (exe.empty()) {
            TUsageLog::ErrorMessage(ConverterMissingMessage(), "", true);
            return 1;
        }
        // The scale becomes a whole percentage, rounded to nearest: 0.125 gives 12.5 and is passed
        // as 13%.
        ok = RunConverter(
            exe, MagickConvertArgs(target, input, output, static_cast<int>(std::lround(scale * 100.0f))),
            progress, 2);
        if (!ok) {
            if (LastConverterError == "User Aborted") return 2;
            TUsageLog::ErrorMessage(_("Converter error"), LastConverterError, true);
            return 1;
        }
    }
    std::error_code ec;
    // An exit code of 0 is no proof: a missing or zero-length output counts as failure too, and
    // the user's existing file is then still untouched.
    if (!ok || !fs::is_regular_file(output, ec) || fs::file_size(output, ec) == 0) {
        TUsageLog::ErrorMessage(_("Converter error"), "Converted file not found: " + output, true);
        return 1;
    }
    if (!MoveFile(output, fileNameNoExt + ext)) {
        TUsageLog::ErrorMessage(_("Converter error"), "Cannot write " + fileNameNoExt + ext, true);
        return 1;
    }
    return 0;
}

// Joins the quadrant files and deletes them whatever the outcome, so a failed montage cannot be
// repeated from the same files. A failed run returns false with the reason in LastConverterError;
// a missing converter throws instead.
bool MontageQuadrants(const std::string& topLeft, const std::string& topRight, const std::string& bottomLeft,
                      const std::string& bottomRight, const std::string& output, TImageFileType fileType,
                      int tileWidth, int tileHeight, bool alpha, bool withTileSize,
                      TProgressReporter* progress) {
    struct TRemoveQuadrants {
        std::vector<std::string> Files;
        ~TRemoveQuadrants() {
            std::error_code ec;
            for (auto& f : Files)
                fs::remove(f, ec);
        }
    } removeQuadrants{{topLeft, topRight, bottomLeft, bottomRight}};
    if (progress) {
        std::string t = _("Tiling");
        if (fileType == ftPNG)
            t += std::string(" && ") + _("encoding") + " PNG";
        else if (fileType == ftJPG)
            t += std::string(" && ") + _("encoding") + " JPG";
        progress->SetDetailText(t + " (" + _("using ImageMagick") + ")" + "...");
    }
    const std::string exe = ImageMagickMontageExe();
    if (exe.empty() || ImageMagickExe().empty())
        throw EAssertionFailed("Assertion failure: the converter is missing");
    bool ok = RunConverter(exe,
                           MagickMontageArgs(topLeft, topRight, bottomLeft, bottomRight, output, alpha,
                                             fileType == ftPNG, withTileSize ? tileWidth : 0,
                                             withTileSize ? tileHeight : 0),
                           progress, 2);
    std::error_code ec;
    if (ok && !fs::is_regular_file(output, ec)) {
        ok = false;
        LastConverterError = "Converted file not found: " + output;
    }
    // Counted after a failed run as well, so the step is not missing from the overall progress.
    if (progress) progress->IncrementProgress(1);
    return ok;
}

// Reads the layers from elementFolder as Ly1, Ly2 and so on up to count, and leaves them there.
// Unlike in MontageQuadrants, a missing converter gives false and a message in LastConverterError,
// not an exception.
bool CombinePSD(int count, const std::vector<std::string>& labels, const std::string& elementFolder,
                TImageFileType elementType, const std::string& filenameSansExt, TProgressReporter* progress,
                int mode) {
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i)
        files.push_back(
            (fs::path(elementFolder) / ("Ly" + std::to_string(i) + ImageFileTypeToExt(elementType)))
                .string());
    const std::string exe = ImageMagickExe();
    if (exe.empty()) {
        LastConverterError = ConverterMissingMessage();
        return false;
    }
    bool ok = RunConverter(exe, MagickPSDArgs(labels, files, filenameSansExt + ".psd"), progress, mode);
    if (progress) progress->ShowProgressSecondary(1.0f);
    std::error_code ec;
    if (ok && !fs::is_regular_file(filenameSansExt + ".psd", ec)) {
        ok = false;
        LastConverterError = "Converted file not found: " + filenameSansExt + ".psd";
    }
    return ok;
}

} // namespace lw
