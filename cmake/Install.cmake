# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the program everywhere, and on freedesktop systems its
# desktop entry, AppStream metadata, icon in the hicolor theme, man pages, copyright and
# changelog.
include(GNUInstallDirs)

# The render process beside the program, where the program looks for it (a build that serves
# its requests in the program has none).
if(QUORVANE_RENDER_IN_PROCESS)
    install(TARGETS quorvane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
else()
    install(TARGETS quorvane quorvane-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

# Windows has no place for these; its icon and version live in the executable's resource.
if(UNIX AND NOT APPLE)
    set(quorvane_resources "${PROJECT_SOURCE_DIR}/resources")
    # The AppStream id; the desktop entry carries the same name so that software centres
    # match the two.
    set(quorvane_app_id io.github.quorvane.quorvane)

    install(FILES "${quorvane_resources}/${quorvane_app_id}.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    # The entry's earlier name stays, as a relative link, for associations and favourites
    # that still name it.
    file(CREATE_LINK "${quorvane_app_id}.desktop" "${PROJECT_BINARY_DIR}/quorvane.desktop"
         SYMBOLIC)
    install(FILES "${PROJECT_BINARY_DIR}/quorvane.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${quorvane_resources}/${quorvane_app_id}.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    # The project file's type; dpkg's trigger of shared-mime-info updates the database.
    install(FILES "${quorvane_resources}/${quorvane_app_id}.mime.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
            RENAME "${quorvane_app_id}.xml")

    set(icon_theme "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
    install(FILES "${quorvane_resources}/icons/quorvane.svg"
            DESTINATION "${icon_theme}/scalable/apps")
    foreach(size IN ITEMS 16 32 48 64 128 256)
        install(FILES "${quorvane_resources}/icons/quorvane-${size}.png"
                DESTINATION "${icon_theme}/${size}x${size}/apps"
                RENAME quorvane.png)
    endforeach()

    # Debian policy wants man pages and changelogs compressed; -n keeps the archive free of
    # time stamps so that two builds give the same bytes.
    find_program(QUORVANE_GZIP gzip)
    set(compressed_files)
    function(quorvane_install_compressed source destination)
        if(QUORVANE_GZIP)
            add_custom_command(OUTPUT "${source}.gz"
                               COMMAND "${QUORVANE_GZIP}" -9 -n -f -k "${source}"
                               DEPENDS "${source}"
                               COMMENT "Compressing ${source}")
            set(compressed_files ${compressed_files} "${source}.gz" PARENT_SCOPE)
            install(FILES "${source}.gz" DESTINATION "${destination}")
        else()
            install(FILES "${source}" DESTINATION "${destination}")
        endif()
    endfunction()

    # The pages' headers carry the version, taken from the one version record.
    set(QUORVANE_MAN_VERSION
        "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
    foreach(language IN ITEMS "" ja)
        set(section_dir "${language}/man1")
        set(man_page "${PROJECT_BINARY_DIR}/man/${section_dir}/quorvane.1")
        configure_file("${quorvane_resources}/man/${section_dir}/quorvane.1" "${man_page}" @ONLY)
        quorvane_install_compressed("${man_page}" "${CMAKE_INSTALL_MANDIR}/${section_dir}")
    endforeach()

    set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/quorvane")
    install(FILES "${quorvane_resources}/debian/copyright" DESTINATION "${doc_dir}")
    set(changelog "${PROJECT_BINARY_DIR}/doc/changelog.Debian")
    configure_file("${quorvane_resources}/debian/changelog" "${changelog}" COPYONLY)
    quorvane_install_compressed("${changelog}" "${doc_dir}")

    # The package is built by the project, not uploaded to Debian, so its first changelog
    # entry closes no "intent to package" bug.
    install(FILES "${quorvane_resources}/debian/lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME quorvane)

    if(compressed_files)
        add_custom_target(quorvane_compressed_docs ALL DEPENDS ${compressed_files})
    endif()
endif()
