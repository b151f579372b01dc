/*
 * Brings a picture from a file, a drop, a resource or a texture into one 32-bit bitmap, shows it
 * and can hand it to an OpenGL texture. The file dialog and drops end in LoadImageFile(), where
 * ReadPicture() decodes on a worker thread while this thread keeps handling events, and
 * ApplyPicture() then makes the result current. The view holds no picture and reads the frame's
 * bitmap when it paints. Because events run during a load, a flag refuses a second one, and the
 * progress dialog is a single pointer shared by the frames.
 */
#include "uFrameImageLoader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <set>
#include <system_error>

#include "CursorHandler.h"
#include "uDialogProgress.h"
#include "uFormUtils.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageDecoding.h"
#include "uIniFileIO.h"
#include "uProfileManager.h"
#include "uPrompter.h"
#include "uResources.h"
#include "uTextureImages.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// The progress dialog of the load under way (one at a time).
QPointer<TDialogProgress> gLoadProgress;

// Extensions (lower case, no dot) registered as JPEG pictures by a loader's CustomExt.
std::set<std::string>& JPEGExtensions() {
    static std::set<std::string> exts;
    return exts;
}

std::string LowerExt(const fs::path& p) {
    std::string e = p.extension().string();
    // "photo.JPG" gives "jpg"; a name without an extension gives an empty string.
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Pictures this large are refused before they are read (the decoders refuse anything larger than a
// texture anyway).
constexpr std::size_t kMaxPictureFileBytes = std::size_t(1) << 30;

// The decoded pixels become the image's without a copy (a large picture's copies cost more than its
// decoding). Opaque pictures are drawn opaque whatever their alpha bytes hold.
QImage PictureToImage(TPixels32 Picture) {
    // A buffer that does not match the dimensions would make QImage read past its end, so it gives
    // a null image instead.
    if (Picture.Width < 1 || Picture.Height < 1 ||
        Picture.Pixels.size() != static_cast<size_t>(Picture.Width) * static_cast<size_t>(Picture.Height))
        return {};
    if (Picture.DrawMode == dmOpaque)
        for (uint32_t& p : Picture.Pixels)
            p |= 0xFF000000u;
    // The vector moves to the heap because the image only borrows its pixels. The cleanup function
    // deletes it once the last QImage sharing the data is gone.
    auto* pixels = new std::vector<uint32_t>(std::move(Picture.Pixels));
    QImage img(
        reinterpret_cast<uchar*>(pixels->data()), Picture.Width, Picture.Height, Picture.Width * 4,
        QImage::Format_ARGB32, [](void* v) { delete static_cast<std::vector<uint32_t>*>(v); }, pixels);
    // A null image has not taken the buffer over and will not run the cleanup, so the vector is
    // freed here.
    if (img.isNull()) delete pixels;
    return img;
}

// What a screen reader finds on the picture: a button (it opens the dialog) whose value is the file
// and the picture's size.
class TImageLoaderViewAccessible : public QAccessibleWidget {
public:
    explicit TImageLoaderViewAccessible(TImageLoaderView* V) : QAccessibleWidget(V, QAccessible::Button) {}
    TFrameImageLoader& Frame() const { return static_cast<TImageLoaderView*>(widget())->Frame(); }

    QString text(QAccessible::Text t) const override {
        TFrameImageLoader& f = Frame();
        if (t == QAccessible::Name) {
            if (!f.accessibleName().isEmpty()) return f.accessibleName();
            return QString::fromUtf8(_("Picture"));
        }
        if (t == QAccessible::Value) {
            if (!f.ImageLoaded()) return QString::fromUtf8(_("No picture loaded"));
            const TDim2D d = f.GetBitmapDim();
            const QString name = DisplayPath(f.ImageFilename().filename());
            // A picture without a file name would start with a space, as in " 640 x 480";
            // trimmed() removes it.
            return QString::asprintf("%s %d x %d", name.toUtf8().constData(), d.Width, d.Height).trimmed();
        }
        if (t == QAccessible::Description) return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) Frame().SpeedButtonClick();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* ImageLoaderAccessibleFactory(const QString&, QObject* Object) {
    if (auto* v = qobject_cast<TImageLoaderView*>(Object)) return new TImageLoaderViewAccessible(v);
    return nullptr;
}

} // namespace

QString DisplayPath(const fs::path& Path) {
    // Reads the name's bytes as UTF-8. Bytes that are not valid UTF-8 turn into replacement
    // characters, so the result is for showing and not for opening the file.
    return QString::fromUtf8(Path.native().data(), static_cast<qsizetype>(Path.native().size()));
}

std::vector<fs::path> DroppedFiles(const QMimeData* Data) {
    std::vector<fs::path> files;
    if (!Data || !Data->hasUrls()) return files;
    for (const QUrl& url : Data->urls()) {
        // Links to anything but local files are passed over, so the list can be empty although the
        // data has URLs.
        if (!url.isLocalFile()) continue;
        // The encoded path keeps the name's own bytes; toLocalFile() would turn bytes that are not
        // UTF-8 into replacement characters and the file could no longer be opened.
        const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // An encoded "/a%20b.png" arrives here as "/a b.png".
        files.emplace_back(std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
    }
    return files;
}

// ---- the view ------------------------------------------------------------------------------------

TImageLoaderView::TImageLoaderView(TFrameImageLoader& Frame, QWidget* Parent)
    : QWidget(Parent), FFrame(Frame) {
    static const bool installed = (QAccessible::installFactory(ImageLoaderAccessibleFactory), true);
    (void)installed;
    setCursor(Qt::PointingHandCursor);
    // Qt does not erase the background first, so the paint handler has to cover the whole area;
    // the checkerboard does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A button to the keyboard too: Tab stops at it, Space or Return loads as a click does.
    setFocusPolicy(Qt::StrongFocus);
}

QRectF TImageLoaderView::PictureRect() const {
    const QImage& b = FFrame.Bitmap32();
    // Returning here also keeps the divisions below from meeting a width or height of 0.
    if (b.isNull()) return {};
    const QSizeF view = size();
    if (ScaleMode == smResize) {
        // The smaller ratio makes the whole picture fit: 400 x 200 in a 100 x 100 view gives
        // min(0.25, 0.5) = 0.25, so 100 x 50 placed at (0, 25). Small pictures are enlarged the
        // same way.
        const double s = std::min(view.width() / b.width(), view.height() / b.height());
        const QSizeF sz(b.width() * s, b.height() * s);
        return {QPointF((view.width() - sz.width()) / 2, (view.height() - sz.height()) / 2), sz};
    }
    const QSizeF sz(b.width() * Scale, b.height() * Scale);
    // For tiling this is the first tile; the paint handler repeats it from the top left corner.
    if (BitmapAlign == baTile) return {QPointF(0, 0), sz};
    return {QPointF((view.width() - sz.width()) / 2, (view.height() - sz.height()) / 2), sz};
}

void TImageLoaderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FFrame.Image32_PaintStage_DrawCheckerBoard(p, rect());
    const QImage& b = FFrame.Bitmap32();
    const QRectF r = b.isNull() ? QRectF() : PictureRect();
    // A tile of no width or height would keep the loops below from ever advancing.
    if (r.width() > 0 && r.height() > 0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (ScaleMode == smScale && BitmapAlign == baTile) {
            for (double y = 0; y < height(); y += r.height())
                for (double x = 0; x < width(); x += r.width())
                    p.drawImage(QRectF(QPointF(x, y), r.size()), b);
        } else {
            p.drawImage(r, b);
        }
    }
    if (hasFocus()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so an inset of 1 keeps the frame inside the
        // view.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TImageLoaderView::mouseReleaseEvent(QMouseEvent* E) {
    // Letting go outside the view cancels the click, as with an ordinary button.
    if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint())) FFrame.Image32_Click();
}

void TImageLoaderView::keyPressEvent(QKeyEvent* E) {
    if (E->modifiers() == Qt::NoModifier &&
        (E->key() == Qt::Key_Space || E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter)) {
        FFrame.Image32_Click();
        return;
    }
    // Other keys, and these keys with a modifier, go on to the base class so that the parents can
    // still handle them.
    QWidget::keyPressEvent(E);
}

// ---- the frame -----------------------------------------------------------------------------------

TFrameImageLoader::TFrameImageLoader(QWidget* Owner) : QWidget(Owner) {
    resize(168, 124);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    Image32_ = new TImageLoaderView(*this, this);
    Image32_->setObjectName("Image32_");
    layout->addWidget(Image32_);
    auto* inner = new QVBoxLayout(Image32_);
    inner->setContentsMargins(0, 0, 0, 0);
    // The button is a child of the view and fills it, so while it is shown it takes the clicks in
    // place of the view.
    SpeedButton = new QPushButton(Image32_);
    SpeedButton->setObjectName("SpeedButton");
    SpeedButton->setFlat(true);
    SpeedButton->setCursor(Qt::PointingHandCursor);
    SpeedButton->setStyleSheet("QPushButton { background: transparent; border: none; font-weight: bold; }");
    // With the size ignored, a long translated prompt cannot force the frame to grow.
    SpeedButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    SpeedButton->setText(QString::fromUtf8(_("Click or Drop file here")));
    SpeedButton->setToolTip(QString::fromUtf8(_("Click to load...")));
    // Without tracking, moves would arrive only while a mouse button is held, and eventFilter()
    // waits for them to bring a pending hint up to date.
    SpeedButton->setMouseTracking(true);
    SpeedButton->installEventFilter(this);
    inner->addWidget(SpeedButton);
    connect(SpeedButton, &QPushButton::clicked, this, [this] { SpeedButtonClick(); });
}

TFrameImageLoader::~TFrameImageLoader() = default;

bool TFrameImageLoader::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == SpeedButton && (E->type() == QEvent::MouseMove || E->type() == QEvent::Enter))
        SpeedButtonMouseMove();
    // The filter only watches; the base's result lets the button handle the event as usual.
    return QWidget::eventFilter(Watched, E);
}

