# The versions of the screen saver and of its installer, each written here
# and nowhere else. The top project takes the screen saver's; the installer,
# which also builds as a project of its own (and inside the Wine tests'
# project), reads this file for both.
set(TAVRIN_VERSION 1.2.0)
set(TAVRIN_INSTALLER_VERSION 1.0.0)

# The forms a version is shown in on Windows, set in the caller's scope:
#   <prefix>_TEXT  "1.02"     major, then the minor in two digits, as the
#                             program and its setup package show it
#   <prefix>_QUAD  "1.2.0.0"  a manifest's or the setup package's version
#   <prefix>_RC    "1,2,0,0"  a version resource's FILEVERSION
#   <prefix>_MAJOR, _MINOR, _PATCH
function(tavrin_version_forms prefix version)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "A version has three numbers: ${version}")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch ${CMAKE_MATCH_3})
  if(minor LESS 10)
    set(minor_text 0${minor})
  else()
    set(minor_text ${minor})
  endif()
  set(${prefix}_TEXT "${major}.${minor_text}" PARENT_SCOPE)
  set(${prefix}_QUAD "${major}.${minor}.${patch}.0" PARENT_SCOPE)
  set(${prefix}_RC "${major},${minor},${patch},0" PARENT_SCOPE)
  set(${prefix}_MAJOR ${major} PARENT_SCOPE)
  set(${prefix}_MINOR ${minor} PARENT_SCOPE)
  set(${prefix}_PATCH ${patch} PARENT_SCOPE)
endfunction()
