#pragma once
// Where the paper-material values go: the paper's absorbance, colour seep and evaporation, the view
// caches, and the display's reading of the values. What belongs to objects not built yet (the
// granulation parameters, the artwork description, the recorder) stays unbound.
namespace lw {

class TPaperMaterialValues;
class TSettingsModel;

// Binds the hooks and gives the paper the model's present values.
void BindPaperMaterialHooks(TPaperMaterialValues& values, const TSettingsModel& model);
void UnbindPaperMaterialHooks(TPaperMaterialValues& values);

} // namespace lw
