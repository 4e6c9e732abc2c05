# The words Windows shows about the program and its installer, in English and
# Persian: the version resources of tovrel.exe and of the installer, and the
# installer's own pages. The copyright line is read from LICENSE, so the two
# cannot disagree. Included where they are needed: it only sets variables.

set(TOVREL_VENDOR "Kestanor")
set(TOVREL_PRODUCT_NAME "Tovrel")

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _tovrel_copyright REGEX "^Copyright \\(c\\) [0-9]+ ")
if(NOT _tovrel_copyright MATCHES "^Copyright \\(c\\) ([0-9]+) (.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
set(_tovrel_year "${CMAKE_MATCH_1}")
set(_tovrel_holder "${CMAKE_MATCH_2}")

# The year in Persian digits (U+06F0..U+06F9).
set(_tovrel_persian_digits ۰ ۱ ۲ ۳ ۴ ۵ ۶ ۷ ۸ ۹)
set(_tovrel_year_fa "${_tovrel_year}")
foreach(digit RANGE 9)
  list(GET _tovrel_persian_digits ${digit} persian)
  string(REPLACE "${digit}" "${persian}" _tovrel_year_fa "${_tovrel_year_fa}")
endforeach()

set(TOVREL_COPYRIGHT_EN "Copyright © ${_tovrel_year} ${_tovrel_holder}. MIT License.")
set(TOVREL_COPYRIGHT_FA "حق نشر © ${_tovrel_year_fa} ${_tovrel_holder}، با مجوز MIT.")

set(TOVREL_DESCRIPTION_EN "Tovrel - gold coin bubble calculator")
set(TOVREL_DESCRIPTION_FA "Tovrel - محاسبه حباب سکه طلا")
set(TOVREL_SETUP_DESCRIPTION_EN "Tovrel setup")
set(TOVREL_SETUP_DESCRIPTION_FA "برنامه نصب Tovrel")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE)
