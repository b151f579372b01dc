// Loading a texture's picture through the prompter's open-file dialog, and the Load/Clear button.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestImages.h"
#include "TestSupport.h"
#include "uGLTexture.h"
#include "uImageCodecs.h"
#include "uIniFileIO.h"
#include "uPrompter.h"
#include "uTextureLoadDialog.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using test::Gradient;

TEST(TextureLoadDialog, LoadingThroughTheDialog) {
    fs::path dir = test::TempHome() / "dialog";
    fs::create_directories(dir);
    TBitmap32 pic = Gradient(3, 2, false);
    ASSERT_TRUE(SaveBitmap32AsPNG(pic, dir / "pic.png"));
    ASSERT_TRUE(WriteFileAtomically(dir / "broken.jpg", "\xFF\xD8\xFFnot really"));

    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    TGLTexture tex;

    // Cancelled: false, the texture untouched, and the filter as the program has always written it.
    prompter.PushCancel();
    EXPECT_FALSE(LoadTextureWithDialog(&tex));
    EXPECT_EQ(tex.ImageKind(), ikBlank);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Kind, TPromptKind::pkOpenFile);

    // A damaged file: one error box, false, texture untouched.
    prompter.Clear();
    prompter.PushFiles({dir / "broken.jpg"});
    EXPECT_FALSE(LoadTextureWithDialog(&tex));
    EXPECT_EQ(tex.ImageKind(), ikBlank);
    ASSERT_EQ(prompter.Records().size(), 2u);
    EXPECT_EQ(prompter.Records()[1].Text.rfind("Error loading image: ", 0), 0u);

    // The button: Load (picks the file) then Clear (one transparent mid-grey pixel).
    prompter.Clear();
    TTextureLoadButton button;
    prompter.PushCancel();
    EXPECT_EQ(ToggleTextureLoadButton(&tex, button), -1);
    EXPECT_EQ(button.Caption, "Load");
    EXPECT_EQ(button.Tag, 0);
    prompter.PushFiles({dir / "pic.png"});
    EXPECT_EQ(ToggleTextureLoadButton(&tex, button), 0);
    EXPECT_EQ(button.Caption, "Clear");
    EXPECT_EQ(button.Tag, 1);
    ASSERT_NE(tex.Picture(), nullptr);
    EXPECT_EQ(tex.Picture()->Pixels, pic.Pixels);
    EXPECT_EQ(ToggleTextureLoadButton(&tex, button), 1);
    EXPECT_EQ(button.Caption, "Load");
    EXPECT_EQ(button.Tag, 0);
    ASSERT_EQ(tex.Width(), 1);
    EXPECT_EQ(tex.Picture()->At(0, 0), 0x00808080u);
}

} // namespace
} // namespace lw
