# Installation as a desktop program and the Debian package.
#
#   cmake --install build --prefix ~/.local     (no root needed)
#   cd build && cpack -G DEB                    (quorvelle_<version>_<arch>.deb)
#
# Layout under the prefix: the executable in lib/quorvelle/ with the install marker beside it (an installed copy
# keeps its settings in ~/.config/quorvelle, see src/app/ProgramFiles.h) and a relative link to it in bin/; the
# desktop entry, the AppStream metadata, the icon at the icon theme's sizes, the manual page and the package's
# copyright and changelog under share/.

include(${CMAKE_CURRENT_LIST_DIR}/Releases.cmake)

set(QUORVELLE_APP_ID org.quorvelle.Quorvelle)
set(QUORVELLE_DATA_DIR ${CMAKE_SOURCE_DIR}/data)
set(QUORVELLE_GENERATED_DIR ${CMAKE_BINARY_DIR}/share)

# The tool that draws the program's icon at the icon theme's sizes, run at build time.
add_executable(quorvelle_iconwriter ${CMAKE_SOURCE_DIR}/tools/IconWriter.cpp)
target_link_libraries(quorvelle_iconwriter PRIVATE quorvelle_ui)

set(QUORVELLE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUORVELLE_ICON_DIR ${QUORVELLE_GENERATED_DIR}/icons/hicolor)
set(QUORVELLE_ICON_FILES)
foreach(size ${QUORVELLE_ICON_SIZES})
    list(APPEND QUORVELLE_ICON_FILES ${QUORVELLE_ICON_DIR}/${size}x${size}/apps/${QUORVELLE_APP_ID}.png)
endforeach()
# Qt needs a platform even to paint into images; leaks of a sanitizer build do not matter for this tool.
add_custom_command(OUTPUT ${QUORVELLE_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
        $<TARGET_FILE:quorvelle_iconwriter> ${QUORVELLE_ICON_DIR} ${QUORVELLE_APP_ID}
    DEPENDS quorvelle_iconwriter
    COMMENT "Drawing the program icon for the icon theme"
    VERBATIM)
add_custom_target(quorvelle_icons ALL DEPENDS ${QUORVELLE_ICON_FILES})

configure_file(${QUORVELLE_DATA_DIR}/quorvelle.desktop.in
    ${QUORVELLE_GENERATED_DIR}/applications/${QUORVELLE_APP_ID}.desktop @ONLY)
configure_file(${QUORVELLE_DATA_DIR}/quorvelle.metainfo.xml.in
    ${QUORVELLE_GENERATED_DIR}/metainfo/${QUORVELLE_APP_ID}.metainfo.xml @ONLY)
# The manual page and the changelog, compressed as Debian wants them: gzip -9, without name or time stamp.
find_program(QUORVELLE_GZIP gzip REQUIRED)
set(QUORVELLE_DOC_DIR ${QUORVELLE_GENERATED_DIR}/doc)
configure_file(${QUORVELLE_DATA_DIR}/doc/quorvelle.1.in ${QUORVELLE_DOC_DIR}/quorvelle.1 @ONLY)
configure_file(${QUORVELLE_DATA_DIR}/doc/changelog ${QUORVELLE_DOC_DIR}/changelog COPYONLY)
foreach(doc quorvelle.1 changelog)
    execute_process(COMMAND ${QUORVELLE_GZIP} -9nkf ${QUORVELLE_DOC_DIR}/${doc} RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
        message(FATAL_ERROR "gzip ${doc}: ${gzip_result}")
    endif()
endforeach()
# The bin/ entry is a relative link, made here and installed as a link.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
file(CREATE_LINK ../lib/quorvelle/quorvelle ${CMAKE_BINARY_DIR}/links/quorvelle SYMBOLIC)

install(TARGETS quorvelle RUNTIME DESTINATION lib/quorvelle)
# The file name is ProgramFiles::InstallMarker.
install(FILES ${QUORVELLE_DATA_DIR}/installed DESTINATION lib/quorvelle)
install(FILES ${CMAKE_BINARY_DIR}/links/quorvelle DESTINATION bin)
install(FILES ${QUORVELLE_GENERATED_DIR}/applications/${QUORVELLE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${QUORVELLE_GENERATED_DIR}/metainfo/${QUORVELLE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${QUORVELLE_ICON_SIZES})
    install(FILES ${QUORVELLE_ICON_DIR}/${size}x${size}/apps/${QUORVELLE_APP_ID}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QUORVELLE_DATA_DIR}/quorvelle.svg DESTINATION share/icons/hicolor/scalable/apps
    RENAME ${QUORVELLE_APP_ID}.svg)
install(FILES ${QUORVELLE_DOC_DIR}/quorvelle.1.gz DESTINATION share/man/man1)
# The main window as tests/e2e/tst_Screenshot takes it on Xvfb.
install(FILES ${QUORVELLE_DATA_DIR}/screenshots/main-window.png DESTINATION share/doc/quorvelle/screenshots)
install(FILES ${QUORVELLE_DATA_DIR}/doc/copyright ${QUORVELLE_DOC_DIR}/changelog.gz DESTINATION share/doc/quorvelle)

# The Debian package. Its dependencies come from dpkg-shlibdeps (package dpkg-dev) on the executable, plus what
# Qt loads at run time: the platform plugins (only a Recommends of libqt6gui6, so missing from an install without
# recommends, where the program could not start) and Qt's own translations, for its dialogs in French.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelle)
set(CPACK_PACKAGE_VENDOR "Quorvelle")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "L'équipe Quorvelle <dev@quorvelle.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "L'équipe Quorvelle <dev@quorvelle.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "changement automatique du fond d'écran / automatic wallpaper changer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Quorvelle se loge dans la zone de notification et change le fond d'écran
tout seul, à intervalles réguliers, à partir d'une liste d'images JPEG et BMP.
La même liste alimente une visionneuse plein écran. Interface en français.
.
Quorvelle lives in the notification area and changes the desktop wallpaper
by itself, at regular intervals, from a list of JPEG and BMP pictures. The
same list feeds a full-screen viewer. French user interface.]=])
include(CPack)

# The screenshot test compares the main window with the shipped screenshot and leaves a fresh one in the build tree.
if(TARGET tst_Screenshot)
    target_compile_definitions(tst_Screenshot PRIVATE QUORVELLE_DATA_DIR="${QUORVELLE_DATA_DIR}"
        QUORVELLE_GENERATED_DIR="${QUORVELLE_GENERATED_DIR}")
endif()

# The installation tests run cmake --install and cpack on this build.
foreach(test tst_Install tst_InstalledCopy)
    if(TARGET ${test})
        add_dependencies(${test} quorvelle quorvelle_icons)
        target_compile_definitions(${test} PRIVATE QUORVELLE_BUILD_DIR="${CMAKE_BINARY_DIR}"
            QUORVELLE_APP_ID="${QUORVELLE_APP_ID}" QUORVELLE_CMAKE_COMMAND="${CMAKE_COMMAND}"
            QUORVELLE_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" QUORVELLE_VERSION="${PROJECT_VERSION}"
            QUORVELLE_BUILD_TYPE="${CMAKE_BUILD_TYPE}")
    endif()
endforeach()
