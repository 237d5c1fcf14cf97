# Finds SQLite for the history of checks: on Windows the static library that
# scripts/build-sqlite.sh leaves in build-deps/sqlite-windows (or a prefix
# given as SQLITE_ROOT), linked into the .exe; on Linux the system's
# (Debian's libsqlite3-dev), through pkg-config.
if(WIN32 AND NOT SQLITE_ROOT)
  set(SQLITE_ROOT ${PROJECT_SOURCE_DIR}/build-deps/sqlite-windows)
endif()
if(SQLITE_ROOT)
  unset(SQLITE_LIBRARY CACHE)
  find_library(SQLITE_LIBRARY NAMES libsqlite3.a sqlite3 PATHS ${SQLITE_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_library(SQLite::SQLite3 STATIC IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION ${SQLITE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SQLITE_ROOT}/include)
  set(sqlite_file ${SQLITE_LIBRARY})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/SystemLibrary.cmake)
  sonaudit_system_library(SQLite::SQLite3 sqlite3 sqlite_file)
endif()
message(STATUS "SQLite: ${sqlite_file}")
