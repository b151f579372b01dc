// The developer page's second half: the flow mask, the apart generation, the workbench ("Debug")
// and the screen-orientation and super-resolution groups. Rows and command buttons are rows of the
// settings model like the first half's; the handlers live with the model (the simulation's
// composition and the control panel's binding).
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "uDebugPage.h"
#include "uExPanel.h"
#include "uTranslate.h"
#include "uQtTranslate.h"

namespace lw {

using S = TSettingsCtl;

// Makes the group, then its tabs, then one page per AddPage call. Widgets can be looked up by
// Control() and Button() once their page is made, so the touches to single controls come after the
// call that adds them.
void TDebugPage::BuildFlowMask() {
    // The first argument is the name Group() looks the panel up by, so it stays untranslated. N_
    // marks the caption for translation, and the last argument is the settings row that goes with
    // the group's rolled-up state.
    TExPanel* g = AddGroup("scExPanel_FlowMask", N_("Flow Mask"), S::scExPanel_FlowMask);
    QTabWidget* t = AddTabs(g, "PageControl_FlowMask");
    // The braces after the title are the page's rows, then the row views, then the command
    // buttons. A page with buttons but no views still needs the empty pair in the middle, or its
    // buttons would be taken for views.
    AddPage(t, "TabSheet_FlowMask_Debug", N_("Debug"),
            {S::CheckBox_FlowMask_Enabled, S::CheckBox_FlowMask_Vis, S::ComboBox_FlowMask_Gen_Interval,
             S::FrBarSpinEdit_FlowMask_passcount, S::ComboBox_FlowPatternType},
            {}, {S::Button_FlowMaskClear});
    AddPage(t, "TabSheet_FlowMask_Flow", N_("F1"),
            {S::FrBarSpinEdit_FlowMaskVelMul0, S::FrBarSpinEdit_FlowMaskVelMul1, S::FrBarSpinEdit_FlowMask_SrcStrength,
             S::FrBarSpinEdit_FlowMaskDissipateRate, S::FrBarSpinEdit_FlowMaskDiffuseMul,
             S::FrBarSpinEdit_FlowMask_Advect_Correction, S::CheckBox_FlowMask_2ndorder_correction,
             S::ComboBox_FlowMaskVelocityMode, S::FrBarSpinEdit_FlowMaskVelMapTCScale, S::FrBarSpinEdit_FlowMask_SrcThres},
            {}, {S::Button_FlowMask_LoadVelMap});
    AddPage(t, "TabSheet_FlowMask_Flow2", N_("F2"),
            {S::FrBarSpinEdit_FlowMask_Thres, S::CheckBox_FlowMask_Mincut, S::FrBarSpinEdit_FlowMask_MinCut,
             S::ComboBox_FlowMask_Preset, S::FrBarSpinEdit_FlowMask_Preset, S::FrBarSpinEdit_FlowMask_VelMapRemapScaleX,
             S::FrBarSpinEdit_FlowMask_VelMapRemapScaleY, S::FrBarSpinEdit_FlowMask_VelMapRemapShiftX,
             S::FrBarSpinEdit_FlowMask_VelMapRemapShiftY, S::ComboBox_FlowMask_debug, S::FrBarSpinEdit_FlowMask_PadCount},
            {}, {S::Button_FlowMask_Reset_VelMap_Remap, S::Button_FlowMask_Pad, S::Button_FlowMask_Copy, S::Button_FlowMask_Paste});
    // Button() may give nullptr, so each use of it is tested. The tooltip and the accessible name
    // carry the same text, which gives a screen reader what the mouse user sees.
    if (QPushButton* b = Button(S::Button_FlowMask_Reset_VelMap_Remap)) {
        b->setToolTip(Tr(N_("Reset the remap shift")));
        b->setAccessibleName(Tr(N_("Reset the remap shift")));
    }
    AddPage(t, "TabSheet_FlowMask_Streams", N_("Strm"),
            {S::FrBarSpinEdit_FlowPattern_Seed0, S::FrBarSpinEdit_FlowPattern_Noise_Ampitude, S::FrBarSpinEdit_FlowPattern_Remap0,
             S::FrBarSpinEdit_FlowPattern_Seed1, S::FrBarSpinEdit_FlowPattern_Remap1, S::FrBarSpinEdit_FlowPattern_Multipler,
             S::FrBarSpinEdit_FlowMask_EroItt, S::FrBarSpinEdit_FlowMask_F0Scale, S::ComboBox_FlowPattern_Mode,
             S::CheckBox_FlowMask_Streams_Remap, S::CheckBox_FlowMask_Streams_DebugGenHF,
             S::CheckBox_FlowMask_Streams_DebugRemap, S::FrBarSpinEdit_FlowPattern_Noise_Octaves,
             S::FrBarSpinEdit_FlowMask_BlurSize, S::FrBarSpinEdit_FlowMask_BlurDirCount, S::FrBarSpinEdit_FlowMask_BlurQuality},
            {}, {S::Button_FlowMask_Stream_Gen, S::Button_FlowMask_GenNoise, S::Button_FlowMask_BlurTexInput,
                 S::Button_Flow_Pattern_Load_Src});
    // Neither views nor buttons are passed here; both default to empty lists, so the page consists
    // of rows alone.
    AddPage(t, "TabSheet_FlowPattern_Streams2", N_("Rndr"),
            {S::FrBarSpinEdit_FlowMask_GradientScale, S::FrBarSpinEdit_FlowMask_boundary_pad_thres,
             S::FrBarSpinEdit_FlowMask_darken_boost, S::FrBarSpinEdit_FlowMask_fgcolor_remap_thres,
             S::FrBarSpinEdit_FlowMask_wet_extent_thres, S::FrBarSpinEdit_FlowMask_Rougher_Scale,
             S::FrBarSpinEdit_FlowMask_Rougher_Bias, S::FrBarSpinEdit_FlowMask_Rougher_TCScale,
             S::CheckBox_FlowMask_SharpRemap, S::FrBarSpinEdit_FlowMask_SharpRemap0, S::FrBarSpinEdit_FlowMask_SharpRemap1,
             S::CheckBox_FlowMask_Render_ValueBoost, S::FrBarSpinEdit_FlowMask_Render_ValueBoost});
    // ApplyBulkModeVisibility later shows or hides two of these rows, the flow angle and the bulk
    // strength, by the bulk mode chosen on the same page.
    AddPage(t, "TabSheet20_Bump", N_("Bmp"),
            {S::CheckBox_FlowBump_Enabled, S::ComboBox_FlowBump_BulkMode, S::FrBarSpinEdit_FlowAngle,
             S::FrBarSpinEdit_FlowBump_Bulk_Strength, S::FrBarSpinEdit_Flow_Bump_TCScale,
             S::FrBarSpinEdit_Flow_Bump_DownStream_Multiplier, S::FrBarSpinEdit_Flow_Bump_Size, S::FrBarSpinEdit_Flow_Bump_Delta,
             S::FrBarSpinEdit_Flow_Bump_Attenuation, S::FrBarSpinEdit_FlowBump_Vis_ArrowTCScale,
             S::FrBarSpinEdit_FlowBump_Vis_VectorScale, S::FrBarSpinEdit_Flow_Bump_Advect_Scaler, S::FrBarSpinEdit_FlowBump_u_Scale,
             S::CheckBox_FlowBump_Vis, S::CheckBox_Flow_bump_Applied, S::ComboBox_Flow_Bump_debug,
             S::FrBarSpinEdit_FlowPattern_u_Normalized},
            {}, {S::Button_FlowMask_Generate_LIC, S::Button_FlowMask_Clear_Density});
    // The callback holds this page, while the model outlives it. The token is therefore kept in
    // FTokens, as it identifies a registration that must not run after the page is gone.
    FTokens.push_back(FModel.OnViewChange(S::ComboBox_FlowBump_BulkMode, [this](TSettingId) { ApplyBulkModeVisibility(); }));
    // Sets the starting state from the value the model already holds, without waiting for a
    // change. It has to follow the "Bmp" page, since before that there are no controls to show or
    // hide.
    ApplyBulkModeVisibility();
    // "Paste" puts back what "Copy" took: nothing to paste before a copy.
    if (QPushButton* paste = Button(S::Button_FlowMask_Paste)) paste->setEnabled(false);
}

// Shows the bulk strength and the flow angle while the bulk mode's index is 1 and hides them
// otherwise: going from index 1 to 0 hides both rows, and going back shows them. Only the widgets
// change; the values stay in the model.
void TDebugPage::ApplyBulkModeVisibility() {
    const bool fixed = FModel.Index(S::ComboBox_FlowBump_BulkMode) == 1;
    // The casts give the braced list a single element type, TSettingId, which the loop needs to
    // deduce the list.
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowBump_Bulk_Strength), TSettingId(S::FrBarSpinEdit_FlowAngle)}) {
        QWidget* w = Control(id);
        if (!w) continue;
        w->setVisible(fixed);
        // In a form layout the label is a widget of its own, so hiding the control alone would
        // leave its caption standing. If the parent has no layout or one of another kind, the cast
        // gives nullptr and just the control is switched.
        if (auto* form = w->parentWidget() ? qobject_cast<QFormLayout*>(w->parentWidget()->layout()) : nullptr)
            if (QWidget* l = form->labelForField(w)) l->setVisible(fixed);
    }
}

