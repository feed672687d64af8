# Puts the page's site together in SITE, beside the program's ornament.js and
# ornament.wasm: index.html, the manifest and the icons from PAGE_DIR, the
# service worker with the version of the files it keeps, and ornament.html,
# the whole page in one file: index.html without the site's own files and
# with SINGLE_SCRIPT (the program built with its WebAssembly inside) inline;
# and beside each file but the icons its brotli (.br) and gzip (.gz) copy,
# for hosts that serve a precompressed copy to a browser that takes it.
#   cmake -DPAGE_DIR=... -DSITE=... -DSINGLE_SCRIPT=... -P AssembleSite.cmake

foreach(name index.html manifest.webmanifest icons/icon-192.png icons/icon-512.png)
  get_filename_component(base ${name} NAME)
  configure_file(${PAGE_DIR}/${name} ${SITE}/${base} COPYONLY)
endforeach()

set(hashes "")
foreach(name index.html ornament.js ornament.wasm manifest.webmanifest icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 SITE_VERSION)
configure_file(${PAGE_DIR}/service-worker.js ${SITE}/service-worker.js @ONLY)

file(READ ${PAGE_DIR}/index.html page)
set(site_start "<!-- site:")
set(site_end "<!-- :site -->\n")
string(FIND "${page}" "${site_start}" start)
string(FIND "${page}" "${site_end}" end)
if(start EQUAL -1 OR end LESS start)
  message(FATAL_ERROR "index.html: no <!-- site: ... <!-- :site --> block")
endif()
string(LENGTH "${site_end}" end_length)
math(EXPR after "${end} + ${end_length}")
string(SUBSTRING "${page}" 0 ${start} before_site)
string(SUBSTRING "${page}" ${after} -1 after_site)
set(page "${before_site}${after_site}")

set(script_tag "<script src=\"ornament.js\"></script>")
string(FIND "${page}" "${script_tag}" tag)
if(tag EQUAL -1)
  message(FATAL_ERROR "index.html: no ${script_tag}")
endif()
file(READ ${SINGLE_SCRIPT} script)
# Inside an inline script, "</script" would end it early.
string(REPLACE "</script" "<\\/script" script "${script}")
string(REPLACE "${script_tag}" "<script>\n${script}</script>" page "${page}")
file(WRITE ${SITE}/ornament.html.part "${page}")
file(RENAME ${SITE}/ornament.html.part ${SITE}/ornament.html)

# Made anew each time, so that a copy never outlives its file's change; the
# icons are compressed PNGs already.
find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)
foreach(name index.html ornament.html ornament.js ornament.wasm manifest.webmanifest
             service-worker.js)
  execute_process(COMMAND ${BROTLI} --best --force --keep ${name}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${SITE})
  execute_process(COMMAND ${GZIP} -9 --no-name --force --keep ${name}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${SITE})
endforeach()
