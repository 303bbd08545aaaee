# One bounded fuzz session, run by ctest: starts from the seed corpus with a
# fixed seed, for a fixed time. New inputs the fuzzer finds stay in the build
# folder; the seed corpus in the source tree is only read.
#
# On a crash, a sanitizer report, a broken invariant, a leak or a hang, the
# input that caused it is copied into the seed corpus as "regression-<kind>-<hash>",
# so the corpus replay fails until the fault is fixed. Commit it with the fix.
#
# cmake -D FUZZER=<program> -D SEEDS=<seed folder> -D WORK=<scratch folder>
#       -D SECONDS=<n> [-D DICTIONARY=<file>] -P RunFuzzer.cmake

foreach(required FUZZER SEEDS WORK SECONDS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "RunFuzzer.cmake needs -D ${required}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")

set(options -seed=1 -max_total_time=${SECONDS} -max_len=4096 -timeout=30 -rss_limit_mb=4096
            -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/)
if(DICTIONARY)
    list(APPEND options -dict=${DICTIONARY})
endif()

execute_process(COMMAND "${FUZZER}" ${options} "${WORK}/corpus" "${SEEDS}"
                RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    file(GLOB findings "${WORK}/artifacts/*")
    foreach(finding IN LISTS findings)
        get_filename_component(name "${finding}" NAME)
        file(COPY_FILE "${finding}" "${SEEDS}/regression-${name}")
        message(STATUS "Kept ${SEEDS}/regression-${name}")
    endforeach()
    message(FATAL_ERROR "The fuzz run of ${FUZZER} failed (${result}). The input that caused it is kept in "
                        "${SEEDS} as a regression case: replay it with the target's Replay program, fix the "
                        "fault and commit the input with the fix.")
endif()
