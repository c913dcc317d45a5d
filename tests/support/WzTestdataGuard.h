#pragma once
// The test runner's side of WzTestdata.h: what happens to tests that want
// the shared drawings when their folder is missing.

namespace wztest
{
// Marks the running test (or, outside a test, the running suite's set-up)
// as wanting the missing folder.
void noteTestdataWanted();
// Called by main after GoogleTest read its flags: with the folder there it
// does nothing; without it, under CI (CI=true) it prints why and answers
// false (the run fails), else it prints one line naming the folder and makes
// every test that wants it end as skipped.
bool guardMissingTestdata();
} // namespace wztest
