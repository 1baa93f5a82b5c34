#pragma once
// The "White matter topology" dialog without its window: the analysis values and which of
// them count, the handle list, the buttons' enabling and what each button runs; and the
// enabling of the main frame's topology commands, which follow the same summary.
#include <array>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class CSulcanDoc;
class Ui;

namespace msg::topology {
inline constexpr const char* kTitle = "White matter topology";
inline constexpr const char* kInformationGroup = "Information";
inline constexpr const char* kInformation =
    "This topology summary relates to the white matter content of the volume of interest "
    "(VOI).  It will need updating each time the VOI or the white matter classification is "
    "changed.";
inline constexpr const char* kSatellites =
    "A \"satellite volume\" is defined as any but the largest distinct white matter volume.  "
    "Connection of white matter is defined by 26-neighbour adjacency.";
inline constexpr const char* kAnalysisGroup = "Analysis";
inline constexpr const char* kEuler = "Euler Characteristic:";
inline constexpr const char* kHandles = "Handles:";
inline constexpr const char* kCavities = "Cavities:";
inline constexpr const char* kVolumes = "Distinct volumes:";
inline constexpr const char* kUnknownValue = "unknown";
inline constexpr const char* kUpdate = "Update";
inline constexpr const char* kLocationsGroup = "Handle locations";
inline constexpr const char* kUpdateMethod1 = "Update\nMethod 1";
inline constexpr const char* kUpdateMethod2 = "Update\nMethod 2";
inline constexpr const char* kDoubleClick = "Double-click a location to jump there";
inline constexpr const char* kNextHandle = "Next Handle\nAlt+&N";
inline constexpr const char* kPreviousHandle = "Previous Handle\nAlt+&P";
inline constexpr const char* kEvenIfHidden = "(Even if dialog not displayed.)";
inline constexpr const char* kToolsGroup = "Tools";
inline constexpr const char* kFillCavities = "Fill cavities";
inline constexpr const char* kDeleteSatellites = "Delete satellite volumes";
inline constexpr const char* kEulerFormat = "%.3f";
inline constexpr const char* kHandleLine = "x = %d \t y = %d \t z = %d";
inline constexpr const char* kNoHandles = "No handles";
inline constexpr const char* kHandlesUnknown = "Unknown";

// The main frame's commands.
inline constexpr const char* kMenu = "&Topology";
inline constexpr const char* kAnalysisCommand = "&Analysis\tCtrl+T";
inline constexpr const char* kNextHandleCommand = "Go to &next handle\tAlt+N";
inline constexpr const char* kPreviousHandleCommand = "Go to &previous handle\tAlt+P";
inline constexpr const char* kFillCavitiesCommand = "&Fill cavities in white matter";
inline constexpr const char* kDeleteSatellitesCommand = "&Delete satellite volumes";
}  // namespace msg::topology

// The value texts in the dialog's order.
enum TopologyValue { kValueEuler = 0, kValueHandles, kValueCavities, kValueVolumes };
inline constexpr int kTopologyValueCount = 4;

// What the dialog shows.
struct TopologyDialogState {
    std::array<std::string, kTopologyValueCount> values;
    bool valuesEnabled = false;  // the values are those of the current white matter and VOI
    bool updateEnabled = true;
    bool fillEnabled = true;
    bool deleteEnabled = true;
    // One line per stored handle, or the single line "No handles" / "Unknown".
    std::vector<std::string> lines;
    bool linesAreHandles = false;
    int currentLine = -1;  // the current handle's line, -1 without handles
};

// Whether the summary holds counts at all: a new or freshly loaded project has none (loading
// zeroes them) and shows "unknown"; after an analysis the counts stay visible, greyed out,
// once the white matter or the VOI has changed.
bool TopologyCountsKnown(const TopologySummary& summary);

TopologyDialogState TopologyDialogStateOf(const ProjectSettings& settings);

// Enabling of the main frame's commands.
struct TopologyCommandState {
    bool stepHandles = false;       // next and previous handle: the list is not empty
    bool fillCavities = false;      // not analysed, or cavities found
    bool deleteSatellites = false;  // not analysed, or more than one volume
};
TopologyCommandState TopologyCommandStateOf(const ProjectSettings& settings);

class TopologyDialogModel {
  public:
    // The long jobs run behind `run` (the progress dialog, or a test's runner).
    TopologyDialogModel(CSulcanDoc& doc, Ui& ui, WorkerRunner run);

    TopologyDialogState State() const;

    // ---- buttons; the window shows State() again after each
    void Update();            // "Update": the analysis
    void Locate(int method);  // "Update\nMethod 1" / "Update\nMethod 2"
    void FillCavities();      // then analyses again when the repair ran
    void DeleteSatellites();  // likewise
    void NextHandle();
    void PreviousHandle();
    // A double-clicked line: that handle becomes the current one and the views go there.
    // Nothing for a line that is not a handle.
    void GoToLine(int line);

  private:
    CSulcanDoc& doc_;
    Ui& ui_;
    WorkerRunner run_;
};

}  // namespace sulcan
