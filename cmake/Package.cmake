# `make package`: a Debian package on Linux (build/default/orvanta_<version>_<arch>.deb), a
# drag-and-drop disk image on macOS. Included by Install.cmake after the install rules.
set(CPACK_PACKAGE_NAME "orvanta")
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_VERSION "${ORVANTA_VERSION}")
set(CPACK_PACKAGE_CONTACT "Orvanta <support@orvanta.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Design and play animated SuperSource layouts on ATEM video switchers")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvanta arranges the four SuperSource boxes of an ATEM video switcher on an editing stage, gives "
    "each box its motion, keeps arrangements as presets, previews the move and applies it to the live "
    "switcher or to a simulated one, animated frame by frame.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)

if(APPLE)
  set(CPACK_GENERATOR "DragNDrop")
  set(CPACK_DMG_VOLUME_NAME "Orvanta")
  set(CPACK_PACKAGE_FILE_NAME "Orvanta-${ORVANTA_VERSION}")
  # A link to /Applications beside the bundle, for dragging it there.
  set(CPACK_DMG_DISABLE_APPLICATIONS_SYMLINK OFF)
else()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  # The desktop entry names the installed path; with DESTDIR the install step sees the final prefix
  # (/usr) instead of the staging folder.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_PACKAGE_NAME "orvanta")
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SECTION "video")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  # Run-time dependencies come from the binaries' shared libraries (dpkg-shlibdeps); the Qt packages
  # found there bring the X11 platform plugin and the web engine's helper process and data. Wayland
  # sessions use Qt's Wayland plugin when it is there, and X11 through XWayland otherwise.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()

include(CPack)
