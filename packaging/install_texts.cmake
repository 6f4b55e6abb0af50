# Run when the project is installed (so also by CPack): writes the documents
# that are made from the repository's texts rather than copied as they are.
#
# station_means_texts: a list of FORM;SOURCE;DESTINATION triples, SOURCE an
# absolute path, DESTINATION relative to the installation prefix.
#   gzip     compressed as Debian wants it: best compression, no name or time
#   crlf     line ends CR LF, for Windows' text editors
#   mantext  the man page as plain text (groff, no overstrike), line ends CR LF

function(station_means_install_texts)
  list(LENGTH ARGN count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET ARGN ${i} form)
    list(GET ARGN ${j} source)
    list(GET ARGN ${k} destination)
    set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
    get_filename_component(folder "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    message(STATUS "Installing: ${destination}")
    if(form STREQUAL "gzip")
      set(command gzip -9 -n -c "${source}")
    elseif(form STREQUAL "crlf")
      set(command "${CMAKE_COMMAND}" -E cat "${source}")
    elseif(form STREQUAL "mantext")
      set(command groff -man -Tascii -P-cbou "${source}")
    else()
      message(FATAL_ERROR "unknown text form ${form}")
    endif()
    if(form STREQUAL "gzip")
      execute_process(COMMAND ${command} OUTPUT_FILE "${destination}" ERROR_VARIABLE errors RESULT_VARIABLE status)
    else()
      execute_process(COMMAND ${command} OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
      string(REPLACE "\r\n" "\n" text "${text}")
      string(REPLACE "\n" "\r\n" text "${text}")
      file(WRITE "${destination}" "${text}")
    endif()
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
      list(JOIN command " " command)
      message(FATAL_ERROR "making ${destination}: ${command}: ${status} ${errors} "
        "(gzip and groff come in Debian's gzip and groff-base)")
    endif()
    file(CHMOD "${destination}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

station_means_install_texts(${station_means_texts})
