# Read by cpack in a build directory that must not be packaged (sanitizers, fuzzing or no optimisation).
message(FATAL_ERROR "logbook: this build directory is sanitized, fuzzing or unoptimised; the package is "
                    "made from the plain optimised build only (make deb)")
