# cmake --install into a staging folder (DESTDIR) with the prefix /usr: the VST2
# library lands in lib/lxvst, the LV2 bundle in lib/lv2, the VST3 bundle in lib/vst3
# and the CLAP file in lib/clap.
#   cmake -DBUILD=<build dir> -DSTAGE=<empty folder> -P check_install.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(file lxvst/Pelta.so lv2/Pelta.lv2/manifest.ttl lv2/Pelta.lv2/pelta.ttl lv2/Pelta.lv2/presets.ttl
             lv2/Pelta.lv2/pelta.so lv2/Pelta.lv2/pelta_ui.so vst3/Pelta.vst3/Contents/x86_64-linux/Pelta.so
             clap/Pelta.clap)
  if(NOT EXISTS "${STAGE}/usr/lib/${file}")
    message(FATAL_ERROR "not installed: usr/lib/${file}\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
