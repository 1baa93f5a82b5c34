#pragma once
// What File > "New project" makes of a document once it holds the project's name and anatomy;
// the command line's new-project makes the same.
#include "project/file_locations.h"

namespace sulcan {

class CSulcanDoc;

// The whole volume as VOI, an empty classification saved nowhere yet, the volume size, and
// the other files named after the project in the folders of their locations (a relative
// location's folder is made when missing). The project counts as valid afterwards.
void SetUpNewProject(CSulcanDoc& doc, const FileLocations& locations);

}  // namespace sulcan
