# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for every target of the project.
add_library(quorvane_warnings INTERFACE)
if(MSVC)
    target_compile_options(quorvane_warnings INTERFACE /W4 /utf-8)
else()
    target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Qt Test's QSKIP(message) is a variadic macro called with its one named argument, which
    # clang's -Wpedantic reports at every skip.
    target_compile_options(quorvane_warnings INTERFACE -Wno-gnu-zero-variadic-macro-arguments)
endif()
target_compile_definitions(quorvane_warnings INTERFACE QT_NO_FOREACH QT_NO_CAST_FROM_ASCII
                                                       QT_NO_CAST_TO_ASCII)
