/*
 * Loads online settings from ini files written under the test home folder and checks the merged
 * result. A list of paths goes into Load, and the public fields and Notes show what came out.
 * Later files in the list win over earlier ones, key by key. The last test checks by itself the
 * rule for what counts as a web address.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "uOnlineConfig.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Each name gets its own folder, so several files called Online.ini can exist side by side. The
// temporary stream closes at the end of its statement, so the text is on disk before the path is
// returned.
fs::path Ini(const std::string& name, const std::string& text) {
    const fs::path dir = test::TempHome() / name;
    fs::create_directories(dir);
    std::ofstream(dir / "Online.ini", std::ios::binary) << text;
    return dir / "Online.ini";
}

} // namespace

TEST(OnlineConfig, TheUserFileOverridesTheDefaultsKeyByKeyAndBadAddressesAreDropped) {
    const fs::path defaults =
        Ini("defaults", "[Feeds]\nBlog=https://blog.example/feed\nForum=\n"
                        "[Web]\nSamples=https://example/samples\nVideos=https://v.example\n"
                        "[Network]\nAssumeOnline=FALSE\n");
    // Forum appears under both [Feeds] and [Web]: the first is a good address and the second has a
    // space in it, so the section must be part of the key.
    const fs::path user =
        Ini("user", "[Feeds]\nForum=http://127.0.0.1:8080/forum.xml\n"
                    "[Web]\nVideos=\nFanPage=javascript:alert(1)\nFeedback=file:///etc/passwd\n"
                    "Forum=https://forum.example/a b\n"
                    "[TLS]\nCAFile=/tmp/test-ca.pem\n[Network]\nAssumeOnline=TRUE\n");
    TOnlineConfig c;
    c.Load({defaults, user});
    EXPECT_EQ(c.BlogFeed, "https://blog.example/feed");        // kept from the defaults
    EXPECT_EQ(c.ForumFeed, "http://127.0.0.1:8080/forum.xml"); // set by the user
    EXPECT_EQ(c.Samples, "https://example/samples");
    EXPECT_EQ(c.Videos, ""); // emptied by the user: the button hides
    EXPECT_EQ(c.FanPage, "");
    EXPECT_EQ(c.Feedback, "");
    EXPECT_EQ(c.Forum, "");
    EXPECT_EQ(c.CAFile, "/tmp/test-ca.pem");
    EXPECT_TRUE(c.AssumeOnline);
    // One note each for FanPage, Feedback and [Web] Forum. The emptied Videos is a valid choice
    // and adds none.
    ASSERT_EQ(c.Notes.size(), 3u);
    EXPECT_EQ(c.Notes[0], "Online settings: [Web] FanPage is not an http(s) address; ignored");

    // Loading again starts from nothing.
    c.Load({defaults});
    EXPECT_EQ(c.ForumFeed, "");
    EXPECT_FALSE(c.AssumeOnline);
    EXPECT_TRUE(c.Notes.empty());
}

TEST(OnlineConfig, AFileThatCannotBeReadContributesNothing) {
    const fs::path defaults = Ini("defaults2", "[Web]\nSamples=\n");
    // A folder where the user's file should be.
    const fs::path folder = test::TempHome() / "user2" / "Online.ini";
    fs::create_directories(folder);
    TOnlineConfig c;
    c.Load({defaults, folder, test::TempHome() / "missing" / "Online.ini"});
    EXPECT_EQ(c.Samples, "");
    // Two of the three paths give no readable file, yet one note is expected, and the empty
    // Samples adds none.
    ASSERT_EQ(c.Notes.size(), 1u);
    EXPECT_NE(c.Notes[0].find("Online settings not read"), std::string::npos);
}

TEST(OnlineConfig, OnlyHttpAndHttpsAddressesCount) {
    struct Case {
        const char* Address;
        bool Web;
    } cases[] = {{"https://example.org/feed", true},
                 {"HTTP://EXAMPLE.ORG", true},
                 {"http://", false},
                 {"ftp://example.org", false},
                 {"file:///etc/passwd", false},
                 {"example.org", false},
                 {"https://a b", false},
                 {"https://x\n", false},
                 {"", false}};
    // The scheme is matched in any case, something must follow the slashes, and a space or line
    // break anywhere spoils the address.
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.Address), c.Web) << c.Address;
}
