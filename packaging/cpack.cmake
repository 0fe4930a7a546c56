# make package: a .deb for Debian and its derivatives, and a .tar.gz of the
# install tree (relocatable: the program finds share/ beside its bin/).
set(CPACK_PACKAGE_NAME haulvane-editor)
set(CPACK_PACKAGE_VENDOR "Haulvane Editor Suite developers")
set(CPACK_PACKAGE_CONTACT "Haulvane Editor Suite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Save, vehicle and mod editor for the game Haulvane")
set(CPACK_PACKAGE_DESCRIPTION
    "Edits save slots, tunes vehicles inside the game archive, switches on built-in gameplay "
    "mods and installs custom ones. It runs a local service on 127.0.0.1 and shows it in its "
    "own window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Depends from the libraries the program really links (dpkg-shlibdeps, dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open shows folders and, without a window, the page in the web browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

include(CPack)
