#pragma once
// The file exchange's FTP work through libcurl: passive mode, binary transfers, IPv4, peer and host
// verified. TLS is required unless the server is on this machine (then it is used when offered).
// Each operation opens its own connection and closes it at its end; connecting and every silence of
// a transfer time out after 15 s. Blocking: the window runs it on a worker thread.
//
// Remote folders are given as the program offers them ("~/folder/" is the login folder's "folder").
// Names from a listing are used only when they are plain names: no "/", "\", "..", "." or control
// characters.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lw {

struct TFtpEntry {
    std::string Name;
    int64_t Size = 0;
    double ModifiedDate = 0; // days since 1899-12-30, local time
    bool IsFile = false;     // a regular file (not a folder or a link)
};

// One line of a LIST answer in the Unix or the MS-DOS form; false when it is neither.
bool ParseFtpListLine(const std::string& Line, TFtpEntry& Entry);
bool IsPlainRemoteName(const std::string& Name);
// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const std::string& Host);

class TFtpClient {
public:
    // Bytes done and expected (0 when not known).
    using TProgress = std::function<void(int64_t Done, int64_t Total)>;

    TFtpClient(std::string Host, int Port, std::string User, std::string Password);

    // The plain files of Folder matching Masks, in listing order. Lines that do not parse and names
    // that are not plain are left out; each left-out name is reported through Skipped.
    bool List(const std::string& Folder, const std::string& Masks, std::vector<TFtpEntry>& Files,
              std::function<void(const std::string& Line)> Skipped = {});
    // Stores the file under its own name in Folder, replacing one of that name; RemoteSize is the
    // size the server then reports.
    bool Upload(const std::filesystem::path& Local, const std::string& Folder, int64_t& RemoteSize,
                const TProgress& Progress = {});
    // Fetches Folder/Name into LocalFolder/Name (an existing file of that name is replaced only when
    // the whole file arrived). ExpectedSize (0: unknown) larger than the free space fails at once;
    // running out of space fails too; a partial file never stays.
    bool Download(const std::string& Folder, const std::string& Name,
                  const std::filesystem::path& LocalFolder, int64_t ExpectedSize,
                  const TProgress& Progress = {});
    // Logs in and changes to Folder, nothing more.
    bool CheckLogin(const std::string& Folder);

    // Why the last operation failed.
    const std::string& Error() const { return FError; }
    // The same for the user: a failure of the secure connection in their language with what to do
    // (TlsFailureText), else Error().
    std::string UserError() const;
    // Set from any thread: the running transfer stops.
    std::atomic<bool> Cancel{false};
    // The free bytes of a folder (a seam for the tests; the file system's own answer by default).
    std::function<int64_t(const std::filesystem::path&)> FreeSpaceOf;

private:
    std::string Url(const std::string& Folder, const std::string& Name) const;
    std::string FHost, FUser, FPassword;
    int FPort;
    std::string FError;
    int FLastCode = 0;
};

} // namespace lw
