# The web text screen's font: the VGA's own 9x16 characters with every CP437
# glyph (Debian's fonts-pc, CC BY-SA 4.0), shipped with its copyright file.
# Shared by the web build, which ships it, and the test of its coverage.
set(FLINT_WEB_FONT "/usr/share/fonts/pc/Px_IBM_VGA9.ttf" CACHE FILEPATH
    "The web text screen's font")
set(FLINT_WEB_FONT_LICENCE "/usr/share/doc/fonts-pc/copyright" CACHE FILEPATH
    "The font's copyright and licence, shipped beside it")
