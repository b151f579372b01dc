// The picture loader frame: drops, the copy into the preset folder, Clear (only this loader's copy),
// embedded resources, the open dialog, the checkerboard, and pictures that cannot be shown (nothing
// copied, nothing assigned, one error box).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "TestImages.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "uDialogProgress.h"
#include "uFrameImageLoader.h"
#include "uGLTexture.h"
#include "uImageCodecs.h"
#include "uProfileManager.h"
#include "uPrompter.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// Stores nothing for a preset: the save list is empty and the restore ignores its reader, so
// choosing a preset in these tests matters only through the folder it names.
struct TNoValues : TProfileStorage {
    std::vector<std::pair<std::string, std::string>> SaveValues() const override { return {}; }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
};

// The frame with its drag-and-drop handlers in reach (an event sent from outside a drag is not
// delivered as a drop).
struct TDropLoader : TFrameImageLoader {
    using TFrameImageLoader::dragEnterEvent;
    using TFrameImageLoader::dropEvent;
};

// Reads the whole file unformatted. A file that cannot be opened gives an empty string and no
// error, so a comparison means something only when one side is known to have content.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// TAppFirst is a base because bases are constructed before members: F is a widget, and Qt needs
// its application object before any widget is created.
class Loader : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test has a folder under its own name, emptied first. A copy left by an earlier run
        // would otherwise satisfy the checks that a file was copied, or break those that it was
        // deleted.
        Dir = TempHome() / "loader" / info->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir / "in");
        F.OnAfterLoading = [this](QObject*) { ++AfterLoading; };
    }
    // An 8 x 8 picture file; alpha rises by row.
    fs::path Picture(const std::string& name, bool jpeg = false) {
        const fs::path p = Dir / "in" / name;
        const TBitmap32 b = Gradient(8, 8, !jpeg);
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns a path. A failed write is recorded and the test goes on with the missing
        // file.
        EXPECT_TRUE(jpeg ? SaveBitmap32AsJPEG(b, p, 90) : SaveBitmap32AsPNG(b, p));
        return p;
    }
    // Calls the two handlers directly, in the order a real drag would: enter, then drop. Both
    // events only point at the mime data, so it has to outlive them as a local of this function.
    void Drop(const std::vector<fs::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        // The URL is built from the path's raw bytes, not through a QString, so a name that is not
        // valid UTF-8 survives: byte 0xFF travels as %FF. The slash is exempt from the encoding to
        // keep the folders apart.
        for (const fs::path& f : files)
            urls << QUrl::fromEncoded("file://" +
                                      QByteArray::fromStdString(f.string()).toPercentEncoding("/"));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        F.dragEnterEvent(&enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        F.dropEvent(&e);
    }
    // A preset set with one preset "Rough" selected: its folder is <config>/Data/Paper/Rough/.
    std::unique_ptr<TProfileManager> Presets() {
        const fs::path config = Dir / "Config";
        fs::create_directories(config);
        // The stream is a temporary, closed at the end of this statement, so the settings are on
        // disk before the manager is initialised below.
        std::ofstream(config / "Paper.cfg")
            << "[Main]\nProfile Count=1\nProfile Last Used=0\n[Profile 0]\nName=Rough\n";
        auto m = std::make_unique<TProfileManager>("FrPaper");
        m->Init("Paper", config, Dir / "Default", "Data/Paper", false);
        m->InitialRestoreProfiles(&Storage, nullptr, false, true);
        // The empty last part gives the expected path a trailing separator. Paths compare part by
        // part, so the same folder without it would not be equal.
        EXPECT_EQ(m->GetProfilePath(), config / "Data" / "Paper" / "Rough" / "");
        return m;
    }

    fs::path Dir;
    TNoValues Storage;
    // The order of these members matters. Scope refers to Prompts and must follow it, and F comes
    // after both, so it is destroyed first, while the scripted prompter is still in place.
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    TDropLoader F;
    int AfterLoading = 0;
};

} // namespace