void TFrameImageLoader::SetShowWholeImage(bool Value) {
    FShowWholeImage = Value;
    // The whole picture is fitted and centred; otherwise it is tiled at the view's own Scale.
    Image32_->ScaleMode = Value ? TImageLoaderView::smResize : TImageLoaderView::smScale;
    Image32_->BitmapAlign = Value ? TImageLoaderView::baCenter : TImageLoaderView::baTile;
    Image32_->update();
}

void TFrameImageLoader::SetGLTexture(TGLTexture* Value) {
    FGLTexture = Value;
    // An empty frame leaves the texture's picture alone.
    if (FGLTexture && !FBitmap.isNull()) AssignToGLTexture();
}

void TFrameImageLoader::SetCustomExt(const std::string& Value) {
    // Kept as given, with or without a dot, since LoadImageFile() adds a missing one itself.
    FCustomExt = Value;
    std::string e = Value;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!e.empty()) JPEGExtensions().insert(e);
}

TPixels32 TFrameImageLoader::ReadPicture(const fs::path& File, bool MayReduce) {
    std::string error;
    const std::optional<std::string> bytes = ReadFileBytes(File, &error, kMaxPictureFileBytes);
    // Failures leave this method as exceptions, and an empty picture counts as one, so a caller
    // that gets a result has at least one pixel. Events are handled during the wait below, so
    // callers raise their in-progress flag first.
    if (!bytes) throw ELumiwash(error);
    // The largest side the decoders accept is the program's context's texture limit, read here where
    // the context can be made current.
    int32_t side;
    {
        // The block ends the guard before the wait below starts to run other event handlers.
        TGLContextGuard guard(TGLContext::Main());
        side = MaxImageSide();
    }
    TDecodeOptions options;
    int32_t w = 0, h = 0;
    // A size that cannot be read is kept as 0 x 0, and the owner is then not asked for a smaller
    // decoding size.
    FSourceDim = ReadImageSize(*bytes, w, h) ? TDim2D{w, h} : TDim2D{};
    if (MayReduce && OnGetDecodeDim && w > 0 && h > 0) {
        const TDim2D need = OnGetDecodeDim(FSourceDim);
        options.MinWidth = need.Width;
        options.MinHeight = need.Height;
    }
    std::atomic<int> percent{0};
    // An abort already made in the open dialog is passed on from the start.
    std::atomic<bool> stop{gLoadProgress && gLoadProgress->UserAbort};
    options.Percent = &percent;
    options.Stop = &stop;
    const std::string ext = LowerExt(File);
    // The decoding runs on a thread of its own; this one keeps painting meanwhile and shows the
    // progress (its Abort stops the decoding). Input reaches only a progress dialog, which is modal:
    // nothing else can start while the picture is on its way.
    auto decode = [&bytes, &ext, &options, side]() -> TPixels32 {
        TImageSideLimitScope limit(side);
        if (ext == "png") return DecodePNG(*bytes, options);
        if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return DecodeJPEG(*bytes, options);
        if (ext == "bmp") return DecodeBMP(*bytes);
        // A registered custom extension holds JPEG pictures; it is read by its signature so that a
        // PNG or BMP copied under that name (the copy keeps the source's bytes) still opens.
        return DecodeImage(*bytes, options);
    };
    // The async policy is required: a deferred job would never report ready and the loop below
    // would not end. The lambda refers to locals of this method, so they must outlive it; the
    // future is declared after them and its destructor waits for the thread, even when an
    // exception leaves the loop.
    std::future<TPixels32> job = std::async(std::launch::async, decode);
    if (gLoadProgress) {
        gLoadProgress->ShowMessageLoading(DisplayPath(File));
        gLoadProgress->show();
    }
    while (job.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        const bool dialog = gLoadProgress && gLoadProgress->isVisible();
        if (dialog) {
            gLoadProgress->ShowProgress(static_cast<float>(percent.load()) / 100.0f);
            // This only asks for a stop. The loop goes on until the worker has really returned.
            if (gLoadProgress->UserAbort) stop = true;
        }
        QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // get() throws again here whatever the worker threw, which is how a stopped or failed decoding
    // reaches the caller.
    TPixels32 pic = job.get();
    if (pic.Width < 1 || pic.Height < 1) throw ELumiwash(_("The picture is empty."));
    return pic;
}

void TFrameImageLoader::ApplyPicture(const fs::path& File, TPixels32 Picture) {
    std::error_code ec;
    // With the error code a file whose time cannot be read does not throw.
    FFileDateTime = fs::last_write_time(File, ec);
    if (gLoadProgress) {
        gLoadProgress->ShowMessageLoading(DisplayPath(File));
        gLoadProgress->show();
    }
    FImageFileName = File;
    FBitmap = PictureToImage(std::move(Picture));
    // Must follow the bitmap's assignment, because the texture is filled from FBitmap.
    if (AutoAssigntoGLTexture) AssignToGLTexture();
    // Set before the hint is updated, since UpdateHintAndCaption() chooses between the prompt and
    // the dimensions by this flag.
    FImageLoaded = true;
    UpdateHintAndCaption(false);
    Image32_->update();
}

void TFrameImageLoader::SetImageFilename(const fs::path& Value) {
    std::error_code ec;
    if (Value.empty() || !fs::is_regular_file(Value, ec)) return;
    auto wait = CreateAutoHourGlass();
    if (FLoadImageFileInProgress) return;
    FLoadImageFileInProgress = true;
    // Errors are not caught in this method, so a destructor lowers the flag on every way out;
    // otherwise one unreadable file would block later loads.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FLoadImageFileInProgress};
    // The picture is decoded at full size and not copied to the preset's folder. ReadPicture()
    // finishes before ApplyPicture() starts, so a failure leaves the old picture in place.
    ApplyPicture(Value, ReadPicture(Value, false));
}

bool TFrameImageLoader::LoadImageFile(const fs::path& afilename, const std::string& aCustomFileExt,
                                      bool ShowProgressDialog) {
    // One picture at a time: a load asked for while one is on its way (a reload by the folder's
    // watch, say) is refused.
    if (FLoadImageFileInProgress) return false;
    // Lowered first, as it is also the result: only ApplyPicture() raises it again.
    FImageLoaded = false;
    FLoadImageFileInProgress = true;
    if (ShowProgressDialog && !gLoadProgress) {
        gLoadProgress = new TDialogProgress(this);
        gLoadProgress->setWindowModality(Qt::ApplicationModal);
    }
    if (OnBeforeLoading) OnBeforeLoading(afilename);
    auto wait = CreateAutoHourGlass();
    try {
        std::error_code ec;
        if (fs::is_regular_file(afilename, ec)) {
            // The picture is read before anything is copied: a file that cannot be shown never
            // replaces the preset's own copy.
            TPixels32 picture = ReadPicture(afilename, true);
            fs::path target = afilename;
            // With a profile manager the frame works on a copy in the preset's folder; without one
            // it uses the file where it lies.
            if (FFrameProfileManager) {
                const fs::path folder = FFrameProfileManager->GetProfilePath();
                if (folder.empty() || !CheckAndCreateFolder(folder, false))
                    throw ELumiwash(std::string(_("Cannot create ")) + folder.string());
                std::string ext = aCustomFileExt;
                // Both "abc" and ".abc" give ".abc", so a copy name "back" becomes "back.abc". An
                // empty custom extension keeps the source's own.
                if (!ext.empty() && ext[0] != '.') ext.insert(0, ".");
                if (ext.empty()) ext = afilename.extension().string();
                target = folder / (FImageFileCopyFilename + ext);
                // An empty target keeps the picture from being applied, so the frame never names a
                // copy that was not written.
                if (!CopyFileChecked(afilename, target)) target.clear();
            }
            if (!target.empty()) ApplyPicture(target, std::move(picture));
        }
        if (OnAfterLoading) OnAfterLoading(this);
    } catch (const EDecodeStopped&) {
        // The user stopped it: nothing changed, nothing to report.
        FImageLoaded = false;
        UpdateHintAndCaption(false);
        // A stop raises this event like a failure does, but shows no message and leaves
        // LastErrorMessage as it was.
        if (OnLoadFailed) OnLoadFailed(this);
    } catch (const std::exception& e) {
        FImageLoaded = false;
        UpdateHintAndCaption(false);
        const std::string text =
            QString::asprintf(_("Unable to load file %s"), DisplayPath(afilename).toUtf8().constData())
                .toStdString() +
            "\n\n" + e.what() + "\n" + _("Possible reasons: 1. image too big. 2. wrong file type.");
        LastErrorMessage = e.what();
        ShowErrorBox(_("Error"), text);
        if (OnLoadFailed) OnLoadFailed(this);
    }
    if (gLoadProgress) {
        gLoadProgress->close();
        // Deleting the dialog, not just closing it, gives the next load a new one that does not
        // carry this load's abort.
        delete gLoadProgress.data();
        gLoadProgress = nullptr;
    }
    FLoadImageFileInProgress = false;
    return FImageLoaded;
}

bool TFrameImageLoader::AssignImage(const QImage& Source) {
    try {
        if (gLoadProgress) {
            gLoadProgress->ShowMessage(QString::fromUtf8(_("Assigning image...")));
            gLoadProgress->show();
        }
        if (Source.isNull() || Source.width() < 1 || Source.height() < 1)
            throw ELumiwash(_("The picture is empty."));
        // Only the bitmap is replaced: the file name stays and the texture is not touched, so an
        // owner that wants it there calls AssignToGLTexture().
        FBitmap = Source.convertToFormat(QImage::Format_ARGB32);
        // The conversion can itself give a null image, for example when memory runs out, so it is
        // tested again.
        if (FBitmap.isNull()) throw ELumiwash(_("The picture is empty."));
        FImageLoaded = true;
        UpdateHintAndCaption(false);
        Image32_->update();
        if (OnAfterLoading) OnAfterLoading(this);
        return true;
    } catch (const std::exception& e) {
        FImageLoaded = false;
        LastErrorMessage = e.what();
        return false;
    }
}

bool TFrameImageLoader::LoadImageFromResource(const std::string& aResourceName, bool IsJPEG,
                                              bool LoadTexture) {
    // The result says whether a load was tried: false means the name is already the current one.
    // After a failed try ImageLoaded() is false and LastErrorMessage holds the reason.
    if (fs::path(aResourceName) == FImageFileName) return false;
    auto wait = CreateAutoHourGlass();
    FImageFileName = aResourceName;
    try {
        const std::optional<std::string_view> data = FindResource(aResourceName);
        if (!data) throw ELumiwash("Resource not found: " + aResourceName);
        TPixels32 pic;
        {
            // Here the decoding runs on the calling thread with the context current, so no
            // separate side limit is handed over as in ReadPicture().
            TGLContextGuard guard(TGLContext::Main());
            pic = IsJPEG ? DecodeJPEG(*data) : DecodePNG(*data);
        }
        if (pic.Width < 1 || pic.Height < 1) throw ELumiwash(_("The picture is empty."));
        FBitmap = PictureToImage(std::move(pic));
        if (LoadTexture) AssignToGLTexture();
        FImageLoaded = true;
        UpdateHintAndCaption(false);
        Image32_->update();
    } catch (const std::exception& e) {
        FImageLoaded = false;
        LastErrorMessage = e.what();
    }
    return true;
}

TDialogProgress* TFrameImageLoader::LoadProgress() {
    // Null while no progress dialog exists, so callers have to test it.
    return gLoadProgress.data();
}

void TFrameImageLoader::TakePicture(const QImage& Picture, bool KeepFileName) {
    // Without this the frame would go on naming a file that no longer matches the picture.
    if (!KeepFileName) FImageFileName.clear();
    FBitmap = Picture.convertToFormat(QImage::Format_ARGB32);
    // A null picture counts as nothing loaded and brings the prompt back. No event is raised and
    // the texture stays as it is.
    FImageLoaded = !FBitmap.isNull();
    UpdateHintAndCaption(false);
    Image32_->update();
}

void TFrameImageLoader::DoAfterDirectGPUImageLoad() {
    SetImageFilename({});
    FImageLoaded = true;
    // The size is not looked up now: the next mouse move over the button calls
    // SpeedButtonMouseMove(), which reads it from the texture.
    FHintUpdatePending = true;
    // The button loses its text but is not hidden here, because it has to receive that mouse move.
    SpeedButton->setText({});
}

void TFrameImageLoader::Clear() {
    if (FFrameProfileManager && !FImageFileCopyFilename.empty()) {
        const fs::path folder = FFrameProfileManager->GetProfilePath();
        std::error_code ec;
        if (!folder.empty() && fs::is_directory(folder, ec)) {
            // Only this loader's copy: other loaders of the same preset keep theirs in the folder.
            std::vector<fs::path> mine;
            // The stem has to match in full, with any extension: for "back" both back.png and
            // back.jpg go, while back2.png stays.
            for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
                if (e.is_regular_file(ec) && e.path().stem() == FImageFileCopyFilename)
                    mine.push_back(e.path());
            // Files are removed after the listing has ended, since it is unspecified whether a
            // directory iterator still sees entries deleted during the walk.
            for (const fs::path& p : mine)
                fs::remove(p, ec);
        }
    }
    FImageLoaded = false;
    SetImageFilename({});
    FBitmap = QImage();
    UpdateHintAndCaption(false);
    Image32_->update();
}

void TFrameImageLoader::LoadFromGLTexture() {
    // Only the bitmap is refreshed from the texture; the loaded flag, the file name and the hint
    // stay as they were.
    if (!FGLTexture) return;
    TGLContextGuard guard(TGLContext::Main());
    TPixels32 pic;
    TextureToBitmap32(FGLTexture, pic);
    FBitmap = Bitmap32ToImage(pic).convertToFormat(QImage::Format_ARGB32);
    Image32_->update();
}

void TFrameImageLoader::AssignToGLTexture() {
    // Without a texture this does nothing, so callers need not test for one.
    if (!FGLTexture) return;
    TGLContextGuard guard(TGLContext::Main());
    SetTextureBitmap32(FGLTexture, ImageToBitmap32(FBitmap));
}

bool TFrameImageLoader::SaveImageToFile(const fs::path& aFilename) {
    // The texture takes precedence over the bitmap when there is one, so what is saved may differ
    // from what the view shows.
    if (FGLTexture) {
        TGLContextGuard guard(TGLContext::Main());
        return SaveTextureToImageFile(*FGLTexture, aFilename.string(), true, 95);
    }
    if (FBitmap.isNull()) return false;
    const std::string ext = LowerExt(aFilename);
    if (ext == "png") return SaveBitmapAsPNG(FBitmap, aFilename);
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return SaveBitmapAsJPEG(FBitmap, aFilename, 95);
    // Any other extension is written as BMP. The picture is encoded in memory first, so a failed
    // encoding never touches the target file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!FBitmap.save(&buffer, "BMP")) return false;
    return WriteFileAtomically(aFilename,
                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

TDim2D TFrameImageLoader::GetBitmapDim() const {
    return {FBitmap.width(), FBitmap.height()};
}

TDim2D TFrameImageLoader::GetGLTexDim() const {
    return GetTextureDimOrZero(FGLTexture);
}

uint32_t TFrameImageLoader::GetPixel(int x, int y) const {
    // A point outside the picture gives 0, which is also what a fully transparent black pixel
    // gives.
    if (FBitmap.isNull() || x < 0 || y < 0 || x >= FBitmap.width() || y >= FBitmap.height()) return 0;
    return FBitmap.pixel(x, y);
}

void TFrameImageLoader::UpdateHintAndCaption(bool UseGLTexDim) {
    // The line break is filled in here, so the translated text only has to keep its %s.
    const QString prompt = QString::asprintf(_("Click or drop%sfile here to load"), "\n");
    if (!FImageLoaded) {
        SpeedButton->setToolTip(prompt);
        SpeedButton->setText(prompt);
        SpeedButton->show();
        return;
    }
    const TDim2D d = UseGLTexDim ? GetGLTexDim() : GetBitmapDim();
    Image32_->setToolTip(
        QString::asprintf((std::string(_("Dimensions")) + ": %d x %d").c_str(), d.Width, d.Height) + "\n" +
        prompt);
    // Hiding the button uncovers the view, which from now on shows the tool tip and takes the
    // clicks.
    SpeedButton->hide();
}

void TFrameImageLoader::Refresh() {
    // Paints at once, unlike update(), which waits for the event loop.
    Image32_->repaint();
}

void TFrameImageLoader::RefreshDrop() {
    // Switched off first, because setting an attribute that is already on has no effect in Qt.
    setAcceptDrops(false);
    setAcceptDrops(true);
}

void TFrameImageLoader::SpeedButtonClick() {
    TFileDialogRequest r;
    r.Title = _("Open");
    // The pattern list ends with a semicolon so that the extra patterns can be appended directly.
    r.Filter = std::string(_("Supported Image files ")) +
               (FJPEGOnly ? "|*.JPG;*.JPEG;*.JPE;" : "|*.JPG;*.JPEG;*.JPE;*.PNG;*.BMP;");
    std::string extra = CustomImageFileFilter;
    for (char& c : extra)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    r.Filter += extra;
    if (!FInitDir.empty()) r.InitialDir = FInitDir;
    std::error_code ec;
    // The current name may be a resource or a file deleted since; it is offered only if it is
    // still a file.
    if (!FImageFileName.empty() && fs::is_regular_file(FImageFileName, ec))
        r.FileName = FImageFileName.string();
    const TFileDialogResult res = Prompter().OpenFileDialog(r);
    if (!res.Accepted || res.Files.empty()) return;
    // Remembered before the load, so the dialog opens in the same folder again even if this file
    // fails.
    FInitDir = res.Files[0].parent_path();
    LoadImageFile(res.Files[0], FCustomExt, true);
}

void TFrameImageLoader::SpeedButtonMouseMove() {
    if (!FHintUpdatePending) return;
    FHintUpdatePending = false;
    UpdateHintAndCaption(true);
}

void TFrameImageLoader::DropFiles(const std::vector<fs::path>& Files) {
    // Of several dropped files only the first is loaded.
    if (Files.empty()) return;
    // A dropped file is copied like a chosen one: with the custom extension where there is one.
    LoadImageFile(Files.front(), FCustomExt, true);
    RefreshDrop();
}

void TFrameImageLoader::dragEnterEvent(QDragEnterEvent* E) {
    // Qt sends the drop only if the enter event was accepted, so a drag without local files is
    // refused from the beginning.
    if (!DroppedFiles(E->mimeData()).empty()) E->acceptProposedAction();
}

void TFrameImageLoader::dropEvent(QDropEvent* E) {
    const std::vector<fs::path> files = DroppedFiles(E->mimeData());
    if (files.empty()) return;
    E->acceptProposedAction();
    DropFiles(files);
}

void TFrameImageLoader::Image32_PaintStage_DrawCheckerBoard(QPainter& Canvas, const QRect& Viewport) const {
    constexpr int kSquare = 16; // logical pixels: the painter scales them to the screen
    const QColor light(0xF2, 0xF2, 0xF2), white(Qt::white);
    // bottom() is the last pixel inside, hence the + 1. A height of 40 gives rows at 0, 16 and 32;
    // the last square sticks out by 8. Squares whose row and column are both even or both odd are
    // grey, starting with the top left one.
    for (int row = 0; Viewport.top() + row * kSquare < Viewport.bottom() + 1; ++row)
        for (int col = 0; Viewport.left() + col * kSquare < Viewport.right() + 1; ++col)
            Canvas.fillRect(
                QRect(Viewport.left() + col * kSquare, Viewport.top() + row * kSquare, kSquare, kSquare),
                (col % 2) == (row % 2) ? light : white);
}

} // namespace lw
