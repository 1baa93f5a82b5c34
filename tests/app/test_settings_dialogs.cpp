/*
 * Drives the preferences and file-locations dialog models against a MemoryProfile, with ScriptedUi
 * supplying queued answers to colour and folder prompts and recording each prompt it shows.
 * PreferencesModel writes colour edits to AppSettings at once, but switches, overlay choices and
 * the help address only on Ok, which also rebuilds the colour table and calls the two hooks.
 * FileLocationsModel holds every edit until Ok and writes nothing when it is destroyed without
 * one. Prompt counts and profile.writes() show which actions reach the profile.
 */
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/FileLocationsModel.h"
#include "app/PreferencesModel.h"
#include "platform/MemoryProfile.h"
#include "platform/paths.h"
#include "platform/testing/ScriptedUi.h"

namespace sulcan {
namespace {

using namespace setting;
using testing::Prompt;
using testing::ScriptedUi;

class PreferencesTest : public ::testing::Test {
protected:
    int Int(const char* name) { return profile.GetInt(kSettingsSection, name, -999); }

    MemoryProfile profile;
    ScriptedUi ui;
    AppSettings settings{profile};
    int viewsTold = 0, redraws = 0;
    // The two hooks only count calls: the first counts view notifications, the second counts
    // redraws. They let tests check that Ok fires each hook once and that other actions fire none.
    PreferencesHooks hooks{[this] { ++viewsTold; }, [this] { ++redraws; }};
};

TEST_F(PreferencesTest, EditStartsOnTheRowsColourAndWritesTheChoiceAtOnce) {
    // Answers are consumed in order: the first EditColour gets {1,2,3} and the next one is
    // cancelled.
    ui.ChooseColourAs({1, 2, 3}).CancelColour();
    PreferencesModel model(settings, ui, hooks);
    EXPECT_TRUE(model.EditColour(kColourWhite));
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].kind, Prompt::Kind::Colour);
    // The colour prompt is seeded with the row's current colour as decimal components, here
    // white's default.
    EXPECT_EQ(ui.prompts()[0].text, "210,180,240");
    EXPECT_EQ(model.colour(kColourWhite), (Rgb{1, 2, 3}));
    EXPECT_EQ(Int(kWhiteOvR), 1);
    EXPECT_EQ(Int(kWhiteOvG), 2);
    EXPECT_EQ(Int(kWhiteOvB), 3);
    // The slice views' table waits for OK.
    EXPECT_EQ(settings.colourTable()[2], 0xD2B4F0u);

    // The write count is sampled so the cancelled edit can be shown to write nothing at all.
    const int writes = profile.writes();
    EXPECT_FALSE(model.EditColour(kColourCsf));  // cancelled
    EXPECT_EQ(profile.writes(), writes);
    EXPECT_EQ(model.colour(kColourCsf), DefaultColour(kColourCsf));
    EXPECT_EQ(viewsTold, 0);
}

TEST_F(PreferencesTest, EachRowEditsItsOwnColour) {
    // Red component keys in row order, so row n is checked through its own key with the value 100
    // + n.
    const char* redValues[] = {kGrayOvR, kGraySelOvR, kWhiteOvR, kWhiteSelOvR, kCSFOvR, kB3dR};
    for (int row = 0; row < kPreferenceColourCount; ++row) {
        ui.ChooseColourAs({uint8_t(100 + row), 0, 0});
        PreferencesModel model(settings, ui, hooks);
        model.EditColour(row);
        EXPECT_EQ(Int(redValues[row]), 100 + row) << msg::prefs::kColourLabels[row];
    }
}

TEST_F(PreferencesTest, LoadDefaultsRestoresAllSixColoursAndWritesThem) {
    for (int c = 0; c < kPreferenceColourCount; ++c) settings.SetColour(c, {9, 9, 9});
    PreferencesModel model(settings, ui, hooks);
    model.LoadDefaults();
    AppSettings reread(profile);
    for (int c = 0; c < kPreferenceColourCount; ++c) {
        EXPECT_EQ(model.colour(c), DefaultColour(c)) << c;
        EXPECT_EQ(reread.colour(c), DefaultColour(c)) << c;
    }
    // LoadDefaults writes the profile but calls neither hook; the views hear of it only on Ok.
    EXPECT_EQ(viewsTold + redraws, 0);
}

