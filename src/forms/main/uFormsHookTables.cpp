// Every entry of this layer's host structs, for the start-up self-check of empty hooks.
#include "uFormsHookTables.h"

#include "uBrushPenGroup.h"
#include "uBrushUILevel.h"
#include "uDebugPage.h"
#include "uDialogSetPaperSize.h"
#include "uDialogSnapshot.h"
#include "uDialogSystemInfo.h"
#include "uDialogSystemSettings.h"
#include "uFormBatchProcess.h"
#include "uFormMainStorage.h"
#include "uFormRecorder.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormThumbnail.h"
#include "uFormWelcome.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uFrOilPaint.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uFrSFX.h"
#include "uGlobalPreset.h"
#include "uPenIDProfiles.h"
#include "uThumbLayers.h"
#include "uThumbMoisture.h"
#include "uUIRefImage.h"

namespace lw {

// Fills r with one block for each of 26 host structs. An entry pairs a pointer to member with the
// member's name as text, so a table describes the type and needs no host object. The compiler
// refuses a member that no longer exists, but it cannot compare the text with the member, nor
// notice a field that was never listed. After adding a hook to a host, add its entry here; after
// renaming one, change both halves. The braces around each block let the alias H be used again.
void DescribeFormsHooks(THookRegistry& r) {
    {
        using H = TSystemInfoFeeds;
        // The struct's name is repeated as text because C++ derives no portable readable name from
        // the template argument. SetGSensorEnabled is also an entry of TSettingsWindowHost, so a
        // hook is identified by host and entry together, not by the entry's name alone.
        r.Describe<H>("TSystemInfoFeeds")
            .Entry(&H::GSensorEnabled, "GSensorEnabled")
            .Entry(&H::SetGSensorEnabled, "SetGSensorEnabled")
            .Entry(&H::ReadGSensor, "ReadGSensor")
            .Entry(&H::AttachJoystick, "AttachJoystick");
    }
    {
        using H = TFormWelcomeHost;
        // The spelling OpenURL belongs to this struct; TSystemSettingsHost spells its member
        // OpenUrl. They are two members of two types, and each text has to follow the spelling of
        // its own struct, or a search for the reported name leads to the wrong host.
        r.Describe<H>("TFormWelcomeHost")
            .Entry(&H::LoadArtworkWithChecking, "LoadArtworkWithChecking")
            .Entry(&H::ShowHelp, "ShowHelp")
            .Entry(&H::NeedCheckUpdateOnStart, "NeedCheckUpdateOnStart")
            .Entry(&H::QuietUpdateCheck, "QuietUpdateCheck")
            .Entry(&H::InstallUpdate, "InstallUpdate")
            .Entry(&H::ShowUpdateLog, "ShowUpdateLog")
            .Entry(&H::SetWelcomeButtonDown, "SetWelcomeButtonDown")
            .Entry(&H::SetDontShowAgain, "SetDontShowAgain")
            .Entry(&H::FocusMain, "FocusMain")
            .Entry(&H::SettingsFileExistedAtStart, "SettingsFileExistedAtStart")
            .Entry(&H::ReportError, "ReportError")
            .Entry(&H::OpenURL, "OpenURL")
            .Entry(&H::ShowInFolder, "ShowInFolder")
            .Entry(&H::IsSiteReachable, "IsSiteReachable");
    }
    {
        using H = TFormRecorderHost;
        // LastStrokeFile and SetLastStrokeFile are separate members, so each needs its own line:
        // with only the reader listed, an empty writer would not appear in this table.
        // AdvanceSimAndVisual and ProcessMessages also occur in TFrSFX::THost, but binding them
        // there leaves the ones here as they were.
        r.Describe<H>("TFormRecorderHost")
            .Entry(&H::LastStrokeFile, "LastStrokeFile")
            .Entry(&H::SetLastStrokeFile, "SetLastStrokeFile")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::OnRecorderStop, "OnRecorderStop")
            .Entry(&H::AfterPlaybackFrame, "AfterPlaybackFrame")
            .Entry(&H::ShownChanged, "ShownChanged")
            .Entry(&H::UserClearPaper, "UserClearPaper")
            .Entry(&H::AdvanceSimAndVisual, "AdvanceSimAndVisual")
            .Entry(&H::ProcessMessages, "ProcessMessages")
            .Entry(&H::SetViewRotationHotkey, "SetViewRotationHotkey")
            .Entry(&H::AppInForeground, "AppInForeground")
            .Entry(&H::ShellOpen, "ShellOpen")
            .Entry(&H::ArtworkOutputSize, "ArtworkOutputSize")
            .Entry(&H::CanvasSize, "CanvasSize")
            .Entry(&H::SceneBuffer, "SceneBuffer")
            .Entry(&H::RenderArtwork, "RenderArtwork");
    }
    {
        using H = TSystemSettingsHost;
        // CloseWelcome is listed for this host, for TAppMenuHost and for TSettingsWindowHost.
        // These are three members to be bound one by one. ActionShortcut and SetActionShortcut
        // likewise take two lines, one for reading and one for writing.
        r.Describe<H>("TSystemSettingsHost")
            .Entry(&H::CloseWelcome, "CloseWelcome")
            .Entry(&H::StylusDeviceName, "StylusDeviceName")
            .Entry(&H::SwapPacketEvent, "SwapPacketEvent")
            .Entry(&H::ConfigFolder, "ConfigFolder")
            .Entry(&H::StopStorages, "StopStorages")
            .Entry(&H::PausePresetFlush, "PausePresetFlush")
            .Entry(&H::SetDidFactoryReset, "SetDidFactoryReset")
            .Entry(&H::ClearPenIDPresets, "ClearPenIDPresets")
            .Entry(&H::DownloadSamples, "DownloadSamples")
            .Entry(&H::OpenUrl, "OpenUrl")
            .Entry(&H::VendorLibraryFailed, "VendorLibraryFailed")
            .Entry(&H::SimulationFullMode, "SimulationFullMode")
            .Entry(&H::ReadDeviceID, "ReadDeviceID")
            .Entry(&H::SetWindowsInkTwin, "SetWindowsInkTwin")
            .Entry(&H::HoverContribution, "HoverContribution")
            .Entry(&H::ActionShortcut, "ActionShortcut")
            .Entry(&H::SetActionShortcut, "SetActionShortcut");
    }
    {
        using H = TFrColorsHost;
        // ResetIdle occurs in six of these hosts: here and in TFormRecorderHost,
        // TFrPaperMat::THost, TFrSFX::THost, TFrPaperOpHost and TSettingsWindowHost. Only the host
        // name given to Describe tells them apart, so that text has to stay distinct for every
        // block.
        r.Describe<H>("TFrColorsHost")
            .Entry(&H::ResetFromEraser, "ResetFromEraser")
            .Entry(&H::OnIntendToPaint, "OnIntendToPaint")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::AppInForeground, "AppInForeground")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::ShowInformation, "ShowInformation")
            .Entry(&H::BrushPenTimeRamp, "BrushPenTimeRamp")
            .Entry(&H::BrushPenEnabled, "BrushPenEnabled")
            .Entry(&H::CloseStartPage, "CloseStartPage")
            .Entry(&H::SetEraserDown, "SetEraserDown");
    }
    {
        using H = TDialogSetPaperSizeHost;
        // The member is called ConsoleLine here and in TFrPaperOpHost, but Console in
        // TWholeViewHost, TAppMenuHost and TBrushUILevelHost. Whoever changes how console text is
        // passed on has to search for both spellings.
        r.Describe<H>("TDialogSetPaperSizeHost")
            .Entry(&H::RenderThumbnail, "RenderThumbnail")
            .Entry(&H::ConsoleLine, "ConsoleLine")
            .Entry(&H::Notify, "Notify")
            .Entry(&H::RunModal, "RunModal");
    }
    {
        using H = TDialogSnapshotHost;
        // RunModal stands in three hosts, this one, TDialogSetPaperSizeHost and
        // TFormBatchProcessHost, and Storage also in three, this one, TFormBatchProcessHost and
        // TWholeViewHost. Binding a name in one of them does nothing for the others.
        r.Describe<H>("TDialogSnapshotHost")
            .Entry(&H::BetaFeatureLevel, "BetaFeatureLevel")
            .Entry(&H::UserLevel, "UserLevel")
            .Entry(&H::AlphaMaskValue, "AlphaMaskValue")
            .Entry(&H::SetAlphaMaskValue, "SetAlphaMaskValue")
            .Entry(&H::OverlayAlpha, "OverlayAlpha")
            .Entry(&H::BigRefAlpha, "BigRefAlpha")
            .Entry(&H::IsIntelGPU, "IsIntelGPU")
            .Entry(&H::Storage, "Storage")
            .Entry(&H::ShowBatchWindow, "ShowBatchWindow")
            .Entry(&H::BeforePreviewRender, "BeforePreviewRender")
            .Entry(&H::RunModal, "RunModal");
    }
    {
        using H = TFormBatchProcessHost;
        // The table gives no default for an empty entry. What an empty hook means is decided where
        // the host is used, as TFormThumbnail does by testing an entry before it calls it; here
        // the member is only made known under its name.
        r.Describe<H>("TFormBatchProcessHost")
            .Entry(&H::LoadArtwork, "LoadArtwork")
            .Entry(&H::LoadDryStrokeMap, "LoadDryStrokeMap")
            .Entry(&H::LoadStrokeFile, "LoadStrokeFile")
            .Entry(&H::PerformStrokeFile, "PerformStrokeFile")
            .Entry(&H::ConverterAvailable, "ConverterAvailable")
            .Entry(&H::AdvanceWhileDrying, "AdvanceWhileDrying")
            .Entry(&H::SequenceSource, "SequenceSource")
            .Entry(&H::Storage, "Storage")
            .Entry(&H::RunModal, "RunModal");
    }
    {
        using H = TMainWindowStorageHost;
        // Six of the seven entries form three pairs, each a reader with its Set counterpart, and a
        // further pair would need two lines. InitBrushPosture stands alone and shares its name
        // with an entry of TBrushPenGroupHost.
        r.Describe<H>("TMainWindowStorageHost")
            .Entry(&H::MultiPenMode, "MultiPenMode")
            .Entry(&H::SetMultiPenMode, "SetMultiPenMode")
            .Entry(&H::MMBMenuSelected, "MMBMenuSelected")
            .Entry(&H::SetMMBMenuSelected, "SetMMBMenuSelected")
            .Entry(&H::DialMenuSelected, "DialMenuSelected")
            .Entry(&H::SetDialMenuSelected, "SetDialMenuSelected")
            .Entry(&H::InitBrushPosture, "InitBrushPosture");
    }
    {
        using H = TWholeViewHost;
        // All ten fields of the struct are listed. BindEngine fills four of them, MainThumb,
        // EmbeddedDim, SetThumbnailFrames and RenderThumbnailCaches; the other six have to be
        // bound elsewhere. Storage is a plain pointer rather than a std::function, so an entry may
        // be either kind, and for it empty means nullptr.
        r.Describe<H>("TWholeViewHost")
            .Entry(&H::MainThumb, "MainThumb")
            .Entry(&H::EmbeddedDim, "EmbeddedDim")
            .Entry(&H::SetThumbnailFrames, "SetThumbnailFrames")
            .Entry(&H::RenderThumbnailCaches, "RenderThumbnailCaches")
            .Entry(&H::LayerPanelThumbFrame, "LayerPanelThumbFrame")
            .Entry(&H::RefreshSettingsThumbnails, "RefreshSettingsThumbnails")
            .Entry(&H::Closed, "Closed")
            .Entry(&H::MainForm, "MainForm")
            .Entry(&H::Storage, "Storage")
            .Entry(&H::Console, "Console");
    }
    {
        using H = TAppMenuHost;
        // ShowWindow is the one member in these tables described through Elements: it takes eight
        // labels, from WholeView to Recorder, where an Entry takes one name. The labels carry no
        // index, so only their place in the list can tie them to the elements; keep their order
        // when one is added or removed.
        r.Describe<H>("TAppMenuHost")
            .Entry(&H::Action, "Action")
            .Entry(&H::SetViewToolIcons, "SetViewToolIcons")
            .Entry(&H::SetGeometricAid, "SetGeometricAid")
            .Entry(&H::GeometricAidAngle, "GeometricAidAngle")
            .Entry(&H::SetGeometricAidAngle, "SetGeometricAidAngle")
            .Entry(&H::FreezeView, "FreezeView")
            .Entry(&H::MeltView, "MeltView")
            .Entry(&H::FocusCanvas, "FocusCanvas")
            .Entry(&H::ShowPaperGrid, "ShowPaperGrid")
            .Entry(&H::ResetViewCycle, "ResetViewCycle")
            .Entry(&H::SetFullScreen, "SetFullScreen")
            .Entry(&H::SceneScale, "SceneScale")
            .Entry(&H::SetSceneScale, "SetSceneScale")
            .Elements(&H::ShowWindow, "ShowWindow",
                      {"WholeView", "Welcome", "ColorPicker", "Help", "HUDConsole", "SettlePaintTimer",
                       "BrushTilt", "Recorder"})
            .Entry(&H::ClearUndo, "ClearUndo")
            .Entry(&H::UndoCount, "UndoCount")
            .Entry(&H::CheckInternetConnection, "CheckInternetConnection")
            .Entry(&H::CheckAndDoUpdate, "CheckAndDoUpdate")
            .Entry(&H::SetUILanguage, "SetUILanguage")
            .Entry(&H::SetSystemMode, "SetSystemMode")
            .Entry(&H::ShowMoreOptions, "ShowMoreOptions")
            .Entry(&H::ShowSystemInfo, "ShowSystemInfo")
            .Entry(&H::FixMxRho, "FixMxRho")
            .Entry(&H::SaveDryMaskMap, "SaveDryMaskMap")
            .Entry(&H::LoadDryMaskMap, "LoadDryMaskMap")
            .Entry(&H::ShowTextureMapReady, "ShowTextureMapReady")
            .Entry(&H::OpenArtwork, "OpenArtwork")
            .Entry(&H::PromptSaveForPaperChange, "PromptSaveForPaperChange")
            .Entry(&H::ShowSettings, "ShowSettings")
            .Entry(&H::CloseWelcome, "CloseWelcome")
            .Entry(&H::Console, "Console");
    }
    {
        using H = TGlobalPresetPartHost;
        // The last Entry carries the semicolon that ends the chain. A new entry goes above it, or
        // the semicolon moves down with it; a line that starts with .Entry after the semicolon
        // does not compile.
        r.Describe<H>("TGlobalPresetPartHost")
            .Entry(&H::CurrentName, "CurrentName")
            .Entry(&H::Exists, "Exists")
            .Entry(&H::Select, "Select");
    }
    {
        using H = TBrushUILevelHost;
        // The Set entries of this host have no readers beside them, unlike the pairs in
        // TMainWindowStorageHost, so the list offers no entry named for asking a value back.
        // BrushParamChanged differs by one letter from BrushParamChange in TFrBrushHost; take care
        // not to mix them up when copying lines.
        r.Describe<H>("TBrushUILevelHost")
            .Entry(&H::SetDotCursorVisible, "SetDotCursorVisible")
            .Entry(&H::SetHandleIndicativeOnly, "SetHandleIndicativeOnly")
            .Entry(&H::SetTuftShader, "SetTuftShader")
            .Entry(&H::UpdateUseBrushLayer, "UpdateUseBrushLayer")
            .Entry(&H::BrushParamChanged, "BrushParamChanged")
            .Entry(&H::SetFaderEnabled, "SetFaderEnabled")
            .Entry(&H::SetCacheNeedsBrushLayer, "SetCacheNeedsBrushLayer")
            .Entry(&H::SetComboHint, "SetComboHint")
            .Entry(&H::Console, "Console");
    }
    {
        using H = TFrBrushHost;
        // HotkeysSuspend and HotkeysResume belong together: a host with only the first one bound
        // could switch the shortcuts off but would have no way through this struct to switch them
        // on again. Listing both lets either gap be seen. BrushParamChange is spelled without the
        // final d that TBrushUILevelHost uses.
        r.Describe<H>("TFrBrushHost")
            .Entry(&H::Activity, "Activity")
            .Entry(&H::BrushParamChange, "BrushParamChange")
            .Entry(&H::MainWindowInitialized, "MainWindowInitialized")
            .Entry(&H::ShowToolSwitchHint, "ShowToolSwitchHint")
            .Entry(&H::ShowSizeChangeHint, "ShowSizeChangeHint")
            .Entry(&H::RewetStrokes, "RewetStrokes")
            .Entry(&H::ToolChanging, "ToolChanging")
            .Entry(&H::UserLevel, "UserLevel")
            .Entry(&H::AppInForeground, "AppInForeground")
            .Entry(&H::SetBrushRingColor, "SetBrushRingColor")
            .Entry(&H::DepositColorFromGradient, "DepositColorFromGradient")
            .Entry(&H::SetSettleSwitch, "SetSettleSwitch")
            .Entry(&H::ToggleSettlePaintUI, "ToggleSettlePaintUI")
            .Entry(&H::HotkeysSuspend, "HotkeysSuspend")
            .Entry(&H::HotkeysResume, "HotkeysResume")
            .Entry(&H::SetCyclingBrushProfile, "SetCyclingBrushProfile");
    }
    {
        using H = TFrLayersHost;
        // PushPauseGPU and PopPauseGPU are two entries that only make sense together, and the same
        // pair returns in TSettingsWindowHost. BaseColor and BaseColorEnabled each have a Set
        // partner, which makes four lines for two values. The flip entries are likewise separate
        // by image and direction: two for the overlay and two for the big reference.
        r.Describe<H>("TFrLayersHost")
            .Entry(&H::LayerCount, "LayerCount")
            .Entry(&H::SetLayerAlpha, "SetLayerAlpha")
            .Entry(&H::SetLayerVisible, "SetLayerVisible")
            .Entry(&H::SetMonoColor, "SetMonoColor")
            .Entry(&H::SelectActiveLayerMode, "SelectActiveLayerMode")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::UpdateScreenLayer, "UpdateScreenLayer")
            .Entry(&H::PushPauseGPU, "PushPauseGPU")
            .Entry(&H::PopPauseGPU, "PopPauseGPU")
            .Entry(&H::UserLayerSwap, "UserLayerSwap")
            .Entry(&H::RunMerge, "RunMerge")
            .Entry(&H::RefreshThumbnails, "RefreshThumbnails")
            .Entry(&H::ResetLayerProperties, "ResetLayerProperties")
            .Entry(&H::SetLayerName, "SetLayerName")
            .Entry(&H::UserAddLayer, "UserAddLayer")
            .Entry(&H::UserDeleteLayer, "UserDeleteLayer")
            .Entry(&H::EnableScreenCaching, "EnableScreenCaching")
            .Entry(&H::RenderThumbnailCaches, "RenderThumbnailCaches")
            .Entry(&H::ShouldRenderThumb, "ShouldRenderThumb")
            .Entry(&H::BaseColor, "BaseColor")
            .Entry(&H::SetBaseColor, "SetBaseColor")
            .Entry(&H::BaseColorEnabled, "BaseColorEnabled")
            .Entry(&H::SetBaseColorEnabled, "SetBaseColorEnabled")
            .Entry(&H::PaintDim, "PaintDim")
            .Entry(&H::SetOverlayFlipped, "SetOverlayFlipped")
            .Entry(&H::SetOverlayFlippedVertical, "SetOverlayFlippedVertical")
            .Entry(&H::SetBigRefFlipped, "SetBigRefFlipped")
            .Entry(&H::SetBigRefFlippedVertical, "SetBigRefFlippedVertical")
            .Entry(&H::ForgetLastOverlay, "ForgetLastOverlay")
            .Entry(&H::ForgetLastUnderlay, "ForgetLastUnderlay")
            .Entry(&H::SetMaterialAlpha, "SetMaterialAlpha")
            .Entry(&H::CopyImageAlone, "CopyImageAlone")
            .Entry(&H::ShowBigRef, "ShowBigRef")
            .Entry(&H::OnBigRefLoad, "OnBigRefLoad")
            .Entry(&H::PositionBigRef, "PositionBigRef")
            .Entry(&H::ScaleBigRef, "ScaleBigRef")
            .Entry(&H::BigRefSetAngle, "BigRefSetAngle")
            .Entry(&H::SaveUnderlayUndo, "SaveUnderlayUndo")
            .Entry(&H::OnOverlayLoad, "OnOverlayLoad")
            .Entry(&H::UpdateUnderlayPlane, "UpdateUnderlayPlane")
            .Entry(&H::ClearUnderlay, "ClearUnderlay")
            .Entry(&H::SetNeedPromptSave, "SetNeedPromptSave")
            .Entry(&H::RenderCachesNow, "RenderCachesNow")
            .Entry(&H::ImportDimLimit, "ImportDimLimit")
            .Entry(&H::ArtworkBigReference, "ArtworkBigReference")
            .Entry(&H::FileIOBusy, "FileIOBusy");
    }
    {
        using H = TUIRefImageHost;
        // UpdateAllCache is one of four members of that name; the others are in TFrLayersHost,
        // TThumbLayersHost and TFrSFX::THost. When this host is bound, its own copy has to be set,
        // whatever the other three hold.
        r.Describe<H>("TUIRefImageHost")
            .Entry(&H::PaintMapDim, "PaintMapDim")
            .Entry(&H::SetCadencerPaused, "SetCadencerPaused")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::RenderExtraImagesInto, "RenderExtraImagesInto")
            .Entry(&H::NegateTexture, "NegateTexture")
            .Entry(&H::PasteIntoImage, "PasteIntoImage");
    }
    {
        using H = TThumbLayersHost;
        // Six names are shared with TFrLayersHost: SetLayerName, SetLayerAlpha, SetLayerVisible,
        // PaintDim, UserLayerSwap and UpdateAllCache. This host also has the readers LayerName,
        // LayerAlpha and LayerVisible, which the other lacks. SetSelectActiveLayerMode here
        // corresponds in spelling only roughly to SelectActiveLayerMode there, so the texts cannot
        // be copied across unchanged.
        r.Describe<H>("TThumbLayersHost")
            .Entry(&H::ActiveLayerIndex, "ActiveLayerIndex")
            .Entry(&H::LayerName, "LayerName")
            .Entry(&H::SetLayerName, "SetLayerName")
            .Entry(&H::LayerAlpha, "LayerAlpha")
            .Entry(&H::SetLayerAlpha, "SetLayerAlpha")
            .Entry(&H::LayerVisible, "LayerVisible")
            .Entry(&H::SetLayerVisible, "SetLayerVisible")
            .Entry(&H::SetSelectActiveLayerMode, "SetSelectActiveLayerMode")
            .Entry(&H::SetActiveLayerIndex, "SetActiveLayerIndex")
            .Entry(&H::Thumbnail, "Thumbnail")
            .Entry(&H::BringThumbnailsUpToDate, "BringThumbnailsUpToDate")
            .Entry(&H::BrushDown, "BrushDown")
            .Entry(&H::PaintDim, "PaintDim")
            .Entry(&H::UserSetActiveLayer, "UserSetActiveLayer")
            .Entry(&H::UserLayerSwap, "UserLayerSwap")
            .Entry(&H::UserLayerMove, "UserLayerMove")
            .Entry(&H::Merge, "Merge")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::SetDirtyByContent, "SetDirtyByContent")
            .Entry(&H::ViewInteracting, "ViewInteracting")
            .Entry(&H::OnNewUIMode, "OnNewUIMode");
    }
    {
        using H = TFrPaperMat::THost;
        // The struct is nested in its class, and three classes here call theirs THost. The text
        // therefore carries the outer class as well; plain THost would give three blocks the same
        // name.
        r.Describe<H>("TFrPaperMat::THost")
            .Entry(&H::MainWindowInitialized, "MainWindowInitialized")
            .Entry(&H::SimPausedByUser, "SimPausedByUser")
            .Entry(&H::SetSimPausedByUser, "SetSimPausedByUser")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::FirstRun, "FirstRun");
    }
    {
        using H = TFrOilPaint::THost;
        // A single entry still gets a full block, so that a second hook can be chained on without
        // changing the form.
        r.Describe<H>("TFrOilPaint::THost").Entry(&H::SetOilPaintMode, "SetOilPaintMode");
    }
    {
        using H = TFrSFX::THost;
        // The include of uFrSFX.h is needed for more than the name: a pointer to a member can be
        // formed only when the struct is completely defined. The same holds for every host in this
        // function, so a new block usually brings its header with it.
        r.Describe<H>("TFrSFX::THost")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::SaveGOUndo, "SaveGOUndo")
            .Entry(&H::ClearAllPaint, "ClearAllPaint")
            .Entry(&H::WetWholePaper, "WetWholePaper")
            .Entry(&H::AdvanceSimAndVisual, "AdvanceSimAndVisual")
            .Entry(&H::ProcessMessages, "ProcessMessages")
            .Entry(&H::Quitting, "Quitting")
            .Entry(&H::SetVisPlaneVisible, "SetVisPlaneVisible")
            .Entry(&H::SplashStatus, "SplashStatus")
            .Entry(&H::SetSuminagashiMode, "SetSuminagashiMode")
            .Entry(&H::ApplyColorPalette, "ApplyColorPalette")
            .Entry(&H::SetDirtyByContent, "SetDirtyByContent")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::OpenSequenceOutput, "OpenSequenceOutput");
    }
    {
        using H = TFrPaperOpHost;
        // With 54 entries a slip is easy to miss here. Four names deal with the quarter:
        // SetQuarterMode, SetQuarterEnabled and SetQuarterToBrush next to the single QuarterState.
        // FullMode and LiteMode are two members, not one with its opposite derived, so both need a
        // binding. GravitySensorEnabled is this host's spelling, where TSystemInfoFeeds has
        // GSensorEnabled.
        r.Describe<H>("TFrPaperOpHost")
            .Entry(&H::UserDryCompletely, "UserDryCompletely")
            .Entry(&H::UserClickDryButton, "UserClickDryButton")
            .Entry(&H::WetAreaLock, "WetAreaLock")
            .Entry(&H::SetWetAreaLock, "SetWetAreaLock")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::Recording, "Recording")
            .Entry(&H::RecordCommand, "RecordCommand")
            .Entry(&H::SettlePaint, "SettlePaint")
            .Entry(&H::LiftPaint, "LiftPaint")
            .Entry(&H::OverlaySettlePaint, "OverlaySettlePaint")
            .Entry(&H::OverlaySettleDegree, "OverlaySettleDegree")
            .Entry(&H::SetLifterDegree, "SetLifterDegree")
            .Entry(&H::SetLayerPanning, "SetLayerPanning")
            .Entry(&H::SetSelectionVisible, "SetSelectionVisible")
            .Entry(&H::SetWrapAround, "SetWrapAround")
            .Entry(&H::SetWetAreaVisOn, "SetWetAreaVisOn")
            .Entry(&H::SetQuarterMode, "SetQuarterMode")
            .Entry(&H::SetQuarterEnabled, "SetQuarterEnabled")
            .Entry(&H::QuarterState, "QuarterState")
            .Entry(&H::SetQuarterToBrush, "SetQuarterToBrush")
            .Entry(&H::SetSettingsTiltMode, "SetSettingsTiltMode")
            .Entry(&H::GravitySensorEnabled, "GravitySensorEnabled")
            .Entry(&H::GSensorEnabledChange, "GSensorEnabledChange")
            .Entry(&H::SetTiltControllerEnabled, "SetTiltControllerEnabled")
            .Entry(&H::MainPageIsPaperOp, "MainPageIsPaperOp")
            .Entry(&H::HostShowing, "HostShowing")
            .Entry(&H::FullMode, "FullMode")
            .Entry(&H::LiteMode, "LiteMode")
            .Entry(&H::CreateThumbnail, "CreateThumbnail")
            .Entry(&H::CommandTilt, "CommandTilt")
            .Entry(&H::InitProfileManagers, "InitProfileManagers")
            .Entry(&H::PaperDims, "PaperDims")
            .Entry(&H::ApplyPaperDims, "ApplyPaperDims")
            .Entry(&H::ClearPaperContent, "ClearPaperContent")
            .Entry(&H::ClearNeedPromptSave, "ClearNeedPromptSave")
            .Entry(&H::ReDeriveTilt, "ReDeriveTilt")
            .Entry(&H::PromptSaveForPaperChange, "PromptSaveForPaperChange")
            .Entry(&H::NeedRawUnit, "NeedRawUnit")
            .Entry(&H::SetPaperRawUnit, "SetPaperRawUnit")
            .Entry(&H::ConsoleLine, "ConsoleLine")
            .Entry(&H::InitTextures, "InitTextures")
            .Entry(&H::SetUnderlayTarget, "SetUnderlayTarget")
            .Entry(&H::RefreshThumbnails, "RefreshThumbnails")
            .Entry(&H::MipMapChange, "MipMapChange")
            .Entry(&H::UpdateStripeWidths, "UpdateStripeWidths")
            .Entry(&H::HasContent, "HasContent")
            .Entry(&H::UserLevel, "UserLevel")
            .Entry(&H::MaxOutputSize, "MaxOutputSize")
            .Entry(&H::UserCropExpand, "UserCropExpand")
            .Entry(&H::AfterCropExpand, "AfterCropExpand")
            .Entry(&H::ClearWithUndo, "ClearWithUndo")
            .Entry(&H::SetTaskbarBusy, "SetTaskbarBusy")
            .Entry(&H::CloseStartPage, "CloseStartPage")
            .Entry(&H::ReportRefusedFormat, "ReportRefusedFormat");
    }
    {
        using H = TThumbMoistureHost;
        // Recording and RecordCommand appear here and in TFrPaperOpHost, each time side by side.
        // Filling them for one host leaves them empty in the other, and the two tables make that
        // visible separately.
        r.Describe<H>("TThumbMoistureHost")
            .Entry(&H::SetFlowGravity, "SetFlowGravity")
            .Entry(&H::FlowGravityRotated, "FlowGravityRotated")
            .Entry(&H::FlowGravityIsZero, "FlowGravityIsZero")
            .Entry(&H::Recording, "Recording")
            .Entry(&H::RecordCommand, "RecordCommand")
            .Entry(&H::MoistureFragmentProgram, "MoistureFragmentProgram")
            .Entry(&H::Dist0Map, "Dist0Map")
            .Entry(&H::MaskMap, "MaskMap")
            .Entry(&H::MonitorDPI, "MonitorDPI");
    }
    {
        using H = TPenIDProfilesHost;
        // BrushPitch and BrushRoll are two entries, but SetBrushPitchRoll is one, so these two
        // names have three lines instead of four. EasyWetnessLevel and AdjustmentMode follow the
        // usual pattern of a reader and a writer.
        r.Describe<H>("TPenIDProfilesHost")
            .Entry(&H::BrushPitch, "BrushPitch")
            .Entry(&H::BrushRoll, "BrushRoll")
            .Entry(&H::SetBrushPitchRoll, "SetBrushPitchRoll")
            .Entry(&H::StylusHasTilt, "StylusHasTilt")
            .Entry(&H::BrushTiltControl, "BrushTiltControl")
            .Entry(&H::EasyWetnessLevel, "EasyWetnessLevel")
            .Entry(&H::SetEasyWetnessLevel, "SetEasyWetnessLevel")
            .Entry(&H::AdjustmentMode, "AdjustmentMode")
            .Entry(&H::SetAdjustmentMode, "SetAdjustmentMode")
            .Entry(&H::ApplyBrushPreset, "ApplyBrushPreset")
            .Entry(&H::ApplyColorPreset, "ApplyColorPreset");
    }
    {
        using H = TBrushPenGroupHost;
        // SetTouchEllipseVisible, ToggleTouchEllipse and SetEllipseVisualize are three different
        // members with similar names. If two of the texts were exchanged, the code would still
        // compile, and an empty hook would be reported under the name of its neighbour.
        r.Describe<H>("TBrushPenGroupHost")
            .Entry(&H::SetTouchEllipseVisible, "SetTouchEllipseVisible")
            .Entry(&H::ToggleTouchEllipse, "ToggleTouchEllipse")
            .Entry(&H::SetEllipseVisualize, "SetEllipseVisualize")
            .Entry(&H::InitBrushPosture, "InitBrushPosture")
            .Entry(&H::SetBrushOrientation, "SetBrushOrientation")
            .Entry(&H::CreateIcons, "CreateIcons")
            .Entry(&H::RestrictZoom, "RestrictZoom")
            .Entry(&H::PixelScaling, "PixelScaling")
            .Entry(&H::ResetManipulation, "ResetManipulation")
            .Entry(&H::ApplyBrushType, "ApplyBrushType")
            .Entry(&H::SetSimplePaintingMode, "SetSimplePaintingMode")
            .Entry(&H::DisableWetnessChangeHint, "DisableWetnessChangeHint")
            .Entry(&H::ShowLog, "ShowLog")
            .Entry(&H::DeveloperLevel, "DeveloperLevel");
    }
    {
        using H = TDebugPageHost;
        // SetSkeletonVisible and SetSkeletonDetailsVisible are bound separately, so the presence
        // of one says nothing of the other. UpdateDebugPlanes is the only one of the five without
        // the Set prefix.
        r.Describe<H>("TDebugPageHost")
            .Entry(&H::SetSceneBackgroundColor, "SetSceneBackgroundColor")
            .Entry(&H::SetSkeletonVisible, "SetSkeletonVisible")
            .Entry(&H::SetSkeletonDetailsVisible, "SetSkeletonDetailsVisible")
            .Entry(&H::SetShowGhostBrush, "SetShowGhostBrush")
            .Entry(&H::UpdateDebugPlanes, "UpdateDebugPlanes");
    }
    {
        using H = TSettingsWindowHost;
        // The longest table, with 61 entries. Several names differ only by an ending or a prefix,
        // such as RenderThumbnails and RenderThumbnailsNow, or FullScreen and SetFullScreen; keep
        // each text equal to the member on its own line. SmartDeviceDialogTarget and its Set
        // partner are again two entries. CachesInvalid and CachesDirtyByContent are distinct
        // members as well, so neither line can stand for both.
        r.Describe<H>("TSettingsWindowHost")
            .Entry(&H::ResetIdle, "ResetIdle")
            .Entry(&H::MainWindowIdling, "MainWindowIdling")
            .Entry(&H::FullScreen, "FullScreen")
            .Entry(&H::SetFullScreen, "SetFullScreen")
            .Entry(&H::SetLiteMode, "SetLiteMode")
            .Entry(&H::SetMainUserLevel, "SetMainUserLevel")
            .Entry(&H::SetPauseForDialogInteraction, "SetPauseForDialogInteraction")
            .Entry(&H::PushPauseGPU, "PushPauseGPU")
            .Entry(&H::PopPauseGPU, "PopPauseGPU")
            .Entry(&H::EnablePaste, "EnablePaste")
            .Entry(&H::SetDebugShowChannel, "SetDebugShowChannel")
            .Entry(&H::SetDebugGroupVisible, "SetDebugGroupVisible")
            .Entry(&H::SetDebugPlaneHidingPosition, "SetDebugPlaneHidingPosition")
            .Entry(&H::AppInForeground, "AppInForeground")
            .Entry(&H::RepaintTiltThumbnail, "RepaintTiltThumbnail")
            .Entry(&H::QuickPickerGradientFrameOff, "QuickPickerGradientFrameOff")
            .Entry(&H::EnableThumbMoistureShader, "EnableThumbMoistureShader")
            .Entry(&H::ViewBeyondZoomInLimit, "ViewBeyondZoomInLimit")
            .Entry(&H::ShowDebugConsole, "ShowDebugConsole")
            .Entry(&H::SetSettleOverlayBetaFeature, "SetSettleOverlayBetaFeature")
            .Entry(&H::SetSimSystemMode, "SetSimSystemMode")
            .Entry(&H::BrushTouchesPaper, "BrushTouchesPaper")
            .Entry(&H::BrushPenJustStopped, "BrushPenJustStopped")
            .Entry(&H::MarkBrushLoadingInitialized, "MarkBrushLoadingInitialized")
            .Entry(&H::CachesInvalid, "CachesInvalid")
            .Entry(&H::SQPIterationCount, "SQPIterationCount")
            .Entry(&H::ResetScreenCache, "ResetScreenCache")
            .Entry(&H::EnableCaches, "EnableCaches")
            .Entry(&H::RenderThumbnails, "RenderThumbnails")
            .Entry(&H::RenderThumbnailsNow, "RenderThumbnailsNow")
            .Entry(&H::RecreateThumbnailCache, "RecreateThumbnailCache")
            .Entry(&H::UpdateThumbnailDimensions, "UpdateThumbnailDimensions")
            .Entry(&H::RefreshWholeViewThumbnail, "RefreshWholeViewThumbnail")
            .Entry(&H::CloseWelcome, "CloseWelcome")
            .Entry(&H::ShowShortcutDialog, "ShowShortcutDialog")
            .Entry(&H::ShowSmartDeviceTiltDialog, "ShowSmartDeviceTiltDialog")
            .Entry(&H::RestoreSmartDeviceTiltDialog, "RestoreSmartDeviceTiltDialog")
            .Entry(&H::FreeWebService, "FreeWebService")
            .Entry(&H::DialLibLoaded, "DialLibLoaded")
            .Entry(&H::CachesDirtyByContent, "CachesDirtyByContent")
            .Entry(&H::CycleBrushPreset, "CycleBrushPreset")
            .Entry(&H::PigmentAdjusterOff, "PigmentAdjusterOff")
            .Entry(&H::UpdateMainWindowHints, "UpdateMainWindowHints")
            .Entry(&H::SetColorLoadingMode, "SetColorLoadingMode")
            .Entry(&H::SetModeActions, "SetModeActions")
            .Entry(&H::UseLiteArtworkColor, "UseLiteArtworkColor")
            .Entry(&H::SmartDeviceDialogTarget, "SmartDeviceDialogTarget")
            .Entry(&H::SetSmartDeviceDialogTarget, "SetSmartDeviceDialogTarget")
            .Entry(&H::SetGSensorEnabled, "SetGSensorEnabled")
            .Entry(&H::GSensorErrorDetail, "GSensorErrorDetail")
            .Entry(&H::SetOneFingerTouchMode, "SetOneFingerTouchMode")
            .Entry(&H::SetMTRotationEnabled, "SetMTRotationEnabled")
            .Entry(&H::SetTouchModifierEnabled, "SetTouchModifierEnabled")
            .Entry(&H::MultiTouchSupported, "MultiTouchSupported")
            .Entry(&H::SetSurfaceGravity, "SetSurfaceGravity")
            .Entry(&H::TiltThumbnailDragging, "TiltThumbnailDragging")
            .Entry(&H::PausedForDialog, "PausedForDialog")
            .Entry(&H::ShowNotification, "ShowNotification")
            .Entry(&H::SetMouseControlMode, "SetMouseControlMode")
            .Entry(&H::SetRotateInputWithView, "SetRotateInputWithView")
            .Entry(&H::FeedTiltDataToBrush, "FeedTiltDataToBrush");
    }
}

// Each call returns a reference to the same registry, which is built during the first call and not
// at program start. A caller may keep the reference, but not use it after the static objects have
// been destroyed at exit.
const THookRegistry& FormsHookTables() {
    // The lambda runs at once and only while this static is initialised, which lets the registry
    // be filled step by step and still be const afterwards. C++ makes other threads wait during
    // that first call. If the filling throws, the object counts as not initialised, and the next
    // call tries again from an empty registry.
    static const THookRegistry tables = [] {
        THookRegistry r;
        // The registry is new at this point, so each host is described in it once. Calling the
        // function again on the same registry would describe all 26 a second time.
        DescribeFormsHooks(r);
        return r;
    }();
    return tables;
}

} // namespace lw
