# SPDX-License-Identifier: GPL-3.0-or-later
# The floors link one way: model <- picture <- platform <- dialogs <- main_window <- app. A source of one
# floor that includes a header of a higher floor breaks that picture, so it fails here.
#
#   cmake -DQUORVANE_ROOT=<source dir> -P cmake/CheckLayers.cmake
#
# Looks at src/<floor>/ and tests/<floor>/ (which use the floor they test and the ones below);
# exits with an error listing every offending include.
set(QUORVANE_LAYERS model picture platform dialogs main_window app)

function(quorvane_check_layers root)
    set(offences "")
    foreach(area src tests)
        foreach(layer IN LISTS QUORVANE_LAYERS)
            list(FIND QUORVANE_LAYERS ${layer} rank)
            file(GLOB_RECURSE sources "${root}/${area}/${layer}/*.cpp" "${root}/${area}/${layer}/*.h")
            foreach(source IN LISTS sources)
                file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
                foreach(line IN LISTS includes)
                    string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*$" "\\1" included "${line}")
                    list(FIND QUORVANE_LAYERS ${included} includedRank)
                    if(includedRank GREATER rank)
                        file(RELATIVE_PATH where "${root}" "${source}")
                        string(STRIP "${line}" line)
                        list(APPEND offences "${where}: ${line} (${layer} may not use ${included})")
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endforeach()
    # The two metafile record decoders share the core in picture/metafile/, never each other.
    foreach(pair "wmf;emf" "emf;wmf")
        list(GET pair 0 decoder)
        list(GET pair 1 other)
        file(GLOB_RECURSE sources "${root}/src/picture/${decoder}/*.cpp" "${root}/src/picture/${decoder}/*.h")
        foreach(source IN LISTS sources)
            # Neither the other decoder's folder nor a header named after the other kind.
            string(SUBSTRING "${other}" 0 1 initial)
            string(TOUPPER "${initial}" initial)
            string(SUBSTRING "${other}" 1 -1 rest)
            set(prefix "${initial}${rest}")
            file(STRINGS "${source}" includes REGEX
                 "^[ \t]*#[ \t]*include[ \t]*\"(picture/${other}/|([^\"]*/)?${prefix}[A-Za-z0-9_]*\\.h\")")
            foreach(line IN LISTS includes)
                file(RELATIVE_PATH where "${root}" "${source}")
                string(STRIP "${line}" line)
                list(APPEND offences "${where}: ${line} (${decoder}/ may not use ${other}/ or its headers)")
            endforeach()
        endforeach()
    endforeach()
    # The core sits under both decoders and uses neither.
    file(GLOB_RECURSE sources "${root}/src/picture/metafile/*.cpp" "${root}/src/picture/metafile/*.h")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"picture/(wmf|emf)/")
        foreach(line IN LISTS includes)
            file(RELATIVE_PATH where "${root}" "${source}")
            string(STRIP "${line}" line)
            list(APPEND offences "${where}: ${line} (metafile/ may not use a decoder)")
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n  " text)
        message(FATAL_ERROR "A lower floor includes a higher one:\n  ${text}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    if(NOT QUORVANE_ROOT)
        message(FATAL_ERROR "usage: cmake -DQUORVANE_ROOT=<source dir> -P CheckLayers.cmake")
    endif()
    quorvane_check_layers("${QUORVANE_ROOT}")
endif()
