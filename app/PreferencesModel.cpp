/*
 * Holds the Preferences dialog's switches, numbers and help address in fields read once from the
 * application settings, and writes them back only when Ok runs; colour edits skip the fields and
 * go straight to the settings. Construction and Ok both start by writing the help address. Ok then
 * rebuilds the colour table, stores every other field, and calls whichever hooks are set, in the
 * order undo, views, 3D view.
 */
#include "app/PreferencesModel.h"

#include "platform/text.h"

namespace sulcan {

// The three switches read as on only when their stored value is exactly 1, so any other stored
// number opens the dialog with that switch off.
PreferencesModel::PreferencesModel(AppSettings& settings, Ui& ui, PreferencesHooks hooks)
    : settings_(settings),
      ui_(ui),
      hooks_(std::move(hooks)),
      singly_(settings.grabSingly() == 1),
      positionShared_(settings.xyzLock() == 1),
      slowClassification_(settings.classifySlow() == 1),
      standardEditingKeys_(settings.standardEditingKeys()),
      threeViewLayout_(settings.threeViewLayout()),
      autosaveMinutes_(settings.autosaveMinutes()),
      undoMemoryMb_(settings.undoMemoryMb()),
      helpUrl_(settings.helpUrl()),
      overlayOpacity_(settings.overlayOpacity()),
      csfInsideVoi_(settings.csfInsideVoi()) {
    // The help address read from the settings is written straight back, so opening the dialog
    // alone already performs one exchange.
    Exchange();
}

bool PreferencesModel::EditColour(int row) {
    // An out-of-range row returns false without showing the chooser.
    if (row < 0 || row >= kPreferenceColourCount) return false;
    std::optional<Rgb> chosen = ui_.ChooseColour(settings_.colour(row));
    // A cancelled chooser leaves the stored colour as it was and reports nothing to repaint.
    if (!chosen) return false;
    settings_.SetColour(row, *chosen);
    return true;
}

void PreferencesModel::SetHelpUrl(const std::string& url) {
    helpUrl_ = TruncateUtf8Chars(url, setting::kHelpURLMaxLength);
}

void PreferencesModel::Ok() {
    Exchange();
    settings_.RebuildColourTable();
    settings_.SetGrabSingly(singly_ ? 1 : 0);
    settings_.SetXyzLock(positionShared_ ? 1 : 0);
    settings_.SetClassifySlow(slowClassification_ ? 1 : 0);
    settings_.SetAutosaveMinutes(autosaveMinutes_);
    settings_.SetUndoMemoryMb(undoMemoryMb_);
    settings_.SetOverlayOpacity(overlayOpacity_);
    settings_.SetCsfInsideVoi(csfInsideVoi_);
    settings_.SetStandardEditingKeys(standardEditingKeys_);
    settings_.SetThreeViewLayout(threeViewLayout_);
    // Hooks left empty are skipped, so a model built without hooks still stores every setting.
    if (hooks_.applyUndo) hooks_.applyUndo();
    if (hooks_.notifyViews) hooks_.notifyViews();
    if (hooks_.redraw3DView) hooks_.redraw3DView();
}

}  // namespace sulcan
