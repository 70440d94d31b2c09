# The Windows program Vantorel.exe, built with MinGW-w64 (see the toolchain
# files beside this one), and the helper programs of its end-to-end tests.
#
# Everything is linked statically: the program needs no DLL beyond those of
# Windows itself.

enable_language(RC)

set(VANTOREL_WIN32_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
set(VANTOREL_WIN32_LINK_OPTIONS -static -static-libgcc -static-libstdc++
    $<$<CONFIG:Release,MinSizeRel>:-s>)

configure_file(${PROJECT_SOURCE_DIR}/cmake/vantorel.rc.in ${PROJECT_BINARY_DIR}/vantorel.rc @ONLY)

# The program is a Unicode program: it calls only the wide (W) functions, and
# UNICODE makes every generic name and macro of the headers the wide one.
set(VANTOREL_UNICODE_DEFINITIONS UNICODE _UNICODE)

# user32 and gdi32 are delay-imported: loaded at the program's first window
# or message box, not when it starts. A run that shows none, the direct run,
# does without them; under Wine their loading is the larger part of the
# start-up time and memory of such a run. ole32 and shell32, which only the
# Send To shortcuts need, are delay-imported alike. The delay-import
# libraries are made from the toolchain's import libraries
# (cmake/delay-import.cmake) and come before the default libraries on the
# link line, so that every function of these DLLs is taken from them.
set(VANTOREL_DELAY_LIBRARIES)
foreach(dll user32 gdi32 ole32 shell32)
  find_library(VANTOREL_IMPORT_${dll} NAMES lib${dll}.a REQUIRED)
  set(delay_library ${PROJECT_BINARY_DIR}/lib${dll}_delay.a)
  add_custom_command(
    OUTPUT ${delay_library}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
            -DIMPORT_LIBRARY=${VANTOREL_IMPORT_${dll}} -DDLL=${dll}.dll
            -DOUTPUT=${delay_library} -P ${PROJECT_SOURCE_DIR}/cmake/delay-import.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/delay-import.cmake ${VANTOREL_IMPORT_${dll}}
    COMMENT "Delay-import library for ${dll}.dll"
    VERBATIM)
  list(APPEND VANTOREL_DELAY_LIBRARIES ${delay_library})
endforeach()
add_custom_target(vantorel_delay_libraries DEPENDS ${VANTOREL_DELAY_LIBRARIES})

add_library(vantorel_win32_platform STATIC ${PROJECT_SOURCE_DIR}/src/platform/platform-win32.cc)
add_dependencies(vantorel_win32_platform vantorel_delay_libraries)
target_link_libraries(vantorel_win32_platform PUBLIC vantorel_core ${VANTOREL_DELAY_LIBRARIES}
                      uuid)
# The functions of these DLLs are declared without dllimport (_USER32_,
# _GDI32_, _OLE32_ and _SHELL32_ leave the headers' DECLSPEC_IMPORT out), so
# that every call goes
# through the function's own stub in the delay-import library. The i686
# linker drops the code of an import stub whose function is only reached
# through its __imp_ slot, and in a delay-import library that code is also
# what the slot points at until the first call: with dllimport calls, the
# 32-bit program jumped to address 0 at its first window function.
target_compile_definitions(vantorel_win32_platform PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                           ${VANTOREL_UNICODE_DEFINITIONS} _USER32_ _GDI32_ _OLE32_ _SHELL32_)

# WIN32: the GUI subsystem (-mwindows); -municode: wWinMain as the entry point,
# started by the wide start-up code.
add_executable(Vantorel WIN32
               ${PROJECT_SOURCE_DIR}/src/platform/main-win32.cc
               ${PROJECT_BINARY_DIR}/vantorel.rc)
target_compile_definitions(Vantorel PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                           ${VANTOREL_UNICODE_DEFINITIONS})
target_link_libraries(Vantorel PRIVATE vantorel_win32_platform)
target_link_options(Vantorel PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS} -mwindows -municode)
# A program whose delay-import slots do not lead to their stubs crashes at its
# first window: such a build fails here rather than in the user's hands.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET Vantorel POST_BUILD
                   COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/delay_imports.py
                           $<TARGET_FILE:Vantorel> user32.dll gdi32.dll ole32.dll shell32.dll
                   VERBATIM)

