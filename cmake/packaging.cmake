# The Debian package: `cpack -G DEB` in the package preset's build (a release build that
# installs the binary in games/, as Debian's policy has it for games). Depends comes from dpkg-shlibdeps on
# the installed binary, so it names the runtime libraries the binary really links.
set(CPACK_PACKAGE_NAME gravenhold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Gravenhold developers")
set(CPACK_PACKAGE_CONTACT "${GH_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed text adventure on an old 80 x 25 text screen")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GH_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian's directory permissions, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GH_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "You have ten minutes to find the cursed King Velmund's crypt, take his gold
statue and decide what to do with it. Commands such as LOOK, NORTH or
TAKE STATUE are typed at a prompt while the clock counts down on a
green-on-black 80 x 25 text screen drawn with the VGA code page 437 font.
.
The game plays in an OpenGL window (with full-screen modes) or in the
terminal it is started from, where screen readers can read its text.")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git")
include(CPack)
