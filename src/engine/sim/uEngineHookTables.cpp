// Every entry of this layer's host structs, for the start-up self-check of empty hooks.
#include "uEngineHookTables.h"
#include "uHookRegistry.h"

#include "uArtworkInfo.h"
#include "uAutoSettler.h"
#include "uBlurPassMan.h"
#include "uBrushHead.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uExtraImage.h"
#include "uFullModeStamps.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uPaintSimExtraImages.h"
#include "uPaintSimLayerOps.h"
#include "uPaintSimParticles.h"
#include "uPaperTextures.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uTexOpBindings.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"
#include "uVisShaders.h"

namespace lw {

// Hands the registry one table for each host struct: the struct's type and its name as text, then
// a member pointer and a text name for each entry. Only types, member pointers and strings pass
// through here. No host object is read, so this code does not depend on any hook being filled yet.
// Each table sits in its own braces because H is declared anew each time, and two different
// meanings of H in one scope would not compile. The compiler checks the member pointers, but
// neither the strings nor whether a table is complete, so a new member has to be added by hand.
void DescribeEngineHooks(THookRegistry& r) {
    {
        using H = TBrushHeadHost;
        // The whole table is one chained statement: the first Entry acts on what Describe returns
        // and each later Entry on what the one before it returned, so the pairs reach the registry
        // in the order written. For the first pair, &H::UndoEnabled means
        // &TBrushHeadHost::UndoEnabled and travels with the text "UndoEnabled". The semicolon
        // belongs after the last pair, so an entry appended at the end has to take it over.
        r.Describe<H>("TBrushHeadHost")
            .Entry(&H::UndoEnabled, "UndoEnabled")
            .Entry(&H::UndoSavesAtStrokeUp, "UndoSavesAtStrokeUp")
            .Entry(&H::SaveStrokeUndo, "SaveStrokeUndo")
            .Entry(&H::SaveToUndoPart2, "SaveToUndoPart2")
            .Entry(&H::DryMaskDim, "DryMaskDim")
            .Entry(&H::DryMaskTextureDim, "DryMaskTextureDim")
            .Entry(&H::CopyDryMaskPingToPong, "CopyDryMaskPingToPong")
            .Entry(&H::ClearAfterErasing, "ClearAfterErasing")
            .Entry(&H::Stamp2DEnabled, "Stamp2DEnabled")
            .Entry(&H::Stamp2DRect, "Stamp2DRect")
            .Entry(&H::SettingsInitialized, "SettingsInitialized")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::AdjustBrushHeightAboveSurface, "AdjustBrushHeightAboveSurface")
            .Entry(&H::ShowRenderDab, "ShowRenderDab");
    }
    {
        using H = TBrushSettingsHost;
        // MainWindowInitialized is also an entry of TPaintSimHost and of
        // TPaperTextureLoader::THooks, and BrushParamChange is also one of TPaintSimHost. These
        // are separate members of separate types, so filling one leaves its namesakes empty. The
        // struct name given to Describe is what tells them apart, since the entry text is the bare
        // member name.
        r.Describe<H>("TBrushSettingsHost")
            .Entry(&H::MainWindowInitialized, "MainWindowInitialized")
            .Entry(&H::Activity, "Activity")
            .Entry(&H::BrushParamChange, "BrushParamChange")
            .Entry(&H::PaintMapHeight, "PaintMapHeight");
    }
    {
        using H = TArtworkInfoLinks;
        // A value that is both read and written takes two entries, such as LayerCount with
        // SetLayerCount, ArtworkAlphaMode with SetArtworkAlphaMode and OverlayUnderlay with
        // SetOverlayUnderlay. Each half is a member of its own and can be filled while the other
        // is still empty, so both have to be listed. When one half is renamed or removed, look at
        // the other as well.
        r.Describe<H>("TArtworkInfoLinks")
            .Entry(&H::LayerCount, "LayerCount")
            .Entry(&H::SetLayerCount, "SetLayerCount")
            .Entry(&H::GetLayer, "GetLayer")
            .Entry(&H::SetLayerColor, "SetLayerColor")
            .Entry(&H::SetLayerContent, "SetLayerContent")
            .Entry(&H::GetActiveLayer, "GetActiveLayer")
            .Entry(&H::SetActiveLayerContent, "SetActiveLayerContent")
            .Entry(&H::SetLayerNameAlphaVisible, "SetLayerNameAlphaVisible")
            .Entry(&H::DefaultLayerName, "DefaultLayerName")
            .Entry(&H::ArtworkAlphaMode, "ArtworkAlphaMode")
            .Entry(&H::SetArtworkAlphaMode, "SetArtworkAlphaMode")
            .Entry(&H::MakeOldRGBCompatible, "MakeOldRGBCompatible")
            .Entry(&H::SetGranulationPerLayerSwitch, "SetGranulationPerLayerSwitch")
            .Entry(&H::OverlayUnderlay, "OverlayUnderlay")
            .Entry(&H::SetOverlayUnderlay, "SetOverlayUnderlay")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::ConsoleDisplay, "ConsoleDisplay");
    }
    {
        using H = TExtraImageHost;
        // This is a different struct from TExtraImageOpsHooks further down, despite the similar
        // name, and the two tables have no entry in common. The text passed to Describe is not
        // derived from H: if a block is copied and only the alias is changed, it still compiles
        // but registers the new type under the old name. Change the alias and the text together.
        r.Describe<H>("TExtraImageHost")
            .Entry(&H::WaitCursor, "WaitCursor")
            .Entry(&H::ErrorMessage, "ErrorMessage")
            .Entry(&H::Console, "Console")
            .Entry(&H::ApplyLightBoxing, "ApplyLightBoxing")
            .Entry(&H::PaintMapDim, "PaintMapDim")
            .Entry(&H::RenderBitmap, "RenderBitmap");
    }
    {
        using H = TUndoMainWindowHooks;
        // LayerPanelBeginUpdate and LayerPanelEndUpdate are two independent entries, and nothing
        // in the table ties them together. Whoever fills one has to fill the other, or an update
        // is opened without being closed. SetArtworkAlphaMode also occurs in TArtworkInfoLinks,
        // where it is a separate member that needs its own binding.
        r.Describe<H>("TUndoMainWindowHooks")
            .Entry(&H::UserAddLayer, "UserAddLayer")
            .Entry(&H::UserDeleteLayer, "UserDeleteLayer")
            .Entry(&H::UserDuplicateLayer, "UserDuplicateLayer")
            .Entry(&H::UserSetActiveLayer, "UserSetActiveLayer")
            .Entry(&H::SetArtworkAlphaMode, "SetArtworkAlphaMode")
            .Entry(&H::LayerPanelBeginUpdate, "LayerPanelBeginUpdate")
            .Entry(&H::LayerPanelEndUpdate, "LayerPanelEndUpdate")
            .Entry(&H::LayerPanelAddOneLayer, "LayerPanelAddOneLayer")
            .Entry(&H::LayerPanelSelectRow, "LayerPanelSelectRow")
            .Entry(&H::LayerPanelRefreshThumbnail, "LayerPanelRefreshThumbnail")
            .Entry(&H::ProcessMessages, "ProcessMessages");
    }
    {
        using H = TUndoRestoreHooks;
        // BeforeRenderToBitmap and AfterRenderToBitmap have to be filled as a pair. If they are
        // bound to the screen cache's bracket in uCacheCompositing.h, that bracket is counted by
        // its own description: a Before without its After leaves the count raised, so a later pair
        // is no longer the outermost one and neither freezes nor melts the viewer.
        // MarkCachesDirtyByContent has a namesake in TPaintSimHost that is filled separately.
        r.Describe<H>("TUndoRestoreHooks")
            .Entry(&H::RestartSettleOverlayTimer, "RestartSettleOverlayTimer")
            .Entry(&H::RefreshLayerThumbnails, "RefreshLayerThumbnails")
            .Entry(&H::GenerateAllDistanceMaps, "GenerateAllDistanceMaps")
            .Entry(&H::MarkCachesDirtyByContent, "MarkCachesDirtyByContent")
            .Entry(&H::BeforeRenderToBitmap, "BeforeRenderToBitmap")
            .Entry(&H::AfterRenderToBitmap, "AfterRenderToBitmap")
            .Entry(&H::RenderUnderlayThumbnail, "RenderUnderlayThumbnail")
            .Entry(&H::UpdateUnderlayLoaderHint, "UpdateUnderlayLoaderHint")
            .Entry(&H::UpdateOverlayLoaderHint, "UpdateOverlayLoaderHint");
    }
    {
        using H = TSettleOverlayHost;
        // Entries that read alike are still distinct members: BrushPanelProgress and
        // PaperOpProgress are two hooks, and so are SettlerDegree and PaperOpSettleDegree.
        // MasterWetness is also an entry of TDepositionHost, while TSimStrokeHost lists
        // MasterWetnessOrStrength, a different name. Keep each text spelled exactly like its
        // member, because that spelling is what leads a reader of the registry back to the field.
        r.Describe<H>("TSettleOverlayHost")
            .Entry(&H::MasterWetness, "MasterWetness")
            .Entry(&H::BrushAbsoluteSize, "BrushAbsoluteSize")
            .Entry(&H::SettlerSettling, "SettlerSettling")
            .Entry(&H::SettlerDegree, "SettlerDegree")
            .Entry(&H::BusyForSettle, "BusyForSettle")
            .Entry(&H::MainSettlePaint, "MainSettlePaint")
            .Entry(&H::AskSwitchToRGBAMode, "AskSwitchToRGBAMode")
            .Entry(&H::SetBrushAutoSettle, "SetBrushAutoSettle")
            .Entry(&H::ShowSwitch, "ShowSwitch")
            .Entry(&H::EnableTimeAdjust, "EnableTimeAdjust")
            .Entry(&H::StartTimeAdjustFeedback, "StartTimeAdjustFeedback")
            .Entry(&H::Changed, "Changed")
            .Entry(&H::BrushPanelSwitch, "BrushPanelSwitch")
            .Entry(&H::BrushPanelProgress, "BrushPanelProgress")
            .Entry(&H::PaperOpProgress, "PaperOpProgress")
            .Entry(&H::PaperOpSettleDegree, "PaperOpSettleDegree");
    }
    {
        using H = TColorBlurHost;
        // All three names recur in other tables: WetAreaLock and BrushSimWetness in TFlowPassHost,
        // BrushSimWetness and StrokeRect in TSimStepperHost. The compiler is therefore a weak
        // guard against a wrong alias here. With H set to TSimStepperHost, the BrushSimWetness and
        // StrokeRect lines would still name listed members of that struct, and only the
        // WetAreaLock line would have no listed counterpart there.
        r.Describe<H>("TColorBlurHost")
            .Entry(&H::WetAreaLock, "WetAreaLock")
            .Entry(&H::BrushSimWetness, "BrushSimWetness")
            .Entry(&H::StrokeRect, "StrokeRect");
    }
    {
        using H = TCacheDisplayHost;
        // The entries are not all of one kind. CacheCompositeMaterial is a plain TGLLibMaterial
        // pointer that starts as nullptr, while the others are std::function members of several
        // signatures that start empty. Entry therefore has to accept data pointers as well as
        // functions, and "empty" means null for the one and no target for the others. The table
        // follows the struct's declaration order and covers each of its members, which makes the
        // two easy to compare; keep it so when adding a field.
        r.Describe<H>("TCacheDisplayHost")
            .Entry(&H::Artwork, "Artwork")
            .Entry(&H::CacheCompositeMaterial, "CacheCompositeMaterial")
            .Entry(&H::ImageExportRunning, "ImageExportRunning")
            .Entry(&H::CheckerScale, "CheckerScale")
            .Entry(&H::BrushErasing, "BrushErasing")
            .Entry(&H::EraserResidueView, "EraserResidueView")
            .Entry(&H::PaperDryerDrying, "PaperDryerDrying")
            .Entry(&H::PixelScaling, "PixelScaling")
            .Entry(&H::LayersSnappedForAA, "LayersSnappedForAA")
            .Entry(&H::FreezeViewer, "FreezeViewer")
            .Entry(&H::MeltViewer, "MeltViewer")
            .Entry(&H::InUndoRedo, "InUndoRedo")
            .Entry(&H::GetRenderHiddenDebugPlane, "GetRenderHiddenDebugPlane")
            .Entry(&H::SetRenderHiddenDebugPlane, "SetRenderHiddenDebugPlane");
    }
    {
        using H = TStampPassHost;
        // BlenderOn is also listed for TSimStepperHost, ApplyToActivePaint for TFlowPassHost and
        // TSimStepperHost, and FrameTime for TDepositionHost. Each host holds its own copy of the
        // hook, so a change to how one of these values is obtained has to be made at every
        // binding, or the hosts will give different answers within one frame.
        r.Describe<H>("TStampPassHost")
            .Entry(&H::BlenderOn, "BlenderOn")
            .Entry(&H::Darken, "Darken")
            .Entry(&H::PenPressure, "PenPressure")
            .Entry(&H::ApplyToActivePaint, "ApplyToActivePaint")
            .Entry(&H::FrameTime, "FrameTime");
    }
    {
        using H = TPaintSimHost;
        // MainViewCamera, SnapshotRoot, FBOBrushLayer and ViewerSize are also field names of
        // TScreenCacheSetup, but these entries belong to the host alone. In that setup struct a
        // null camera is documented as the simulation camera and a null snapshot root as the paper
        // plane, so null can be a meaningful choice there. UpdateCacheCompositeShader is also the
        // name of two overloaded free functions in uCacheCompositing.h; qualifying it with H picks
        // the struct's member, so no overload has to be resolved. PushPauseGPU and PopPauseGPU
        // need filling together, since a push without its pop leaves the pause standing.
        r.Describe<H>("TPaintSimHost")
            .Entry(&H::DCSimScene, "DCSimScene")
            .Entry(&H::DCSimPaper, "DCSimPaper")
            .Entry(&H::SimPaper, "SimPaper")
            .Entry(&H::GLProxyCachedObjects, "GLProxyCachedObjects")
            .Entry(&H::DCBoundaryCondition, "DCBoundaryCondition")
            .Entry(&H::DCBCMask, "DCBCMask")
            .Entry(&H::DCBCLBM, "DCBCLBM")
            .Entry(&H::DCBCPaintMap, "DCBCPaintMap")
            .Entry(&H::DCBrushTurnAndBase, "DCBrushTurnAndBase")
            .Entry(&H::GLSprayerRing, "GLSprayerRing")
            .Entry(&H::PaperLibrary, "PaperLibrary")
            .Entry(&H::DCImport, "DCImport")
            .Entry(&H::DCImportTarget, "DCImportTarget")
            .Entry(&H::GLPlaneImportBase, "GLPlaneImportBase")
            .Entry(&H::GLPlaneImport, "GLPlaneImport")
            .Entry(&H::GLPaper, "GLPaper")
            .Entry(&H::SnapshotRoot, "SnapshotRoot")
            .Entry(&H::MainViewCamera, "MainViewCamera")
            .Entry(&H::FBOBrushLayer, "FBOBrushLayer")
            .Entry(&H::ViewerSize, "ViewerSize")
            .Entry(&H::ScreenCacheRefreshFPSLimit, "ScreenCacheRefreshFPSLimit")
            .Entry(&H::ReadGLContextInfo, "ReadGLContextInfo")
            .Entry(&H::DefaultLayerCount, "DefaultLayerCount")
            .Entry(&H::OnPaperDimBeforeChange, "OnPaperDimBeforeChange")
            .Entry(&H::OnPaperDimAfterChange, "OnPaperDimAfterChange")
            .Entry(&H::SetGLPaperDimension, "SetGLPaperDimension")
            .Entry(&H::SetPaperGrid, "SetPaperGrid")
            .Entry(&H::ResetView, "ResetView")
            .Entry(&H::ClearPromptToSave, "ClearPromptToSave")
            .Entry(&H::SetCadencerEnabled, "SetCadencerEnabled")
            .Entry(&H::PreloadQuickStrokeShaders, "PreloadQuickStrokeShaders")
            .Entry(&H::SettingsSetSystemMode, "SettingsSetSystemMode")
            .Entry(&H::SetBrushLiteMode, "SetBrushLiteMode")
            .Entry(&H::BrushPigmentAdjusterOn, "BrushPigmentAdjusterOn")
            .Entry(&H::BrushInSprayerMode, "BrushInSprayerMode")
            .Entry(&H::GetBrushDepositRect, "GetBrushDepositRect")
            .Entry(&H::OnBrushDimChange, "OnBrushDimChange")
            .Entry(&H::OnSprayerModeChange, "OnSprayerModeChange")
            .Entry(&H::OnTuftLengthChange, "OnTuftLengthChange")
            .Entry(&H::OnEyeDropperEnabledChange, "OnEyeDropperEnabledChange")
            .Entry(&H::DepositColorChange, "DepositColorChange")
            .Entry(&H::FootprintColorMode, "FootprintColorMode")
            .Entry(&H::LoadingBaseColorChange, "LoadingBaseColorChange")
            .Entry(&H::VeryEasyLevelConsumed, "VeryEasyLevelConsumed")
            .Entry(&H::SetPromptToSave, "SetPromptToSave")
            .Entry(&H::OnStrokeStart, "OnStrokeStart")
            .Entry(&H::PointerOverCanvas, "PointerOverCanvas")
            .Entry(&H::MainWindowInitialized, "MainWindowInitialized")
            .Entry(&H::BrushActivity, "BrushActivity")
            .Entry(&H::BrushParamChange, "BrushParamChange")
            .Entry(&H::NonIdleFrameRate, "NonIdleFrameRate")
            .Entry(&H::ClearUndoHistory, "ClearUndoHistory")
            .Entry(&H::PushPauseGPU, "PushPauseGPU")
            .Entry(&H::PopPauseGPU, "PopPauseGPU")
            .Entry(&H::ApplyToAllLayers, "ApplyToAllLayers")
            .Entry(&H::SetCacheSimplifiedMode, "SetCacheSimplifiedMode")
            .Entry(&H::MarkCachesDirtyByContent, "MarkCachesDirtyByContent")
            .Entry(&H::SetScreenCachingEnabled, "SetScreenCachingEnabled")
            .Entry(&H::SetCachesPaused, "SetCachesPaused")
            .Entry(&H::UpdateCacheCompositeShader, "UpdateCacheCompositeShader")
            .Entry(&H::SizeThumbnailCaches, "SizeThumbnailCaches")
            .Entry(&H::RenderRawPreview, "RenderRawPreview")
            .Entry(&H::StepperFrameBody, "StepperFrameBody")
            .Entry(&H::GenerateDistanceMap, "GenerateDistanceMap")
            .Entry(&H::SizeSDFGenerator, "SizeSDFGenerator")
            .Entry(&H::RecoverFromBrushDown, "RecoverFromBrushDown")
            .Entry(&H::RestartApplication, "RestartApplication")
            .Entry(&H::ReportMemoryUsage, "ReportMemoryUsage");
    }
    {
        using H = TExtraImageOpsHooks;
        // FreezeViewer and MeltViewer appear in three tables: here, in TCacheDisplayHost and in
        // TLayerOpsHooks. Each of the three structs has its own pair, so the main window has to
        // bind six members, not two. Within one struct the two belong together, as a freeze
        // without a melt would leave the viewer frozen.
        r.Describe<H>("TExtraImageOpsHooks")
            .Entry(&H::UnderlayToggleClear, "UnderlayToggleClear")
            .Entry(&H::UnderlayChanged, "UnderlayChanged")
            .Entry(&H::FreezeViewer, "FreezeViewer")
            .Entry(&H::MeltViewer, "MeltViewer");
    }
    {
        using H = TLayerOpsHooks;
        // BeginTreeUpdate with EndTreeUpdate, and ScreenHint with ScreenHintDone, are opening and
        // closing hooks listed as separate entries, so fill both halves or neither.
        // ArtworkFileVersion and FileVersionToSave are two different entries and must not be
        // merged into one. WaitCursor is listed for TExtraImageHost too, and DryMaskFill for
        // TSimStrokeHost, each as a member that needs its own binding.
        r.Describe<H>("TLayerOpsHooks")
            .Entry(&H::FreezeViewer, "FreezeViewer")
            .Entry(&H::MeltViewer, "MeltViewer")
            .Entry(&H::BeginTreeUpdate, "BeginTreeUpdate")
            .Entry(&H::EndTreeUpdate, "EndTreeUpdate")
            .Entry(&H::WaitCursor, "WaitCursor")
            .Entry(&H::ScreenHint, "ScreenHint")
            .Entry(&H::ScreenHintDone, "ScreenHintDone")
            .Entry(&H::RefreshSettingsThumbnails, "RefreshSettingsThumbnails")
            .Entry(&H::SwapLayerRows, "SwapLayerRows")
            .Entry(&H::ReapplyActiveLayer, "ReapplyActiveLayer")
            .Entry(&H::SelectLayerRow, "SelectLayerRow")
            .Entry(&H::SetThumbnailLayerCount, "SetThumbnailLayerCount")
            .Entry(&H::SetFileStatus, "SetFileStatus")
            .Entry(&H::ArtworkFileVersion, "ArtworkFileVersion")
            .Entry(&H::FileVersionToSave, "FileVersionToSave")
            .Entry(&H::DebugPlanesVisible, "DebugPlanesVisible")
            .Entry(&H::RebuildDebugPlanes, "RebuildDebugPlanes")
            .Entry(&H::DryMaskFill, "DryMaskFill")
            .Entry(&H::SettleTopLayer, "SettleTopLayer")
            .Entry(&H::FlipReferenceImages, "FlipReferenceImages")
            .Entry(&H::UpdateReferenceDimScale, "UpdateReferenceDimScale")
            .Entry(&H::RenderNow, "RenderNow");
    }
    {
        using H = TSimParticleHost;
        // The sprayer and the dripper have an entry each, although TDripper adds nothing to
        // TSprayer, because they are separate objects. The global Dripper is null until the
        // simulation module creates it, and it is freed again with the paint objects. A
        // DripperDripping hook that reads that pointer therefore has to allow for null instead of
        // assuming the object exists.
        r.Describe<H>("TSimParticleHost")
            .Entry(&H::SprayerShooting, "SprayerShooting")
            .Entry(&H::DripperDripping, "DripperDripping")
            .Entry(&H::PenInProximity, "PenInProximity")
            .Entry(&H::ShadowRendering, "ShadowRendering")
            .Entry(&H::ShadowColor, "ShadowColor");
    }
    {
        using H = TPaperTextureLoader::THooks;
        // This struct is nested in a class, so the text carries the outer name as well: a bare
        // "THooks" would not say whose hooks they are. The alias shortens only the code, as
        // &H::Folder stands for &TPaperTextureLoader::THooks::Folder. The nested type has to
        // remain accessible from outside its class for this table to compile.
        r.Describe<H>("TPaperTextureLoader::THooks")
            .Entry(&H::Folder, "Folder")
            .Entry(&H::PresetIndex, "PresetIndex")
            .Entry(&H::MainWindowInitialized, "MainWindowInitialized")
            .Entry(&H::AfterLoad, "AfterLoad");
    }
    {
        using H = TDepositionHost;
        // Several entries share their names with TSimStepperHost: QuickStroke, EraserActive,
        // PigmentAdjusterOn, ApplyToSettledPaint, SprayerMode, PusherMode and PaperPlaneSize. The
        // two hosts are asked independently, so bind both members of each pair to the same source.
        // Otherwise the stepper could act on one brush state while the deposition works from
        // another. NonIdleFrameRate is shared in the same way with TPaintSimHost.
        r.Describe<H>("TDepositionHost")
            .Entry(&H::LiteMode, "LiteMode")
            .Entry(&H::EraserActive, "EraserActive")
            .Entry(&H::PigmentAdjusterOn, "PigmentAdjusterOn")
            .Entry(&H::QuickStroke, "QuickStroke")
            .Entry(&H::NewStrokeMode, "NewStrokeMode")
            .Entry(&H::ApplyToSettledPaint, "ApplyToSettledPaint")
            .Entry(&H::SprayerMode, "SprayerMode")
            .Entry(&H::Wetness, "Wetness")
            .Entry(&H::MasterWetness, "MasterWetness")
            .Entry(&H::Pressure, "Pressure")
            .Entry(&H::MotionAlpha, "MotionAlpha")
            .Entry(&H::FeibaiModulation, "FeibaiModulation")
            .Entry(&H::GroundLevel, "GroundLevel")
            .Entry(&H::EffectorMatrix, "EffectorMatrix")
            .Entry(&H::MotionVector, "MotionVector")
            .Entry(&H::PusherMode, "PusherMode")
            .Entry(&H::StripesInUse, "StripesInUse")
            .Entry(&H::FirstFrameOfStroke, "FirstFrameOfStroke")
            .Entry(&H::RenderingLinkMesh, "RenderingLinkMesh")
            .Entry(&H::MainMeshInUse, "MainMeshInUse")
            .Entry(&H::LowestPointColorIndex, "LowestPointColorIndex")
            .Entry(&H::ColorAt, "ColorAt")
            .Entry(&H::DepositColor, "DepositColor")
            .Entry(&H::LoadingPremultiplied, "LoadingPremultiplied")
            .Entry(&H::EraserStrength, "EraserStrength")
            .Entry(&H::AlphaMode, "AlphaMode")
            .Entry(&H::PaperPlaneSize, "PaperPlaneSize")
            .Entry(&H::NonIdleFrameRate, "NonIdleFrameRate")
            .Entry(&H::BrushMarkState, "BrushMarkState")
            .Entry(&H::PaperHeight, "PaperHeight")
            .Entry(&H::DryOnDry, "DryOnDry")
            .Entry(&H::FrameTime, "FrameTime");
    }
    {
        using H = TFlowPassHost;
        // SlowFrame and ClearSlowFrame are separate entries: if only the first is filled, the
        // state can be asked for but not reset through this host. Some names differ from their
        // relatives by a prefix, such as BrushPusherMode here against PusherMode in other tables.
        // The text has to keep the prefix, or it no longer matches the member. SFXSourceSink is
        // also an entry of TVisDisplayHost and is filled there separately.
        r.Describe<H>("TFlowPassHost")
            .Entry(&H::BrushEraserOrAdjuster, "BrushEraserOrAdjuster")
            .Entry(&H::BrushPusherMode, "BrushPusherMode")
            .Entry(&H::BrushSimWetness, "BrushSimWetness")
            .Entry(&H::BrushExpression, "BrushExpression")
            .Entry(&H::BrushTempNoColor, "BrushTempNoColor")
            .Entry(&H::BrushRewetting, "BrushRewetting")
            .Entry(&H::ApplyToActivePaint, "ApplyToActivePaint")
            .Entry(&H::FrameCount, "FrameCount")
            .Entry(&H::WetAreaLock, "WetAreaLock")
            .Entry(&H::CtrlPressed, "CtrlPressed")
            .Entry(&H::SlowFrame, "SlowFrame")
            .Entry(&H::ClearSlowFrame, "ClearSlowFrame")
            .Entry(&H::AdvectionScheme, "AdvectionScheme")
            .Entry(&H::ApplyScissorBox, "ApplyScissorBox")
            .Entry(&H::DryingState, "DryingState")
            .Entry(&H::MoistureDelta, "MoistureDelta")
            .Entry(&H::FramesPerSecond, "FramesPerSecond")
            .Entry(&H::SFXActive, "SFXActive")
            .Entry(&H::SFXSourceSink, "SFXSourceSink")
            .Entry(&H::SFXBlockChannel, "SFXBlockChannel")
            .Entry(&H::SFXChannel1Multiplier, "SFXChannel1Multiplier")
            .Entry(&H::SFXShouldApplySrcColMap, "SFXShouldApplySrcColMap")
            .Entry(&H::FlowVectorMultiplier, "FlowVectorMultiplier")
            .Entry(&H::BlurParams, "BlurParams")
            .Entry(&H::SettlerVector, "SettlerVector")
            .Entry(&H::BlendParams, "BlendParams")
            .Entry(&H::MarkMode, "MarkMode");
    }
    {
        using H = TPaperDryerHost;
        // Other hosts have dryer entries of their own, such as PaperDryerDrying in
        // TCacheDisplayHost and DryerProgress and DryerApplyingMoisture in TSimStepperHost.
        // Filling this table's members does not reach those. RecordCommand likewise has a namesake
        // in TSimStrokeHost, so command recording has to be bound in both structs.
        r.Describe<H>("TPaperDryerHost")
            .Entry(&H::Step, "Step")
            .Entry(&H::Playing, "Playing")
            .Entry(&H::SaveUndo, "SaveUndo")
            .Entry(&H::RecordCommand, "RecordCommand")
            .Entry(&H::SetDryingFlash, "SetDryingFlash")
            .Entry(&H::ConsoleLine, "ConsoleLine");
    }
    {
        using H = TSimStepperHost;
        // Near-identical names make this table easy to get wrong, for instance EraserActive beside
        // EraserErasing, or BrushStroking beside BrushTouching. The line .Entry(&H::EraserErasing,
        // "EraserActive") would compile, and the registry would then hold two members under one
        // text, so an empty one could not be identified by its name. After inserting or moving
        // lines, check that the member and the text on each line agree.
        r.Describe<H>("TSimStepperHost")
            .Entry(&H::UserPanning, "UserPanning")
            .Entry(&H::MovingLayer, "MovingLayer")
            .Entry(&H::QuickStroke, "QuickStroke")
            .Entry(&H::CtrlPressed, "CtrlPressed")
            .Entry(&H::StiffnessSetting, "StiffnessSetting")
            .Entry(&H::CheckStraightenBrush, "CheckStraightenBrush")
            .Entry(&H::UpdateCaption, "UpdateCaption")
            .Entry(&H::PaperPlaneSize, "PaperPlaneSize")
            .Entry(&H::PaperBusy, "PaperBusy")
            .Entry(&H::QuarterModeEnabled, "QuarterModeEnabled")
            .Entry(&H::BrushStroking, "BrushStroking")
            .Entry(&H::BrushTouching, "BrushTouching")
            .Entry(&H::SprayerMode, "SprayerMode")
            .Entry(&H::Simple2D, "Simple2D")
            .Entry(&H::PigmentAdjusterOn, "PigmentAdjusterOn")
            .Entry(&H::BlenderOn, "BlenderOn")
            .Entry(&H::PusherMode, "PusherMode")
            .Entry(&H::EraserActive, "EraserActive")
            .Entry(&H::EraserErasing, "EraserErasing")
            .Entry(&H::ApplyToActivePaint, "ApplyToActivePaint")
            .Entry(&H::ApplyToSettledPaint, "ApplyToSettledPaint")
            .Entry(&H::NeedsSettledPaintRefresh, "NeedsSettledPaintRefresh")
            .Entry(&H::FootprintWater, "FootprintWater")
            .Entry(&H::FootprintPaintPassPending, "FootprintPaintPassPending")
            .Entry(&H::BrushSimWetness, "BrushSimWetness")
            .Entry(&H::ShouldUseStripe, "ShouldUseStripe")
            .Entry(&H::UpdateFeibai, "UpdateFeibai")
            .Entry(&H::FeibaiKeepLast, "FeibaiKeepLast")
            .Entry(&H::OnStrokeProgress, "OnStrokeProgress")
            .Entry(&H::MotionLength, "MotionLength")
            .Entry(&H::ResetUpdating, "ResetUpdating")
            .Entry(&H::TickExpression, "TickExpression")
            .Entry(&H::StrokeRect, "StrokeRect")
            .Entry(&H::SettleOverlayTick, "SettleOverlayTick")
            .Entry(&H::DryerProgress, "DryerProgress")
            .Entry(&H::DryerApplyingMoisture, "DryerApplyingMoisture")
            .Entry(&H::DryCompletely, "DryCompletely")
            .Entry(&H::SettlerResetAutoRegional, "SettlerResetAutoRegional")
            .Entry(&H::BlurManagerEnabled, "BlurManagerEnabled")
            .Entry(&H::RefreshSettledPaintCache, "RefreshSettledPaintCache")
            .Entry(&H::MarkBottomStackDirty, "MarkBottomStackDirty")
            .Entry(&H::SFXTick, "SFXTick")
            .Entry(&H::ParticleProgress, "ParticleProgress")
            .Entry(&H::OnGPUException, "OnGPUException");
    }
    {
        using H = TSimStrokeHost;
        // BrushStrokeDown with BrushStrokeUp and PaperStrokeDown with PaperStrokeUp are four
        // independent hooks, so binding the brush pair does nothing for the paper pair.
        // SetPromptToSave, OnStrokeStart and UpdateCacheCompositeShader are also entries of
        // TPaintSimHost. Both structs need them filled, and a change in what such a hook does
        // usually has to be made at both bindings.
        r.Describe<H>("TSimStrokeHost")
            .Entry(&H::MasterWetnessOrStrength, "MasterWetnessOrStrength")
            .Entry(&H::BrushStrokeDown, "BrushStrokeDown")
            .Entry(&H::BrushStrokeUp, "BrushStrokeUp")
            .Entry(&H::BrushStroking, "BrushStroking")
            .Entry(&H::LoadingStart, "LoadingStart")
            .Entry(&H::LoadingStartWithColor, "LoadingStartWithColor")
            .Entry(&H::LoadingStrokeEnd, "LoadingStrokeEnd")
            .Entry(&H::RecordSkeleton, "RecordSkeleton")
            .Entry(&H::Recording, "Recording")
            .Entry(&H::RecordCommand, "RecordCommand")
            .Entry(&H::EyeDropperCanLoad, "EyeDropperCanLoad")
            .Entry(&H::EyeDropperColor, "EyeDropperColor")
            .Entry(&H::EyeDropperHalfWay, "EyeDropperHalfWay")
            .Entry(&H::SetEyeDropperStrokeDown, "SetEyeDropperStrokeDown")
            .Entry(&H::SetPromptToSave, "SetPromptToSave")
            .Entry(&H::OnStrokeStart, "OnStrokeStart")
            .Entry(&H::SettingsUpdateButtonStates, "SettingsUpdateButtonStates")
            .Entry(&H::OverlayBrushDown, "OverlayBrushDown")
            .Entry(&H::OverlayWetnessChange, "OverlayWetnessChange")
            .Entry(&H::CountStroke, "CountStroke")
            .Entry(&H::ShowToolSwitchHint, "ShowToolSwitchHint")
            .Entry(&H::StartedUp, "StartedUp")
            .Entry(&H::BrushSetToolMode, "BrushSetToolMode")
            .Entry(&H::SettingsMasterWetnessChange, "SettingsMasterWetnessChange")
            .Entry(&H::SetFeibaiEasy, "SetFeibaiEasy")
            .Entry(&H::SetFloatingPointEasyWetness, "SetFloatingPointEasyWetness")
            .Entry(&H::RefreshAllViewCaches, "RefreshAllViewCaches")
            .Entry(&H::SetNewStrokeEraserMode, "SetNewStrokeEraserMode")
            .Entry(&H::UpdateCacheCompositeShader, "UpdateCacheCompositeShader")
            .Entry(&H::MaskOutSettledPaint, "MaskOutSettledPaint")
            .Entry(&H::DryMaskFill, "DryMaskFill")
            .Entry(&H::FullMode, "FullMode")
            .Entry(&H::ColorBlurMode, "ColorBlurMode")
            .Entry(&H::BlurPassCount, "BlurPassCount")
            .Entry(&H::RearmBlurPasses, "RearmBlurPasses")
            .Entry(&H::RequestFixLastDab, "RequestFixLastDab")
            .Entry(&H::CaptureAdjusterSource, "CaptureAdjusterSource")
            .Entry(&H::SetupDryPaintMapFloat, "SetupDryPaintMapFloat")
            .Entry(&H::ConvertDryPaintMap, "ConvertDryPaintMap")
            .Entry(&H::ClearSupPaintMap, "ClearSupPaintMap")
            .Entry(&H::PaperStrokeDown, "PaperStrokeDown")
            .Entry(&H::PaperStrokeUp, "PaperStrokeUp")
            .Entry(&H::Scissoring, "Scissoring");
    }
    {
        using H = TTexOpHost;
        // LayersSnappedForAA is also an entry of TCacheDisplayHost, whose header describes a
        // displayed layer alpha of 0 while the layers are snapped for anti-aliasing. Bind both
        // hooks to the same state, or the users of the two hosts can disagree on whether a snap is
        // in progress.
        r.Describe<H>("TTexOpHost")
            .Entry(&H::GLPaperSize, "GLPaperSize")
            .Entry(&H::TextureHighlightModulation, "TextureHighlightModulation")
            .Entry(&H::MainCameraSceneScale, "MainCameraSceneScale")
            .Entry(&H::QuarterTransform, "QuarterTransform")
            .Entry(&H::StepperFrameCount, "StepperFrameCount")
            .Entry(&H::LayersSnappedForAA, "LayersSnappedForAA")
            .Entry(&H::RepaintMainViewer, "RepaintMainViewer")
            .Entry(&H::MainRenderingContext, "MainRenderingContext");
    }
    {
        using H = TVisDisplayHost;
        // Underlay and Overlay are two entries here, whereas TArtworkInfoLinks lists a single
        // OverlayUnderlay, so a binding cannot simply be carried over from one host to the other.
        // PigmentAdjusterMode is likewise a different member from the PigmentAdjusterOn of the
        // deposition and stepper hosts. PusherMode, EraserErasing and FootprintWater do share
        // their names with TSimStepperHost entries, yet each has to be filled in both structs.
        r.Describe<H>("TVisDisplayHost")
            .Entry(&H::BrushOutline, "BrushOutline")
            .Entry(&H::BrushOpacity, "BrushOpacity")
            .Entry(&H::ShadowPlaneColor, "ShadowPlaneColor")
            .Entry(&H::TuftVisRGBA, "TuftVisRGBA")
            .Entry(&H::TuftDryMap, "TuftDryMap")
            .Entry(&H::TuftLoadingUI, "TuftLoadingUI")
            .Entry(&H::LoadingWaterDrop, "LoadingWaterDrop")
            .Entry(&H::TexVisMap, "TexVisMap")
            .Entry(&H::EyeDropperSample, "EyeDropperSample")
            .Entry(&H::HUDLoadingColorSize, "HUDLoadingColorSize")
            .Entry(&H::HUDLoadingWaterAlpha, "HUDLoadingWaterAlpha")
            .Entry(&H::WetnessIndicatorAlpha, "WetnessIndicatorAlpha")
            .Entry(&H::MediumHandle, "MediumHandle")
            .Entry(&H::FerruleTopVisible, "FerruleTopVisible")
            .Entry(&H::SecondaryMesh, "SecondaryMesh")
            .Entry(&H::DPIScale, "DPIScale")
            .Entry(&H::PanningOrTouchRender, "PanningOrTouchRender")
            .Entry(&H::SpeedWhilePanning, "SpeedWhilePanning")
            .Entry(&H::DryingHint, "DryingHint")
            .Entry(&H::InspectedTexture, "InspectedTexture")
            .Entry(&H::BrushWaterLevel, "BrushWaterLevel")
            .Entry(&H::BrushWetness, "BrushWetness")
            .Entry(&H::EraserControl, "EraserControl")
            .Entry(&H::EraserErasing, "EraserErasing")
            .Entry(&H::PusherMode, "PusherMode")
            .Entry(&H::PigmentAdjusterMode, "PigmentAdjusterMode")
            .Entry(&H::FirstTuftRootTurn, "FirstTuftRootTurn")
            .Entry(&H::TuftLength, "TuftLength")
            .Entry(&H::BrushWidth, "BrushWidth")
            .Entry(&H::LoadingTexture, "LoadingTexture")
            .Entry(&H::BrushColorArray, "BrushColorArray")
            .Entry(&H::FootprintWater, "FootprintWater")
            .Entry(&H::TipSplit, "TipSplit")
            .Entry(&H::PaperMat, "PaperMat")
            .Entry(&H::OilPaint, "OilPaint")
            .Entry(&H::NewUIMode, "NewUIMode")
            .Entry(&H::ThumbLayerVisible, "ThumbLayerVisible")
            .Entry(&H::SFXMapLoaded, "SFXMapLoaded")
            .Entry(&H::SFXColorMapLoaded, "SFXColorMapLoaded")
            .Entry(&H::SFXImageAlphas, "SFXImageAlphas")
            .Entry(&H::SFXChannel2, "SFXChannel2")
            .Entry(&H::SFXSourceSink, "SFXSourceSink")
            .Entry(&H::Underlay, "Underlay")
            .Entry(&H::Overlay, "Overlay")
            .Entry(&H::WetWholePaper, "WetWholePaper");
    }
    {
        using H = TGLContext::TAdoptHooks;
        // OpenGL commands act on the context that is current on the calling thread, so
        // MakeCurrent, DoneCurrent and IsCurrent all concern per-thread state and should refer to
        // the same context. As with the paper texture hooks, the text includes the outer class
        // because the struct is nested. A table for a further host goes after this one in its own
        // braces, and its header joins the includes above, since a member pointer can only be
        // formed from a complete type.
        r.Describe<H>("TGLContext::TAdoptHooks")
            .Entry(&H::MakeCurrent, "MakeCurrent")
            .Entry(&H::DoneCurrent, "DoneCurrent")
            .Entry(&H::DefaultFramebuffer, "DefaultFramebuffer")
            .Entry(&H::IsCurrent, "IsCurrent");
    }
}

} // namespace lw
