# Debian package: cmake --build <dir> --target package  (or: cd <dir> && cpack -G DEB)
# The package installs under /usr whatever CMAKE_INSTALL_PREFIX the build
# folder has: the programs find their data beside their binary
# (<bin>/../share/kalverin).  tools/check-package.sh checks the result.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kalverin")
set(CPACK_PACKAGE_VENDOR "Kalverin developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Diagnostic tester for Bosch Motronic ML4.1 and M1.5 engine control units")
set(CPACK_PACKAGE_DESCRIPTION
"Kalverin talks to Bosch Motronic ML4.1 and M1.5 engine control units over a
K-line adapter on the 10-pin diagnostic plug: identification, live data
plots with recording and markers, fault memory, actuator tests and EPROM
download. Two virtual control units and the kalverin-ecusim emulator let it
be tried without a car.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Installed through DESTDIR with the prefix /usr itself, so the install rules
# see the package's prefix (the udev rule goes to /lib/udev/rules.d then).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "kalverin")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kalverin developers <kalverin-dev@kalverin.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps works out the library packages (with versions) from the
# binaries; without it the package names the Qt pieces the programs load.
find_program(KALVERIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KALVERIN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6dbus6 (>= 6.4), libqt6serialport6 (>= 6.4), libqcustomplot2.1-qt6")
endif()
# Qt's own translations: the file dialog and message boxes in the
# interface language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")

include(CPack)