TEST_F(Loader, StartsEmptyAndADropLoadsOnlyTheFirstFile) {
    EXPECT_EQ(F.size(), QSize(168, 124));
    EXPECT_EQ(F.Caption(), "Click or Drop file here");
    EXPECT_EQ(F.SpeedButton->toolTip(), "Click to load...");
    EXPECT_TRUE(F.AutoAssigntoGLTexture);
    EXPECT_FALSE(F.ImageLoaded());

    const fs::path a = Picture("a.png"), b = Picture("b.jpg", true);
    TGLTexture tex;
    F.SetGLTexture(&tex); // an empty frame leaves the texture alone
    EXPECT_EQ(tex.Picture(), nullptr);
    F.show();
    Drop({a, b});
    EXPECT_TRUE(F.ImageLoaded());
    EXPECT_EQ(F.ImageFilename(), a);
    EXPECT_EQ(AfterLoading, 1);
    EXPECT_TRUE(F.SpeedButton->isHidden());
    EXPECT_EQ(F.Image32_->toolTip(), "Dimensions: 8 x 8\nClick or drop\nfile here to load");
    ASSERT_NE(tex.Picture(), nullptr);
    EXPECT_EQ(tex.Picture()->Width, 8);
    // The picture keeps its alpha; outside it the frame answers transparent black.
    EXPECT_EQ(F.GetPixel(0, 0) >> 24, 40u);
    // The top byte of a pixel is its alpha. Row 0 gives 40 and row 4 gives 240, so a picture
    // flipped vertically or flattened to opaque would fail here.
    EXPECT_EQ(F.GetPixel(0, 4) >> 24, 240u);
    // One step outside the left, right and bottom edges of the 8 x 8 picture, where 8 is the first
    // invalid index, then a point far off in both directions.
    for (QPoint p : {QPoint(-1, 0), QPoint(8, 0), QPoint(0, 8), QPoint(100000, -5)})
        EXPECT_EQ(F.GetPixel(p.x(), p.y()), 0u);
    EXPECT_TRUE(Prompts.Records().empty());
}

TEST_F(Loader, PresetCopyTakesTheCopyNameAndTheOwnOrCustomExtension) {
    auto presets = Presets();
    F.SetFrameProfileManager(presets.get());
    F.SetImageFileCopyFilename("Tex");
    const fs::path folder = presets->GetProfilePath();
    // source, custom extension, expected copy
    struct Case {
        const char* file;
        const char* ext;
        const char* copy;
    };
    // With no custom extension the copy keeps that of the source. A custom one is accepted with or
    // without its dot: "xyz" gives Tex.xyz, and ".jpg" gives Tex.jpg, not Tex..jpg.
    const Case cases[] = {
        {"b.png", "", "Tex.png"}, {"b.png", "xyz", "Tex.xyz"}, {"c.jpg", ".jpg", "Tex.jpg"}};
    for (const Case& c : cases) {
        const fs::path src = Picture(c.file, fs::path(c.file).extension() == ".jpg");
        ASSERT_TRUE(F.LoadImageFile(src, c.ext, false)) << c.file << " " << c.ext;
        EXPECT_EQ(F.ImageFilename(), folder / c.copy);
        // Equal bytes show that the file is copied, not encoded again, even when PNG data ends up
        // under the name Tex.xyz.
        EXPECT_EQ(Bytes(folder / c.copy), Bytes(src));
    }
    // A file with the custom extension is read as a JPEG picture.
    F.SetCustomExt("xyz");
    const fs::path jpg = Picture("d.jpg", true);
    fs::copy_file(jpg, Dir / "in" / "d.xyz");
    // Without a manager there is no preset folder to copy into, so the file is read where it lies.
    F.SetFrameProfileManager(nullptr);
    EXPECT_TRUE(F.LoadImageFile(Dir / "in" / "d.xyz", "", false));
    EXPECT_TRUE(Prompts.Records().empty());
}

