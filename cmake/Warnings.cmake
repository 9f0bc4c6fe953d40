# Warnings for every target of the project.
add_library(quorvane_warnings INTERFACE)
if(MSVC)
    target_compile_options(quorvane_warnings INTERFACE /W4 /utf-8)
else()
    target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
endif()
target_compile_definitions(quorvane_warnings INTERFACE QT_NO_FOREACH QT_NO_CAST_FROM_ASCII
                                                       QT_NO_CAST_TO_ASCII)
