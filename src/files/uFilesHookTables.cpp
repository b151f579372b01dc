// Every entry of this layer's host structs, for the start-up self-check of empty hooks.
#include "uFilesHookTables.h"
#include "uHookRegistry.h"

#include "uArtworkFiles.h"
#include "uPaintingRecord.h"
#include "uStrokeRecorder.h"
#include "uTextureImages.h"

namespace lw {

// Works on types, not on objects: pointers to members tell the registry where each hook sits, so
// no host has to exist when this runs. The list is kept by hand. A hook added to one of these
// structs needs its own Entry line here, or the registry doesn't learn of it from this function.
void DescribeFilesHooks(THookRegistry& r) {
    {
        using H = TArtworkFileHost;
        // The compiler checks the member pointer but not the text beside it, so a renamed hook
        // needs its string changed by hand as well.
        r.Describe<H>("TArtworkFileHost")
            .Entry(&H::UnderlayTexture, "UnderlayTexture")
            .Entry(&H::OverlayTexture, "OverlayTexture")
            .Entry(&H::UnderlayTarget, "UnderlayTarget")
            .Entry(&H::OverlayTarget, "OverlayTarget")
            .Entry(&H::UnderlayLoaded, "UnderlayLoaded")
            .Entry(&H::OverlayLoaded, "OverlayLoaded")
            .Entry(&H::UseExchangeFormat, "UseExchangeFormat")
            .Entry(&H::SetPaperDimension, "SetPaperDimension")
            .Entry(&H::SaveBigReference, "SaveBigReference")
            .Entry(&H::LoadBigReference, "LoadBigReference")
            .Entry(&H::RefreshBigReferencePosition, "RefreshBigReferencePosition")
            .Entry(&H::OnSaveThreadTerminate, "OnSaveThreadTerminate")
            .Entry(&H::OnSaveCompressThreadProgress, "OnSaveCompressThreadProgress")
            .Entry(&H::SetCaptionMessage, "SetCaptionMessage")
            .Entry(&H::RenderPreview, "RenderPreview")
            .Entry(&H::RenderPreviewToTexture, "RenderPreviewToTexture");
    }
    {
        using H = TQPTLoadHooks;
        // The braces around each block let H stand for another struct every time; two different
        // aliases named H in one scope would not compile.
        r.Describe<H>("TQPTLoadHooks")
            .Entry(&H::LoadStrokeFile, "LoadStrokeFile")
            .Entry(&H::LoadProfileSets, "LoadProfileSets")
            .Entry(&H::BackupProfileSets, "BackupProfileSets")
            .Entry(&H::Batch, "Batch")
            .Entry(&H::OnMessage, "OnMessage");
    }
    {
        using H = TRecordingStartHost;
        r.Describe<H>("TRecordingStartHost")
            .Entry(&H::BrushProfileIndex, "BrushProfileIndex")
            .Entry(&H::MasterWetness, "MasterWetness")
            .Entry(&H::ColorProfileIndex, "ColorProfileIndex")
            .Entry(&H::BrushSize, "BrushSize")
            .Entry(&H::EraserControl, "EraserControl")
            .Entry(&H::WetAreaLock, "WetAreaLock")
            .Entry(&H::ColorLoadingNodes, "ColorLoadingNodes")
            .Entry(&H::ColorAdjustments, "ColorAdjustments");
    }
    {
        using H = TStrokeRecorderHost;
        // The calls are chained on what Describe returns, so an Entry belongs to the struct named
        // at the head of its chain.
        r.Describe<H>("TStrokeRecorderHost")
            .Entry(&H::BrushProfileName, "BrushProfileName")
            .Entry(&H::SetLastUsedStrokeFile, "SetLastUsedStrokeFile")
            .Entry(&H::CopyTextToClipboard, "CopyTextToClipboard")
            .Entry(&H::LoadQPT, "LoadQPT")
            .Entry(&H::SaveQPT, "SaveQPT");
    }
    {
        using H = TTextureMapHooks;
        // A further host struct of this layer would get a block of its own like this one.
        r.Describe<H>("TTextureMapHooks")
            .Entry(&H::PromptSaveArtwork, "PromptSaveArtwork")
            .Entry(&H::OnImportDryMask, "OnImportDryMask");
    }
}

} // namespace lw
