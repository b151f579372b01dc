#pragma once
// Ties a widget to one row of the settings model. Every notice the widget raises goes to the model's
// SetValue (so the row's change handlers run on a change, or on every notice for rows that always
// notify); every change of the model (writes, silent writes, restores, range and enabled changes)
// reaches the widget without a notice of its own, so nothing echoes. The widget takes its limits and
// its enabled state from the model.
//
// A binding is a child of its widget and dies with it; the model must outlive the widget.
// Main thread only.
#include <QObject>

#include <functional>

#include "uSettingsModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace lw {

class TFrameSlider;
class TFrBarSpinEdit;
class TFrBarSpinEdit2;
class TFrameImageSlider;
class TFrLEDButton;
class TFrameVisibilityIcon;
class TFrameColorButton;

class TSettingBinding : public QObject {
    Q_OBJECT
public:
    ~TSettingBinding() override;

    TSettingId Id() const { return FId; }
    TSettingsModel& Model() const { return FModel; }
    QWidget* Widget() const { return FWidget; }
    // Shows the model's whole state (value, limits, enabled) in the widget, silently.
    void Refresh();
    // Notices the widget raised that went to the model (those raised while the binding wrote the
    // widget are not counted: they are the binding's own).
    int Notices() const { return FNotices; }

    // Wiring used by the Bind functions.
    using TShow = std::function<void()>;
    TSettingBinding(TSettingsModel& Model, TSettingId Id, QWidget* Widget, TShow Show);
    void Notice(double V);
    void NoticeText(const std::string& V);

private:
    TSettingsModel& FModel;
    TSettingId FId;
    QWidget* FWidget;
    TShow FShow;
    int FToken = 0;
    int FNotices = 0;
    bool FShowing = false;
};

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameSlider* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrBarSpinEdit* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrBarSpinEdit2* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameImageSlider* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QCheckBox* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QComboBox* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QLineEdit* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrLEDButton* W);
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameVisibilityIcon* W);
// A colour row: the colour a pick ends with (and the one being picked, for a live preview) goes
// to the row.
TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameColorButton* W);

} // namespace lw
