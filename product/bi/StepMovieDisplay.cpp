/*
 * Holds the destructor of the abstract movie display interface.
 */
#include "product/bi/StepMovieDisplay.h"

StepMovieDisplay::~StepMovieDisplay() = default;
