// The "Visualisation Parameters" sheet without its window: the Structural page's layer number,
// the ranges and prompts of the edits, the enabling rules, the output format and its file
// name, the output check boxes, and what each ending hands back to the project.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mesh/vis_sheet.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"

namespace sulcan {
namespace {

namespace m = msg::vis;
using testing::ScriptedUi;

class VisSheet : public ::testing::Test {
  protected:
    VisSheet() {
        settings.SetProjectPath("/study/p.qxp");
        settings.SetModified(false);
    }
    VisSheetModel Sheet(int startPage = 0) {
        return VisSheetModel(settings, locations, ui, startPage);
    }

    ProjectSettings settings;
    ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations{profile};
};

// ---------------------------------------------------------------- Structural: n and "and %d"

struct LayerStep {
    const char* what;
    std::function<void(StructurePageModel&)> act;
    int32_t n;
    bool between, readOnly;
    const char* label;
};

// The steps run in order against one page, so each row's expectations depend on all rows before
// it. The arrows keep n within 0 to 50. Any n above 0 means "between" mode with a writable edit,
// and the label always reads n + 1.
TEST_F(VisSheet, TheLayerNumberFollowsTheModeTheArrowsAndTheTypedValue) {
    // Starting from 0 layers opens the page in white/gray mode, where the layers edit is read-only
    // and shows "and 1".
    settings.SetGrayLayers(0);
    VisSheetModel sheet = Sheet();
    StructurePageModel& s = sheet.structure();
    EXPECT_EQ(s.layers(), 0);
    EXPECT_FALSE(s.betweenLayers());
    EXPECT_TRUE(s.layersReadOnly());
    EXPECT_EQ(s.nextLayerText(), "and 1");

    // Typing alone does not change n: in "typed 49" n stays 1 until the "commit" row takes the
    // text and moves n to 49.
    const auto type = [](const char* text) {
        return [text](StructurePageModel& p) { p.edit(StructurePageModel::kLayers).Type(text); };
    };
    const auto commit = [](StructurePageModel& p) { p.CommitEdit(StructurePageModel::kLayers); };
    const LayerStep steps[] = {
        {"down at 0 stays", [](auto& p) { p.StepLayers(-1); }, 0, false, true, "and 1"},
        {"up from 0", [](auto& p) { p.StepLayers(1); }, 1, true, false, "and 2"},
        {"up", [](auto& p) { p.StepLayers(1); }, 2, true, false, "and 3"},
        {"down", [](auto& p) { p.StepLayers(-1); }, 1, true, false, "and 2"},
        {"down to 0", [](auto& p) { p.StepLayers(-1); }, 0, false, true, "and 1"},
        {"between", [](auto& p) { p.ChooseBetweenLayers(); }, 1, true, false, "and 2"},
        {"typed 49", type("49"), 1, true, false, "and 2"},
        {"commit", commit, 49, true, false, "and 50"},
        {"up to 50", [](auto& p) { p.StepLayers(1); }, 50, true, false, "and 51"},
        {"up at 50 stays", [](auto& p) { p.StepLayers(1); }, 50, true, false, "and 51"},
        {"between again keeps n", [](auto& p) { p.ChooseBetweenLayers(); }, 50, true, false,
         "and 51"},
        {"typed 7, arrow up from it",
         [&](auto& p) {
             // The arrow works from the typed text, not the committed 50: 7 + 1 gives 8.
             type("7")(p);
             p.StepLayers(1);
         },
         8, true, false, "and 9"},
        {"white/gray", [](auto& p) { p.ChooseWhiteGray(); }, 0, false, true, "and 1"},
        {"focus makes it writable", [](auto& p) { p.LayersFocusIn(); }, 0, false, false, "and 1"},
        {"typed 3 and committed",
         [&](auto& p) {
             // Committing 3 from white/gray mode switches the page into "between" mode with n = 3.
             type("3")(p);
             commit(p);
         },
         3, true, false, "and 4"},
        {"typed 0 and committed",
         [&](auto& p) {
             // Committing 0 returns the page to white/gray mode, so the edit turns read-only again
             // and the label reads "and 1".
             type("0")(p);
             commit(p);
         },
         0, false, true, "and 1"},
    };
    for (const LayerStep& step : steps) {
        step.act(s);
        EXPECT_EQ(s.layers(), step.n) << step.what;
        EXPECT_EQ(s.betweenLayers(), step.between) << step.what;
        EXPECT_EQ(s.layersReadOnly(), step.readOnly) << step.what;
        EXPECT_EQ(s.nextLayerText(), step.label) << step.what;
    }
    // The edit's text follows the last committed value, here the 0 from the final row.
    EXPECT_EQ(s.edit(StructurePageModel::kLayers).text(), "0");
    // None of the scripted steps may raise a prompt; arrows that hit 0 or 50 stop there without a
    // prompt.
    EXPECT_TRUE(ui.prompts().empty());

    // A number out of range is refused where it was typed, and n stays.
    s.ChooseBetweenLayers();
    s.edit(StructurePageModel::kLayers).Type("51");
    // The expected prompt is queued first; allAnswered below confirms it was actually shown.
    ui.Expect("Please enter an integer between 0 and 50.");
    // The refusal leaves n at the 1 set by ChooseBetweenLayers and keeps "51" in the edit for
    // correcting.
    EXPECT_FALSE(s.CommitEdit(StructurePageModel::kLayers));
    EXPECT_EQ(s.layers(), 1);
    EXPECT_EQ(s.edit(StructurePageModel::kLayers).text(), "51");
    EXPECT_TRUE(ui.allAnswered());
}

// ---------------------------------------------------------------- ranges

struct RangeCase {
    // Page and edit index pick the field, and text is what gets typed into it.
    int page, edit;
    const char* text;
    const char* prompt;  // nullptr: accepted
};

// Text that does not parse gets the bare "Please enter a number." or "Please enter an integer."
// prompt. Parsed text outside the range gets the range prompt. " 2.5 " passes with its spaces, and
// relaxation accepts -3.5 because it has no range. "99999999999" exceeds the 32-bit maximum, so it
// gets the range prompt.
TEST_F(VisSheet, EditsTakeTheirRangeAndRefuseTheRestWithTheStandardPrompt) {
    using S = StructurePageModel;
    using O = OverlaysPageModel;
    using Sm = SmoothingPageModel;
    using D = DecimationPageModel;
    const char* voxelRange = "Please enter a number between 0.1 and 10.";
    const char* angleRange = "Please enter a number between 0 and 180.";
    const char* unitRange = "Please enter a number between 0 and 1.";
    const RangeCase cases[] = {
        {kVisStructural, S::kVoxelX, "0.1", nullptr},
        {kVisStructural, S::kVoxelY, "10", nullptr},
        {kVisStructural, S::kVoxelZ, " 2.5 ", nullptr},
        {kVisStructural, S::kVoxelX, "0.05", voxelRange},
        {kVisStructural, S::kVoxelY, "11", voxelRange},
        {kVisStructural, S::kVoxelZ, "1,2", "Please enter a number."},
        {kVisStructural, S::kVoxelZ, "", "Please enter a number."},
        {kVisOverlays, O::kModulation, "1", nullptr},
        {kVisOverlays, O::kModulation, "1.01", unitRange},
        {kVisOverlays, O::kGrowVoxels, "50", nullptr},
        {kVisOverlays, O::kGrowVoxels, "51", "Please enter an integer between 0 and 50."},
        {kVisOverlays, O::kGrowVoxels, "2.5", "Please enter an integer."},
        {kVisSmoothing1, Sm::kConvergence, "0", nullptr},
        {kVisSmoothing1, Sm::kConvergence, "-0.001", unitRange},
        {kVisSmoothing1, Sm::kIterations, "100000", nullptr},
        {kVisSmoothing1, Sm::kIterations, "-1",
         "Please enter an integer between 0 and 2147483647."},
        {kVisSmoothing2, Sm::kRelaxation, "-3.5", nullptr},  // not checked
        {kVisSmoothing2, Sm::kRelaxation, "nan", "Please enter a number."},
        {kVisSmoothing2, Sm::kFeatureAngle, "180", nullptr},
        {kVisSmoothing2, Sm::kEdgeAngle, "180.5", angleRange},
        {kVisDecimation, D::kMaxFeatureAngle, "-1", angleRange},
        {kVisDecimation, D::kErrorIncrement, "0.005", nullptr},
        {kVisDecimation, D::kMaxError, "2", unitRange},
        {kVisDecimation, D::kAspectRatio, "1", nullptr},
        {kVisDecimation, D::kAspectRatio, "0.9", "Please enter a number between 1 and 1000."},
        {kVisDecimation, D::kDegree, "512", nullptr},
        {kVisDecimation, D::kDegree, "24", "Please enter an integer between 25 and 512."},
        {kVisDecimation, D::kTargetTriangles, "99999999999",
         "Please enter an integer between 0 and 2147483647."},
        {kVisDecimation, D::kMaxSubIterations, "abc", "Please enter an integer."},
    };
    // Each case builds a fresh sheet on its own page, so no refused text or block value carries
    // over to the next case.
    for (const RangeCase& c : cases) {
        VisSheetModel sheet = Sheet(c.page);
        NumberEdit& edit = sheet.page(c.page).edit(c.edit);
        // The starting text is saved so the refused field can be put back to it, showing that
        // Leave then passes.
        const std::string before = edit.text();
        edit.Type(c.text);
        if (c.prompt) ui.Expect(c.prompt);
        // Leave returns the index of the refused edit, or nothing when every edit on the page is
        // accepted.
        const std::optional<int> refused = sheet.page(c.page).Leave(ui);
        EXPECT_EQ(refused.has_value(), c.prompt != nullptr) << c.text;
        if (c.prompt) {
            EXPECT_EQ(refused, c.edit) << c.text;
            EXPECT_EQ(edit.text(), c.text) << "the refused text stays for correcting";
            // Typing back the original text must pass Leave, which shows the refusal did not touch
            // the stored value.
            edit.Type(before);  // the field kept its value
            EXPECT_FALSE(sheet.page(c.page).Leave(ui)) << c.text;
        }
        EXPECT_TRUE(ui.allAnswered()) << c.text;
    }
}

TEST_F(VisSheet, ARefusedPageStaysActiveAndNamesTheEditToFocus) {
    VisSheetModel sheet = Sheet(kVisDecimation);
    sheet.decimation().edit(DecimationPageModel::kInitialError).Type("0.5");
    sheet.decimation().edit(DecimationPageModel::kDegree).Type("600");
    // -5 would also be refused, yet only one prompt is queued: checking stops at the degree edit.
    sheet.decimation().edit(DecimationPageModel::kTargetTriangles).Type("-5");
    ui.Expect("Please enter an integer between 25 and 512.");
    // A refused page blocks the switch, so the sheet stays on Decimation.
    EXPECT_FALSE(sheet.SwitchTo(kVisOutput));
    EXPECT_EQ(sheet.activePage(), kVisDecimation);
    EXPECT_EQ(sheet.refusedEdit(), DecimationPageModel::kDegree);  // the first refused, only
    EXPECT_EQ(sheet.decimation().block().initialError, 0.5f);      // those before it are in
    sheet.decimation().edit(DecimationPageModel::kDegree).Type("30");
    sheet.decimation().edit(DecimationPageModel::kTargetTriangles).Type("5000");
    // Once both edits hold values in range, the switch goes through and the page's block takes the
    // typed target of 5000.
    EXPECT_TRUE(sheet.SwitchTo(kVisOutput));
    EXPECT_EQ(sheet.activePage(), kVisOutput);
    EXPECT_FALSE(sheet.refusedEdit());
    EXPECT_EQ(sheet.decimation().block().targetTriangles, 5000);
}

// ---------------------------------------------------------------- enabling

TEST_F(VisSheet, SkippingAStepLocksItsPageAndDefaultsResetOnlyThatPage) {
    // Both smoothing pages start skipped with 7 iterations, so a reset of one can be checked
    // against the other.
    SmoothingParameters s;
    s.skip = 1;
    s.maxIterations = 7;
    settings.SetSmoothing1(s);
    settings.SetSmoothing2(s);
    VisSheetModel sheet = Sheet();
    SmoothingPageModel& first = sheet.smoothing1();
    EXPECT_TRUE(first.editsReadOnly());  // as the page opens
    EXPECT_FALSE(first.controlsEnabled());
    // Clearing skip unlocks the edits and controls at once.
    first.SetSkip(false);
    EXPECT_FALSE(first.editsReadOnly());
    EXPECT_TRUE(first.controlsEnabled());
    first.edit(SmoothingPageModel::kRelaxation).Type("0.7");
    // Defaults resets both the block and every edit's text. The typed 0.7 is dropped, and
    // iterations and relaxation show "50" and "0.1" again.
    first.Defaults();
    EXPECT_EQ(first.block(), SmoothingParameters{});
    EXPECT_EQ(first.edit(SmoothingPageModel::kIterations).text(), "50");
    EXPECT_EQ(first.edit(SmoothingPageModel::kRelaxation).text(), "0.1");
    // The second smoothing page keeps its 7 iterations, so Defaults acts on one page only.
    EXPECT_EQ(sheet.smoothing2().block().maxIterations, 7);
    // The two pages use the same model class but carry different headings.
    EXPECT_EQ(first.line(), std::string(m::kSmoothing1Line));
    EXPECT_EQ(sheet.smoothing2().line(), std::string(m::kSmoothing2Line));

    DecimationPageModel& d = sheet.decimation();
    d.SetSkip(true);
    EXPECT_TRUE(d.editsReadOnly());
    EXPECT_FALSE(d.controlsEnabled());
    d.SetSkip(false);
    d.edit(DecimationPageModel::kDegree).Type("100");
    // Degree 100 lies within 25 to 512, so Leave accepts it. Defaults must then override a value
    // that was really committed, not just typed.
    ASSERT_FALSE(d.Leave(ui));
    d.Defaults();
    EXPECT_EQ(d.block(), DecimationParameters{});
    EXPECT_EQ(d.edit(DecimationPageModel::kErrorIncrement).text(), "0.005");
}

TEST_F(VisSheet, TheOutputFileControlsFollowSaveOutput) {
    // With SaveOutput off in the project, the Output page opens with its file controls disabled.
    settings.SetFlag(ProjectSettings::Flag::SaveOutput, 0);
    VisSheetModel sheet = Sheet(kVisOutput);
    EXPECT_FALSE(sheet.output().fileControlsEnabled());
    sheet.output().SetSaveOutput(true);
    EXPECT_TRUE(sheet.output().fileControlsEnabled());
}

TEST_F(VisSheet, BeginAndCloseAreDisabledWhileTheOverlayListsAreOpen) {
    VisSheetModel sheet = Sheet(kVisOverlays);
    bool ran = false;
    // The callback runs before RunOverlayFiles returns, with the buttons off, and the buttons come
    // back on afterwards.
    sheet.RunOverlayFiles([&] {
        ran = true;
        EXPECT_FALSE(sheet.buttonsEnabled());
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sheet.buttonsEnabled());
}

// ---------------------------------------------------------------- output

TEST_F(VisSheet, AFormatRewritesOnlyTheExtensionsOfMeshFiles) {
    struct Case {
        const char* name;
        int32_t format;
        const char* expected;
    };
    // Mesh extensions are matched regardless of case. ".txt" is kept, a dot inside a folder name
    // is ignored, and a name without an extension gets one added. The binary format's extension is
    // always written ".QxM".
    const Case cases[] = {
        {"mesh", kFormatVrml, "mesh.wrl"},
        {"mesh.QxM", kFormatVrml, "mesh.wrl"},
        {"out/Mesh.qXm", kFormatVrml, "out/Mesh.wrl"},
        {"mesh.WRL", kFormatQxm, "mesh.QxM"},
        {"mesh.wrl", kFormatVrml, "mesh.wrl"},
        {"mesh.txt", kFormatVrml, "mesh.txt"},
        {"a.b/mesh", kFormatQxm, "a.b/mesh.QxM"},  // the dot of a folder is no extension
        {"/data/v1.2/brain.QxM", kFormatVrml, "/data/v1.2/brain.wrl"},
        {"", kFormatVrml, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithFormatExtension(c.name, c.format), c.expected) << c.name;

    // An absolute name under the project folder is shown relative to "/study".
    settings.SetFileName(ProjectFile::Output, "/study/3DMeshes/p.QxM");
    VisSheetModel sheet = Sheet(kVisOutput);
    OutputPageModel& o = sheet.output();
    EXPECT_EQ(o.outputFile(), "3DMeshes/p.QxM");
    // Index 0 of the format list is the binary format and index 1 is VRML.
    o.ChooseFormatIndex(1);
    EXPECT_EQ(o.format(), kFormatVrml);
    EXPECT_EQ(o.outputFile(), "3DMeshes/p.wrl");
    // A typed name with a non-mesh extension survives a change of format unchanged.
    o.TypeOutputFile("notes.txt");
    o.ChooseFormatIndex(0);
    EXPECT_EQ(o.format(), kFormatQxm);
    EXPECT_EQ(o.outputFile(), "notes.txt");
}

TEST_F(VisSheet, AStoredFormatOneShowsAndStoresAsTheBinaryFormat) {
    // The list has no entry for 1: showing "Sulcan format" and building something else would
    // leave the user no way to see why the save fails.
    ASSERT_EQ(settings.SetOutputFormat(1), 1);
    VisSheetModel sheet = Sheet(kVisOutput);
    EXPECT_EQ(sheet.output().formatIndex(), 0);
    // Close is called before Store, and it is Store that writes the mapped format back to the
    // project.
    sheet.Close();
    sheet.Store();
    EXPECT_EQ(settings.outputFormat(), kFormatQxm);
}

TEST_F(VisSheet, TheOutputPageIsNotLeftWithoutAnOutput) {
    VisSheetModel sheet = Sheet(kVisOutput);
    sheet.output().SetSaveOutput(false);
    sheet.output().SetStartViewer(false);
    // A page switch and Begin are each refused with the same prompt, so the prompt is queued once
    // for each.
    ui.Expect(m::kNoOutputChosen);
    EXPECT_FALSE(sheet.SwitchTo(kVisStructural));
    ui.Expect(m::kNoOutputChosen);
    EXPECT_FALSE(sheet.Begin());
    EXPECT_EQ(sheet.activePage(), kVisOutput);
    // The refusal concerns the check boxes, not an edit, so no edit is named for focus.
    EXPECT_FALSE(sheet.refusedEdit());
    // One output is enough: starting the viewer alone lets Begin pass.
    sheet.output().SetStartViewer(true);
    EXPECT_TRUE(sheet.Begin());
    EXPECT_TRUE(ui.allAnswered());
}

TEST_F(VisSheet, BeginFromAnotherPageChecksTheOutputBoxesToo) {
    // A project may hold both off without the Output page ever having been shown.
    settings.SetFlag(ProjectSettings::Flag::SaveOutput, 0);
    settings.SetFlag(ProjectSettings::Flag::StartViewer, 0);
    VisSheetModel sheet = Sheet(kVisSmoothing1);
    ui.Expect(m::kNoOutputChosen);
    // Begin checks the output boxes from any page and moves the sheet to the Output page so the
    // user can correct them.
    EXPECT_FALSE(sheet.Begin());
    EXPECT_EQ(sheet.activePage(), kVisOutput);
    EXPECT_TRUE(ui.allAnswered());
}

TEST_F(VisSheet, BrowsingForTheOutputFileSetsTheFormatFromTheFilterOrTheEnding) {
    struct Case {
        int32_t before;
        const char* chosen;
        int filter;
        int32_t format;
        const char* stored = nullptr;  // null: the chosen name
    };
    const Case cases[] = {
        // The first two filters decide; under "All files" the ending does.
        {kFormatQxm, "/study/3DMeshes/a.QxM", kMeshFilterVrml, kFormatVrml},
        {kFormatVrml, "/study/3DMeshes/a.wrl", kMeshFilterBinary, kFormatQxm},
        {kFormatQxm, "/study/3DMeshes/a.WRL", kMeshFilterAll, kFormatVrml},
        {kFormatVrml, "/study/3DMeshes/a.qxm", kMeshFilterAll, kFormatQxm},
        {kFormatVrml, "/study/3DMeshes/a.txt", kMeshFilterAll, kFormatVrml},
        // Other tools' formats are written by the name with the binary format chosen.
        {kFormatVrml, "/study/3DMeshes/a.obj", kMeshFilterAll, kFormatQxm},
        {kFormatVrml, "/study/3DMeshes/lh.pial", kMeshFilterAll, kFormatQxm},
        {kFormatVrml, "/study/3DMeshes/a", kMeshFilterGifti, kFormatQxm,
         "/study/3DMeshes/a.surf.gii"},
        {kFormatQxm, "/study/3DMeshes/a.ply", kMeshFilterPly, kFormatQxm},
        {kFormatQxm, "/study/3DMeshes/a.wrl", kMeshFilterStl, kFormatVrml},  // the name wins
    };
    // With auto-update on for the 3D location, a browse records the chosen folder.
    locations.SetAutoUpdate(kLocation3D, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        settings.SetOutputFormat(c.before);
        // The relative "old.wrl" becomes the dialog's starting path "/study/old.wrl".
        settings.SetFileName(ProjectFile::Output, "old.wrl");
        VisSheetModel sheet = Sheet(kVisOutput);
        // Scripts the dialog's answer: the chosen path and the filter that was selected when it
        // was picked.
        ui.ChooseFileAs(c.chosen, c.filter);
        sheet.output().BrowseOutputFile();
        const FileRequest& asked = ui.prompts().back().file;
        EXPECT_EQ(asked.mode, FileRequest::Mode::Save);
        EXPECT_EQ(asked.filter, m::kOutputFilter);
        // The dialog opens on the filter of the format held before: VRML opens on index 1,
        // anything else on index 0.
        EXPECT_EQ(asked.filterIndex, c.before == kFormatVrml ? 1 : 0);
        EXPECT_EQ(asked.initialPath, "/study/old.wrl");
        EXPECT_TRUE(asked.askBeforeOverwrite && asked.pathMustExist);
        EXPECT_EQ(sheet.output().format(), c.format);
        // substr(7) drops "/study/", which is seven characters. For example,
        // "/study/3DMeshes/a.QxM" is stored as "3DMeshes/a.QxM".
        const std::string stored = std::string(c.stored ? c.stored : c.chosen).substr(7);
        EXPECT_EQ(settings.FileName(ProjectFile::Output, false), stored);
        EXPECT_EQ(sheet.output().outputFile(), stored);
        EXPECT_EQ(locations.GetLocation(kLocation3D, false), "/study/3DMeshes");
        // The format list only ever holds the binary format and VRML.
        sheet.Store();
        EXPECT_EQ(settings.outputFormat(), c.format);
    }
    // The same entries as the viewer's mesh dialogs; a name of another tool's format kept with
    // the binary format starts on its own filter.
    EXPECT_STREQ(m::kOutputFilter, msg::mesh_files::kFilter);
    settings.SetOutputFormat(kFormatQxm);
    // A FreeSurfer-style name kept with the binary format is used to show that the dialog opens on
    // the FreeSurfer filter.
    settings.SetFileName(ProjectFile::Output, "rh.white");
    VisSheetModel sheet = Sheet(kVisOutput);
    // A cancelled dialog leaves the output name as it was.
    ui.CancelFile();
    sheet.output().BrowseOutputFile();
    EXPECT_EQ(ui.prompts().back().file.filterIndex, kMeshFilterFreeSurfer);
    EXPECT_EQ(sheet.output().outputFile(), "rh.white");
}

TEST_F(VisSheet, BrowsingForTheGrayFileSetsItInTheProject) {
    // The relative gray name resolves under the project folder, giving the dialog's starting path.
    settings.SetFileName(ProjectFile::GrayGraph, "Gray/p.Gray");
    locations.SetAutoUpdate(kLocationGray, 1);
    VisSheetModel sheet = Sheet();
    ui.ChooseFileAs("/study/Gray/left.gray");
    sheet.structure().BrowseGrayFile();
    const FileRequest& asked = ui.prompts().back().file;
    EXPECT_EQ(asked.mode, FileRequest::Mode::Open);
    EXPECT_TRUE(asked.fileMustExist);
    EXPECT_EQ(asked.filter, m::kGrayFilter);
    EXPECT_EQ(asked.initialPath, "/study/Gray/p.Gray");
    // The page shows the chosen file relative to the project, while the project can also return it
    // absolute.
    EXPECT_EQ(sheet.structure().grayFile(), "Gray/left.gray");
    EXPECT_EQ(settings.FileName(ProjectFile::GrayGraph, true), "/study/Gray/left.gray");
    EXPECT_EQ(locations.GetLocation(kLocationGray, false), "/study/Gray");
}

// ---------------------------------------------------------------- the endings

TEST_F(VisSheet, EveryPageIsHandedBackWhicheverButtonClosesTheSheet) {
    VisSheetModel sheet = Sheet();
    StructurePageModel& s = sheet.structure();
    // The absolute name typed here is stored relative to the project as "g.gray".
    s.TypeGrayFile("/study/g.gray");
    s.edit(StructurePageModel::kVoxelZ).Type("2");
    ASSERT_TRUE(s.CommitEdit(StructurePageModel::kVoxelZ));
    // Radio index 1 is stored as isosurfacer 0.
    s.SetIsosurfacerRadio(1);
    s.SetCurvature(false);
    ASSERT_TRUE(sheet.SwitchTo(kVisOverlays));
    sheet.overlays().SetRois(true);
    sheet.overlays().SetMigrationMode(1);
    // Only typed, not committed; leaving the page by SwitchTo takes the 4.
    sheet.overlays().edit(OverlaysPageModel::kGrowVoxels).Type("4");
    ASSERT_TRUE(sheet.SwitchTo(kVisSmoothing2));
    sheet.smoothing2().SetSkip(true);
    // Still on this page at "Close": a text that reads as a value in range is kept, one that
    // does not is dropped without a prompt.
    sheet.smoothing2().edit(SmoothingPageModel::kIterations).Type("12");
    // 999 lies outside 0 to 180, so Close drops it and the feature angle keeps 45.
    sheet.smoothing2().edit(SmoothingPageModel::kFeatureAngle).Type("999");
    // Close is called before Store; together they hand back every page, including the one still
    // open.
    sheet.Close();
    sheet.Store();

    EXPECT_TRUE(settings.modified());
    EXPECT_EQ(settings.FileName(ProjectFile::GrayGraph, false), "g.gray");
    EXPECT_EQ(settings.voxelSize()[2], 2.0f);
    EXPECT_EQ(settings.isosurfacer(), 0);
    EXPECT_EQ(settings.flag(ProjectSettings::Flag::CurvatureBrightness), 0);
    EXPECT_EQ(settings.flag(ProjectSettings::Flag::OverlayRois), 1);
    EXPECT_EQ(settings.migrationMode(), 1);
    EXPECT_EQ(settings.growVoxels(), 4);
    EXPECT_EQ(settings.smoothing2().skip, 1);
    EXPECT_EQ(settings.smoothing2().maxIterations, 12);
    EXPECT_EQ(settings.smoothing2().featureAngle, 45.0f);
    EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(VisSheet, AnUntouchedSheetLeavesTheProjectUnmodified) {
    // Giving an output name first makes sure Begin has an output to write on every page.
    settings.SetFileName(ProjectFile::Output, "/study/3DMeshes/p.QxM");
    // The modified flag is cleared again after the name is set, so the check measures only what
    // Store changes.
    settings.SetModified(false);
    // Each page gets its own sheet, so Begin runs from every page in turn.
    for (int page = 0; page < kVisPageCount; ++page) {
        VisSheetModel sheet = Sheet(page);
        ASSERT_TRUE(sheet.Begin()) << page;
        sheet.Store();
        EXPECT_FALSE(settings.modified()) << page;
    }
}

TEST_F(VisSheet, AStoredPageOutsideTheSheetStartsOnTheFirst) {
    // 5 is the Output page, while 6 and -1 fall outside the sheet and start on Structural.
    EXPECT_EQ(Sheet(5).activePage(), kVisOutput);
    EXPECT_EQ(Sheet(6).activePage(), kVisStructural);
    EXPECT_EQ(Sheet(-1).activePage(), kVisStructural);
}

}  // namespace
}  // namespace sulcan
