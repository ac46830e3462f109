# The layering of the source folders: a folder may include only its own
# headers and those of the folders before it in MUROLUX_LAYERS, and so the core
# (image/ to tiling/) never includes app/ or cli/. A test folder tests/X may
# include what its program links: the folders up to X (and any tests/ helper).
# Linking catches upward calls; this check also catches header-only ones.
#
# Run at configure time (include this file, then murolux_check_layering(DIR))
# and on every build that changes a source (cmake -DSOURCE_DIR=DIR -P this file).

set(MUROLUX_LAYERS image layers proc io document stencil tiling app cli)

function(murolux_check_layering source_dir)
  set(violations "")
  foreach(folder IN LISTS MUROLUX_LAYERS)
    list(FIND MUROLUX_LAYERS ${folder} rank)
    file(GLOB_RECURSE files
      ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.cpp
      ${source_dir}/tests/${folder}/*.h ${source_dir}/tests/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
        string(REGEX REPLACE "/.*$" "" top "${header}")
        list(FIND MUROLUX_LAYERS ${top} top_rank)
        if(top_rank GREATER rank)
          file(RELATIVE_PATH name ${source_dir} ${file})
          string(APPEND violations "\n  ${name} includes \"${header}\": ${top}/ is above ${folder}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(violations)
    string(REPLACE ";" " < " order "${MUROLUX_LAYERS}")
    message(FATAL_ERROR "Layering broken (each folder may include only itself and the folders "
                        "before it: ${order}):${violations}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  murolux_check_layering(${SOURCE_DIR})
  if(STAMP)
    file(TOUCH ${STAMP})
  endif()
endif()
