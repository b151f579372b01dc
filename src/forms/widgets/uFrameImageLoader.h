#pragma once
// A small panel frame that shows a picture over a checkerboard and lets the user replace it with a
// click (an open-picture dialog) or by dropping a file on it. It can be linked to a GPU texture, which
// then receives every loaded picture, and to a preset manager, in which case the chosen file is first
// copied into the selected preset's folder (as the copy name plus the file's or a custom extension) so
// that the preset owns its picture. The paper-material and reference-image panels use these.
//
// Pictures are read with the program's own PNG, JPEG and BMP readers (a custom extension is read as
// JPEG); a picture that cannot be decoded, is empty or is larger than the largest texture is refused
// before anything is copied or assigned.
//
// Main thread only.
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "uPixels32.h"
#include "uTypes.h"

class QMimeData;

namespace lw {

class TFrameImageLoader;
class TGLTexture;
class TProfileManager;

// The picture view: the checkerboard, then the picture scaled by Scale (centred or tiled) or
// resized to fit; a click on it, or Space or Return while it has the keyboard, acts as the load
// button.
class TImageLoaderView : public QWidget {
    Q_OBJECT
public:
    enum TScaleMode { smScale, smResize };
    enum TAlignment { baCenter, baTile };

    TImageLoaderView(TFrameImageLoader& Frame, QWidget* Parent);
    TFrameImageLoader& Frame() const { return FFrame; }
    TScaleMode ScaleMode = smScale;
    TAlignment BitmapAlign = baCenter;
    double Scale = 0.25;
    // Where the picture lands in the view (logical pixels; the first tile when tiled).
    QRectF PictureRect() const;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    TFrameImageLoader& FFrame;
};

using TImageLoaderNotifyEvent = std::function<void(QObject* Sender)>;
using TLoadFileEvent = std::function<void(const std::filesystem::path& aFilenameWithFullPath)>;

class TFrameImageLoader : public QWidget {
    Q_OBJECT
public:
    explicit TFrameImageLoader(QWidget* Owner = nullptr);
    ~TFrameImageLoader() override;

    TImageLoaderView* Image32_ = nullptr;
    QPushButton* SpeedButton = nullptr;

    // Extra patterns appended to the open dialog's filter ("*.XYZ;").
    std::string CustomImageFileFilter;
    // Every loaded picture also goes to the linked texture.
    bool AutoAssigntoGLTexture = true;

    // True when the picture was loaded. Errors are shown in one box ("Unable to load file ...").
    bool LoadImageFile(const std::filesystem::path& afilename, const std::string& aCustomFileExt,
                       bool ShowProgressDialog);
    // The bitmap takes the picture; false (with the reason in LastErrorMessage, no box) on failure.
    bool AssignImage(const QImage& Source);
    // The embedded resource as JPEG or PNG; false, with nothing done, when it is the one loaded last.
    bool LoadImageFromResource(const std::string& aResourceName, bool IsJPEG, bool LoadTexture);
    // Someone loaded the texture directly: the frame counts as loaded, and the next hover over the
    // button shows the texture's size.
    void DoAfterDirectGPUImageLoad();
    // Not loaded any more; this loader's own copy in the preset folder (its copy name with any
    // extension) is deleted, nothing else there. ImageFilename keeps the last name.
    void Clear();
    void LoadFromGLTexture();
    void AssignToGLTexture();
    // The texture through the file manager (alpha, JPEG quality 95), else the bitmap; false on failure.
    bool SaveImageToFile(const std::filesystem::path& aFilename);

    TDim2D GetBitmapDim() const;
    TDim2D GetGLTexDim() const;
    // The bitmap's colour at (x, y) as 0xAARRGGBB; transparent black outside the picture.
    uint32_t GetPixel(int x, int y) const;
    void UpdateHintAndCaption(bool UseGLTexDim);
    void Refresh();
    void RefreshDrop();

    // Handlers.
    void SpeedButtonClick();
    void Image32_Click() { SpeedButtonClick(); }
    void SpeedButtonMouseMove();
    // The files of a drop: the first one is loaded.
    void DropFiles(const std::vector<std::filesystem::path>& Files);
    // Squares of 16 pixels at the current scale from the top-left corner: light grey where the
    // column's and the row's parities are equal, white elsewhere.
    void Image32_PaintStage_DrawCheckerBoard(QPainter& Canvas, const QRect& Viewport) const;

