# The Debian package: `cpack -G DEB` in the build folder packs what
# `cmake --install` puts into the prefix, under /usr: the plug-in formats in
# /usr/lib/<format>. dpkg-shlibdeps (dpkg-dev) reads the run-time dependencies
# from the libraries the modules link.
set(CPACK_PACKAGE_NAME pelta)
set(CPACK_PACKAGE_VENDOR "${PELTA_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pelta stereo compressor plug-in (VST2, VST3, LV2, CLAP)")
set(CPACK_PACKAGE_DESCRIPTION
  "A stereo compressor with oversampling, a limiter and sixteen factory programs, as a Linux VST2 library, a VST3 bundle, an LV2 bundle and a CLAP plug-in, each with its editor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELTA_VENDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
