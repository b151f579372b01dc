// The layers page's three picture sections: the big reference beside the painting ("Ref. Image
// (External)" with its position, scale and angle), the overlay over it ("Ref. Image (Overlay)") and
// the underlay under it (in "Background (Underlay)"). Each is a TUIRefImage bound to one of the
// program's extra images; this file wires their events to the main window through the page's host.
#include "uFrLayers.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "uConsole.h"
#include "uExPanel.h"
#include "uExtraImage.h"
#include "uFormUtils.h"
#include "uFrBarSpinEdit.h"
#include "uFrameImageLoader.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uTranslate.h"
#include "uUIRefImage.h"

namespace lw {

namespace fs = std::filesystem;
using L = TLayersCtl;

namespace {

// A host slot that nobody filled is skipped, so the page also works unbound or half bound. A
// result is dropped, so slots that answer something, such as ImportDimLimit, are tested and called
// directly.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

} // namespace

// Builds only the frame of the section. Panel_BigRef_UI stays empty until CreateRefImages puts the
// picture panel into it, so this has to run first.
void TFrLayers::BuildBigRef() {
    scExPanel_BigRef = new TExPanel(Tr("Ref. Image (External)"));
    scExPanel_BigRef->setObjectName("scExPanel_BigRef");
    scExPanel_BigRef->setToolTip(Tr("Links to an external file"));
    Panel_BigRef_UI = new QWidget;
    Panel_BigRef_UI->setObjectName("Panel_BigRef_UI");
    auto* host = new QVBoxLayout(Panel_BigRef_UI);
    host->setContentsMargins(0, 0, 0, 0);
    scExPanel_BigRef->ClientLayout()->addWidget(Panel_BigRef_UI);

    // The doubled ampersand is Qt's escape for a visible one; a single one would mark a shortcut
    // letter.
    scExPanel_RefImage_PosScale = new TExPanel(Tr("Pos") + " && " + Tr("Scale"));
    scExPanel_RefImage_PosScale->setObjectName("scExPanel_RefImage_PosScale");
    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    auto editor = [this](const char* Name, const char* Hint, TSettingId Id, int Precision) {
        auto* e = new TFrBarSpinEdit;
        e->setObjectName(Name);
        e->SetValueType(TValueType::scvtFloat);
        e->SetPrecision(static_cast<uint8_t>(Precision));
        e->SetHint(Tr(Hint));
        e->setAccessibleName(Tr(Hint));
        // Without a model the editor is still created and laid out, but is tied to no setting.
        if (FModel) BindSetting(*FModel, Id, e);
        return e;
    };
    BMDSpinEdit_BigRef_Pos_X =
        editor("BMDSpinEdit_BigRef_Pos_X", "X-position", L::BMDSpinEdit_BigRef_Pos_X, 1);
    BMDSpinEdit_BigRef_Pos_Y =
        editor("BMDSpinEdit_BigRef_Pos_Y", "Y-position", L::BMDSpinEdit_BigRef_Pos_Y, 1);
    BMDSpinEdit_BigRef_Scale = editor("BMDSpinEdit_BigRef_Scale", "Scale", L::BMDSpinEdit_BigRef_Scale, 2);
    BMDSpinEdit_BigRef_Angle =
        editor("BMDSpinEdit_BigRef_Angle", "in degree", L::BMDSpinEdit_BigRef_Angle, 1);
    g->addWidget(new QLabel(Tr("Pos")), 0, 0);
    g->addWidget(BMDSpinEdit_BigRef_Pos_X, 0, 1);
    g->addWidget(BMDSpinEdit_BigRef_Pos_Y, 0, 2);
    g->addWidget(new QLabel(Tr("Scale")), 1, 0);
    // Spans both columns, so that it lines up with the two position fields above it.
    g->addWidget(BMDSpinEdit_BigRef_Scale, 1, 1, 1, 2);
    g->addWidget(new QLabel(Tr("Angle")), 2, 0);
    g->addWidget(BMDSpinEdit_BigRef_Angle, 2, 1, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    scExPanel_RefImage_PosScale->ClientLayout()->addWidget(body);
    scExPanel_BigRef->ClientLayout()->addWidget(scExPanel_RefImage_PosScale);
    if (FModel) {
        // X and Y share one handler because the position is sent as a pair. The tokens are kept in
        // a member of the page, as the handlers capture this.
        for (TSettingId id :
             {TSettingId(L::BMDSpinEdit_BigRef_Pos_X), TSettingId(L::BMDSpinEdit_BigRef_Pos_Y)})
            FTokens.push_back(FModel->OnChange(id, [this](TSettingId) { BigRefPositionChange(); }));
        FTokens.push_back(FModel->OnChange(L::BMDSpinEdit_BigRef_Scale, [this](TSettingId) {
            Run(Host.ScaleBigRef, FModel->Float(L::BMDSpinEdit_BigRef_Scale));
        }));
        FTokens.push_back(FModel->OnChange(L::BMDSpinEdit_BigRef_Angle, [this](TSettingId) {
            Run(Host.BigRefSetAngle, FModel->Float(L::BMDSpinEdit_BigRef_Angle));
        }));
    }
}

void TFrLayers::BuildOverlay() {
    scExPanel_Overlay = new TExPanel(Tr("Ref. Image (Overlay)"));
    scExPanel_Overlay->setObjectName("scExPanel_Overlay");
}

// Needs the containers of all three sections to exist. The panels get their images later, in
// InitRefImages. The handlers set here read Host only when they fire, so the host may be filled
// after this.
void TFrLayers::CreateRefImages() {
    UIRefImageBigRef = new TUIRefImage(Panel_BigRef_UI);
    Panel_BigRef_UI->layout()->addWidget(UIRefImageBigRef);
    UIRefImageOverlay = new TUIRefImage(scExPanel_Overlay->Client());
    scExPanel_Overlay->ClientLayout()->addWidget(UIRefImageOverlay);
    UIRefImageUnderlay = new TUIRefImage(Panel_Underlay_UI);
    Panel_Underlay_UI->layout()->addWidget(UIRefImageUnderlay);
    // 2048 applies as long as the host supplies no limit of its own.
    auto limit = [this](TUIRefImage&) { return Host.ImportDimLimit ? Host.ImportDimLimit() : 2048; };
    // The sequence input shows from the beta level 2 (SetBetaFeature).
    for (TUIRefImage* p : {UIRefImageBigRef, UIRefImageOverlay, UIRefImageUnderlay})
        p->SetSequenceLoaderEnabled(false);

    TUIRefImage& o = *UIRefImageOverlay;
    o.SetConverttoPaperFormat(true);
    o.OnFlipHorizontalButtonClick = [this](bool f) { Run(Host.SetOverlayFlipped, f); };
    o.OnFlipVertical = [this](bool f) { Run(Host.SetOverlayFlippedVertical, f); };
    o.OnClear = [this](TUIRefImage&) { Run(Host.ForgetLastOverlay); };
    o.OnAlphaChange = [this](TUIRefImage& p) {
        // The string selects the material in the host's SetMaterialAlpha, so both places have to
        // use the same name.
        Run(Host.SetMaterialAlpha, std::string("PaperOverlay"), p.Alpha());
    };
    o.OnGetDimLimit = limit;
    connect(o.Copy1, &QAction::triggered, this, [this] { CopyImageAlone(*UIRefImageOverlay); });

    TUIRefImage& b = *UIRefImageBigRef;
    b.SetFilenameEditEnabled(true);
    b.SetCopyEnabled(false);
    b.OnFlipHorizontalButtonClick = [this](bool f) { Run(Host.SetBigRefFlipped, f); };
    b.OnFlipVertical = [this](bool f) { Run(Host.SetBigRefFlippedVertical, f); };
    b.OnFirstLoadFrame = [](TUIRefImage& p) { p.ReLoadImage(); };
    // Clearing hides the reference's scene objects instead of removing them, and the next load
    // shows them again.
    b.OnClear = [this](TUIRefImage&) { Run(Host.ShowBigRef, false); };
    b.OnAfterLoading = [this](TUIRefImage&) { Run(Host.ShowBigRef, true); };
    b.OnAlphaChange = [this](TUIRefImage& p) {
        Run(Host.SetMaterialAlpha, std::string("BigRef"), p.Alpha());
    };
    b.OnGetDimLimit = limit;

    TUIRefImage& u = *UIRefImageUnderlay;
    u.SetLightboxEnabled(false);
    u.SetConverttoPaperFormat(true);
    // The underlay is flipped by flags on the image and not by a scale in the scene, so the flip
    // shows only once the caches have been rendered again. The conditional picks the member that
    // is assigned to.
    auto flipped = [this](bool vertical, bool f) {
        if (TExtraImage* i = UIRefImageUnderlay->Image()) (vertical ? i->FlipV : i->FlipH) = f;
        Run(Host.RenderCachesNow);
    };
    u.OnFlipHorizontalButtonClick = [flipped](bool f) { flipped(false, f); };
    u.OnFlipVertical = [flipped](bool f) { flipped(true, f); };
    u.OnClear = [this](TUIRefImage&) { OnUnderlayClear(); };
    u.OnAlphaChange = [this](TUIRefImage&) { Run(Host.UpdateAllCache); };
    u.OnAfterLoading = [this](TUIRefImage&) { Run(Host.UpdateAllCache); };
    // A file load is one undo step; a paste saves its own (and takes it back when it fails).
    u.OnBeforeLoading = [this](TUIRefImage&) { Run(Host.SaveUnderlayUndo); };
    u.OnGetDimLimit = limit;
    connect(u.Copy1, &QAction::triggered, this, [this] { CopyImageAlone(*UIRefImageUnderlay); });
}

void TFrLayers::InitRefImages(TExtraImage* aOverlay, TExtraImage* aUnderlay, TExtraImage* aBigRef,
                              TIniFile* Storage) {
    // A second call would clear the pictures and restore the settings over the user's changes, so
    // only the first one counts.
    if (FRefImagesInitialized) return;
    FRefImagesInitialized = true;
    UIRefImageOverlay->Init("Overlay", aOverlay, Storage);
    UIRefImageUnderlay->Init("Underlay", aUnderlay, Storage);
    UIRefImageBigRef->Init("BigRef", aBigRef, Storage);
    UIRefImageOverlay->SetBlendModeEnabled(true);
    // Cleared before OnChange is attached below, so that this first clearing does not come back
    // through OnOverlayChange.
    UIRefImageOverlay->Clear();
    UIRefImageUnderlay->SetNeedCacheUpdate(true);
    UIRefImageUnderlay->SetVexelRenderingOptionVisible(true);
    UIRefImageUnderlay->SetVexelRenderingEnabled(true);
    UIRefImageUnderlay->OnVexelRenderingChange = [this](TUIRefImage&) { Run(Host.UpdateAllCache); };
    if (FModel) FModel->RunChangeHandlers(L::FrameSlider_Underlay_Scale);
    // An image may be null; its panel is then initialized without one and no change handler is
    // attached.
    if (aUnderlay) aUnderlay->OnChange = [this](TExtraImage& i) { OnUnderlayChange(i); };
    if (aOverlay) aOverlay->OnChange = [this](TExtraImage& i) { OnOverlayChange(i); };
    if (aBigRef) aBigRef->OnChange = [this](TExtraImage& i) { OnBigRefChange(i); };
    UIRefImageBigRef->Clear();
    // Comes last, so that restored options replace the defaults set above and their events find
    // the handlers in place.
    for (TUIRefImage* p : {UIRefImageOverlay, UIRefImageUnderlay, UIRefImageBigRef})
        p->RestoreSettings();
}

void TFrLayers::OnOverlayChange(TExtraImage& aOverlay) {
    // The scene is brought up to date before the panel. Loading and clearing both end in the save
    // prompt, since either one changes the artwork.
    if (aOverlay.Loaded) Run(Host.OnOverlayLoad);
    UpdateOverlayUI(aOverlay.Loaded);
    Run(Host.SetNeedPromptSave);
}

namespace {

// The panel shows the image as the painting shows it: a thumbnail rendered from the texture (not
// while the panel's own file load is still under way: it shows the file's picture).
void ShowThumbnail(TUIRefImage& Panel, TExtraImage& Image, bool Busy) {
    TFrameImageLoader& l = *Panel.FrameImageLoader;
    // Left before the loader is touched, so that its own load can finish undisturbed.
    if (l.LoadImageFileInProgress()) return;
    l.DoAfterDirectGPUImageLoad();
    TBitmap32 thumb;
    // If no thumbnail can be made, the loader keeps the picture it has.
    if (Image.GenerateThumbnail(thumb, 100, Busy)) l.TakePicture(Bitmap32ToImage(thumb), true);
}

} // namespace

void TFrLayers::UpdateOverlayUI(bool aEnabled) {
    TUIRefImage& p = *UIRefImageOverlay;
    if (!aEnabled) {
        p.DoClear();
        return;
    }
    // Enabled before the next test, so a panel without an image, or one being replaced by a
    // snapshot, is usable although it gets no new thumbnail.
    p.SetEnabled(true);
    if (!p.Image() || p.IsReplacingWithSnapShot()) return;
    p.BeginUpdate();
    // Closes the update on every way out, an exception from the thumbnail included; without it the
    // panel would stay in its update state.
    struct TEnd {
        TUIRefImage& P;
        ~TEnd() { P.EndUpdate(); }
    } end{p};
    ShowThumbnail(p, *p.Image(), Host.FileIOBusy && Host.FileIOBusy());
}

void TFrLayers::OnUnderlayChange(TExtraImage& aUnderlay) {
    // The caches and the plane's size come before the panel, so the painting already follows the
    // new picture when its thumbnail is made.
    Run(Host.UpdateAllCache);
    Run(Host.UpdateUnderlayPlane, aUnderlay.Dim());
    UpdateUnderlayUI(aUnderlay.Loaded);
    Run(Host.SetNeedPromptSave);
    UIRefImageUnderlay->Refresh();
}

void TFrLayers::UpdateUnderlayUI(bool aEnabled) {
    TUIRefImage& p = *UIRefImageUnderlay;
    if (!aEnabled) {
        // The simulation's toggle and the undo hook arrive here too, without passing through
        // OnUnderlayChange. That is why the scene is cleared and the last file forgotten here,
        // while the save prompt stays with OnUnderlayChange.
        Run(Host.ClearUnderlay);
        p.DoClear();
        Run(Host.ForgetLastUnderlay);
        return;
    }
    p.SetEnabled(true);
    if (p.Image() && !p.IsReplacingWithSnapShot())
        ShowThumbnail(p, *p.Image(), Host.FileIOBusy && Host.FileIOBusy());
}

void TFrLayers::OnBigRefChange(TExtraImage& aBigRef) {
    if (aBigRef.Loaded) {
        Run(Host.OnBigRefLoad);
        // Sends the position once the plane has been aligned. It also writes the artwork's record,
        // which is how a newly loaded file's name gets there.
        BigRefPositionChange();
    }
    Run(Host.SetNeedPromptSave);
}

void TFrLayers::ToggleUnerlayClear(bool Cleared) {
    // The flag is set before the panel is updated, so that whoever reads Loaded meanwhile sees the
    // new state. Cleared = false gives Loaded = true and leads to a new thumbnail.
    if (TExtraImage* u = UIRefImageUnderlay->Image()) u->Loaded = !Cleared;
    UpdateUnderlayUI(!Cleared);
}

void TFrLayers::Button_Underlay_ClearClick() {
    // The undo step is taken while the picture is still there; after the clearing there would be
    // nothing left to record.
    Run(Host.SaveUnderlayUndo);
    UIRefImageUnderlay->Clear();
}

void TFrLayers::BigRefPositionChange() {
    if (!FModel) return;
    Run(Host.PositionBigRef, FModel->Float(L::BMDSpinEdit_BigRef_Pos_X),
        FModel->Float(L::BMDSpinEdit_BigRef_Pos_Y));
    // The whole record is written and not the position alone, so it also picks up the file name,
    // scale, alpha and light box as they are now.
    if (TBigReference* r = Host.ArtworkBigReference ? Host.ArtworkBigReference() : nullptr)
        SaveBigReference(*r);
}

void TFrLayers::SaveBigReference(TBigReference& BigReference) {
    BigReference.Filename = UIRefImageBigRef->ImageFilename();
    // Without a model the record keeps its position and scale; the values that come from the panel
    // are written in any case.
    if (FModel) {
        BigReference.Position =
            TVector2f(FModel->Float(L::BMDSpinEdit_BigRef_Pos_X), FModel->Float(L::BMDSpinEdit_BigRef_Pos_Y));
        BigReference.Scale = FModel->Float(L::BMDSpinEdit_BigRef_Scale);
    }
    BigReference.Alpha = UIRefImageBigRef->Alpha();
    BigReference.Lightbox = UIRefImageBigRef->LightboxDegree();
}

void TFrLayers::LoadBigReference(const TBigReference& Record) {
    // A copy: the load's own change events write the artwork's record (it may be Record).
    const TBigReference BigReference = Record;
    TUIRefImage& p = *UIRefImageBigRef;
    // An empty name means that the artwork has no reference, which is no error: the panel is
    // emptied without a message.
    if (BigReference.Filename.empty()) {
        p.Clear();
        return;
    }
    std::error_code ec;
    const fs::path file(BigReference.Filename);
    // The form with an error code does not throw, so a path that cannot be examined is reported
    // like a missing file. A folder is refused too. The panel keeps what it showed.
    if (!fs::is_regular_file(file, ec)) {
        char text[1024];
        // A long name is cut to fit the 1024 bytes, ending zero included. A translation has to
        // keep exactly one %s.
        std::snprintf(text, sizeof text, _("Error reading reference image %s. File not found."),
                      BigReference.Filename.c_str());
        ShowErrorBox("Lumiwash", text);
        return;
    }
    auto failed = [&] {
        char text[1024];
        std::snprintf(text, sizeof text, _("Error reading reference image %s."),
                      BigReference.Filename.c_str());
        ShowErrorBox("Lumiwash", text);
    };
    try {
        // The reference keeps its own size (no limit).
        const auto keep = p.OnGetDimLimit;
        p.OnGetDimLimit = [](TUIRefImage&) { return -1; };
        // Puts the panel's own limit back before the catch below is entered, so that a failed load
        // does not leave later loads without a limit.
        struct TBack {
            TUIRefImage& P;
            TGetDimLimit K;
            ~TBack() { P.OnGetDimLimit = K; }
        } back{p, keep};
        p.LoadImageFile(file, -1, true);
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("LoadBigReference: ") + e.what(), 1);
        failed();
        return;
    }
    // A load can also fail without throwing. The name the panel holds afterwards tells: if it is
    // not the requested file, the load did not take place.
    if (fs::path(p.ImageFilename()) != file) {
        failed();
        return;
    }
    if (FModel) {
        // Setting X fires BigRefPositionChange, which writes the model's still old Y and scale
        // into the artwork's record. With a record of (3, 5) and a model at (0, 0), the record
        // then holds (3, 0); the next line still gets 5, because it reads the copy.
        FModel->SetFloat(L::BMDSpinEdit_BigRef_Pos_X, BigReference.Position.x);
        FModel->SetFloat(L::BMDSpinEdit_BigRef_Pos_Y, BigReference.Position.y);
        FModel->SetFloat(L::BMDSpinEdit_BigRef_Scale, BigReference.Scale);
    }
    p.SetAlpha(BigReference.Alpha);
    p.SetLightboxDegree(BigReference.Lightbox);
}

// Goes to the target alpha (0 forward, 1 backward) or, when already there, to the saved one. From
// 0.4 a forward call saves 0.4 and sets 0, and the next sets 0.4 again.
void TFrLayers::ToggleOverlayVisible(bool Backward) {
    TUIRefImage& p = *UIRefImageOverlay;
    const float target = Backward ? 1.0f : 0.0f;
    const float a = p.Alpha();
    if (a != target) {
        // Only values strictly between 0 and 1 are remembered, so the two end positions never
        // replace the user's partial setting.
        if (a > 0.0f && a < 1.0f) FSavedOverlayAlpha = a;
        p.SetEyeVisible(true);
        p.SetAlpha(target);
    } else {
        p.SetEyeVisible(true);
        p.SetAlpha(FSavedOverlayAlpha);
    }
}

void TFrLayers::DoAfterArtworkLoading(bool LiteMode) {
    if (LiteMode) RefreshUI();
    for (TUIRefImage* p : {UIRefImageOverlay, UIRefImageUnderlay}) {
        // Ends in show(), so a panel that was hidden before is visible afterwards as well.
        p->hide();
        p->show();
    }
}

void TFrLayers::CopyImageAlone(TUIRefImage& Panel) {
    if (!Panel.Image() || !Panel.ImageLoaded()) return;
    // The panel's raw option counts for the overlay alone; for the underlay the host gets false.
    Run(Host.CopyImageAlone, *Panel.Image(), &Panel == UIRefImageOverlay && Panel.CopyRaw());
}

} // namespace lw