TEST_F(Loader, ClearDeletesOnlyItsOwnCopyAndKeepsTheName) {
    auto presets = Presets();
    F.SetFrameProfileManager(presets.get());
    F.SetImageFileCopyFilename("Tex");
    ASSERT_TRUE(F.LoadImageFile(Picture("b.png"), "", false));
    const fs::path folder = presets->GetProfilePath();
    // The other loaders of the same preset.
    fs::copy_file(folder / "Tex.png", folder / "Alum.png");
    // Clear goes by the name before the last dot, which must be exactly "Tex". Here that name is
    // "Tex2", and on the next line "Tex.old", so both files stay, while Tex.xyz goes along with
    // Tex.png whatever its extension.
    fs::copy_file(folder / "Tex.png", folder / "Tex2.png");
    fs::copy_file(folder / "Tex.png", folder / "Tex.old.png");
    fs::copy_file(folder / "Tex.png", folder / "Tex.xyz");
    const fs::path name = F.ImageFilename();

    F.Clear();
    EXPECT_FALSE(F.ImageLoaded());
    EXPECT_TRUE(F.Bitmap32().isNull());
    EXPECT_FALSE(F.SpeedButton->isHidden());
    EXPECT_EQ(F.Caption(), "Click or drop\nfile here to load");
    // The name outlives the picture, so a filled ImageFilename does not mean that something is
    // loaded; ImageLoaded has to be asked.
    EXPECT_EQ(F.ImageFilename(), name);
    EXPECT_FALSE(fs::exists(folder / "Tex.png"));
    EXPECT_FALSE(fs::exists(folder / "Tex.xyz"));
    for (const char* kept : {"Alum.png", "Tex2.png", "Tex.old.png"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
}

TEST_F(Loader, PicturesThatCannotBeShownChangeNothing) {
    auto presets = Presets();
    F.SetFrameProfileManager(presets.get());
    F.SetImageFileCopyFilename("Tex");
    TGLTexture tex;
    F.SetGLTexture(&tex);
    // A good picture comes first, so that there is a copy in the preset and a texel in the texture
    // for the bad files to damage.
    ASSERT_TRUE(F.LoadImageFile(Picture("good.png"), "", false));
    const fs::path copy = presets->GetProfilePath() / "Tex.png";
    const std::string good = Bytes(copy);
    const uint32_t texel = tex.Picture()->At(3, 3);

    // A PNG header claiming 20000 x 20000 pixels, a truncated PNG, an empty file, text named .jpg.
    std::string huge = EncodePNG(Gradient(8, 8, true));
    // In a PNG the width and height follow the 8-byte signature and the chunk's length and type,
    // so they start at offset 16, high byte first: 0x4E20 is 20000. The explicit length 8 is
    // needed because the literal contains zero bytes.
    huge.replace(16, 8, std::string("\x00\x00\x4e\x20\x00\x00\x4e\x20", 8));
    // The header's checksum covers its type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored at offset 29, high byte first. It is renewed so that the picture is refused for its
    // size and not for a wrong checksum.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    // The signature and the header chunk take 8 + 25 = 33 bytes, so the file cut at 60 still
    // begins as a valid PNG and fails later than the empty one or the text.
    const std::pair<const char*, std::string> bad[] = {
        {"huge.png", huge},
        {"cut.png", EncodePNG(Gradient(8, 8, true)).substr(0, 60)},
        {"empty.png", ""},
        {"text.jpg", "not a picture"},
    };
    for (const auto& [name, bytes] : bad) {
        std::ofstream(Dir / "in" / name, std::ios::binary) << bytes;
        Prompts.Clear();
        EXPECT_FALSE(F.LoadImageFile(Dir / "in" / name, "", false)) << name;
        // A failed load leaves the frame itself without a loaded picture, while the preset's copy
        // and the texture keep the good one. An aborted load differs: there the frame's bitmap
        // stays too.
        EXPECT_FALSE(F.ImageLoaded()) << name;
        EXPECT_EQ(Bytes(copy), good) << name; // the preset's picture is still there
        EXPECT_EQ(tex.Picture()->At(3, 3), texel) << name;
        ASSERT_EQ(Prompts.Records().size(), 1u) << name;
        const TPromptRecord& r = Prompts.Records()[0];
        EXPECT_EQ(r.MsgKind, TMsgKind::mkError);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The text between the prefix and the reasons is left unchecked.
        EXPECT_EQ(
            r.Text.rfind(std::string("Unable to load file ") + (Dir / "in" / name).string() + "\n\n", 0), 0u)
            << r.Text;
        EXPECT_NE(r.Text.find("\nPossible reasons: 1. image too big. 2. wrong file type."),
                  std::string::npos);
    }
    // A missing file is ignored without a box.
    Prompts.Clear();
    F.SetFrameProfileManager(nullptr);
    EXPECT_FALSE(F.LoadImageFile(Dir / "in" / "missing.png", "", false));
    EXPECT_TRUE(Prompts.Records().empty());
}

// The decoding runs beside the event loop with its progress shown: Abort stops it, and the load
// ends as if never asked for (no box, the picture before it still shown). A JPEG a reduced size
// covers comes reduced, its file's size kept.
TEST_F(Loader, AnAbortedLoadChangesNothingAndAJpegMayComeReduced) {
    ASSERT_TRUE(F.LoadImageFile(Picture("first.png"), "", false));
    const QImage before = F.Bitmap32();
    const fs::path big = Dir / "in" / "big.jpg";
    ASSERT_TRUE(SaveBitmap32AsJPEG(Gradient(800, 600, false), big, 90));
    bool sawProgress = false;
    // The abort is asked for from inside the load, after its progress object exists and before any
    // result, so the outcome does not depend on how fast the decoding runs.
    F.OnBeforeLoading = [&](const fs::path&) {
        sawProgress = TFrameImageLoader::LoadProgress() != nullptr;
        TFrameImageLoader::LoadProgress()->DoAbort();
    };
    int failed = 0;
    F.OnLoadFailed = [&](QObject*) { ++failed; };
    Prompts.Clear();
    EXPECT_FALSE(F.LoadImageFile(big, "", true));
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(Prompts.Records().empty());
    // The failure handler is called for an abort as well, although no box appears.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(F.Bitmap32(), before);
    EXPECT_EQ(TFrameImageLoader::LoadProgress(), nullptr);

    // Left in place, this handler would abort the following loads too.
    F.OnBeforeLoading = nullptr;
    std::vector<TDim2D> asked;
    F.OnGetDecodeDim = [&](TDim2D d) {
        asked.push_back(d);
        return TDim2D{200, 150};
    };
    ASSERT_TRUE(F.LoadImageFile(big, "", true));
    // The handler is asked once, with the full size of the file. Its answer, 200 x 150, is a
    // quarter of that each way and becomes the bitmap's size, while SourceDim keeps 800 x 600.
    EXPECT_EQ(asked, (std::vector<TDim2D>{{800, 600}}));
    EXPECT_EQ(F.GetBitmapDim(), (TDim2D{200, 150}));
    EXPECT_EQ(F.SourceDim(), (TDim2D{800, 600}));
    // Setting the file name directly keeps the whole picture.
    F.SetImageFilename(big);
    // The size handler is still set here, so the full size shows that its answer is not applied on
    // this path.
    EXPECT_EQ(F.GetBitmapDim(), (TDim2D{800, 600}));
}

TEST_F(Loader, ANameThatIsNotUtf8ShowsReplacementCharactersAndStillOpens) {
    // The literal is split after \xff because a hex escape takes in every hex digit that follows,
    // and the "c" of "ck" is one.
    const fs::path odd = Dir / "in" /
                         std::string("bl\xff"
                                     "ck.png");
    fs::copy_file(Picture("x.png"), odd);
    F.show();
    Drop({odd});
    EXPECT_TRUE(F.ImageLoaded());
    EXPECT_EQ(F.ImageFilename(), odd);
    // The one invalid byte becomes one U+FFFD, three bytes in UTF-8. Only the shown text changes:
    // ImageFilename above still holds the original byte, without which the file could not be
    // opened again.
    EXPECT_EQ(DisplayPath(odd.filename()), QString::fromUtf8("bl\xef\xbf\xbd"
                                                             "ck.png"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(F.Image32_);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Value), QString::fromUtf8("bl\xef\xbf\xbd"
                                                             "ck.png 8 x 8"));
}

TEST_F(Loader, ResourcesLoadOnceAndAssignImageKeepsItsError) {
    EXPECT_TRUE(F.LoadImageFromResource("Test/Swatch.png", false, false));
    EXPECT_TRUE(F.ImageLoaded());
    EXPECT_EQ(F.GetBitmapDim().Width, 8);
    EXPECT_FALSE(F.LoadImageFromResource("Test/Swatch.png", false, false)); // the same name: nothing
    // The result tells whether a load was tried, not whether it worked: a repeated name gives
    // false with the picture in place, a missing resource gives true with none. Ask ImageLoaded
    // for the outcome.
    EXPECT_TRUE(F.LoadImageFromResource("Test/Missing.png", false, false)); // fails silently
    EXPECT_FALSE(F.ImageLoaded());

    EXPECT_FALSE(F.AssignImage(QImage()));
    EXPECT_FALSE(F.LastErrorMessage.empty());
    QImage img(5, 3, QImage::Format_ARGB32);
    img.fill(0x80FF0000);
    EXPECT_TRUE(F.AssignImage(img));
    EXPECT_EQ(F.GetPixel(4, 2), 0x80FF0000u);
    // Two calls above put a picture into the frame, yet the event was counted once, so not every
    // arrival of a picture raises OnAfterLoading.
    EXPECT_EQ(AfterLoading, 1);
    EXPECT_TRUE(Prompts.Records().empty());

    // A picture loaded straight into the texture: loaded, and the next hover shows the texture's size.
    TGLTexture tex;
    tex.SetBlankSize(32, 16);
    // Cleared first, so that the loaded state checked below can come only from
    // DoAfterDirectGPUImageLoad.
    F.Clear();
    F.SetGLTexture(&tex);
    F.DoAfterDirectGPUImageLoad();
    EXPECT_TRUE(F.ImageLoaded());
    EXPECT_TRUE(F.Caption().isEmpty());
    F.SpeedButtonMouseMove();
    EXPECT_TRUE(F.Image32_->toolTip().startsWith("Dimensions: 32 x 16\n"));
}

TEST_F(Loader, ClickOpensThePictureDialogInTheLastFolder) {
    const fs::path a = Picture("a.png");
    F.CustomImageFileFilter = "*.xyz;";
    // The answer is queued before the click because the dialog is asked for within the click
    // itself.
    Prompts.PushFiles({a});
    F.SpeedButton->click();
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].Kind, TPromptKind::pkOpenFile);
    EXPECT_TRUE(F.ImageLoaded());
    EXPECT_EQ(F.InitDir(), a.parent_path());
    // The dialog offers the file shown; JPEG only narrows the filter.
    struct TSpy : TScriptedPrompter {
        TFileDialogRequest Last;
        TFileDialogResult OpenFileDialog(const TFileDialogRequest& r) override {
            Last = r;
            return {};
        }
    } spy;
    // The spy takes over from the fixture's prompter. It is declared before this scope and so
    // outlives it. Its empty answer chooses no file, which leaves the picture and folder as they
    // were for the second request.
    TScopedPrompter scope(spy);
    F.Image32_Click();
    // The custom mask is put into capitals and appended to the built-in ones.
    EXPECT_EQ(spy.Last.Filter, "Supported Image files |*.JPG;*.JPEG;*.JPE;*.PNG;*.BMP;*.XYZ;");
    EXPECT_EQ(spy.Last.InitialDir, a.parent_path());
    EXPECT_EQ(spy.Last.FileName, a.string());
    F.SetJPEGOnly(true);
    F.CustomImageFileFilter.clear();
    F.SpeedButtonClick();
    EXPECT_EQ(spy.Last.Filter, "Supported Image files |*.JPG;*.JPEG;*.JPE;");
}

