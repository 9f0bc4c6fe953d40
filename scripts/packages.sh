# Debian packages the project needs, by purpose. Sourced by the other scripts.
# Building: compiler, CMake, Ninja and Qt 6 (Core, Gui, Widgets, Test).
QUORVANE_BUILD_PACKAGES="g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev"
# Running: a Japanese Gothic font for the captions, and fontconfig to find it.
QUORVANE_RUN_PACKAGES="fonts-ipafont-gothic fontconfig"
# Testing: a real X server and tools that send real input to the program's window.
QUORVANE_TEST_PACKAGES="xvfb xauth xdotool x11-utils"
