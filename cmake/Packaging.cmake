# The Debian package that `make package` builds with CPack: kwtool with its
# menu entry, icons and AppStream metadata. Its library dependencies are read
# from the binary by dpkg-shlibdeps; the CJK font that shows the windows'
# Chinese texts is a recommendation.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwtool)
set(CPACK_PACKAGE_CONTACT "${KW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "related-keyword miner for the Baidu search engine")
# CPack puts the summary above it and indents it as Debian's control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "From a seed keyword the program asks the Baidu search engine for the result
page of one keyword after another, takes the related searches of each page
and keeps the new ones that contain a required text, growing its list
breadth first. The list can be filtered and saved as a GBK text file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KW_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
# The engine is asked over https, whose certificates are checked against the
# system's store.
set(CPACK_DEBIAN_PACKAGE_DEPENDS ca-certificates)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The build types of the project keep debugging information; the package
# leaves it out.
set(CPACK_STRIP_FILES ON)
include(CPack)
