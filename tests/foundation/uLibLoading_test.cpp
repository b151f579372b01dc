/*
 * Checks the loading of shared libraries, the running of commands, the user interface language and
 * the registration of a file type with the desktop. The loader tests install a scripted prompter
 * first, so that warnings are recorded and can be counted. Files are written beneath the test home
 * folder, and the registration test seeds an existing defaults file before it registers, then
 * reads the results back from disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "TestSupport.h"
#include "uErrors.h"
#include "uFileAssociation.h"
#include "uIniFile.h"
#include "uLibLoading.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
} // namespace

TEST(LibLoading, MissingFileWarnsOnceAndLoadsNothing) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    auto lib = LoadDLLChecked(test::TempHome() / "Lib" / "nope.so");
    EXPECT_EQ(lib.Status(), TLibStatus::lsMissing);
    EXPECT_FALSE(lib.Loaded());
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkWarning);
    EXPECT_EQ(prompter.Records()[0].Text, "File " + (test::TempHome() / "Lib" / "nope.so").string() +
                                              " not found. Program may not function properly. Please "
                                              "reinstall this app to fix the issue.");
}

TEST(LibLoading, PresentFileThatIsNoLibraryWarnsCannotLoad) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    fs::path p = test::TempHome() / "notalib.so";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load begins.
    std::ofstream(p) << "text";
    auto lib = LoadDLLChecked(p);
    EXPECT_EQ(lib.Status(), TLibStatus::lsFailed);
    ASSERT_EQ(prompter.Records().size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test; the error
    // text that follows is left open.
    EXPECT_EQ(prompter.Records()[0].Text.rfind("Cannot load DLL (" + p.string() + ") Error: ", 0), 0u);
}

TEST(LibLoading, RealLibraryLoadsAndGivesSymbols) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    auto lib = LoadDLL("libz.so.1");
    ASSERT_TRUE(lib.Loaded()) << lib.Error();
    EXPECT_NE(lib.Symbol("zlibVersion"), nullptr);
    EXPECT_TRUE(prompter.Records().empty());
    // Ownership moves with the object: the source then reports nothing loaded, so one object at a
    // time answers for the library.
    TDynLib moved = std::move(lib);
    EXPECT_TRUE(moved.Loaded());
    EXPECT_FALSE(lib.Loaded());

    // The expected version is what follows ".so." in the name; a name without that part gives an
    // empty text.
    EXPECT_EQ(GetFileVersionText("/usr/lib/libfoo.so.1.2.3"), "1.2.3");
    EXPECT_EQ(GetFileVersionText("/tmp/readme.txt"), "");
}

TEST(LibLoading, UserUILanguageFromLocale) {
    const char* saved = std::getenv("LC_ALL");
    // A later setenv may invalidate the pointer from getenv, so the value is copied before the
    // loop.
    std::string keep = saved ? saved : "";
    // Suffixes for encoding and modifier do not change the result, as de_DE.UTF-8 and fr_FR@euro
    // show. The C locale and an unknown language give 0.
    const std::pair<const char*, uint16_t> cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"zh_TW.UTF-8", 0x0404}, {"zh_CN", 0x0804}, {"fr_FR@euro", 0x040C},
        {"en_US.UTF-8", 0x0409}, {"C.UTF-8", 0},          {"C", 0},          {"xx_YY", 0}};
    for (auto [loc, id] : cases) {
        setenv("LC_ALL", loc, 1);
        EXPECT_EQ(GetUserDefaultUILanguage(), id) << loc;
    }
    setenv("LC_ALL", keep.c_str(), 1);
}

TEST(LibLoading, RunAndWaitTrimsAbortsAndRaises) {
    // Quotes keep a blank inside one argument, and leading, doubled or trailing blanks produce no
    // empty ones.
    EXPECT_EQ(SplitCommandLine("  convert \"a b.png\"  c.png "),
              (std::vector<std::string>{"convert", "a b.png", "c.png"}));
    fs::path marker = test::TempHome() / "ran";
    EXPECT_TRUE(RunAndWait("  touch \"" + marker.string() + "\"  "));
    EXPECT_TRUE(fs::exists(marker));

    int polls = 0;
    // Polled while the command runs; the third call returns true and ends the wait, which makes
    // RunAndWait return false.
    RunAndWaitAbortCheck = [&] { return ++polls >= 3; };
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunAndWait("sleep 5"));
    // The lambda refers to the local polls, so the global hook must not keep it beyond this test.
    RunAndWaitAbortCheck = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

    // A program that cannot be started raises an exception, unlike an aborted run, which returns
    // false.
    EXPECT_THROW(RunAndWait("/no/such/program-xyz"), EOSError);
}

TEST(FileAssociation, ExecLineAlwaysQuotesAndEscapes) {
    // The expected texts are raw strings, so every backslash counts: a quote or dollar sign gets
    // two in front, one backslash becomes four, and a percent sign is doubled because a single one
    // starts a field code such as %F.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/lumiwash/lumiwash", R"("/opt/lumiwash/lumiwash" %F)"},
        {"/home/a b/Lumi wash/lumiwash", R"("/home/a b/Lumi wash/lumiwash" %F)"},
        {"/x/it's \"q\"/$HOME/100%/lw", R"("/x/it's \\"q\\"/\\$HOME/100%%/lw" %F)"},
        {"/x/back\\slash/lw", R"("/x/back\\\\slash/lw" %F)"}};
    for (auto [path, exec] : cases)
        EXPECT_EQ(DesktopExecLine(path), exec) << path;
    // A line break would end the Exec line within the desktop entry, so such a path is refused.
    EXPECT_THROW(DesktopExecLine("/x/line\nbreak"), ELumiwash);
}

TEST(FileAssociation, WritesMimeTypeDesktopEntryAndDefault) {
    fs::path exe = test::TempHome() / "My Programs" / "lumiwash";
    // A mimeapps.list with someone else's entries keeps them.
    auto paths = FileAssociationPaths("Lumiwash.ArtworkFile");
    // An output stream creates no folders, so the parent must exist before the seed file is
    // written.
    fs::create_directories(paths.MimeAppsList.parent_path());
    std::ofstream(paths.MimeAppsList) << "[Default Applications]\ntext/plain=editor.desktop\n";

    RegisterFileAssociation(".qaw", "Lumiwash.ArtworkFile", "Lumiwash Artwork File", exe, 1);

    EXPECT_EQ(paths.MimeType, "application/x-lumiwash-artworkfile");
    EXPECT_EQ(paths.DesktopEntry,
              test::TempHome() / "data" / "applications" / "org.lumiwash.Lumiwash.desktop");
    std::string mime = ReadAll(paths.MimePackage);
    EXPECT_NE(mime.find("<glob pattern=\"*.qaw\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Lumiwash Artwork File</comment>"), std::string::npos);
    std::string entry = ReadAll(paths.DesktopEntry);
    EXPECT_NE(entry.find("Exec=\"" + exe.string() + "\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-lumiwash-artworkfile;\n"), std::string::npos);
    TIniFile apps(paths.MimeAppsList);
    EXPECT_EQ(apps.ReadString("Default Applications", "application/x-lumiwash-artworkfile", ""),
              "org.lumiwash.Lumiwash.desktop");
    EXPECT_EQ(apps.ReadString("Default Applications", "text/plain", ""), "editor.desktop");
}
