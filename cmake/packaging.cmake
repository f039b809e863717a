# What is installed besides the programs, and the packages cpack makes of it: the
# gzipped man pages, changelog and copyright file of a Debian package, or the
# Windows zip with both programs, README.txt (the user's document for the Windows
# console), README.md and LICENSE in one folder.

# Installed programs go to bin; in the Windows zip, beside the documents and LICENSE.
if(WIN32)
  set(calc_program_dir .)
else()
  set(calc_program_dir bin)
endif()
# With CALC_INSTALL_STRIP (the release preset) a plain cmake --install strips the
# programs as --strip and cpack do, so that the installed programs are the small ones.
if(CALC_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS velmina velmora RUNTIME DESTINATION ${calc_program_dir})

# Every time in a package is SOURCE_DATE_EPOCH, which cpack takes from the last
# commit when it is not set (cmake/cpack_project.cmake): two builds of the same
# sources give the same bytes.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
# Nor does a package depend on who makes it, or with which umask: the staged
# folders are made rwxr-xr-x before they are packed (cmake/cpack_staged.cmake),
# and the owners and modes that cpack takes from the user are set as root's once
# the package is made (cmake/cpack_packed.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_staged.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_packed.cmake)

if(NOT WIN32)
  # A stripped install (cpack, cmake --install --strip) also drops the compilers'
  # version notes in .comment, as Debian's tools strip them.
  if(CMAKE_OBJCOPY)
    string(CONFIGURE [[
if(CMAKE_INSTALL_DO_STRIP)
  foreach(program $<TARGET_FILE_NAME:velmina> $<TARGET_FILE_NAME:velmora>)
    execute_process(COMMAND "@CMAKE_OBJCOPY@" --remove-section=.comment
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@calc_program_dir@/${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
]] calc_strip_comment @ONLY)
    install(CODE "${calc_strip_comment}")
  endif()

  # The man pages carry the programs' versions.
  configure_file(${PROJECT_SOURCE_DIR}/man/velmina.1.in ${PROJECT_BINARY_DIR}/man/velmina.1 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/man/velmora.1.in ${PROJECT_BINARY_DIR}/man/velmora.1 @ONLY)

  # Man pages and the changelog are installed gzipped (-n: no name or time stamp),
  # as Debian policy asks; without gzip, as they are.
  find_program(CALC_GZIP gzip)
  set(calc_docs ${PROJECT_BINARY_DIR}/docs)
  function(calc_install_gzipped source destination name)
    if(CALC_GZIP)
      add_custom_command(
        OUTPUT ${calc_docs}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${calc_docs}/${name}
        COMMAND ${CALC_GZIP} -9nf ${calc_docs}/${name}
        DEPENDS ${source} VERBATIM)
      set_property(GLOBAL APPEND PROPERTY calc_gzipped ${calc_docs}/${name}.gz)
      install(FILES ${calc_docs}/${name}.gz DESTINATION ${destination})
    else()
      install(FILES ${source} DESTINATION ${destination} RENAME ${name})
    endif()
  endfunction()

  calc_install_gzipped(${PROJECT_BINARY_DIR}/man/velmina.1 share/man/man1 velmina.1)
  calc_install_gzipped(${PROJECT_BINARY_DIR}/man/velmora.1 share/man/man1 velmora.1)
  calc_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/deb/changelog share/doc/velmora changelog)
  get_property(calc_gzipped GLOBAL PROPERTY calc_gzipped)
  if(calc_gzipped)
    add_custom_target(calc_docs ALL DEPENDS ${calc_gzipped})
  endif()
  # The licence in Debian's machine-readable copyright format.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright DESTINATION share/doc/velmora)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-windows-x86_64)
endif()

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "the velmora developers")
set(CPACK_PACKAGE_CONTACT "velmora developers <dev@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-oriented calculator with decimal and hexadecimal results")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Two terminal calculators for scientific and programming work. Each line is a\n"
  "command or an expression; results are IEEE 754 doubles shown to 12 significant\n"
  "digits, with a 32-bit word (signed or unsigned) or the 64-bit pattern of the\n"
  "double in hexadecimal beside them. There are 26 variables, ANS for the last\n"
  "result, degrees and radians, and bitwise operators.\n"
  "\n"
  "velmina reads plain lines from a terminal, a pipe or a file; velmora reads each\n"
  "line through its own line editor with an eight-line history.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
include(CPack)