    // Properties.
    bool ShowWholeImage() const { return FShowWholeImage; }
    void SetShowWholeImage(bool Value);
    TGLTexture* GLTexture() const { return FGLTexture; }
    void SetGLTexture(TGLTexture* Value);
    const std::filesystem::path& ImageFilename() const { return FImageFileName; }
    // Loads the file when it exists (nothing happens otherwise); raises ELumiwash when the picture
    // cannot be read, leaving the frame as it was.
    void SetImageFilename(const std::filesystem::path& Value);
    TProfileManager* FrameProfileManager() const { return FFrameProfileManager; }
    void SetFrameProfileManager(TProfileManager* Value) { FFrameProfileManager = Value; }
    const std::string& ImageFileCopyFilename() const { return FImageFileCopyFilename; }
    void SetImageFileCopyFilename(const std::string& Value) { FImageFileCopyFilename = Value; }
    TImageLoaderNotifyEvent OnAfterLoading;
    TLoadFileEvent OnBeforeLoading;
    // A file load that ended without a picture (after its error box).
    TImageLoaderNotifyEvent OnLoadFailed;
    // The picture shown (a pasted one, or a loaded one resized by the owner: KeepFileName), with no
    // events; the texture is left alone.
    void TakePicture(const QImage& Picture, bool KeepFileName = false);
    // The smallest size the owner needs of a file's picture of the given size (unset: all of it) when
    // LoadImageFile reads it. A JPEG is then decoded at the smallest of its reduced sizes that still covers
    // it (the owner resamples to the size it wants), which takes a fraction of the time of the whole picture.
    std::function<TDim2D(TDim2D PictureDim)> OnGetDecodeDim;
    // The size of the picture in the file read last, before any reduction (zero when unknown).
    TDim2D SourceDim() const { return FSourceDim; }
    // The progress dialog of the load under way, or nullptr.
    static class TDialogProgress* LoadProgress();
    bool ImageLoaded() const { return FImageLoaded; }
    const std::filesystem::path& InitDir() const { return FInitDir; }
    void SetInitDir(const std::filesystem::path& Value) { FInitDir = Value; }
    const std::string& CustomExt() const { return FCustomExt; }
    // Files with this extension (given with or without the dot) are read as JPEG pictures.
    void SetCustomExt(const std::string& Value);
    QString Caption() const { return SpeedButton->text(); }
    void SetCaption(const QString& Value) { SpeedButton->setText(Value); }
    bool JPEGOnly() const { return FJPEGOnly; }
    void SetJPEGOnly(bool Value) { FJPEGOnly = Value; }
    const QImage& Bitmap32() const { return FBitmap; }
    QString BigLabelText() const { return {}; }
    void SetBigLabelText(const QString&) {}
    bool LoadImageFileInProgress() const { return FLoadImageFileInProgress; }
    std::string LastErrorMessage;
    // The loaded file's modification time.
    std::filesystem::file_time_type FileDateTime() const { return FFileDateTime; }

protected:
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dropEvent(QDropEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    // The decoded picture of the file (reduced as OnGetDecodeDim allows when MayReduce; the file's
    // size goes to SourceDim); raises ELumiwash with the reason, EDecodeStopped when the user stopped it.
    TPixels32 ReadPicture(const std::filesystem::path& File, bool MayReduce);
    // The file's picture becomes the frame's (name, time, bitmap, texture, hint).
    void ApplyPicture(const std::filesystem::path& File, TPixels32 Picture);

    TGLTexture* FGLTexture = nullptr;
    std::filesystem::path FImageFileName;
    std::filesystem::file_time_type FFileDateTime{};
    TProfileManager* FFrameProfileManager = nullptr;
    std::string FImageFileCopyFilename;
    bool FShowWholeImage = false;
    bool FImageLoaded = false;
    std::filesystem::path FInitDir;
    std::string FCustomExt;
    bool FJPEGOnly = false;
    bool FHintUpdatePending = false;
    bool FLoadImageFileInProgress = false;
    TDim2D FSourceDim{};
    QImage FBitmap;
};

// The dropped files of a drag's data as paths with their bytes as the file system holds them (a name
// that is not valid UTF-8 keeps its bytes).
std::vector<std::filesystem::path> DroppedFiles(const QMimeData* Data);
// A path for display: invalid UTF-8 shows as replacement characters.
QString DisplayPath(const std::filesystem::path& Path);

} // namespace lw
