# Writes the site's sw.js: its version is the hash of every other file of
# the site, so that any change of the build gives a new service worker.
#   cmake -DSITE_DIR=… -DTEMPLATE=…/sw.js.in -P site_version.cmake
file(GLOB files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(SITE_FILES "'./'")
foreach(f ${files})
  file(SHA256 ${SITE_DIR}/${f} h)
  string(APPEND hashes "${f} ${h}\n")
  string(APPEND SITE_FILES ", '${f}'")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE_DIR}/sw.js @ONLY)
