#pragma once
// The test runner's side of WzTestdata.h: what happens to tests that want
// the shared drawings when their folder is missing.

namespace wztest
{
// The folder's name, without the question's consequences.
const char* testdataFolderName();

// Marks the running test (or, outside a test, the running suite's set-up)
// as wanting the missing folder; true when a test is running.
bool noteTestdataWanted();

// Thrown at a running test that asks for the missing folder: it ends the
// test there, before it reads what is not there. Deliberately no
// std::exception, so that a test's own handlers of those let it pass.
struct TestdataMissing
{
};
// Called by main after GoogleTest read its flags: with the folder there it
// does nothing; without it, under CI (CI=true) it prints why and answers
// false (the run fails), else it prints one line naming the folder and makes
// every test that wants it end as skipped.
bool guardMissingTestdata();
} // namespace wztest
