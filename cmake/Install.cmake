# What `cmake --install` puts where, and the files that make Orvanta an application on the desktop.
#
# Linux: both executables in <prefix>/lib/orvanta, with <prefix>/bin/orvanta a relative link to the
# Shell. The Shell finds its service through its own resolved path, so the service stays beside it
# whether it is started through the link or directly. Then the desktop entry, the icon at the hicolor
# sizes and the AppStream metainfo, all named by the application's identifier.
#
# macOS: the Shell is the bundle Orvanta.app with the service in Contents/MacOS beside it, and the
# install step runs macdeployqt so the bundle carries its Qt frameworks.
# An installation holds both programs; a build that leaves one out (the fuzz build) has none.
if(NOT (ORVANTA_BUILD_SHELL AND ORVANTA_BUILD_DAEMON))
  return()
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg)

set(ORVANTA_APP_ID "app.orvanta.Orvanta")
# The class of the Shell's X11 window is its application name; the launcher groups the window by it.
set(ORVANTA_WM_CLASS "Orvanta")
set(ORVANTA_RELEASE_DATE "2026-12-31")
set(ORVANTA_MACOS_MINIMUM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
set(ORVANTA_SCREENSHOT_URL "https://orvanta.app/screenshots" CACHE STRING
    "Address under which the screenshots of docs/images are published, for the AppStream metainfo")

set(icon_svg ${CMAKE_SOURCE_DIR}/resources/icons/${ORVANTA_APP_ID}.svg)
set(generated ${CMAKE_BINARY_DIR}/desktop)

# Every raster form of the icon is rendered from the one SVG, by the same code as the window icon.
add_executable(orvanta-render-icon ${CMAKE_SOURCE_DIR}/tools/render_icon.cpp
               ${CMAKE_SOURCE_DIR}/src/host/qt/app_icon.cpp)
target_include_directories(orvanta-render-icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(orvanta-render-icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(orvanta-render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# orvanta_render_icon(<size> <output.png>) adds the rule that renders one PNG; its path goes into
# the list `orvanta_icon_outputs`.
function(orvanta_render_icon size output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND orvanta-render-icon ${icon_svg} ${size} ${output}
    DEPENDS orvanta-render-icon ${icon_svg}
    COMMENT "Rendering the application icon at ${size} pixels"
    VERBATIM)
  set(orvanta_icon_outputs ${orvanta_icon_outputs} ${output} PARENT_SCOPE)
endfunction()

if(APPLE)
  include(${CMAKE_CURRENT_LIST_DIR}/MacBundle.cmake)
  return()
endif()

# --- Linux and other XDG desktops ---------------------------------------------------------------

set(private_dir lib/orvanta)
install(TARGETS orvanta orvanta-daemon RUNTIME DESTINATION ${private_dir})
file(MAKE_DIRECTORY ${generated}/bin)
file(CREATE_LINK ../${private_dir}/orvanta ${generated}/bin/orvanta SYMBOLIC)
install(FILES ${generated}/bin/orvanta DESTINATION bin)

set(icon_sizes 48 128 256 512)
foreach(size ${icon_sizes})
  orvanta_render_icon(${size} ${generated}/icons/${size}x${size}/${ORVANTA_APP_ID}.png)
  install(FILES ${generated}/icons/${size}x${size}/${ORVANTA_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(orvanta_icons ALL DEPENDS ${orvanta_icon_outputs})
if(ORVANTA_BUILD_TESTS)
  add_dependencies(install_test orvanta_icons)
endif()
install(FILES ${icon_svg} DESTINATION share/icons/hicolor/scalable/apps)

# The screenshots of docs/images, published under ORVANTA_SCREENSHOT_URL; the first is the default.
file(GLOB screenshots CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*.png)
list(SORT screenshots)
set(ORVANTA_METAINFO_SCREENSHOTS "")
if(screenshots)
  set(kind " type=\"default\"")
  string(APPEND ORVANTA_METAINFO_SCREENSHOTS "  <screenshots>\n")
  foreach(shot ${screenshots})
    get_filename_component(name ${shot} NAME)
    get_filename_component(stem ${shot} NAME_WE)
    string(REGEX REPLACE "[-_]+" " " caption "${stem}")
    string(APPEND ORVANTA_METAINFO_SCREENSHOTS
           "    <screenshot${kind}>\n"
           "      <image>${ORVANTA_SCREENSHOT_URL}/${name}</image>\n"
           "      <caption>${caption}</caption>\n"
           "    </screenshot>\n")
    set(kind "")
  endforeach()
  string(APPEND ORVANTA_METAINFO_SCREENSHOTS "  </screenshots>")
endif()
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/${ORVANTA_APP_ID}.metainfo.xml.in
               ${generated}/${ORVANTA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${ORVANTA_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The licence where Debian's packages keep theirs.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/orvanta RENAME copyright)

# The desktop entry names the installed executable by its absolute path, which is known only when
# installing (`cmake --install --prefix` may choose another prefix than the configured one).
install(CODE "
  set(ORVANTA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/linux/${ORVANTA_APP_ID}.desktop.in\")
  set(ORVANTA_DESKTOP_FILE \"${ORVANTA_APP_ID}.desktop\")
  set(ORVANTA_WM_CLASS \"${ORVANTA_WM_CLASS}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
