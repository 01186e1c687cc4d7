# cmake --install: koba-sim and the stand-in's library in bin/, the simulator
# root beside them in root/ (where koba-sim looks for it: bin/../root), with
# the shelter module and the add-ons in its Modules/. Runs write into their
# root (the sound log, the crew add-on's transfer files): install where the
# user can write, or copy root/ and pass --root.
if(NOT WIN32)
  # The installed files find their library beside koba-sim, not in the build.
  set_target_properties(koba-sim PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(TarnKoba Zemo RescueShip PROPERTIES INSTALL_RPATH "$ORIGIN/../../bin")
  set_target_properties(Sonex PROPERTIES INSTALL_RPATH "$ORIGIN/../../../bin")
endif()
install(TARGETS koba-sim kobasim RUNTIME DESTINATION bin LIBRARY DESTINATION bin ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
# The root's data as the build assembled it; the modules come from their targets.
install(DIRECTORY ${KOBA_ROOT}/ DESTINATION root
  PATTERN "*.dll" EXCLUDE
  PATTERN "Sonex_Log.txt" EXCLUDE
  PATTERN "ZEmotmp*.cfg" EXCLUDE)
install(TARGETS TarnKoba Zemo RescueShip RUNTIME DESTINATION root/Modules LIBRARY DESTINATION root/Modules
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(TARGETS Sonex RUNTIME DESTINATION root/Modules/Plugin LIBRARY DESTINATION root/Modules/Plugin
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/tools/package-readme.txt DESTINATION . RENAME README.txt)
