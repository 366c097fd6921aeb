# SPDX-License-Identifier: MIT
# Finds the libraries the build needs, each before the folder that uses it. One that is
# missing stops the configure with the Debian package that brings it, rather than CMake's
# generic message about package configuration files.

function(pictavo_missing what packages)
    message(FATAL_ERROR "${what} was not found. On Debian, install it with\n"
        "    sudo apt-get install ${packages}\n"
        "or let scripts/bootstrap install everything the build needs "
        "(scripts/bootstrap --groups build,test for the tests too).")
endfunction()

find_package(Qt6 QUIET COMPONENTS Widgets)
if(NOT Qt6Widgets_FOUND)
    pictavo_missing("Qt 6 Widgets" "qt6-base-dev libgl-dev")
endif()
# The fuzz targets may link the instrumented libjpeg that fuzz/build-libjpeg makes.
if(PICTAVO_FUZZ)
    foreach(var JPEG_LIBRARY JPEG_INCLUDE_DIR)
        if(DEFINED ${var} AND NOT EXISTS "${${var}}")
            message(FATAL_ERROR "${var} names ${${var}}, which does not exist: run "
                "fuzz/build-libjpeg first (see fuzz/README.md), or leave out -DJPEG_LIBRARY and "
                "-DJPEG_INCLUDE_DIR to fuzz with the system's libjpeg.")
        endif()
    endforeach()
endif()
find_package(JPEG QUIET)
if(NOT JPEG_FOUND)
    pictavo_missing("libjpeg" "libjpeg62-turbo-dev")
endif()
find_package(ICU QUIET COMPONENTS uc i18n)
if(NOT ICU_FOUND)
    pictavo_missing("ICU" "libicu-dev")
endif()
find_package(X11 QUIET)
if(NOT X11_FOUND OR NOT X11_xcb_FOUND)
    pictavo_missing("Xlib or XCB" "libx11-dev libxcb1-dev")
endif()

if(PICTAVO_TESTS)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND OR NOT TARGET GTest::gmock)
        message(FATAL_ERROR "GoogleTest and GoogleMock, which the tests need, were not found. "
            "On Debian, install them with\n"
            "    sudo apt-get install libgtest-dev libgmock-dev\n"
            "or run scripts/bootstrap --groups build,test; or configure without the tests: "
            "-DPICTAVO_TESTS=OFF.")
    endif()
    find_package(Qt6 QUIET COMPONENTS Test)
    if(NOT Qt6Test_FOUND)
        pictavo_missing("Qt 6 Test" "qt6-base-dev")
    endif()
    if(NOT X11_Xtst_FOUND)
        pictavo_missing("the XTest library of the end-to-end tests" "libxtst-dev")
    endif()
endif()

if(PICTAVO_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(STATUS "Google Benchmark not found: the benchmarks in bench/ are skipped "
            "(sudo apt-get install libbenchmark-dev, then configure again, to build them)")
    endif()
endif()
