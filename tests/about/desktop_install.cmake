# Installs the desktop and doc components into a scratch prefix and checks that each file lands
# where desktops, software centres, man and bash-completion look for it, each icon at the size its
# folder names.
# Run with -DBUILD_DIR= -DPREFIX= -DAPP_ID= -DDATADIR= -DMANDIR=.
file(REMOVE_RECURSE "${PREFIX}")
foreach(component desktop doc)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component ${component} --prefix "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${component} failed: ${rc}")
  endif()
endforeach()

set(desktop "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
foreach(file "${desktop}" "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg"
             "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
             "${PREFIX}/${MANDIR}/man1/hhk2html.1.gz" "${PREFIX}/${MANDIR}/man1/quorvel.1.gz"
             "${PREFIX}/${DATADIR}/bash-completion/completions/hhk2html"
             "${PREFIX}/${DATADIR}/doc/quorvel/copyright" "${PREFIX}/${DATADIR}/doc/quorvel/changelog.gz")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words at byte 16.
foreach(size 16 24 32 48 64 128)
  set(png "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "not installed: ${png}")
  endif()
  file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR want "(${size} << 32) | ${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" want "${want}")
  string(LENGTH "${want}" length)
  math(EXPR pad "16 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT header STREQUAL "${zeros}${want}")
    message(FATAL_ERROR "${png} is not ${size}x${size} (header ${header})")
  endif()
endforeach()

# The launcher names the icon and the program by what is installed.
file(STRINGS "${desktop}" icon REGEX "^Icon=")
file(STRINGS "${desktop}" exec REGEX "^Exec=")
if(NOT icon STREQUAL "Icon=${APP_ID}" OR NOT exec STREQUAL "Exec=quorvel")
  message(FATAL_ERROR "launcher names ${icon} and ${exec}")
endif()
