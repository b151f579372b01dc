// Every entry of this layer's host structs, for the start-up self-check of empty hooks.
#include "uSettingsHookTables.h"
#include "uHookRegistry.h"

#include "uColorAlphaSwitch.h"
#include "uPanelValues.h"
#include "uPaperMatValues.h"

namespace lw {

// Each block aliases its struct as H inside its own scope, so the next block can reuse the alias.
// The compiler checks the member pointers but not the strings beside them, so a renamed member
// breaks the build while its text has to be changed by hand. A member added to one of these
// structs also needs an Entry line here, since nothing in this function finds it otherwise.
void DescribeSettingsHooks(THookRegistry& r) {
    {
        using H = TRGBASwitchHooks;
        r.Describe<H>("TRGBASwitchHooks")
            .Entry(&H::ArtworkAlphaMode, "ArtworkAlphaMode")
            .Entry(&H::SetArtworkAlphaMode, "SetArtworkAlphaMode")
            .Entry(&H::ConvertToRGBA, "ConvertToRGBA")
            .Entry(&H::PaperHasContent, "PaperHasContent")
            .Entry(&H::ClearWetAndSettledPaint, "ClearWetAndSettledPaint")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::FileVersion, "FileVersion")
            .Entry(&H::IsNewBlankArtwork, "IsNewBlankArtwork")
            .Entry(&H::UpdateToLatestVersion, "UpdateToLatestVersion")
            .Entry(&H::AutoSettleOff, "AutoSettleOff")
            .Entry(&H::SetLayerBlendOptionsEnabled, "SetLayerBlendOptionsEnabled")
            .Entry(&H::Confirm, "Confirm");
    }
    {
        using H = TLayersHooks;
        // UpdateAllCache is a member of each of the four structs, and each copy is registered
        // under its own struct. Filling it in one struct does not fill it in another.
        r.Describe<H>("TLayersHooks")
            .Entry(&H::SetLayerBlend, "SetLayerBlend")
            .Entry(&H::UpdateAllCache, "UpdateAllCache");
    }
    {
        using H = TColorsHooks;
        // RecordDeposition recurs in TPaperMatHooks in the same way, so both registrations have to
        // stay.
        r.Describe<H>("TColorsHooks")
            .Entry(&H::SetSourceAlphaMode, "SetSourceAlphaMode")
            .Entry(&H::SetUserAlpha, "SetUserAlpha")
            .Entry(&H::SetMasterAlpha, "SetMasterAlpha")
            .Entry(&H::RecordDeposition, "RecordDeposition")
            .Entry(&H::UpdateAllCache, "UpdateAllCache");
    }
    {
        using H = TPaperMatHooks;
        // Setter and getter of one quantity, such as SetAbsorbance and GetAbsorbance, are separate
        // entries, because a host can assign one and leave the other empty.
        r.Describe<H>("TPaperMatHooks")
            .Entry(&H::SetUserGranulation, "SetUserGranulation")
            .Entry(&H::SetTexBias, "SetTexBias")
            .Entry(&H::SetTextureDegree, "SetTextureDegree")
            .Entry(&H::SetAbsorbance, "SetAbsorbance")
            .Entry(&H::GetAbsorbance, "GetAbsorbance")
            .Entry(&H::SetEdgeRoughness, "SetEdgeRoughness")
            .Entry(&H::SetEdgeDarkening, "SetEdgeDarkening")
            .Entry(&H::SetPigmentHindrance, "SetPigmentHindrance")
            .Entry(&H::SetColorSeepDegree, "SetColorSeepDegree")
            .Entry(&H::RecordDeposition, "RecordDeposition")
            .Entry(&H::SetEvaporationBoundary, "SetEvaporationBoundary")
            .Entry(&H::SetEvaporationSurface, "SetEvaporationSurface")
            .Entry(&H::SetDryTouchRemap, "SetDryTouchRemap")
            .Entry(&H::SetTextureScale, "SetTextureScale")
            .Entry(&H::GetPaintMapHeight, "GetPaintMapHeight")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::SetDirtyByContent, "SetDirtyByContent")
            .Entry(&H::PrepPaperTextureMap, "PrepPaperTextureMap")
            .Entry(&H::SetGranulationPerLayer, "SetGranulationPerLayer")
            .Entry(&H::SetWrapAround, "SetWrapAround")
            .Entry(&H::SetNominalHLDeg, "SetNominalHLDeg");
    }
}

} // namespace lw