TEST_F(Loader, TransparentPictureShowsSevenBySevenSquaresOfTheCheckerboard) {
    F.Image32_->setFixedSize(100, 100);
    F.resize(106, 106);
    F.show();
    QImage pic(64, 64, QImage::Format_ARGB32);
    pic.fill(0x00000000);
    ASSERT_TRUE(F.AssignImage(pic));
    QCoreApplication::processEvents();
    const QImage shot = F.Image32_->grab().toImage();
    const double r = shot.devicePixelRatio();
    ASSERT_EQ(shot.width(), int(100 * r));
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) {
            // The squares are 16 pixels wide and sampled at their centres: 8, 24 and so on. The
            // seventh starts at 96 and is cut off by the 100-pixel widget, so its centre, 104, is
            // pulled back to 98.
            const int x = std::min(col * 16 + 8, 98), y = std::min(row * 16 + 8, 98);
            const QRgb want = col % 2 == row % 2 ? qRgb(0xF2, 0xF2, 0xF2) : qRgb(0xFF, 0xFF, 0xFF);
            EXPECT_EQ(shot.pixel(int(x * r), int(y * r)), want) << col << "," << row;
        }
    // The bitmap round-trips through the file saver.
    ASSERT_TRUE(F.SaveImageToFile(Dir / "out.png"));
    // 64 is the width of the picture, not the 100 of the widget that shows it.
    EXPECT_EQ(LoadImageFile(Dir / "out.png").Width, 64);
}
