# The application sits on top of the engine and the 3D viewer: no source below it may include
# a header of app/, and no library below it may link the application's libraries.
# Run by ctest as: cmake -DSOURCE_DIR=<source root> -P check_layers.cmake
set(below_app viewer3d volume scan project segment mesh)

set(offences "")
foreach(folder IN LISTS below_app)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
       "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
    foreach(line IN LISTS includes)
      string(APPEND offences "\n  ${source}: ${line}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE build_files "${SOURCE_DIR}/${folder}/CMakeLists.txt")
  foreach(build_file IN LISTS build_files)
    file(STRINGS "${build_file}" links REGEX "(^|[^a-z_])sulcan_app")
    foreach(line IN LISTS links)
      string(APPEND offences "\n  ${build_file}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "These reach up into app/ from below it:${offences}")
endif()
