#pragma once

// Whether this process runs with AddressSanitizer's runtime. The tests' own
// code is built alike in the plain and the sanitized build (only the
// program's code is instrumented), so the question is asked of the running
// process, not of the compiler.
bool Address_Sanitizer_Running();
