# The Linux program /usr/bin/vantorel: the POSIX layer, dialogs drawn with
# FLTK (linked statically), its shared data folder, and a .deb made by CPack.
#
# The shared data folder is found relative to the executable, as the install
# directories place it (../share/vantorel from bin/), so an installation into
# any prefix (cmake --install --prefix DIR) finds its own.

include(GNUInstallDirs)
file(RELATIVE_PATH VANTOREL_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/vantorel")

# The layer itself needs nothing beyond the C library; its tests run with
# the other unit tests.
add_library(vantorel_posix_platform STATIC ${PROJECT_SOURCE_DIR}/src/platform/platform-posix.cc)
target_link_libraries(vantorel_posix_platform PUBLIC vantorel_core)
if(TARGET vantorel_tests)
  target_link_libraries(vantorel_tests PRIVATE vantorel_posix_platform)
endif()

option(VANTOREL_LINUX_PROGRAM "Build the Linux program (needs FLTK 1.3 and fontconfig)" ON)
find_program(FLTK_CONFIG fltk-config)
if(NOT VANTOREL_LINUX_PROGRAM)
  return()
endif()
if(NOT FLTK_CONFIG)
  message(WARNING "fltk-config not found (libfltk1.3-dev): the Linux program is not built")
  return()
endif()

execute_process(COMMAND ${FLTK_CONFIG} --includedir OUTPUT_VARIABLE FLTK_INCLUDE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${FLTK_CONFIG} --ldstaticflags OUTPUT_VARIABLE FLTK_STATIC_FLAGS
                OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(FLTK_STATIC_FLAGS UNIX_COMMAND "${FLTK_STATIC_FLAGS}")

add_executable(vantorel ${PROJECT_SOURCE_DIR}/src/platform/main-posix.cc
               ${PROJECT_SOURCE_DIR}/src/platform/platform-fltk.cc)
target_include_directories(vantorel SYSTEM PRIVATE ${FLTK_INCLUDE_DIR})
target_compile_definitions(vantorel PRIVATE VANTOREL_DATA_FROM_BIN="${VANTOREL_DATA_FROM_BIN}")
target_link_libraries(vantorel PRIVATE vantorel_posix_platform ${FLTK_STATIC_FLAGS})

install(TARGETS vantorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/package/linux/VNTRL.INI ${PROJECT_SOURCE_DIR}/package/VNTRL_Look.INI
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel)

# The language files and their companion look files in UTF-8, Linux's
# character set (the Windows distribution's are in code page 1252).
add_executable(vantorel_to_utf8 ${PROJECT_SOURCE_DIR}/cmake/to-utf8.cc)
target_link_libraries(vantorel_to_utf8 PRIVATE vantorel_core)
file(GLOB VANTOREL_LANGUAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/package/Language/*)
set(VANTOREL_UTF8_LANGUAGE_FILES)
foreach(source ${VANTOREL_LANGUAGE_FILES})
  get_filename_component(name ${source} NAME)
  set(target ${PROJECT_BINARY_DIR}/share/Language/${name})
  # The texts that explain the command line differ on Linux.
  set(linux_texts ${PROJECT_SOURCE_DIR}/package/linux/Language/${name})
  if(NOT EXISTS ${linux_texts})
    set(linux_texts)
  endif()
  add_custom_command(OUTPUT ${target}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/Language
                     COMMAND vantorel_to_utf8 ${source} ${target} ${linux_texts}
                     DEPENDS vantorel_to_utf8 ${source} ${linux_texts} VERBATIM)
  list(APPEND VANTOREL_UTF8_LANGUAGE_FILES ${target})
endforeach()
add_custom_target(vantorel_languages ALL DEPENDS ${VANTOREL_UTF8_LANGUAGE_FILES})
add_dependencies(vantorel vantorel_languages)
install(FILES ${VANTOREL_UTF8_LANGUAGE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/Language)
install(FILES ${PROJECT_SOURCE_DIR}/package/GUIDE.txt ${PROJECT_SOURCE_DIR}/package/ANLEITUNG.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorel)

# "Open with" in every freedesktop.org file manager, kept out of the menus.
install(FILES ${PROJECT_SOURCE_DIR}/package/linux/vantorel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page and the changelog, compressed as Debian wants them (gzip
# -9n: the same bytes in every build), and the copyright file in Debian's
# machine-readable form, made from LICENSE.
find_program(GZIP gzip REQUIRED)
set(VANTOREL_COMPRESSED)
foreach(source vantorel.1 changelog)
  set(target ${PROJECT_BINARY_DIR}/share/${source}.gz)
  add_custom_command(OUTPUT ${target}
                     COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/package/linux/${source} > ${target}
                     DEPENDS ${PROJECT_SOURCE_DIR}/package/linux/${source})
  list(APPEND VANTOREL_COMPRESSED ${target})
endforeach()
add_custom_target(vantorel_compressed_docs ALL DEPENDS ${VANTOREL_COMPRESSED})
install(FILES ${PROJECT_BINARY_DIR}/share/vantorel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/share/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorel)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE VANTOREL_LICENSE)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" VANTOREL_LICENSE_TERMS "${VANTOREL_LICENSE}")
string(REGEX REPLACE "\n\n" "\n.\n" VANTOREL_LICENSE_TERMS "${VANTOREL_LICENSE_TERMS}")
string(REGEX REPLACE "\n$" "" VANTOREL_LICENSE_TERMS "${VANTOREL_LICENSE_TERMS}")
string(REPLACE "\n" "\n " VANTOREL_LICENSE_TERMS "${VANTOREL_LICENSE_TERMS}")
file(WRITE ${PROJECT_BINARY_DIR}/share/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vantorel
Upstream-Contact: Vantorel developers <developers@vantorel.org>

Files: *
Copyright: 2026 The Vantorel developers
License: Expat
 ${VANTOREL_LICENSE_TERMS}
")
install(FILES ${PROJECT_BINARY_DIR}/share/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorel)

# The Debian package: the libraries the program links to, as dpkg-shlibdeps
# finds them, and what it starts or draws with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantorel developers <developers@vantorel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Playlists for media players from the files selected in a file manager")
# One paragraph in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Vantorel takes the files and folders selected in a file manager,
from a button of Double Commander or from Open with, writes a playlist
for a media player (mpv, VLC, Audacious...) in its own format and starts
the player.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpv | vlc | audacious, doublecmd-gtk | doublecmd-qt")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
