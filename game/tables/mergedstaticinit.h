// tables/mergedstaticinit.h
#pragma once

namespace ZynLib {

// Runs the start-up initialiser of every registration-table file, each once, in their
// fixed order. It runs by itself before main (the tables library makes every program that
// links it keep this file); a later call does nothing.
void MergedStaticInit();

}  // namespace ZynLib
