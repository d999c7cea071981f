# macOS: Orvanta.app. Included by Install.cmake on Apple hosts only.
#   Orvanta.app/Contents/Info.plist            identifier, version, minimum macOS, high resolution
#   Orvanta.app/Contents/MacOS/orvanta         the Shell
#   Orvanta.app/Contents/MacOS/orvanta-daemon  the service, beside the Shell
#   Orvanta.app/Contents/Resources/Orvanta.icns  rendered from the same SVG as the Linux icons
#   Orvanta.app/Contents/Frameworks, PlugIns   Qt, copied in by macdeployqt during the install

set(plist ${generated}/Info.plist)
configure_file(${CMAKE_SOURCE_DIR}/resources/macos/Info.plist.in ${plist} @ONLY)
set_target_properties(orvanta PROPERTIES
  MACOSX_BUNDLE TRUE
  MACOSX_BUNDLE_INFO_PLIST ${plist})

# The icon set iconutil expects: each size at 1x and 2x.
set(iconset ${generated}/Orvanta.iconset)
foreach(points 16 32 128 256 512)
  math(EXPR pixels2x "${points} * 2")
  orvanta_render_icon(${points} ${iconset}/icon_${points}x${points}.png)
  orvanta_render_icon(${pixels2x} ${iconset}/icon_${points}x${points}@2x.png)
endforeach()
set(icns ${generated}/Orvanta.icns)
add_custom_command(
  OUTPUT ${icns}
  COMMAND iconutil --convert icns --output ${icns} ${iconset}
  DEPENDS ${orvanta_icon_outputs}
  COMMENT "Building Orvanta.icns"
  VERBATIM)
add_custom_target(orvanta_icons ALL DEPENDS ${icns})

# The build tree's bundle is named after the target (orvanta.app); the installed one is Orvanta.app.
set(bundle Orvanta.app)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/orvanta.app/ DESTINATION ${bundle} USE_SOURCE_PERMISSIONS)
install(TARGETS orvanta-daemon RUNTIME DESTINATION ${bundle}/Contents/MacOS)
install(FILES ${icns} DESTINATION ${bundle}/Contents/Resources)

# macdeployqt copies Qt's frameworks and plugins (the web engine's helper included) into the bundle
# and points both executables at them; it signs ad hoc unless an identity is given.
find_program(ORVANTA_MACDEPLOYQT macdeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
set(ORVANTA_CODESIGN_IDENTITY "-" CACHE STRING "Identity macdeployqt signs Orvanta.app with (- is ad hoc)")
install(CODE "
  set(app \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${bundle}\")
  execute_process(
    COMMAND \"${ORVANTA_MACDEPLOYQT}\" \"\${app}\"
            \"-executable=\${app}/Contents/MacOS/orvanta-daemon\"
            -always-overwrite \"-codesign=${ORVANTA_CODESIGN_IDENTITY}\"
    COMMAND_ERROR_IS_FATAL ANY)
")

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
