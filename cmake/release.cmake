# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# The release is the latest entry of debian/changelog, the one changelog: its version is the
# project's, and its date dates the manual page and the AppStream release. Sets
#   XXTEA_RELEASE_VERSION    the entry's version without its epoch, as dpkg's tools show an
#                            upstream version: 1.3.0, 1.3.0+b1, 1.4.0~bpo12+1 (of 1:1.4.0~bpo12+1)
#   XXTEA_CHANGELOG_VERSION  its leading numbers and dots, for project(): 1.3.0, 1.4.0
#   XXTEA_RELEASE_DATE       the entry's date, YYYY-MM-DD
# A new entry reconfigures. A rebuild's or a backport's entry, added by Debian's tools on top
# of the project's own, is read the same way. XXTEA_CHANGELOG may name another changelog.
set(XXTEA_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog"
    CACHE FILEPATH "The changelog whose latest entry gives the version and the date")
set(changelog_file "${XXTEA_CHANGELOG}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file})

# dpkg-parsechangelog reads every form Debian allows; without it (a build outside Debian) the
# same fields come from the entry's first line and its trailer, which is all a latest entry
# needs.
find_program(XXTEA_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(changelog_version "")
set(changelog_date "")
if(XXTEA_DPKG_PARSECHANGELOG)
    execute_process(
        COMMAND ${XXTEA_DPKG_PARSECHANGELOG} -l ${changelog_file} -S Version
        OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE parse_status ERROR_QUIET)
    execute_process(
        COMMAND ${XXTEA_DPKG_PARSECHANGELOG} -l ${changelog_file} -S Date
        OUTPUT_VARIABLE changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE date_status ERROR_QUIET)
    if(NOT parse_status EQUAL 0 OR NOT date_status EQUAL 0)
        set(changelog_version "")
    endif()
endif()
if(changelog_version STREQUAL "")
    file(STRINGS ${changelog_file} changelog_head LIMIT_COUNT 1)
    if(NOT changelog_head MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^ ()]+)\\) ")
        message(FATAL_ERROR "debian/changelog does not start with an entry: ${changelog_head}")
    endif()
    set(changelog_version "${CMAKE_MATCH_1}")
    file(STRINGS ${changelog_file} changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
    if(NOT changelog_trailer MATCHES ">  (.*)$")
        message(FATAL_ERROR "debian/changelog: the latest entry's trailer has no date")
    endif()
    set(changelog_date "${CMAKE_MATCH_1}")
endif()

# The epoch orders versions for dpkg only; no upstream version shows it.
string(REGEX REPLACE "^[0-9]+:" "" XXTEA_RELEASE_VERSION "${changelog_version}")
if(NOT XXTEA_RELEASE_VERSION MATCHES "^([0-9]+(\\.[0-9]+)*)")
    message(FATAL_ERROR "debian/changelog: the version ${changelog_version} does not start "
                        "with a number")
endif()
set(XXTEA_CHANGELOG_VERSION "${CMAKE_MATCH_1}")

# RFC 5322 as the changelog writes it: "Fri, 01 Jan 2027 06:00:00 +0000" (the day may have one
# digit or two).
if(NOT changelog_date MATCHES "^[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: the latest entry's date is not readable: "
                        "${changelog_date}")
endif()
set(day "${CMAKE_MATCH_1}")
set(month_name "${CMAKE_MATCH_2}")
set(year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${month_name}" month)
if(month LESS 0)
    message(FATAL_ERROR "debian/changelog: the latest entry's month is ${month_name}")
endif()
math(EXPR month "${month} + 1")
math(EXPR day "${day}")
foreach(part month day)
    if(${part} LESS 10)
        set(${part} "0${${part}}")
    endif()
endforeach()
set(XXTEA_RELEASE_DATE "${year}-${month}-${day}")
