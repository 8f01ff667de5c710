# The LV2 binary holds no VST 2 code: nm -C lists none of the VST 2 shell's,
# the host announcement's or the AEffect's symbols. The engine's symbols must
# be listed, so that a stripped binary cannot pass unseen.
# cmake -DNM=nm -DMODULE=orlavex.so -P no_vst2_symbols.cmake
execute_process(COMMAND ${NM} -C ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
if(NOT symbols MATCHES "processMeterBlock")
  message(FATAL_ERROR "no engine symbols listed in ${MODULE}: cannot check it")
endif()
foreach(word PluginInstance AEffect HostLink ParamState ReportState announceControls resetReport
        setSampleRate holdMeasurement audioMaster)
  string(REGEX MATCHALL "[^\n]*${word}[^\n]*" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${MODULE} holds VST 2 code: ${found}")
  endif()
endforeach()
