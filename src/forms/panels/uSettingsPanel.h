#pragma once
// A panel built from rows of the settings model: each row becomes a widget by its kind (switch ->
// check box, number -> slider frame or spin editor, choice -> combo box, text -> line edit) and is
// bound to the model (uSettingBinding). The panel may give a presentation for a row (another widget,
// decimals, slots, a unit, an "Off" value); rows without one take the defaults. Colour rows become
// colour buttons with the drop-down picker. Rows that get no widget are listed in SkippedRows.
//
// Main thread only; the model must outlive the panel.
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "uSettingsModel.h"

class QFormLayout;

namespace lw {

class TSettingBinding;

enum class TRowWidget {
    rwAuto,        // by the row's kind
    rwCheckBox,    // switches
    rwSlider,      // TFrameSlider
    rwSpinSlider,  // TFrameSlider showing its spin editor
    rwSpinEdit,    // TFrBarSpinEdit
    rwImageSlider, // TFrameImageSlider
    rwComboBox,
    rwLineEdit,
    rwLED, // TFrLEDButton
    rwEye  // TFrameVisibilityIcon
};

// How a panel shows one row: TRowView(id, TRowWidget::rwSlider).WithPrecision(1).WithUnit("x").
struct TRowView {
    TSettingId Id;
    TRowWidget Widget = TRowWidget::rwAuto;
    int Precision = -1; // decimals; -1: enough for the row's limits and default (0 for whole numbers)
    uint16_t Slots = 0;
    const char* Unit = "";
    std::optional<int> OffValue;

    TRowView() = default;
    TRowView(TSettingId I, TRowWidget W = TRowWidget::rwAuto) : Id(I), Widget(W) {}
    TRowView& WithPrecision(int P) {
        Precision = P;
        return *this;
    }
    TRowView& WithSlots(uint16_t N) {
        Slots = N;
        return *this;
    }
    TRowView& WithUnit(const char* U) {
        Unit = U;
        return *this;
    }
    TRowView& WithOffValue(int V) {
        OffValue = V;
        return *this;
    }
};

// The decimals a row needs: 0 for whole numbers, else at least 2 and enough (up to 4) to show its
// minimum, default and maximum exactly.
int DefaultPrecision(const TSettingDef& Def);

class TSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // Rows in the order given; Views holds presentations for some of them.
    TSettingsPanel(TSettingsModel& Model, std::span<const TSettingId> Rows,
                   std::span<const TRowView> Views = {}, QWidget* Parent = nullptr);

    QWidget* WidgetOf(TSettingId Id) const;
    TSettingBinding* BindingOf(TSettingId Id) const;
    const std::vector<TSettingId>& SkippedRows() const { return FSkipped; }
    int RowCount() const { return static_cast<int>(FWidgets.size()); }

private:
    void AddRow(TSettingsModel& Model, const TRowView& View);
    void AddLabelled(const QString& Caption, QWidget* Field);

    QFormLayout* FLayout;
    std::map<uint16_t, QWidget*> FWidgets;
    std::map<uint16_t, TSettingBinding*> FBindings;
    std::vector<TSettingId> FSkipped;
};

} // namespace lw
