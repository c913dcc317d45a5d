#pragma once
// Test drawings read once per test process and shared by the tests that only
// read them: under the sanitizers a read of every test drawing costs seconds,
// and dozens of tests read the same drawings.
//
// A shared drawing must not be changed: every database handed out carries a
// reactor that notes any object opened for write, added, erased or swapped
// and any header variable set. checkSharedDrawingsUnchanged() (called from
// the fixture's TearDown) fails the test that did so and drops the drawing,
// so that later tests read it anew. A test that changes a drawing reads its
// own copy.
//
// A drawing is read with the default settings of host services of its own:
// a test that sets the services up otherwise before it reads reads its own.
//
// The databases live in the engine, so while shared drawings are held the
// engine stays started (the tests' own start and stop nest inside). They are
// kept from one test to the next only inside a suite that asks for it
// (keepSharedDrawingsDuringSuite() from the fixture's SetUpTestSuite), and
// released, with the engine stopped, when the next suite starts, before a
// test of a suite that did not ask, and at the end of the program. Suites
// named in WzSuiteGroups.h keep them from one such suite to the next.

#include "database/registry/WzDbDatabase.h"

#include <string>

class WzRxSystemServices;

namespace wztest
{
// System services that outlive every test: the engine started by a test may
// be the one the shared drawings keep after the test ends, so the services it
// was started with must live on.
WzRxSystemServices* lastingSystemServices();

// The drawing at path as the host services read it with their default
// options, read on first use; kept by path, the file's size and time, and the
// current host hooks. A failed read is not kept: its error is thrown again
// each time.
// The engine must be started.
WzDbDatabasePtr sharedDrawing(const std::string& path);

// Fails the running test for every shared drawing it changed, and drops those.
void checkSharedDrawingsUnchanged();

// Keeps the shared drawings (and the engine) from one test of the running
// suite to the next.
void keepSharedDrawingsDuringSuite();
} // namespace wztest
