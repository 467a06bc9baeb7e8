# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DBINDIR=... -DDATADIR=... -DICON_SIZES=...
#       -P CheckInstall.cmake
#
# Installs the build into a fresh prefix and checks that each file lies where the desktop looks
# for it, under the names the desktop entry gives, and that each PNG is the size its folder says.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(faults "")
macro(fault text)
    string(APPEND faults "\n  ${text}")
endmacro()

set(entry ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
set(wanted ${entry} ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml
    ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(path IN LISTS wanted)
    if(NOT EXISTS ${path})
        fault("missing: ${path}")
    endif()
endforeach()

# The table tool goes beside the program, for looking into a database the program cannot open.
execute_process(COMMAND test -x ${PREFIX}/${BINDIR}/vantorel-dbf RESULT_VARIABLE not_executable)
if(not_executable)
    fault("vantorel-dbf is not an executable in ${PREFIX}/${BINDIR}")
endif()

foreach(size IN LISTS ICON_SIZES)
    set(png ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    if(NOT EXISTS ${png})
        fault("missing: ${png}")
        continue()
    endif()
    # The PNG's IHDR chunk: width and height, 4 bytes each, big-endian, from byte 16.
    file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${ihdr}" 0 8 width)
    string(SUBSTRING "${ihdr}" 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        fault("${png} is ${width} x ${height}, not ${size} x ${size}")
    endif()
endforeach()

# The entry starts the installed program and names the installed icon.
if(EXISTS ${entry})
    file(STRINGS ${entry} exec REGEX "^Exec=" LIMIT_COUNT 1)
    string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
    execute_process(COMMAND test -x ${PREFIX}/${BINDIR}/${program} RESULT_VARIABLE not_executable)
    if(program STREQUAL "" OR not_executable)
        fault("the entry's program \"${program}\" is not an executable in ${PREFIX}/${BINDIR}")
    endif()
    file(STRINGS ${entry} icon REGEX "^Icon=")
    if(NOT icon STREQUAL "Icon=${APP_ID}")
        fault("the entry names the icon \"${icon}\", not ${APP_ID}")
    endif()
endif()

# The software centres' own look at an installed tree: the metainfo's launchable entry is there.
find_program(appstreamcli appstreamcli)
if(appstreamcli)
    execute_process(COMMAND ${appstreamcli} validate-tree --no-net --strict ${PREFIX}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fault("appstreamcli validate-tree:\n${output}")
    endif()
else()
    message("appstreamcli is not installed: the installed tree is not validated as a whole")
endif()

if(faults)
    message(FATAL_ERROR "After cmake --install into ${PREFIX}:${faults}")
endif()
