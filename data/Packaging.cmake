# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs.
set(CPACK_PACKAGE_NAME "varnelo")
set(CPACK_PACKAGE_VENDOR "Zespół Varnelo")
set(CPACK_PACKAGE_CONTACT "Zespół Varnelo <${VARNELO_AUTHOR_MAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${VARNELO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see how much disk space a directory takes")
# The long description, wrapped as Debian wants it; CPack puts the summary before it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Varnelo is a desktop program that shows how much disk space a directory"
  "takes. Pick a drive, walk the tree in the list of subdirectories and"
  "measure the selected directory: its size, files and subdirectories, the"
  "drive's capacity and free space, and the directory's share of the drive,"
  "drawn as a 3-D pie, a grid and a bar chart of the subdirectories."
  "."
  "The package also holds varnelo-walk, which measures a tree from the"
  "command line with the program's own engine.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zespół Varnelo <${VARNELO_AUTHOR_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends: from the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's wayland platform, which a Wayland session (GNOME's, Plasma's) needs for native windows.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
