# The version Debian gives a package of the game, checked against the project's: Debian writes
# [EPOCH:]UPSTREAM[-REVISION] in debian/changelog, and its release team adds +bN for a binary-only
# rebuild (a binNMU), so any revision or rebuild suffix is accepted as long as the upstream part is
# the project's own version.

# The upstream part of the Debian version `version`, in `out`.
function(zep_debian_upstream_version version out)
    string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
    if(upstream MATCHES "^(.*)-[A-Za-z0-9.+~]+$")
        set(upstream "${CMAKE_MATCH_1}")
    else()
        # A package without a revision is native: its binNMUs add the suffix to the version itself.
        string(REGEX REPLACE "\\+b[0-9]+$" "" upstream "${upstream}")
    endif()
    set(${out} "${upstream}" PARENT_SCOPE)
endfunction()

# Stops the configure when the newest entry of `changelog` is not of the project's version `expected`.
function(zep_check_debian_changelog changelog expected)
    file(STRINGS "${changelog}" newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^zep \\(([^)]+)\\) ")
        message(FATAL_ERROR "${changelog} does not begin with an entry of zep: ${newest}")
    endif()
    zep_debian_upstream_version("${CMAKE_MATCH_1}" upstream)
    if(NOT upstream STREQUAL expected)
        message(FATAL_ERROR "${changelog} begins with zep ${CMAKE_MATCH_1}, "
                            "whose upstream version ${upstream} is not the project's ${expected}")
    endif()
endfunction()
