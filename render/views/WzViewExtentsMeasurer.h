#pragma once
// What a viewport of a database shows, measured through a temporary graphics
// view: the service the view records' extents ask for, registered by the
// database root module.

// Registers the service and takes it out again.
void registerViewExtentsMeasurer();
void unregisterViewExtentsMeasurer();
