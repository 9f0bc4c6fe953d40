# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages the project needs, by purpose. Sourced by the other scripts.
# Building: compiler, CMake, Ninja and Qt 6 (Core, Gui, Widgets, Concurrent, Test).
QUORVANE_BUILD_PACKAGES="g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev"
# Vector pictures: Qt SVG for SVG files, Poppler's Qt 6 interface for PDF pages, zlib for
# compressed SVG and pkg-config to find Poppler.
QUORVANE_BUILD_PACKAGES="$QUORVANE_BUILD_PACKAGES qt6-svg-dev libpoppler-qt6-dev zlib1g-dev pkg-config"
# The X11 clipboard, read through a connection of the program's own off the GUI thread: libxcb.
QUORVANE_BUILD_PACKAGES="$QUORVANE_BUILD_PACKAGES libxcb1-dev"
# Running: a Japanese Gothic font for the captions, fontconfig to find it, and the toolkit's
# own translations for the buttons of the common dialogs, Qt's readers for TIFF and WebP, and
# libxcb, which the program links for its own clipboard connection.
QUORVANE_RUN_PACKAGES="fonts-ipafont-gothic fontconfig qt6-translations-l10n qt6-image-formats-plugins"
QUORVANE_RUN_PACKAGES="$QUORVANE_RUN_PACKAGES libxcb1"
# Testing: a real X server and tools that send real input to the program's window, take
# screenshots of it (imagemagick) and read it as a screen reader does (the accessibility bus
# of at-spi2-core on a session bus of dbus-daemon).
QUORVANE_TEST_PACKAGES="xvfb xauth xdotool x11-utils imagemagick at-spi2-core dbus-daemon man-db"
# Packaging: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses to find the package's
# library dependencies, and strip (binutils); and the checks of the built package: lintian,
# appstreamcli (appstream) for its AppStream metadata, desktop-file-validate
# (desktop-file-utils) for its desktop entry.
QUORVANE_PACKAGE_PACKAGES="dpkg-dev file binutils lintian appstream desktop-file-utils"
# Benchmarking: Google Benchmark, and for the whole-process figures an X server, xev (in
# x11-utils) to see the window mapped, and pkg-config to name the Qt version in the table.
QUORVANE_BENCH_PACKAGES="libbenchmark-dev xvfb x11-utils pkg-config"
# Sanitizer build (the asan preset): clang with its sanitizer run-time, whose UBSan also sees
# float-to-integer overflow; valgrind for the memcheck pass over the pictures (scripts/valgrind.sh).
QUORVANE_CHECK_PACKAGES="clang-14 libclang-rt-14-dev valgrind"
# Static analysis: clang-tidy for scripts/tidy.sh.
QUORVANE_TIDY_PACKAGES="clang-tidy-14"
# Fuzzing: libFuzzer for clang besides the sanitizer build's packages.
QUORVANE_FUZZ_PACKAGES="clang-14 libfuzzer-14-dev libclang-rt-14-dev"
