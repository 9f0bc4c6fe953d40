# SPDX-License-Identifier: GPL-3.0-or-later
# One static library per layer, from the sources listed for it (below src/). A source file in
# the layer's folder that is not listed fails the configure, so a new file cannot be left out;
# files listed after OUTSIDE are in the folder but built into another target.
function(quorvane_layer name dir)
    cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "OUTSIDE")
    set(sources ${layer_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE present RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    foreach(file IN LISTS present)
        if(NOT file IN_LIST sources AND NOT file IN_LIST layer_OUTSIDE)
            message(FATAL_ERROR "${file} is in ${dir}/ but not listed for ${name}")
        endif()
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PRIVATE quorvane_warnings)
endfunction()