// Builds pages only; nothing here reacts to a row or a button. The numbers in the object names
// follow no order (12, 13, 10, 15, 14, 16), and they are the keys for Page(), so they should not
// be renumbered to match the tabs.
void TDebugPage::BuildGenApart() {
    TExPanel* g = AddGroup("scExPanel_GenApart", N_("Gen Apart"), S::scExPanel_GenApart);
    QTabWidget* t = AddTabs(g, "PageControl_GenApart");
    AddPage(t, "TabSheet12", N_("Main"), {S::FrBarSpinEdit_GenApartPass, S::CheckBox_UseGeneratedApart}, {},
            {S::Button_GenerateApart, S::Button_GenApartAllPasses, S::Button22, S::Button_ClearAttribute_apart});
    AddPage(t, "TabSheet13", N_("Clean up"), {S::FrBarSpinEdit_GenApart_Thres0, S::FrBarSpinEdit_GenApart_Thres1}, {},
            {S::Button16, S::Button21});
    AddPage(t, "TabSheet10", N_("Pass 2"), {S::FrBarSpinEdit_GenApart_Mask_Range0, S::FrBarSpinEdit_GenApart_Mask_Range1},
            {}, {S::Button17});
    // The rows ending in _p2 are settings separate from the mask range on the "Pass 2" page,
    // though the captions suggest otherwise: "Pass 2" has the names without a suffix, "Pass 3"
    // those with _p2.
    AddPage(t, "TabSheet15", N_("Pass 3"),
            {S::FrBarSpinEdit_GenApart_Mask_Range0_p2, S::FrBarSpinEdit_GenApart_Mask_Range1_p2}, {}, {S::Button4});
    AddPage(t, "TabSheet14", N_("Thres"), {S::ComboBox_GenApart_Edge_Mode, S::FrBarSpinEdit_GenApart_laplace_mul}, {},
            {S::Button_GenApart_RunPass4, S::Button20, S::Button19});
    AddPage(t, "TabSheet16", N_("Blur"),
            {S::ComboBox_GenApart_Blur_Mode, S::CheckBox_GenApart_Blur_AutoUpdate_Edge, S::CheckBox_GenApart_Remap,
             S::FrBarSpinEdit_GenApart_BlurSize, S::FrBarSpinEdit_GenApart_BlurQual, S::FrBarSpinEdit_GenApart_BlurDirCount,
             S::FrBarSpinEdit_GenApart_BlurClamp, S::FrBarSpinEdit_GenApart_Remap0, S::FrBarSpinEdit_GenApart_Remap1},
            {}, {S::Button18});
}

