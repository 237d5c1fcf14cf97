# The system's copy of a library, found through pkg-config: an alias target
# for it, and the path of its library file in the named variable (for the
# message that says which one a build took).
function(sonaudit_system_library alias module file_variable)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(${module}_PKG REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(${alias} ALIAS PkgConfig::${module}_PKG)
  list(GET ${module}_PKG_LINK_LIBRARIES 0 library_file)
  set(${file_variable} ${library_file} PARENT_SCOPE)
endfunction()
