# Copies license.txt, readme.txt and liesmich.txt from IN to OUT with CR LF
# line ends, and gives tsexmpl.txt in OUT the same.
foreach(text license readme liesmich)
  configure_file(${IN}/${text}.txt ${OUT}/${text}.txt @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(${OUT}/tsexmpl.txt ${OUT}/tsexmpl.txt.crlf @ONLY NEWLINE_STYLE CRLF)
file(RENAME ${OUT}/tsexmpl.txt.crlf ${OUT}/tsexmpl.txt)