// Besides its pages of rows, this group makes two widgets that are not settings rows: the server
// button and the pressure label. Both are kept in members, because other code reaches them through
// StartServerButton() and ShowNormalizedPressure().
void TDebugPage::BuildDebug() {
    TExPanel* g = AddGroup("scExPanel_Debug", N_("Debug"), S::scExPanel_Debug);
    QTabWidget* t = AddTabs(g, "PageControl_Debug");
    // The ping-pong flip on this page depends on a host entry; ApplyHostEnabled decides whether it
    // can be used.
    AddPage(t, "TabSheet_Debug_Texture", N_("Debug Tex."),
            {S::ComboBox_Debug_Texture_Show_Channel, S::CheckBox_Flip_PingPong, S::CheckBox_CheckerBoard_Shifting,
             S::CheckBox_UseSpecialVis, S::CheckBox_UseSpecialVis_Negate, S::CheckBox_Vis_Tex_Interpolate,
             S::CheckBox_useBiasScale, S::SpinEdit_vis_bias, S::SpinEdit_vis_scale, S::CheckBox_DebugUndoBuffer});
    // The skeleton and link boxes are likewise enabled by ApplyHostEnabled, each by its own host
    // entry.
    AddPage(t, "TabSheet43", N_("Objects"),
            {S::ComboBox_Debug_Paper_Vis, S::CheckBox_Debug_Skeleton, S::CheckBox_Debug_Link, S::CheckBox1, S::CheckBox2,
             S::CheckBox_TuftMesh_Visible});
    AddPage(t, "TabSheet38", N_("Exp"),
            {S::SpinEdit_LOD, S::CheckBox_Fix_Cross_Chain, S::CheckBoxAA, S::CheckBox_AAwithFdx,
             S::CheckBox_Toggle_Screencaching_Camera, S::CheckBox_NewLiteMode, S::CheckBox_ExportWithTiling,
             S::CheckBox_ScissorFlow, S::FrBarSpinEdit_DabLoadStrength, S::FrameSlider_VeryEasyWetness, S::CheckBox_ExchangeFormat},
            {}, {S::Button_ReloadShader, S::ButtonTestUpload});
    if (QWidget* w = Control(S::CheckBoxAA)) w->setAccessibleName(Tr(N_("Anti-aliasing")));
    if (QPushButton* b = Button(S::ButtonTestUpload)) b->setToolTip(Tr(N_("Exchange files with the file-exchange server")));
    // The page is kept in a variable because the server block is added to it below. Its object
    // name is "jvlabel" and its title "Test"; the name "Test" belongs to the page titled "Test2",
    // so Page("Test") does not give this one.
    QWidget* test = AddPage(t, "jvlabel", N_("Test"), {S::FrBarSpinEdit2, S::ComboBox_Executer}, {},
                            {S::Button_Decode, S::Button_Encode, S::Button_Test_Exception, S::Button_SDFGen,
                             S::Button_TriggerAutoSave, S::Button_DeubgPrintVertices, S::Button_test_SaveUndo, S::ButtonTest,
                             S::Button_Clear_actLayer_inactiveBuffer, S::Button_AssignInactivebufferfromActive,
                             S::Button_AssignInactivetoActive, S::Button_Assign_Inactbuffer_to_selected,
                             S::Button_PrintLayerActivity, S::Button_DoResize, S::ButtonScnCacheRender, S::ButtonThumbRender});
    // The local web service: its button (the service's owner gives it its caption and its clicks) and
    // the network switch beside it.
    {
        // The static cast is unchecked, so it relies on AddPage giving the page a QVBoxLayout. If
        // AddPage changes its layout type, this line and the one for the pressure label must
        // change too.
        auto* l = static_cast<QVBoxLayout*>(test->layout());
        FStartServer = new QPushButton(Tr(N_("Start Server")), test);
        FStartServer->setObjectName("Button_StartServer");
        FStartServer->setAccessibleName(Tr(N_("Start Server")));
        // The button starts disabled, since a click has no effect until the service's owner has
        // connected it.
        FStartServer->setEnabled(false);
        // A container holds the button and the network switch, so that they go into the page's
        // layout as one item. Its margins are zero to avoid indenting them further than the rows
        // around them.
        auto* server = new QWidget(test);
        auto* sl = new QVBoxLayout(server);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->addWidget(FStartServer);
        AddRowsTo(server, sl, {S::CheckBox_WebService_AllowNetwork});
        // Inserts above the layout's last item, which stays last. With 3 items the block takes
        // index 2 and the former last item moves to 3.
        l->insertWidget(l->count() - 1, server);
    }
    QWidget* test2 = AddPage(t, "Test", N_("Test2"), {S::scButton_GhostBrush, S::SpinEdit_ArtworkFileVersion}, {},
                             {S::Button_IP_Test, S::Button_CopyPing2Pong, S::Button6, S::Button_PreloadQSMShaders, S::Button2});
    // The label is a child of the page, so Qt deletes it with the page and FNormalizedPressure
    // owns nothing.
    FNormalizedPressure = new QLabel(test2);
    FNormalizedPressure->setObjectName("Label_NormalizedPressure");
    FNormalizedPressure->setAccessibleName(Tr(N_("Normalized pressure")));
    // Shows a text that may have arrived before the label existed. The member must be set before
    // this call, or the text would be stored but not displayed.
    ShowNormalizedPressure(FNormalizedPressureText);
    {
        auto* l = static_cast<QVBoxLayout*>(test2->layout());
        l->insertWidget(l->count() - 1, FNormalizedPressure);
    }
    AddPage(t, "TabSheet_Dev_Convert", N_("Convert"),
            {S::FrBarSpinEdit_ConvertRGBA_Opaque, S::FrBarSpinEdit_ToDampDeg, S::FrBarSpinEdit_ToDampWetThres,
             S::FrBarSpinEdit_ApartDefaultValue0, S::FrBarSpinEdit_ApartDefaultValue1},
            {}, {S::ButtonConvertToRGBA, S::ButtonConvertToRGB, S::Button8, S::Button_ToDamp, S::Button_Convert_Apart,
                 S::ButtonFixDryMaskMap, S::Button_NegateColor, S::Button_Merge_SP_Wet});
    AddPage(t, "TabSheet_debug_UI", N_("UI"), {S::FrBarSpinEdit_ZoomScale, S::FrBarSpinEdit_alpha, S::CheckBox_BrushPenPanelVisible},
            {}, {S::Button_Test_ToastNotification, S::ButtonShowCaptionBar, S::ButtonToggleTitleBar, S::ButtonShowLangChooser});
    AddPage(t, "TabSheet_debug_fix", N_("Fix"), {S::FrBarSpinEdit_RemoveLaidPureWaterSpread, S::CheckBox_FixloadedArtwork}, {},
            {S::Button_FixMipmap, S::Button_Fix1over255Mask, S::Button_FixDryMaskValues, S::Button_ClearDryMask,
             S::Button_ClearDryMaskzw, S::Button_ClearDryPaintMap, S::Button_ClearSupPaint, S::Button_UpdateDryMaskMipmap,
             S::Button_UpdateHFmipmap, S::Button_RemoveLaidPureWater});
}

