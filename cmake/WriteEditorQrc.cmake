# Lists every file of the Editor build (DIST) in a Qt resource file (QRC) under the prefix /editor.
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/editor\">\n")
foreach(f ${files})
  string(APPEND body "  <file alias=\"${f}\">${DIST}/${f}</file>\n")
endforeach()
string(APPEND body "</qresource>\n</RCC>\n")
file(WRITE ${QRC} "${body}")
