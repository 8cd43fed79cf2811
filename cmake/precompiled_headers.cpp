// The one source of the targets that compile the shared precompiled headers
// (cmake/QuorixHelpers.cmake); it adds nothing itself.