// Stores the text first and then updates the label if there is one, so it can be called before
// Build. An empty text becomes "0", giving "Normalized pressure: 0".
void TDebugPage::ShowNormalizedPressure(const QString& Text) {
    // BuildDebug passes this very member as Text. That works because the right-hand side is a
    // finished value before the assignment changes the member.
    FNormalizedPressureText = Text.isEmpty() ? QStringLiteral("0") : Text;
    // The value is joined on after translation, so the translated string stays the same whatever
    // the pressure is.
    if (FNormalizedPressure) FNormalizedPressure->setText(Tr(N_("Normalized pressure:")) + " " + FNormalizedPressureText);
}

// This group has no tabs; its rows and buttons go straight into the panel's client area.
void TDebugPage::BuildScreenOrientation() {
    TExPanel* g = AddGroup("scExPanel_ScreenOrientation", N_("Screen Orientation"), S::scExPanel_ScreenOrientation);
    AddRowsTo(g->Client(), g->ClientLayout(), {S::FrBarSpinEdit3, S::FrBarSpinEdit4}, {},
              {S::Button12, S::Button14, S::Button13, S::Button15, S::Button_GetAutoRotation, S::ButtonAutoRotationEnable,
               S::ButtonAutoRotationDisable});
    if (QPushButton* b = Button(S::Button13)) b->setAccessibleName(Tr(N_("Set orientation")));
    if (QPushButton* b = Button(S::Button15)) b->setAccessibleName(Tr(N_("Set auto-rotation preferences")));
    // No switch for auto-rotation on this platform.
    for (TSettingId id : {TSettingId(S::ButtonAutoRotationEnable), TSettingId(S::ButtonAutoRotationDisable)})
        if (QPushButton* b = Button(id)) b->setEnabled(false);
}