TEST_F(PreferencesTest, OkStoresTheSwitchesRebuildsTheTableAndTellsTheViews) {
    settings.SetColour(kColourGray, {0x11, 0x22, 0x33});
    PreferencesModel model(settings, ui, hooks);
    EXPECT_TRUE(model.singly());
    EXPECT_TRUE(model.positionShared());
    EXPECT_FALSE(model.slowClassification());
    model.SetSingly(false);
    model.SetPositionShared(false);
    model.SetSlowClassification(true);
    model.Ok();
    EXPECT_EQ(Int(kGrabSingly), 0);
    EXPECT_EQ(Int(kXYZLock), 0);
    EXPECT_EQ(Int(kClassifySlow), 1);
    EXPECT_EQ(settings.grabSingly(), 0);
    EXPECT_EQ(settings.xyzLock(), 0);
    EXPECT_EQ(settings.classifySlow(), 1);
    // Ok rebuilds the table, so the gray colour set before the model opened appears in entry 4.
    EXPECT_EQ(settings.colourTable()[4], 0x112233u);
    EXPECT_EQ(viewsTold, 1);
    EXPECT_EQ(redraws, 1);
}

TEST_F(PreferencesTest, SwitchesOpenFromTheirStoredValues) {
    // GrabSingly: 1 is singly, anything else paired.
    settings.SetGrabSingly(2);
    settings.SetXyzLock(0);
    settings.SetClassifySlow(1);
    PreferencesModel model(settings, ui);
    EXPECT_FALSE(model.singly());
    EXPECT_FALSE(model.positionShared());
    EXPECT_TRUE(model.slowClassification());
    model.Ok();  // no hooks given: nothing to tell
    // The stored 2 opened as paired, and Ok writes the boolean back, so it is stored as 0.
    EXPECT_EQ(Int(kGrabSingly), 0);
}

TEST_F(PreferencesTest, OverlayChoicesOpenFromTheSettingsAndOkHandsThemToTheViews) {
    settings.SetOverlayOpacity(80);
    PreferencesModel model(settings, ui, hooks);
    EXPECT_EQ(model.overlayOpacity(), 80);
    EXPECT_FALSE(model.csfInsideVoi());
    model.SetOverlayOpacity(45);
    model.SetCsfInsideVoi(true);
    // The model keeps its own copies, so the drawing still shows the opening value until Ok.
    EXPECT_EQ(settings.drawing().overlayOpacity(), 80);  // nothing before OK
    model.Ok();
    EXPECT_EQ(settings.drawing().overlayOpacity(), 45);
    EXPECT_TRUE(settings.drawing().csfInsideVoi());
    EXPECT_EQ(Int(kOverlayOpacity), 45);
    EXPECT_EQ(Int(kCsfInsideVoi), 1);
    EXPECT_EQ(viewsTold, 1);
}

TEST_F(PreferencesTest, HelpAddressIsWrittenOnOpeningAndOnOkOnly) {
    PreferencesModel model(settings, ui, hooks);
    // Opening the model writes the current help address, which starts out as the settings'
    // default.
    EXPECT_EQ(profile.GetString(kSettingsSection, kHelpURL, ""), settings.helpUrl());
    model.SetHelpUrl("http://a.example/" + std::string(300, 'x'));
    EXPECT_EQ(model.helpUrl().size(), 255u);  // as the edit refuses more
    EXPECT_NE(profile.GetString(kSettingsSection, kHelpURL, ""), model.helpUrl());
    model.Ok();
    EXPECT_EQ(profile.GetString(kSettingsSection, kHelpURL, ""), model.helpUrl());
    EXPECT_EQ(settings.helpUrl(), model.helpUrl());
}

class FileLocationsDialogTest : public ::testing::Test {
protected:
    std::string Stored(int type) {
        return profile.GetString(kSettingsSection, LocationInfoOf(type).pathValue, "<none>");
    }

    MemoryProfile profile;
    ScriptedUi ui;
    FileLocations locations{profile};
};

TEST_F(FileLocationsDialogTest, RowsStartFromTheStoredLocations) {
    locations.SetLocation("/data/anat", kLocationAnatomy, true);
    FileLocationsModel model(locations, ui);
    EXPECT_STREQ(model.label(kLocationProject), "Project files");
    EXPECT_STREQ(model.label(kLocationMovie), "Movie files");
    EXPECT_EQ(model.path(kLocationAnatomy), "/data/anat");
    // Rows with no stored path show their default folder name, as the 2D row does.
    EXPECT_EQ(model.path(kLocation2D), "TIFFs");
    EXPECT_TRUE(model.autoUpdate(kLocationProject));
    EXPECT_FALSE(model.autoUpdate(kLocationAnatomy));
}

