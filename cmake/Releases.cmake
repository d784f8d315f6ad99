# The release history, read from the Debian changelog (data/doc/changelog), the one place where releases are
# written down. Its latest entry must name the project's version: a new version in project() needs its entry.
# Gives:
#   QUORVELLE_RELEASE_DATE   the latest release's date, YYYY-MM-DD
#   QUORVELLE_RELEASES_XML   the AppStream <release> elements, newest first, with their notes

set(QUORVELLE_CHANGELOG ${CMAKE_SOURCE_DIR}/data/doc/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVELLE_CHANGELOG})
file(STRINGS ${QUORVELLE_CHANGELOG} changelog_lines ENCODING UTF-8)

set(month_numbers Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10 Nov 11 Dec 12)
set(QUORVELLE_RELEASES_XML "")
set(QUORVELLE_RELEASE_DATE "")
set(latest_version "")
set(version "")
set(items "")
set(item "")

# An item's text, XML-escaped, closed into the list of the release.
macro(quorvelle_close_item)
    if(NOT item STREQUAL "")
        string(REPLACE "&" "&amp;" item "${item}")
        string(REPLACE "<" "&lt;" item "${item}")
        string(REPLACE ">" "&gt;" item "${item}")
        string(APPEND items "          <li>${item}</li>\n")
        set(item "")
    endif()
endmacro()

foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^quorvelle \\(([^)]+)\\) ")
        set(version ${CMAKE_MATCH_1})
        if(latest_version STREQUAL "")
            set(latest_version ${version})
        endif()
    elseif(line MATCHES "^  \\* (.*)$")
        quorvelle_close_item()
        set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)$" AND NOT item STREQUAL "")
        string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        quorvelle_close_item()
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        list(FIND month_numbers ${CMAKE_MATCH_2} month_index)
        if(month_index LESS 0 OR version STREQUAL "")
            message(FATAL_ERROR "${QUORVELLE_CHANGELOG}: unreadable entry trailer: ${line}")
        endif()
        math(EXPR month_index "${month_index} + 1")
        list(GET month_numbers ${month_index} month)
        if(day MATCHES "^[0-9]$")
            set(day 0${day})
        endif()
        if(QUORVELLE_RELEASE_DATE STREQUAL "")
            set(QUORVELLE_RELEASE_DATE ${year}-${month}-${day})
        endif()
        string(APPEND QUORVELLE_RELEASES_XML
            "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
            "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
        set(version "")
        set(items "")
    endif()
endforeach()

if(NOT latest_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${QUORVELLE_CHANGELOG}: the latest entry is for version '${latest_version}', the project's "
        "version is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at its top")
endif()
if(QUORVELLE_RELEASE_DATE STREQUAL "")
    message(FATAL_ERROR "${QUORVELLE_CHANGELOG}: no complete entry")
endif()
# Without the final line break, so that the template places the elements.
string(STRIP "${QUORVELLE_RELEASES_XML}" QUORVELLE_RELEASES_XML)