void TDebugPage::BuildSuperResolution() {
    TExPanel* g = AddGroup("scExPanel_SuperResolution", N_("Super Resolution"), S::scExPanel_SuperResolution);
    AddRowsTo(g->Client(), g->ClientLayout(), {S::FrBarSpinEdit1}, {}, {S::Button1, S::Button3});
    if (QPushButton* b = Button(S::Button1)) b->setAccessibleName(Tr(N_("Set orientation")));
}

// Run by Build and again by BindDebugPage after it has filled Host, so the result is right whether
// the binding or the building comes first. It reads the entries at the time of the call; binding
// one later has no effect on its control until this runs again.
void TDebugPage::ApplyHostEnabled() {
    // An empty std::function converts to false. With SetSkeletonVisible bound and the other three
    // empty, the skeleton box is enabled and the rest are disabled.
    const std::pair<TSettingId, bool> controls[] = {
        {S::CheckBox_Debug_Skeleton, bool(Host.SetSkeletonVisible)},
        {S::CheckBox_Debug_Link, bool(Host.SetSkeletonDetailsVisible)},
        {S::scButton_GhostBrush, bool(Host.SetShowGhostBrush)},
        {S::CheckBox_Flip_PingPong, bool(Host.UpdateDebugPlanes)},
    };
    // Sets the state both ways, so clearing an entry and running this again disables its control.
    // A control that is not found is passed over, and the row's value in the model is left alone.
    for (const auto& [id, bound] : controls)
        if (QWidget* w = Control(id)) w->setEnabled(bound);
}

} // namespace lw