// Ok writes every path whether or not its flag is set, strips a trailing slash ("/data/anat/" is
// stored as "/data/anat"), and writes every flag. After these edits only the gray flag is 1.
TEST_F(FileLocationsDialogTest, OkWritesTheFlagsAndForcesEveryLocation) {
    FileLocationsModel model(locations, ui);
    model.SetPath(kLocationAnatomy, "/data/anat/");  // its flag is off: forced all the same
    model.SetPath(kLocationCut, "cuts");
    model.SetAutoUpdate(kLocationProject, false);
    model.SetAutoUpdate(kLocationGray, true);
    model.Ok();
    EXPECT_EQ(Stored(kLocationAnatomy), "/data/anat");
    EXPECT_EQ(Stored(kLocationCut), "cuts");
    EXPECT_EQ(Stored(kLocation3D), "3DMeshes");
    // Each flag must agree both in the profile and in the FileLocations object that the model
    // shares.
    for (int t = 0; t < kLocationCount; ++t) {
        const int expected = t == kLocationGray ? 1 : 0;
        EXPECT_EQ(profile.GetInt(kSettingsSection, LocationInfoOf(t).autoValue, -1), expected) << t;
        EXPECT_EQ(locations.autoUpdate(t), expected) << t;
    }
}

TEST_F(FileLocationsDialogTest, CancelChangesNothing) {
    const int writes = profile.writes();
    {
        FileLocationsModel model(locations, ui);
        model.SetPath(kLocationAnatomy, "/x");
        model.SetAutoUpdate(kLocationAnatomy, true);
    }
    EXPECT_EQ(profile.writes(), writes);
    EXPECT_EQ(locations.GetLocation(kLocationAnatomy, false), "");
    EXPECT_EQ(locations.autoUpdate(kLocationAnatomy), 0);
}

TEST_F(FileLocationsDialogTest, BrowseStartsAtTheRowsTextMadeAbsolute) {
    locations.SetLocation("/srv/projects", kLocationProject, true);
    locations.SetProjectFolder("/p/x");
    ui.ChooseFolderAs("/chosen/roi").CancelFolder().ChooseFolderAs("/chosen/project");
    FileLocationsModel model(locations, ui);
    // Browse starts from the row's edited text, not the stored value.
    model.SetPath(kLocationRoi, "roi/");  // typed, not stored yet
    EXPECT_TRUE(model.Browse(kLocationRoi));
    EXPECT_EQ(model.path(kLocationRoi), "/chosen/roi");
    EXPECT_FALSE(model.Browse(kLocation3D));
    EXPECT_EQ(model.path(kLocation3D), "3DMeshes");
    model.SetPath(kLocationProject, "mine");
    EXPECT_TRUE(model.Browse(kLocationProject));

    ASSERT_EQ(ui.prompts().size(), 3u);
    EXPECT_EQ(ui.prompts()[0].caption, "Select default location for ROI files");
    // A relative row is resolved against the project folder and loses its trailing slash, so
    // "roi/" becomes "/p/x/roi".
    EXPECT_EQ(ui.prompts()[0].text, "/p/x/roi");
    EXPECT_EQ(ui.prompts()[1].caption, "Select default location for 3D mesh files");
    EXPECT_EQ(ui.prompts()[1].text, "/p/x/3DMeshes");
    // The project row cannot resolve against itself, so "mine" is resolved against the current
    // directory.
    EXPECT_EQ(ui.prompts()[2].caption, "Select default location for project files");
    EXPECT_EQ(ui.prompts()[2].text, WithTrailingSlash(NormalisePath(CurrentDirectory())) + "mine");
    EXPECT_EQ(locations.GetLocation(kLocationRoi, false), "");  // only OK stores
}

TEST_F(FileLocationsDialogTest, EditsHoldAtMost254Characters) {
    FileLocationsModel model(locations, ui);
    // The edit keeps at most 254 characters and cuts longer text.
    model.SetPath(kLocationGray, "/" + std::string(300, 'g'));
    EXPECT_EQ(model.path(kLocationGray).size(), 254u);
    // A chosen folder is never cut short into another folder's name.
    ui.ChooseFolderAs("/" + std::string(260, 'f'));
    // A chosen folder longer than 254 characters is refused: Browse returns false and the row
    // keeps its earlier text.
    EXPECT_FALSE(model.Browse(kLocationGray));
    EXPECT_EQ(model.path(kLocationGray).size(), 254u);
}

}  // namespace
}  // namespace sulcan
