# Writes the source file that holds the program's build date: cmake -DOUTPUT=file [-DFIXED=date] -P
# builddate.cmake. The build runs it only when a source of the program has changed since the last
# build, so a build with nothing changed compiles nothing; a fixed date (a release's) is written
# as given. SOURCE_DATE_EPOCH, when set, fixes the moment for reproducible builds.
if(FIXED)
  set(date "${FIXED}")
else()
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S")
endif()
set(text "// Written by the build (src/app/builddate.cmake); do not edit.
namespace kiv {
const char *buildDateText()
{
    return \"${date}\";
}
} // namespace kiv
")
# Rewritten only when the text differs, so that an unchanged date recompiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    file(TOUCH_NOCREATE "${OUTPUT}")
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
