/*
 * Declares each text as an inline constexpr C string in sulcan::msg, so every name has one
 * definition however many sources include it. Some texts are printf-style formats whose %d and %s
 * slots must be filled in the order they appear, and a few are pieces meant to be joined into one
 * message.
 */
#pragma once
// Texts the segmentation engine shows, in one place so tests compare against the same strings.
#include "volume/messages.h"

namespace sulcan::msg {

// ---- connected-region selection
inline constexpr const char* kErrorExtractingVoi = "Error extracting VOI!";
// White and gray each have a select and a deselect text, so a caller picks one of four by tissue
// and by action.
inline constexpr const char* kSelectingWhite = "Selecting connected white matter volume";
inline constexpr const char* kDeselectingWhite = "Deselecting connected white matter volume";
inline constexpr const char* kSelectingGray = "Selecting connected gray matter volume";
inline constexpr const char* kDeselectingGray = "Deselecting connected gray matter volume";
inline constexpr const char* kWhiteConnectivity =
    "Connection of white matter is defined by 26-neighbour adjacency.";
inline constexpr const char* kHowToSelectCaption = "How to select white or gray matter volume";
inline constexpr const char* kHowToSelect =
    "To select a White or Gray matter connected volume, hold down the Ctrl key and Left-Click "
    "on any voxel in the volume in question, within the Volume-Of-Interest (VOI).  All voxels "
    "connected to the chosen voxel and within the VOI will be selected.";
inline constexpr const char* kHowToDeselect =
    "To deselect a connected White or Gray matter volume, hold Ctrl and Right-Click on the "
    "volume in question.";

// ---- relabelling commands: processing notices
inline constexpr const char* kDeselectingMatter = "Deselecting matter...";
inline constexpr const char* kDeletingUnselectedWhite = "Deleting unselected white matter...";
inline constexpr const char* kDeletingAllGray = "Deleting all Gray matter...";
inline constexpr const char* kDeletingAllCsf = "Deleting all CSF...";
inline constexpr const char* kClearingClassification = "Clearing classification volume...";

// ---- relabelling commands: status texts
inline constexpr const char* kStatusDeselectWhite =
    "Deselect any selected white matter\nDeselect White";
inline constexpr const char* kStatusDeselectGray =
    "Deselect any selected gray matter\nDeselect Gray";
inline constexpr const char* kStatusDeleteWhite =
    "Delete all unselected white matter\nDelete White";
inline constexpr const char* kStatusDeleteGray = "Delete all gray matter\nDelete Gray";
inline constexpr const char* kStatusDeleteCsf = "Delete all CSF classifications\nDelete CSF";
inline constexpr const char* kStatusClear =
    "Clear Classification Volume (Deletes White, Gray and CSF)\nClear Classification";

// ---- gray matter growing
inline constexpr const char* kGrayUnavailable =
    "Gray matter functions not available!\n(Probably due to a lack of memory)";
inline constexpr const char* kGrayOutOfMemory = "Error! Out of memory.";
// Gray growing says "Error! Out of memory." while selection, classification and topology each have
// their own name for "Out of memory!"; a name per area lets one text change without touching the
// others.
inline constexpr const char* kSelectOutOfMemory = "Out of memory!";
// Takes one int through its %d, the number of layers being grown.
inline constexpr const char* kGrowTitle = "Growing %d gray matter layers";
inline constexpr const char* kGrowGrayCommand = "&Grow Gray Matter";

// Actions as "Undo <action>" names them
inline constexpr const char* kGrowGrayAction = "Grow gray matter";
inline constexpr const char* kClassifyAction = "Classify white & CSF";
inline constexpr const char* kFillCavitiesAction = "Fill cavities";
inline constexpr const char* kDeleteSatellitesAction = "Delete satellites";
inline constexpr const char* kGrowStatus = "Grow Gray matter layers from white matter";
// Has two %s slots, white contention first and gray second; kOn and kOff are texts that fit them.
inline constexpr const char* kContentionWarning =
    "Warning: Contention settings are:\n\nWhite contention: %s\nGray contention: %s\n\nOk to "
    "continue?";
inline constexpr const char* kOn = "ON";
inline constexpr const char* kOff = "OFF";
// The log line joins three pieces in order: this head, then one of the two white pieces, which
// ends by opening the gray clause, then one of the two gray pieces, which ends the line. White on
// and gray off gives "...White matter contention checks: ON\nGray matter contention checks:
// OFF\n".
inline constexpr const char* kGrowLogHead =
    "Growing gray matter with the following contention checks:\nWhite matter contention checks: ";
inline constexpr const char* kGrowLogWhiteOn = "ON\nGray matter contention checks: ";
inline constexpr const char* kGrowLogWhiteOff = "OFF\nGray matter contention checks: ";
inline constexpr const char* kGrowLogGrayOn = "ON\n";
inline constexpr const char* kGrowLogGrayOff = "OFF\n";
// The first %d is the voxel count and the second the layer number; the closing newline starts the
// next log text on its own line.
inline constexpr const char* kLayerVoxels = "%d voxels in layer %d\nConnecting...\n";
inline constexpr const char* kConnectionsMade = "Connections made... next layer...\n";
inline constexpr const char* kDeletingPartialGray = "Deleting partially grown gray matter...\n";

// ---- gray graph file
inline constexpr const char* kSaveGrayStatus =
    "Save selected gray matter as connectivity file\nSave Gray Matter";
inline constexpr const char* kNoGraySelectedHint =
    "No gray matter nodes selected!\n\nTo select gray matter, hold the \"Ctrl\" key and click\nthe "
    "left mouse button on any gray matter voxel within\nthe VOI that is part of the gray matter "
    "volume you\nwant to save.\n";
// Each entry pairs a description with its patterns, separated by '|', and a double '|' ends the
// list; here one entry offers both *.gray and *.*.
inline constexpr const char* kGrayFileFilter =
    "Gray Matter Connectivity Files (*.gray, *.*)|*.gray;*.*||";
// Spelled with a capital G, unlike the lower-case ".gray" that ends kGrownGrayExtension.
inline constexpr const char* kGrayDefaultExtension = ".Gray";
inline constexpr const char* kSaveGrayTitle = "Saving gray matter graph";
inline constexpr const char* kSaveGrayCaption = "Save selected gray matter";
inline constexpr const char* kNoGrayToSave = "No gray matter to save!";
inline constexpr const char* kProblemSavingGray = "Problem saving gray matter";
// %d is the number of nodes written and %s the file path, which goes on its own line.
inline constexpr const char* kGrayNodesSaved = "%d gray matter nodes saved to:\n%s";
inline constexpr const char* kNoGrayNodesSelected = "No gray matter nodes selected!";
inline constexpr const char* kCouldNotDeleteTemp = "Could not delete temp file";
inline constexpr const char* kUnableToReadGray = "Error: Unable to read gray matter from file\n%s";

// ---- tissue classification
inline constexpr const char* kClassifyOutOfMemory = "Out of memory!";
inline constexpr const char* kApplyingClassification = "Applying classification";
// %% prints a literal percent sign after the %d value, so 40 gives "40% Complete".
inline constexpr const char* kPercentComplete = "%d%% Complete";

// ---- topology analysis and repair
inline constexpr const char* kHandleLocatedNear = "Handle located near (%d,%d,%d)\n";
inline constexpr const char* kAnalysingTitle = "Analysing white matter topology within VOI";
inline constexpr const char* kLocatingTitle = "Locating handles within VOI";
inline constexpr const char* kRemovingSatellitesTitle = "Removing satellite volumes within VOI";
inline constexpr const char* kFillingCavitiesTitle = "Filling cavities within VOI";
inline constexpr const char* kExtractingVoi = "Extracting VOI....";
// Both locating notices begin with "Done." to close a preceding progress text, then name the
// algorithm, then end with the heading above the co-ordinates.
inline constexpr const char* kLocatingByRemoving =
    "Done.\nLocating with \"Remove Matter\" algorithm... \nCo-ordinates within VOI :\n";
inline constexpr const char* kLocatingByAdding =
    "Done.\nLocating with \"Add Matter\" algorithm... \nCo-ordinates within VOI :\n";
inline constexpr const char* kUnableToAnalyse = "Unable to analyse topology!";
// These two errors name the command to run first, deleting satellites or filling cavities, before
// the analysis can go on.
inline constexpr const char* kMoreThanOneVolume =
    "Error - VOI contains more than one contiguous volume.\nDelete satellite volumes and try again";
inline constexpr const char* kContainsCavities =
    "Error - White matter in VOI contains cavities.\nFill cavities and try again";
inline constexpr const char* kTopologyOutOfMemory = "Out of memory!";
inline constexpr const char* kEnclosedGrayReplaced =
    "Warning - Filling the cavities resulted in enclosed gray matter being\nreplaced by white "
    "matter.  Hence the gray matter graph will be deleted.\nYou can grow gray matter again to "
    "generate a new graph.";
inline constexpr const char* kDeleteSatellitesStatus =
    "Deletes all but the largest contiguous white matter volume within the VOI";
inline constexpr const char* kFillCavitiesStatus =
    "Fills all cavities in white matter within the VOI. Enclosed CSF is converted to white.";

// ---- threshold tool
inline constexpr const char* kThresholdStatus =
    "Classify within VOI - above threshold = White, below = Unknown";

}  // namespace sulcan::msg
