# What `cmake --install` puts where: the program everywhere, and on freedesktop systems its
# desktop entry, its icon in the hicolor theme and its man page.
include(GNUInstallDirs)

install(TARGETS quorvane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Windows has no place for these; its icon and version live in the executable's resource.
if(UNIX AND NOT APPLE)
    set(quorvane_resources "${PROJECT_SOURCE_DIR}/resources")

    install(FILES "${quorvane_resources}/quorvane.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

    set(icon_theme "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
    install(FILES "${quorvane_resources}/icons/quorvane.svg"
            DESTINATION "${icon_theme}/scalable/apps")
    foreach(size IN ITEMS 16 32 48 64 128 256)
        install(FILES "${quorvane_resources}/icons/quorvane-${size}.png"
                DESTINATION "${icon_theme}/${size}x${size}/apps"
                RENAME quorvane.png)
    endforeach()

    # The page's header carries the version, taken from the one version record.
    set(QUORVANE_MAN_VERSION
        "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
    set(man_page "${PROJECT_BINARY_DIR}/man/quorvane.1")
    configure_file("${quorvane_resources}/quorvane.1" "${man_page}" @ONLY)

    # Debian policy wants man pages compressed; -n keeps the archive free of time stamps so
    # that two builds give the same bytes.
    find_program(QUORVANE_GZIP gzip)
    if(QUORVANE_GZIP)
        add_custom_command(OUTPUT "${man_page}.gz"
                           COMMAND "${QUORVANE_GZIP}" -9 -n -f -k "${man_page}"
                           DEPENDS "${man_page}"
                           COMMENT "Compressing the man page")
        add_custom_target(quorvane_man_page ALL DEPENDS "${man_page}.gz")
        install(FILES "${man_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    else()
        install(FILES "${man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endif()
endif()
