/*
 * Backs the "Make movie" dialog with plain state: four edit texts, the file choosers that fill two
 * of them, and the check that turns them into MovieSettings. The constructor fills the texts from
 * the project, or with defaults in the 3D folder when there is none. SetText, used by the
 * constructor and both Browse methods, trims the name fields. Ok checks the size, stores the
 * accepted values and writes them back to the project if there is one; only after that does
 * settings() return them. MovieScriptFormatText stands apart from the model and only supplies the
 * help text.
 */
#include "viewer3d/movie_dialog.h"

#include "platform/ranged_field.h"
#include "platform/text.h"

namespace sulcan {

namespace m = msg::movie_dialog;

// The string is built once, on the first call, and the reference stays valid for the rest of the
// program; its lines end in a carriage return and line feed, and its field numbers count from 1.
const std::string& MovieScriptFormatText() {
    static const std::string text =
        "The script file holds one line for each frame, terminated by a line feed,\r\n"
        "or a carriage return / line feed pair.  Comment lines start with \"%\" and can\r\n"
        "be placed anywhere in the file.  The first non-comment line must read "
        "\"SulcanMovie\".\r\n"
        "\r\n"
        "A partial list of fields may be supplied for any frame - previous or current\r\n"
        "values will be used for any omitted fields. For example, a spinning mesh\r\n"
        "can be specified with a script file that contains only the first three columns,\r\n"
        "which define the mesh rotation.\r\n"
        "\r\n"
        "All fields are delimited by any number of tabs and/or spaces.\r\n"
        "An asterisk (\"*\") in any field position means \"Use the last value\"\r\n"
        "or the current viewer setting of no value has yet been specified in the script.\r\n"
        "\r\n"
        "The fields are as parsed in order listed below... the letter in brackets denotes\r\n"
        "the field type... (f) is a floating point number, (b) is a boolean value - zero for "
        "FALSE\r\n"
        "or any other value for TRUE. Boolean fields are scanned as integer values so don't "
        "use\r\n"
        "a floating point value with decimals here.\r\n"
        "\r\n"
        "In the following text, \"MaxDim\" is defined as the largest distance of any point in\r\n"
        "the mesh from the mesh's center point\r\n"
        "\r\n"
        "Interpolation between two states can be performed by inserting a line reading:\r\n"
        "        \"interpolate N\"\r\n"
        "where N is the number of interpolated frames to insert (at least 1).\r\n"
        "\r\n"
        "Fields:\r\n"
        "\r\n"
        "1-3      (f) Mesh rotation about the X, Y and Z axes in degrees (-360 to 360)\r\n"
        "4-5      (f) Pan X and Y (-50 to 50)\r\n"
        "6        (f) Zoom (0.01 to 100)\r\n"
        "7        (b) Use lighting\r\n"
        "8        (b) Show lights\r\n"
        "9        (b) Highlight the current point\r\n"
        "10       (b) Highlight the current slice\r\n"
        "11       (b) Smooth shading (TRUE) or flat shading (FALSE)\r\n"
        "12       (b) Points only (TRUE) or solid (FALSE)\r\n"
        "13       (f) Material gloss (0 to 1)\r\n"
        "14-17    (f) Global ambient light red, green, blue and alpha (0 to 1)\r\n"
        "18-25    (b) Light on, for lights 1 to 8\r\n"
        "26-57    (f) Ambient red, green, blue and alpha of lights 1 to 8, four fields per "
        "light (0 to 1)\r\n"
        "58-89    (f) Diffuse red, green, blue and alpha of lights 1 to 8, four fields per "
        "light (0 to 1)\r\n"
        "90-121   (f) Specular red, green, blue and alpha of lights 1 to 8, four fields per "
        "light (0 to 1)\r\n"
        "122-169  (f) Six fields for each of lights 1 to 8:\r\n"
        "             position X, Y and Z as multiples of MaxDim (-9 to 9);\r\n"
        "             type: 0 for a wall of light, 1 for a spotlight or point source;\r\n"
        "             spot cut-off angle in degrees (0 to 180, 180 for a point source);\r\n"
        "             spot focus (0 to 128)\r\n"
        "170-193  (f) Spot direction X, Y and Z of lights 1 to 8, three fields per light "
        "(-1000 to 1000)\r\n";
    return text;
}

MovieDialogModel::MovieDialogModel(ProjectSettings* project, FileLocations& locations, Ui& ui)
    : project_(project), locations_(locations), ui_(ui) {
    if (project_) {
        // Width and height go straight into texts_ as decimal digits; only the names pass through
        // SetText, so only they are cut to kNameChars characters.
        texts_[kWidth] = std::to_string(project_->movieFrameWidth());
        texts_[kHeight] = std::to_string(project_->movieFrameHeight());
        SetText(kScript, project_->FileName(ProjectFile::MovieScript, true));
        SetText(kBase, project_->FileName(ProjectFile::MovieImage, true));
    } else {
        texts_[kWidth] = "320";
        texts_[kHeight] = "200";
        SetText(kScript, locations_.PathIn(kLocation3D, m::kUntitledScript));
        SetText(kBase, locations_.PathIn(kLocation3D, m::kUntitledBase));
    }
}

void MovieDialogModel::SetText(int field, std::string text) {
    // field must be one of the four Field values, because it indexes texts_ unchecked; the width
    // and height texts are kept whole, so their checks wait for Ok.
    if (field == kScript || field == kBase) text = TruncateUtf8Chars(text, kNameChars);
    texts_[size_t(field)] = std::move(text);
}

void MovieDialogModel::BrowseScript() {
    FileRequest r;
    r.mode = FileRequest::Mode::Open;
    r.title = m::kScriptTitle;
    r.filter = m::kScriptFilter;
    r.initialPath = texts_[kScript];
    r.fileMustExist = true;
    r.pathMustExist = true;
    // A cancelled chooser gives no choice and leaves the text unchanged; a choice also goes
    // through SetText and its truncation.
    if (const std::optional<FileChoice> c = ui_.ChooseFile(r)) SetText(kScript, c->path);
}

void MovieDialogModel::BrowseBase() {
    FileRequest r;
    r.mode = FileRequest::Mode::Save;
    r.title = m::kBaseTitle;
    r.filter = m::kBaseFilter;
    r.defaultExtension = m::kBaseExtension;
    r.initialPath = texts_[kBase];
    r.askBeforeOverwrite = true;
    r.pathMustExist = true;
    if (const std::optional<FileChoice> c = ui_.ChooseFile(r)) SetText(kBase, c->path);
}

int MovieDialogModel::Ok() {
    const std::optional<double> width =
        RangedField::Integer(kMinWidth, kMaxWidth).Read(texts_[kWidth], ui_);
    // Width is checked before height, so with a width of "2000" (over 1600) the call returns
    // kWidth, which is 2, without reading the height, and leaves accepted_ and the project
    // untouched.
    if (!width) return kWidth;
    const std::optional<double> height =
        RangedField::Integer(kMinHeight, kMaxHeight).Read(texts_[kHeight], ui_);
    if (!height) return kHeight;
    // Braced in the order of MovieSettings's members: script, baseName, width, height; the names
    // are taken as they stand, with no check here that they exist.
    accepted_ = {texts_[kScript], texts_[kBase], int(*width), int(*height)};
    locations_.RecordLastLocation(kLocation3D, accepted_.baseName);
    if (project_) {
        project_->SetMovieFrameSize(accepted_.width, accepted_.height);
        project_->SetFileName(ProjectFile::MovieScript, accepted_.script);
        project_->SetFileName(ProjectFile::MovieImage, accepted_.baseName);
    }
    // -1 cannot be a field index, so the caller can tell acceptance from a refused field.
    return -1;
}

MovieSettings MovieDialogModel::settings() const {
    // Before a successful Ok this is a default MovieSettings: empty names and 320 × 200.
    return accepted_;
}

}  // namespace sulcan
