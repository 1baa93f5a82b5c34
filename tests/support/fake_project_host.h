#pragma once
// A ProjectHost without windows: it counts what the project commands ask of it and saves the
// windows a test sets.
#include <string>

#include "app/ProjectHost.h"

namespace sulcan::testing {

struct FakeHost : ProjectHost {
    bool canCreate = true, viewerOpen = false;
    int windows = 0, shownViews = 0, closedViewers = 0;
    std::string openedMesh;
    ProjectWindows saved;
    bool CreateProjectWindow(CSulcanDoc&) override { return canCreate && ++windows; }
    void DestroyProjectWindow() override { --windows; }
    void ShowProject(CSulcanDoc&, int views) override { shownViews = views; }
    ProjectWindows CollectWindows() override { return saved; }
    bool ViewerOpen() const override { return viewerOpen; }
    void CloseViewer() override { ++closedViewers; }
    void OpenViewer(const std::string& mesh) override { openedMesh = mesh; }
    void ClearStatusPanes() override {}
};

}  // namespace sulcan::testing
