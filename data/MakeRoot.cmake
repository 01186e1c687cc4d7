# Assembles a simulator root folder. Run with cmake -P:
#   -DMODE=root     -DSRC=<data/> -DDEST=<root>   the data parts into the root
#                                                 (the built Modules/ stay)
#   -DMODE=outdated -DSRC=<root>  -DDEST=<copy>   crew add-on installed, version 1.5
#   -DMODE=nocrew   -DSRC=<root>  -DDEST=<copy>   crew add-on not installed
#   -DMODE=nosound  -DSRC=<root>  -DDEST=<copy>   sound add-on not installed
cmake_minimum_required(VERSION 3.20)

if(MODE STREQUAL "root")
  # Parts removed first so that files deleted from data/ leave the root too.
  # Sound/ has nothing in data/: the build makes the shelter's sounds.
  foreach(part Config Meshes Scenarios Sound)
    file(REMOVE_RECURSE "${DEST}/${part}")
    if(EXISTS "${SRC}/${part}")
      file(COPY "${SRC}/${part}" DESTINATION "${DEST}")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${DEST}/Modules")
  return()
endif()

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
foreach(part Config Meshes Scenarios Sound Modules)
  if(EXISTS "${SRC}/${part}")
    file(COPY "${SRC}/${part}" DESTINATION "${DEST}")
  endif()
endforeach()
# What runs in the root leaves files there (the sound log, the crew add-on's
# transfer files); a variant starts without them.
file(REMOVE "${DEST}/Config/ZEmotmp.cfg" "${DEST}/Config/ZEmotmpT.cfg")

if(MODE STREQUAL "outdated")
  file(WRITE "${DEST}/Meshes/ZEmo/ver.dtf" "1.5\n")
elseif(MODE STREQUAL "nocrew")
  file(REMOVE "${DEST}/Modules/Zemo.dll" "${DEST}/Config/ZEmo.cfg")
  file(REMOVE_RECURSE "${DEST}/Meshes/ZEmo" "${DEST}/Config/ZEMOIdConfig")
elseif(MODE STREQUAL "nosound")
  file(REMOVE "${DEST}/Modules/Plugin/Sonex.dll")
else()
  message(FATAL_ERROR "MakeRoot: unknown MODE '${MODE}'")
endif()
