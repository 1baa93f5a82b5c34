#pragma once
// Stand-ins for the window and the preferences around a slice view model, for tests that
// drive the model with plain calls.
#include <array>
#include <optional>
#include <string>

#include "slices/SliceViewModel.h"

namespace sulcan::testing {

// Records what the view asks of its window; the client area starts at 200 x 160.
struct RecordingViewHost : SliceViewHost {
    int repaints = 0, panelRefreshes = 0, scheduled = 0;
    bool focus = true, captured = false, blinking = true;
    Size client{200, 160};
    Size maximum{};
    ScrollPosition scroll;

    void Repaint() override { ++repaints; }
    void RefreshToolPanel() override { ++panelRefreshes; }
    void CaptureMouse(bool c) override { captured = c; }
    bool HasFocus() const override { return focus; }
    Size ClientSize() const override { return client; }
    void FitClient(Size c, Size m) override { client = c, maximum = m; }
    ScrollPosition Scroll() const override { return scroll; }
    void SetScroll(ScrollPosition s) override { scroll = s; }
    void SetBlinkTimer(bool on) override { blinking = on; }
    void ScheduleAnimation() override { ++scheduled; }
};

// Greyscale values go to `drawing` when there is one; stored ones are kept in `storedGrey`.
struct ViewPreferences : SliceViewPreferences {
    explicit ViewPreferences(std::array<int, 3> newViewZoom = {1, 1, 1}) : zoom(newViewZoom) {}
    bool grabSingly = true, xyzLock = true;
    std::array<int, 3> zoom;
    SliceDrawing* drawing = nullptr;
    std::optional<GreyRegistryValues> storedGrey;
    bool GrabSingly() const override { return grabSingly; }
    bool XyzLock() const override { return xyzLock; }
    std::array<int, 3> NewViewZoom() const override { return zoom; }
    void SetNewViewZoom(const std::array<int, 3>& z) override { zoom = z; }
    void SetGrey(const GreyRegistryValues& values, bool store) override {
        if (drawing) drawing->SetGrey(GreyParametersFromRegistry(values));
        if (store) storedGrey = values;
    }
};

// The main window's status bar as the document reaches it.
struct StatusBarHost : DocumentHost {
    std::string cursor, voi, message, mouse;
    int mouseUpdates = 0;
    void ShowCursorStatus(const std::string& text) override { cursor = text; }
    void ShowVoiStatus(const std::string& text) override { voi = text; }
    void ShowStatusMessage(const std::string& text) override { message = text; }
    void ShowMouseStatus(const std::string& text) override { mouse = text, ++mouseUpdates; }
};

}  // namespace sulcan::testing
