/*
 * Holds the user-visible text of the volume subsystem as constexpr C strings, grouped by topic:
 * status-line formats, undo and journal messages, anatomy file dialogs and classification file
 * dialogs. Nothing here has state or an order of use. Entries that contain printf conversions need
 * a formatting call whose arguments match them in count and type, while the others are shown as
 * they stand. Several long messages are built from adjacent literals, which the compiler joins
 * into one string.
 */
#pragma once
// Texts the volume subsystem shows, in one place so tests compare against the same strings.

namespace sulcan::msg {

inline constexpr const char* kOutOfMemoryTerminate =
    "Error - out of memory. Application must terminate";
inline constexpr const char* kGrayFunctionsUnavailable =
    "Gray matter functions not available!\n(Probably due to a lack of memory)";
// Takes three ints, each printed at least three digits wide with leading zeros, so 7 becomes 007
// and 1234 stays 1234.
inline constexpr const char* kCursorStatusFormat = "XYZ(BGR)=(%03d,%03d,%03d)";
// Takes six ints, two bracketed triples joined by a dash, each padded like the cursor format:
// 1,2,3 and 40,50,60 print as (001,002,003)-(040,050,060).
inline constexpr const char* kVoiStatusFormat = "VOI: (%03d,%03d,%03d)-(%03d,%03d,%03d)";

// Undo
inline constexpr const char* kUndone = "Undone: ";
// Like kUndone above, it ends in a colon and a space so that the step's name can follow it
// directly.
inline constexpr const char* kRedone = "Redone: ";
// It starts with a space so it can be appended straight after an undone or redone step's name, as
// can kGrayLayersGone below.
inline constexpr const char* kGrayLayersBack = " (the grown gray layers are back)";
inline constexpr const char* kGrayLayersGone = " (the grown gray layers went with it)";
// The escaped quotes put the preference's name in double quotes in the shown text.
inline constexpr const char* kUndoStepTooLarge =
    "Undo history cleared: this change needs more than the \"Undo memory\" preference allows";
// It ends in a colon and a space so that the saved path can follow.
inline constexpr const char* kJournalSaved = "Edit journal saved: ";
// It takes one string argument for %s.
inline constexpr const char* kUnableToSaveJournal = "Unable to save the edit journal %s";
// Every character of this text, including the leading '#', is part of the journal's first line.
inline constexpr const char* kJournalHead =
    "# Sulcan edit journal: one operation per line; an indented line belongs to the step above";

// Anatomy file
inline constexpr const char* kAnatomyFilter =
    "Volume Anatomy Files (*.dat, *.*)|*.dat;*.*||";
// This is the default file name offered in the anatomy file dialog.
inline constexpr const char* kAnatomyDefaultName = "vAnatomy.dat";
// The allowed range appears only as text, and each of the two lines ends in a newline.
inline constexpr const char* kAnatomyDimensionsOutOfRange =
    "Error: Volume anatomy dimensions fall outside allowable range\n"
    "Allowable range is 1x1x1 to 1023x1023x1023\n";

inline constexpr const char* kUnableToLoadAnatomy = "Unable to load volume anatomy!";
inline constexpr const char* kInsufficientMemory = "Insufficient memory!";
inline constexpr const char* kSelectNewAnatomy = "Select new volume anatomy file";
// It differs from kSaveClassChanges only by the word "volume".
inline constexpr const char* kSaveClassBeforeAnatomy =
    "Save changes to current classification volume / VOI definition?";
// It differs from kUnableToSaveClassContinue by the closing "(Changes will be lost)".
inline constexpr const char* kUnableToSaveContinue =
    "Warning - unable to save classification!\nContinue anyway? (Changes will be lost)";
inline constexpr const char* kMismatchCaption = "Anatomy file size mismatch";
// These are three separate paragraphs in an array fixed at three. The labels kEmptyClassification,
// kResizeClassification and kCancel below match the three choices that the second paragraph names.
inline constexpr const char* kMismatchLines[3] = {
    "The new anatomy file has different dimensions from the currently loaded anatomy.  The "
    "classification volume will therefore not fit.",
    "You can either cancel loading this anatomy, continue with an empty classification volume, "
    "or resize the current classification to fit.",
    "You will be given the option of saving changes to the current classification before "
    "resizing / clearing if you choose to proceed."};
inline constexpr const char* kEmptyClassification = "Empty Classification";
inline constexpr const char* kResizeClassification = "Resize Classification";
inline constexpr const char* kCancel = "Cancel";
// The trailing ellipsis marks text shown while the save runs.
inline constexpr const char* kSavingVoiAsAnatomy = "Saving VOI as anatomy volume...";
inline constexpr const char* kSaveVoiCaption = "Save VOI as Anatomy Volume";
inline constexpr const char* kSaveVoiHeaderCaption = "Save VOI as anatomy volume";
inline constexpr const char* kUnableToOpenForWriting = "Unable to open output file for writing!";
// The %s takes one string, placed on the line after the fixed text, as in kProblemSavingVoi.
inline constexpr const char* kProblemWritingAnatomyHeader = "Problem writing anatomy file header\n%s";
inline constexpr const char* kProblemSavingVoi = "Problem saving VOI volume.\n%s";
inline constexpr const char* kCouldNotDeleteFailed = "Could not delete failed output file";

// Classification file
inline constexpr const char* kClassFilter =
    "Classification Volume Files (*.class, *.*)|*.class;*.*||";
inline constexpr const char* kErrorCaption = "Error!";
inline constexpr const char* kClassLoadErrorCaption = "Class load error!";
inline constexpr const char* kCouldNotOpenClassFile = "Could not open class file";
inline constexpr const char* kCouldNotAllocateTemp = "Could not allocate temp buffer";
inline constexpr const char* kBadVersionNumber = "Bad version number on 200 check";
inline constexpr const char* kMinorNotRead = "Minor version numbers not read";
inline constexpr const char* kVersionRefused = "Version !=2 or Minor !=1 or 2";
inline constexpr const char* kCouldNotReadVersion = "Could not read version info";
inline constexpr const char* kGotHereNotOkay = "Got here - not okay!";
// Its doubled newlines give blank lines between paragraphs when the joined text is shown.
inline constexpr const char* kClassSizeMismatch =  // string 61218
    "Warning: Classification dimensions do not match currently loaded anatomy\n\n"
    "Select OK to resize classification, or Cancel to abandon loading.\n\n"
    "Resizing means cropping or padding the classification with zeroes.\n"
    "No automatic changes will be made to the classification file on disk.\n"
    "You will be prompted for a new name when saving the classification.\n\n"
    "If you want to use an alternative classification file or an empty classification,\n"
    "select OK now, and then you can load or clear the classification\n"
    "when the project has loaded.";
inline constexpr const char* kFailedReadingClassFile =  // string 61219
    "Failed while trying to read classification file";
inline constexpr const char* kGrayNotSaved =  // string 61217
    "Note - Gray matter has been grown but none saved.\n\nOK to leave this gray matter unsaved?";
inline constexpr const char* kSaveClassCaption = "Save Classification Volume";
inline constexpr const char* kUnableToOpenOutput = "Unable to open output file!";
// It takes two strings in order: the file name, then the error text, each in square brackets.
inline constexpr const char* kFilenameError = "Filename: [%s]\nError: [%s]";
inline constexpr const char* kOutOfMemory = "Out of memory!";
// This and kProblemSavingClassPlane each take one string after a newline, while
// kProblemSavingClass takes none.
inline constexpr const char* kProblemSavingClassHeader = "Problem saving Classification Volume\n%s";
inline constexpr const char* kProblemSavingClassPlane = "Problem saving classification volume.\n%s";
inline constexpr const char* kProblemSavingClass = "Problem saving Classification Volume";
inline constexpr const char* kSavingClassification = "Saving classification volume...";
inline constexpr const char* kSaveClassChanges =
    "Save changes to current classification / VOI definition?";
inline constexpr const char* kUnableToSaveClassContinue =
    "Warning - unable to save classification!\nContinue anyway?";
inline constexpr const char* kSelectClassificationFile = "Select classification file";
inline constexpr const char* kLoadingClassificationFailed = "Loading of classification failed!";
inline constexpr const char* kUnableToSaveClass = "Warning - unable to save classification!";
// The extension includes its leading dot and is spelled with a capital C as written.
inline constexpr const char* kClassExtension = ".Class";

}  // namespace sulcan::msg