# Helpers of the end-to-end tests (tests/e2e): a UI-automation tool that reads
# and drives the program's windows, and a stand-in player that records how it
# was started.
option(VANTOREL_E2E_TOOLS "Build the helpers of the end-to-end tests" ON)
if(VANTOREL_E2E_TOOLS)
  add_executable(uiauto ${PROJECT_SOURCE_DIR}/tests/e2e/uiauto.cc)
  target_compile_definitions(uiauto PRIVATE ${VANTOREL_WIN32_DEFINITIONS})
  target_link_libraries(uiauto PRIVATE user32 gdi32 advapi32 version ole32 shell32 uuid)
  target_link_options(uiauto PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS})

  # Loaded into the program under test to read its fonts.
  add_library(uiauto_hook SHARED ${PROJECT_SOURCE_DIR}/tests/e2e/uiauto_hook.cc)
  set_target_properties(uiauto_hook PROPERTIES PREFIX "")
  target_compile_definitions(uiauto_hook PRIVATE ${VANTOREL_WIN32_DEFINITIONS})
  target_link_libraries(uiauto_hook PRIVATE user32 gdi32)
  # --kill-at: the hook is exported as "uiautoFontHook" on i686 too, not
  # with its stdcall decoration, so that uiauto finds it by that name.
  target_link_options(uiauto_hook PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS} -Wl,--kill-at)
  add_dependencies(uiauto uiauto_hook)

  add_executable(fakeplayer WIN32 ${PROJECT_SOURCE_DIR}/tests/e2e/fakeplayer.cc)
  target_compile_definitions(fakeplayer PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                             ${VANTOREL_UNICODE_DEFINITIONS})
  target_link_options(fakeplayer PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS} -mwindows -municode)
endif()

# The floors that scripts/bench-wine.sh measures Vantorel.exe against: a
# minimal folder walker and a hello that starts one child. Built and linked
# as the program is (static, GUI subsystem, wide entry point), so that both
# sides start up alike.
option(VANTOREL_BENCH_TOOLS "Build the baseline programs of scripts/bench-wine.sh" ON)
if(VANTOREL_BENCH_TOOLS)
  foreach(tool walker hello)
    add_executable(${tool} WIN32 ${PROJECT_SOURCE_DIR}/tests/bench/${tool}.cc)
    target_compile_definitions(${tool} PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                               ${VANTOREL_UNICODE_DEFINITIONS})
    target_link_options(${tool} PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS} -mwindows -municode)
  endforeach()
endif()

# The platform contract tests (src/platform/platform_contract_test.cc) against
# the Win32 layer, which tests/e2e/run-e2e.sh runs under Wine, and the
# argument recorder that they start. GoogleTest is built from its sources
# (Debian's libgtest-dev puts them in /usr/src/googletest) for these tests
# alone: nothing of it reaches the program's own link.
option(VANTOREL_CONTRACT_TESTS "Build the platform contract tests of the Win32 layer" ON)
set(VANTOREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(VANTOREL_CONTRACT_TESTS AND NOT EXISTS ${VANTOREL_GTEST_SOURCE}/CMakeLists.txt)
  message(WARNING "GoogleTest's sources are not in ${VANTOREL_GTEST_SOURCE} (libgtest-dev): "
                  "no platform contract tests")
elseif(VANTOREL_CONTRACT_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${VANTOREL_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The toolchain's win32 thread model has no std::mutex, which GoogleTest's
  # own Notification needs: it gets one made of a Win32 event instead.
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(gtest PUBLIC
                         -include ${PROJECT_SOURCE_DIR}/cmake/gtest-notification-win32.h)

  add_executable(platform_contract_tests
                 ${PROJECT_SOURCE_DIR}/src/platform/platform_contract_test.cc)
  target_compile_definitions(platform_contract_tests PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                             ${VANTOREL_UNICODE_DEFINITIONS})
  target_link_libraries(platform_contract_tests PRIVATE vantorel_win32_platform gtest gtest_main)
  target_link_options(platform_contract_tests PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS})

  # Writes how it was started; found beside the tests.
  add_executable(record_arguments ${PROJECT_SOURCE_DIR}/tests/contract/record_arguments.cc)
  target_compile_definitions(record_arguments PRIVATE ${VANTOREL_WIN32_DEFINITIONS}
                             ${VANTOREL_UNICODE_DEFINITIONS})
  target_link_options(record_arguments PRIVATE ${VANTOREL_WIN32_LINK_OPTIONS} -municode)
  add_dependencies(platform_contract_tests record_arguments)
endif()
