# Writes the page with its style sheet inside it: the line that links
# page.css becomes a <style> element holding the sheet, so that the first
# paint (the loading sign on a slow network) waits for no other request.
#   cmake -DPAGE=index.html -DSTYLE=page.css -DOUT=site/index.html -P inline_style.cmake
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
set(link "<link rel=\"stylesheet\" href=\"page.css\">")
string(FIND "${page}" "${link}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no line ${link} for the style sheet to go in")
endif()
string(REPLACE "${link}" "<style>\n${style}</style>" page "${page}")
file(WRITE "${OUT}.new" "${page}")
file(RENAME "${OUT}.new" "${OUT}")
