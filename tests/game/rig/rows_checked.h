#pragma once

// Between the harness's own files: the case whose rows a random comparison checked against the
// registry on its first state. No state changes the case, so the states after it skip the check,
// which on a case with many callees was a tenth of a cheap state's cost.

namespace tamrok::test {

struct DiffCase;

// Null outside the states after a random comparison's first.
const DiffCase*& rows_checked_case();

}  // namespace tamrok::test
