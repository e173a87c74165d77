# SPDX-License-Identifier: Zlib
# Run after a page is linked (cmake -P): with APP on (the game's site), adds the web app's files
# to the site and names the service worker's cache after a digest of every file it keeps; then
# writes a gzip copy beside each file, for servers that send those as they are (web/serve.py).
#
# cmake -DSOURCE=<project root> -DSITE=<site folder> -DAPP=ON|OFF -P finish_site.cmake
if(APP)
foreach(icon tavlo-192 tavlo-512 tavlo-maskable-192 tavlo-maskable-512)
  configure_file(${SOURCE}/web/icons/${icon}.png ${SITE}/${icon}.png COPYONLY)
endforeach()
configure_file(${SOURCE}/web/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
configure_file(${SOURCE}/Graphics/tavloicon.png ${SITE}/favicon.png COPYONLY)

# What the page loads; it is asked for by its folder's address and by its own name. The
# manifest's icons are the browser's to fetch when the game is installed.
set(kept index.html index.js index.wasm index.data favicon.png manifest.webmanifest)
set(digests "")
set(TAVLO_FILES "'./'")
foreach(name ${kept})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests ${digest})
  string(APPEND TAVLO_FILES ", '${name}'")
endforeach()
string(SHA256 TAVLO_BUILD "${digests}")
string(SUBSTRING ${TAVLO_BUILD} 0 16 TAVLO_BUILD)
configure_file(${SOURCE}/web/sw.js.in ${SITE}/sw.js @ONLY)
endif()

# The generator's PNG images are stored uncompressed: they compress too.
file(GLOB files LIST_DIRECTORIES false ${SITE}/*)
list(FILTER files EXCLUDE REGEX "\\.gz$")
foreach(file ${files})
  execute_process(COMMAND gzip -9 -n -k -f ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
