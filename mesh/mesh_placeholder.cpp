// The mesh build library; its sources are listed in CMakeLists.txt.
