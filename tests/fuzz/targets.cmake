# The decoders and the file writer, each a fuzz target over its own corpus.
flint_fuzz_target(pcx SOURCES pcx_fuzz.cpp LIBS stroller2_lib)
flint_fuzz_target(key_decoder SOURCES key_decoder_fuzz.cpp LIBS console)
flint_fuzz_target(app_file SOURCES app_file_fuzz.cpp LIBS flintapp_lib)

# libFuzzer is guided by the coverage of the code under test, not only of
# the targets: the libraries they drive are instrumented too.
if(FLINT_FUZZ)
  foreach(lib console flintapp_lib stroller2_lib)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endif()
